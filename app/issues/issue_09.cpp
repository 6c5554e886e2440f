// Issue 9, "First Novels": where each article of QVL-09.TXT lies.
#include "app/issues/issue_09.h"

#include <iterator>

#include "app/issues/contents_rules.h"
#include "app/issues/selected_shorts.h"

namespace {

// The second argument is small, and 24 + 7 = 31 still meets issue 8's first argument exactly,
// while issue 10 ends its own pair at 13 + 11 = 24. The last row of Entries refers to this object
// by address, so renaming it means changing that row too. Its line range stays empty, as the text
// comes through the pointer.
constexpr CompositeArticle SelectedShorts = {SelectedShortsNotice, SelectedShortsOf<24, 7>(), false};

// clang-format off
constexpr ArticleEntry Entries[] = {
    {"Important Quirevale Info",                 ArticleKind::Plain,     {1, 27},      nullptr},
    {"Distribution Directory",                   ArticleKind::Plain,     {28, 190},    nullptr},  // holds all of entry 3
    {"Editorial",                                ArticleKind::Plain,     {135, 190},   nullptr},  // inside entry 2
    {"What's News",                              ArticleKind::Plain,     {192, 277},   nullptr},
    {"Debut Authors to Watch This Year",         ArticleKind::Plain,     {279, 304},   nullptr},
    {"The Long Road to a First Novel",           ArticleKind::Plain,     {306, 340},   nullptr},
    {"In Conversation with Oriel Mabry",         ArticleKind::Plain,     {342, 360},   nullptr},
    {"Good Reading Periodically",                ArticleKind::Plain,     {362, 396},   nullptr},
    {"Review: The Paper Orchard",                ArticleKind::Plain,     {398, 413},   nullptr},
    {"What Editors Look for in a Debut",         ArticleKind::Plain,     {463, 507},   nullptr},
    {"Review: Brightwater by Hollis Kerr",       ArticleKind::Plain,     {509, 635},   nullptr},
    {"First Novels of the Great Novelists",      ArticleKind::Plain,     {637, 1051},  nullptr},
    {"Review: Small Gods of the Harbour",        ArticleKind::Plain,     {1053, 1117}, nullptr},
    {"Writing Groups and the Debut Novelist",    ArticleKind::Plain,     {1132, 1177}, nullptr},
    {"Review: A Cartography of Rain",            ArticleKind::Plain,     {1179, 1205}, nullptr},
    {"The Second Novel Problem",                 ArticleKind::Plain,     {1207, 1296}, nullptr},
    {"Random Reviews",                           ArticleKind::Plain,     {1319, 1715}, nullptr},
    {"Review: Every Bird in the Valley",         ArticleKind::Plain,     {1737, 1771}, nullptr},
    {"Agents, Queries and Hope",                 ArticleKind::Plain,     {1773, 1794}, nullptr},
    {"Review: The Glasshouse Year",              ArticleKind::Plain,     {1796, 1851}, nullptr},
    {"Late Bloomers: Debut Novels After Sixty",  ArticleKind::Plain,     {1859, 1946}, nullptr},
    {"Review: Quiet Parts, Loud Parts",          ArticleKind::Plain,     {1948, 2027}, nullptr},
    {"Prizes for First Books",                   ArticleKind::Plain,     {2034, 2171}, nullptr},
    {"A Debut Novelist's Diary",                 ArticleKind::Plain,     {2173, 2219}, nullptr},
    {"Number One Fan",                           ArticleKind::Plain,     {2221, 2260}, nullptr},
    {"Back Issues",                              ArticleKind::Plain,     {2262, 2318}, nullptr},
    {"First Lines Quiz",                         ArticleKind::Plain,     {415, 461},   nullptr},
    {"First Lines Quiz Answers",                 ArticleKind::Plain,     {2320, 2367}, nullptr},
    {"Selected Shorts",                          ArticleKind::Composite, {},           &SelectedShorts},
};
// clang-format on

static_assert(LongestTitle(Entries) <= 47, "a title must fit the article window");

} // namespace

constexpr IssueContents Issue09Contents = {
    9, IssueFileName(9), " Quirevale #9 - First Novels ", Entries, StatusSuffixOf<std::size(Entries)>(),
};
// The file name for this issue has a two-digit number, 09, while the header shows a plain 9, so
// the value checked here is the bare number without a leading zero.
static_assert(FollowsHeaderRule(Issue09Contents.HeaderText, 9, " - "));
