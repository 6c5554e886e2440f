// Issue 11, "Prize Winners": where each article of QVL-11.TXT lies.
#include "app/issues/issue_11.h"

#include <iterator>

#include "app/issues/contents_rules.h"
#include "app/issues/selected_shorts.h"

namespace {

// The template arguments pick triples 1 to 12 of the shared segment table: issue 11's list comes
// first there, so the 1-based start 1 becomes offset 0. The result is a view into that table, so a
// list that grows there shifts the start of those after it. The last row of Entries keeps this
// object's address, which is why it is a named object at namespace scope.
constexpr CompositeArticle SelectedShorts = {SelectedShortsNotice, SelectedShortsOf<1, 12>(), false};

// clang-format off
constexpr ArticleEntry Entries[] = {
    {"Important Quirevale Info",                   ArticleKind::Plain,     {1, 27},      nullptr},
    {"Distribution Directory",                     ArticleKind::Plain,     {28, 96},     nullptr},
    {"Editorial",                                  ArticleKind::Plain,     {128, 171},   nullptr},
    {"What's News",                                ArticleKind::Plain,     {178, 321},   nullptr},
    {"Good Reading Periodically",                  ArticleKind::Plain,     {329, 416},   nullptr},
    {"Awards",                                     ArticleKind::Plain,     {418, 504},   nullptr},
    {"A Juror Speaks",                             ArticleKind::Plain,     {517, 531},   nullptr},
    {"Review: The Slow River",                     ArticleKind::Plain,     {535, 766},   nullptr},
    {"In Conversation with Bartholomew Quaye",     ArticleKind::Plain,     {776, 894},   nullptr},
    {"Shortlists We Would Have Chosen",            ArticleKind::Plain,     {904, 969},   nullptr},
    {"Review: The Weight of Small Hours",          ArticleKind::Plain,     {971, 999},   nullptr},
    {"Do Prizes Sell Books?",                      ArticleKind::Plain,     {1002, 1061}, nullptr},
    {"Review: Harbour Lights, Winter Dark",        ArticleKind::Plain,     {1069, 1125}, nullptr},
    {"Forgotten Winners of Years Gone By",         ArticleKind::Plain,     {1128, 1267}, nullptr},
    {"Review: A Field Guide to Leaving",           ArticleKind::Plain,     {1279, 1328}, nullptr},
    {"The Children's Book Medals",                 ArticleKind::Plain,     {1337, 1396}, nullptr},
    {"Review: Kestrel and the Ninth Bell",         ArticleKind::Plain,     {1405, 1435}, nullptr},
    {"Random Reviews",                             ArticleKind::Plain,     {1438, 1822}, nullptr},
    {"Prize Winners We Still Read Decades Later",  ArticleKind::Plain,     {1831, 2010}, nullptr},
    {"#1 Fan",                                     ArticleKind::Plain,     {2019, 2053}, nullptr},
    {"Back Issues",                                ArticleKind::Plain,     {2055, 2134}, nullptr},
    {"Selected Shorts",                            ArticleKind::Composite, {},           &SelectedShorts},
};
// clang-format on

static_assert(LongestTitle(Entries) <= 47, "a title must fit the article window");

} // namespace

constexpr IssueContents Issue11Contents = {
    11, IssueFileName(11), " Quirevale #11 - Prize Winners ", Entries, StatusSuffixOf<std::size(Entries)>(),
};
// This can be checked while compiling because the contents are constexpr; a header that breaks the
// rule for number 11 stops the build.
static_assert(FollowsHeaderRule(Issue11Contents.HeaderText, 11, " - "));
