// Issue 12, "Short Stories": where each article of QVL-12.TXT lies.
#include "app/issues/issue_12.h"

#include <iterator>

#include "app/issues/contents_rules.h"

namespace {

// clang-format off
constexpr ArticleEntry Entries[] = {
    {"Important Quirevale Info",                 ArticleKind::Plain,     {1, 27},      nullptr},
    {"Distribution Directory",                   ArticleKind::Plain,     {29, 97},     nullptr},
    {"Editorial",                                ArticleKind::Plain,     {120, 155},   nullptr},
    {"Awards",                                   ArticleKind::Plain,     {157, 196},   nullptr},
    {"What's News",                              ArticleKind::Plain,     {198, 281},   nullptr},
    {"The Art of the Short Story",               ArticleKind::Plain,     {283, 387},   nullptr},
    {"In Conversation with Delphine Osei-Marr",  ArticleKind::Plain,     {389, 434},   nullptr},
    {"Review: Twelve Rooms, Twelve Lives",       ArticleKind::Plain,     {437, 792},   nullptr},
    {"Story Collections That Read Like Novels",  ArticleKind::Plain,     {795, 1242},  nullptr},
    {"The Magazine Story: A Short History",      ArticleKind::Plain,     {1245, 1493}, nullptr},
    {"Review: Lamplight and Other Stories",      ArticleKind::Plain,     {1495, 1887}, nullptr},
    {"Flash Fiction in Three Hundred Words",     ArticleKind::Plain,     {1890, 2105}, nullptr},
    {"Writing the Last Line First",              ArticleKind::Plain,     {2107, 2347}, nullptr},
    {"Review: The Ferry and Other Crossings",    ArticleKind::Plain,     {2350, 2494}, nullptr},
    {"Where to Send Your Short Stories",         ArticleKind::Plain,     {2497, 2557}, nullptr},
    {"Back Issues",                              ArticleKind::Plain,     {2560, 2650}, nullptr},
};
// clang-format on

static_assert(LongestTitle(Entries) <= 47, "a title must fit the article window");

} // namespace

constexpr IssueContents Issue12Contents = {
    12, IssueFileName(12), " Quirevale #12 - Short Stories ", Entries, StatusSuffixOf<std::size(Entries)>(),
};
// The 12 here is separate from the one in the contents above, so a copy of this file for another
// issue must change it too, or the header is tested against the wrong number.
static_assert(FollowsHeaderRule(Issue12Contents.HeaderText, 12, " - "));
