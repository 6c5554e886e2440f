// Issue 10, "Fantasy Realms": where each article of QVL-10.TXT lies.
#include "app/issues/issue_10.h"

#include <iterator>

#include "app/issues/contents_rules.h"
#include "app/issues/selected_shorts.h"

namespace {

// The arguments 13 and 11 add up to 24, where issue 9 starts, so this pair continues the
// descending run that began with 141 in issue 2. "Selected Shorts" is the only Composite row in
// this table, and it needs this object's address to be known before Entries is initialised.
constexpr CompositeArticle SelectedShorts = {SelectedShortsNotice, SelectedShortsOf<13, 11>(), false};

// clang-format off
constexpr ArticleEntry Entries[] = {
    {"Important Quirevale Info",                    ArticleKind::Plain,     {1, 59},      nullptr},
    {"Distribution Directory",                      ArticleKind::Plain,     {61, 128},    nullptr},
    {"Editorial",                                   ArticleKind::Plain,     {162, 209},   nullptr},
    {"What's News",                                 ArticleKind::Plain,     {211, 317},   nullptr},
    {"Good Reading Periodically",                   ArticleKind::Plain,     {329, 372},   nullptr},
    {"Maps at the Front of the Book",               ArticleKind::Plain,     {375, 509},   nullptr},
    {"In Conversation with Wilhelmina Dray",        ArticleKind::Plain,     {518, 704},   nullptr},
    {"Review: The Tower of Seven Winters",          ArticleKind::Plain,     {707, 889},   nullptr},
    {"Dragons, Considered Seriously",               ArticleKind::Plain,     {898, 1044},  nullptr},
    {"Review: The Salt Witch of Orrin",             ArticleKind::Plain,     {1064, 1160}, nullptr},
    {"Fairy Tales Retold",                          ArticleKind::Plain,     {1163, 1189}, nullptr},
    {"The Quest Story and Why It Endures",          ArticleKind::Plain,     {1192, 1230}, nullptr},
    {"Review: A Crown for the Lantern King",        ArticleKind::Plain,     {1239, 1470}, nullptr},
    {"Magic Systems: Rules Versus Wonder",          ArticleKind::Plain,     {1496, 1613}, nullptr},
    {"Review: The Moth Queen's Library",            ArticleKind::Plain,     {1622, 1680}, nullptr},
    {"Fantasy for Readers Who Think They Hate It",  ArticleKind::Plain,     {1683, 1792}, nullptr},
    {"Review: Beneath the Hollow Hills",            ArticleKind::Plain,     {1803, 1845}, nullptr},
    {"Invented Languages and Their Makers",         ArticleKind::Plain,     {1848, 1927}, nullptr},
    {"Random Reviews",                              ArticleKind::Plain,     {1938, 2103}, nullptr},
    {"The Long Series: Worth the Commitment?",      ArticleKind::Plain,     {2111, 2426}, nullptr},
    {"Review: The Clockwork Forest",                ArticleKind::Plain,     {2429, 2526}, nullptr},
    {"Portal Fantasies and the Way Back Home",      ArticleKind::Plain,     {2529, 2549}, nullptr},
    {"Back Issues",                                 ArticleKind::Plain,     {2552, 2621}, nullptr},
    {"Selected Shorts",                             ArticleKind::Composite, {},           &SelectedShorts},
};
// clang-format on

static_assert(LongestTitle(Entries) <= 47, "a title must fit the article window");

} // namespace

// Unlike the tables with a quiz, this one lists its plain articles in the order of their lines,
// from 1-59 to 2552-2621, with no overlap between them. Nothing here enforces that order, so code
// that reads the table should not depend on it. The 24 rows include the composite one. The longest
// plain range, 2111-2426, is 316 lines, and the longest title has 42 characters.
constexpr IssueContents Issue10Contents = {
    10, IssueFileName(10), " Quirevale #10 - Fantasy Realms ", Entries, StatusSuffixOf<std::size(Entries)>(),
};
// With two digits in the number, the separator starts one character later than in the single-digit
// headers, so a comparison at a fixed position would not carry over from issues 2 to 9.
static_assert(FollowsHeaderRule(Issue10Contents.HeaderText, 10, " - "));
