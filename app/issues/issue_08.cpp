// Issue 8, "Holiday Gifts": where each article of QVL-08.TXT lies.
#include "app/issues/issue_08.h"

#include <iterator>

#include "app/issues/contents_rules.h"
#include "app/issues/selected_shorts.h"

namespace {

// This is the one composite of the issue. "Important Quirevale Info" is a single run of lines
// here, 1-28, so its row is Plain with a range and a null pointer, and no segment array is needed.
// If that text were ever split over several places, the row would have to become Composite, with
// an empty range and the address of a new object defined above Entries. The arguments 31 and 19
// add up to 50, issue 7's first argument.
constexpr CompositeArticle SelectedShorts = {SelectedShortsNotice, SelectedShortsOf<31, 19>(), false};

// clang-format off
constexpr ArticleEntry Entries[] = {
    {"Important Quirevale Info",                    ArticleKind::Plain,     {1, 28},      nullptr},
    {"Distribution Directory",                      ArticleKind::Plain,     {29, 97},     nullptr},
    {"Editorial",                                   ArticleKind::Plain,     {137, 185},   nullptr},
    {"What's News",                                 ArticleKind::Plain,     {196, 271},   nullptr},
    {"A Gift Guide for Every Reader on Your List",  ArticleKind::Plain,     {392, 495},   nullptr},
    {"Books for Young Readers Under the Tree",      ArticleKind::Plain,     {508, 606},   nullptr},
    {"Cookbooks That Read Like Novels",             ArticleKind::Plain,     {615, 673},   nullptr},
    {"Beautiful Editions Worth Wrapping",           ArticleKind::Plain,     {705, 860},   nullptr},
    {"In Conversation with Clementine Abara",       ArticleKind::Plain,     {870, 1076},  nullptr},
    {"Review: The Snow Globe Bookshop",             ArticleKind::Plain,     {1084, 1136}, nullptr},
    {"Giving Poetry Without Fear",                  ArticleKind::Plain,     {1138, 1203}, nullptr},
    {"Stocking Fillers: Small Books, Big Joy",      ArticleKind::Plain,     {1212, 1289}, nullptr},
    {"Review: Twelve Nights at Thornfield Inn",     ArticleKind::Plain,     {1297, 1333}, nullptr},
    {"The Perfect Book for a Difficult Uncle",      ArticleKind::Plain,     {1359, 1397}, nullptr},
    {"Art Books and Coffee-Table Treasures",        ArticleKind::Plain,     {1409, 1490}, nullptr},
    {"Review: A Christmas Carol, Newly Annotated",  ArticleKind::Plain,     {1492, 1539}, nullptr},
    {"Audiobooks for the Long Drive Home",          ArticleKind::Plain,     {1553, 1580}, nullptr},
    {"Random Reviews",                              ArticleKind::Plain,     {1598, 2103}, nullptr},
    {"Wrapping Paper and Dust Jackets",             ArticleKind::Plain,     {2128, 2158}, nullptr},
    {"Review: The Midwinter Almanac",               ArticleKind::Plain,     {2174, 2226}, nullptr},
    {"Secret Santa at the Book Club",               ArticleKind::Plain,     {2228, 2275}, nullptr},
    {"Signed Copies: Worth the Queue?",             ArticleKind::Plain,     {2284, 2308}, nullptr},
    {"Gift Subscriptions and Book Boxes",           ArticleKind::Plain,     {2310, 2333}, nullptr},
    {"Review: The Reindeer Who Read",               ArticleKind::Plain,     {2335, 2396}, nullptr},
    {"Holiday Reading for Tired Hosts",             ArticleKind::Plain,     {2406, 2479}, nullptr},
    {"New Year Resolutions for Readers",            ArticleKind::Plain,     {2490, 2544}, nullptr},
    {"Back Issues",                                 ArticleKind::Plain,     {2552, 2609}, nullptr},
    {"Holiday Trivia Teasers",                      ArticleKind::Plain,     {293, 390},   nullptr},
    {"Answers to the Holiday Teasers",              ArticleKind::Plain,     {2611, 2619}, nullptr},
    {"Selected Shorts",                             ArticleKind::Composite, {},           &SelectedShorts},
};
// clang-format on

static_assert(LongestTitle(Entries) <= 47, "a title must fit the article window");

} // namespace

// Adding an article takes one new row: the array bound is deduced from the initialiser, and
// std::size passes the new count to StatusSuffixOf. There are 30 rows now. "Random Reviews" has
// the longest range, 1598-2103, or 506 lines; compare an extended range with the 665 lines noted
// in issue 2's table. The teasers, 293-390, end two lines before the gift guide starts at 392,
// although the two rows are far apart in the table.
constexpr IssueContents Issue08Contents = {
    8, IssueFileName(8), " Quirevale #8 - Holiday Gifts ", Entries, StatusSuffixOf<std::size(Entries)>(),
};
// The test runs on the constant itself and not on a second copy of the text, so what passes here
// is the string stored in the contents. It costs nothing at run time.
static_assert(FollowsHeaderRule(Issue08Contents.HeaderText, 8, " - "));
