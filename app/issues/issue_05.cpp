// Issue 5, "Poets' Corner": where each article of QVL-05.TXT lies.
#include "app/issues/issue_05.h"

#include <iterator>

#include "app/issues/contents_rules.h"
#include "app/issues/selected_shorts.h"

namespace {

// clang-format off
constexpr ArticleSegment ImportantInfoSegments[] = {
    {  14,   15,   28},
    { 138,  167,  172},
};
// clang-format on

constexpr CompositeArticle ImportantInfo = {{}, ImportantInfoSegments, true};
constexpr CompositeArticle SelectedShorts = {SelectedShortsNotice, SelectedShortsOf<89, 22>(), false};

// clang-format off
constexpr ArticleEntry Entries[] = {
    {"Important Quirevale Info",                ArticleKind::Composite, {},           &ImportantInfo},
    {"Distribution Directory",                  ArticleKind::Plain,     {29, 85},     nullptr},
    {"Editorial",                               ArticleKind::Plain,     {130, 162},   nullptr},
    {"What's News",                             ArticleKind::Plain,     {181, 240},   nullptr},
    {"How to Read a Poem Slowly",               ArticleKind::Plain,     {261, 278},   nullptr},
    {"In Conversation with Isolde Brannagh",    ArticleKind::Plain,     {295, 323},   nullptr},
    {"Good Reading Periodically",               ArticleKind::Plain,     {336, 364},   nullptr},
    {"Random Reviews",                          ArticleKind::Plain,     {456, 739},   nullptr},
    {"The Sonnet Is Not Dead",                  ArticleKind::Plain,     {760, 798},   nullptr},
    {"Review: Small Hours, New Poems",          ArticleKind::Plain,     {818, 873},   nullptr},
    {"Learning Verse by Heart",                 ArticleKind::Plain,     {887, 974},   nullptr},
    {"The Poets of the Mill Towns",             ArticleKind::Plain,     {990, 1057},  nullptr},
    {"Review: Weatherglass by Corin Vale",      ArticleKind::Plain,     {1075, 1195}, nullptr},
    {"Free Verse and Its Quiet Discipline",     ArticleKind::Plain,     {1211, 1299}, nullptr},
    {"A Walk Through the Poetry Shelves",       ArticleKind::Plain,     {1319, 1380}, nullptr},
    {"Translating Rhyme: A Tightrope Act",      ArticleKind::Plain,     {1391, 1548}, nullptr},
    {"Review: The Collected Hedgerow",          ArticleKind::Plain,     {1559, 1642}, nullptr},
    {"Poetry Readings Worth a Night Out",       ArticleKind::Plain,     {1658, 2010}, nullptr},
    {"Ballads, Broadsides and Street Songs",    ArticleKind::Plain,     {2030, 2117}, nullptr},
    {"Anthologies That Changed Their Readers",  ArticleKind::Plain,     {2128, 2213}, nullptr},
    {"Number One Fan",                          ArticleKind::Plain,     {2227, 2262}, nullptr},
    {"Poetry Puzzlers",                         ArticleKind::Plain,     {375, 437},   nullptr},
    {"Answers to the Poetry Puzzlers",          ArticleKind::Plain,     {2272, 2324}, nullptr},
    {"Selected Shorts",                         ArticleKind::Composite, {},           &SelectedShorts},
};
// clang-format on

static_assert(LongestTitle(Entries) <= 47, "a title must fit the article window");

} // namespace

// Entries and both composites have internal linkage through the unnamed namespace, which is why
// the other issue files can reuse the same names; only this constant is visible outside. The
// puzzles and their answers are separate rows far apart in the text, 375-437 and 2272-2324, though
// they are neighbours in the table. The longest plain range is 1658-2010, or 353 lines, well under
// the 665 that issue 2's table records as filling the article buffer.
constexpr IssueContents Issue05Contents = {
    5, IssueFileName(5), " Quirevale #5 - Poets' Corner ", Entries, StatusSuffixOf<std::size(Entries)>(),
};
// The header text keeps a space at each end, so retain both when editing the title. The separator
// passed here is the usual one, with a space on either side of the hyphen.
static_assert(FollowsHeaderRule(Issue05Contents.HeaderText, 5, " - "));
