// Issue 1, "Autumn Reading": where each article of QVL-01.ASC lies.
#include "app/issues/issue_01.h"

#include <iterator>

#include "app/issues/contents_rules.h"
#include "app/issues/selected_shorts.h"

namespace {

// The skips land two lines before the recorded starts: the loader shows
// lines 17-26 and 60-67.
// clang-format off
constexpr ArticleSegment ImportantInfoSegments[] = {
    {  16,   19,   28},
    {  33,   62,   69},
};
// clang-format on

constexpr CompositeArticle ImportantInfo = {{}, ImportantInfoSegments, true};
// Unlike the composite above, this one has a notice to show while loading and is not filled up, so
// its segments have to yield the 25 lines the viewer needs by themselves. The one above copies 10
// + 8 = 18 lines and depends on the filling for the other 7.
constexpr CompositeArticle SelectedShorts = {SelectedShortsNotice, SelectedShortsOf<150, 9>(), false};

// clang-format off
constexpr ArticleEntry Entries[] = {
    {"Important Quirevale Info",                       ArticleKind::Composite, {},           &ImportantInfo},
    {"What's News",                                    ArticleKind::Plain,     {95, 135},    nullptr},
    {"Leaf-Fall Novels for Long Evenings",             ArticleKind::Plain,     {154, 201},   nullptr},
    {"In Conversation with Elspeth Farrow",            ArticleKind::Plain,     {206, 228},   nullptr},
    {"Review: The Orchard Keeper's Daughter",          ArticleKind::Plain,     {233, 305},   nullptr},
    {"Why We Reread the Books of Our Childhood",       ArticleKind::Plain,     {336, 367},   nullptr},
    {"The Lantern Road: A Serial in Six Parts",        ArticleKind::Plain,     {382, 747},   nullptr},
    {"Harvest of Letters: Editors and Their Authors",  ArticleKind::Plain,     {748, 1174},  nullptr},
    {"Random Recommendations",                         ArticleKind::Plain,     {1187, 1249}, nullptr},
    {"Good Reading Periodically",                      ArticleKind::Plain,     {1254, 1310}, nullptr},
    {"A Bookbinder's Notebook",                        ArticleKind::Plain,     {1324, 1389}, nullptr},
    {"Review: Salt and Cinder by Tobias Wren",         ArticleKind::Plain,     {1394, 1453}, nullptr},
    {"Ghost Stories for the Turning Year",             ArticleKind::Plain,     {1458, 1530}, nullptr},
    {"The Secondhand Shop on Mercer Street",           ArticleKind::Plain,     {1543, 1594}, nullptr},
    {"Reading Aloud: A Family Habit Worth Keeping",    ArticleKind::Plain,     {1599, 1647}, nullptr},
    {"Ten Novels That Smell of Woodsmoke",             ArticleKind::Plain,     {1662, 1725}, nullptr},
    {"Letters to the Editor",                          ArticleKind::Plain,     {1738, 1780}, nullptr},
    {"Trivia Questions",                               ArticleKind::Plain,     {310, 324},   nullptr},
    {"Answers to Trivia Questions",                    ArticleKind::Plain,     {1785, 1797}, nullptr},
    {"Selected Shorts",                                ArticleKind::Composite, {},           &SelectedShorts},
};
// clang-format on

static_assert(LongestTitle(Entries) <= 47, "a title must fit the article window");

} // namespace

constexpr IssueContents Issue01Contents = {
    1, IssueFileName(1), " Quirevale #1 - Autumn Reading ", Entries, StatusSuffixOf<std::size(Entries)>(),
};
// The header is written out by hand, so the build stops if it drifts from the theme table. The
// check strips the lead, "1", " - " and "Autumn Reading" in turn and accepts only a single space
// as the rest.
static_assert(FollowsHeaderRule(Issue01Contents.HeaderText, 1, " - "));
