// Issue 6, "Summer Fiction": where each article of QVL-06.TXT lies.
#include "app/issues/issue_06.h"

#include <iterator>

#include "app/issues/contents_rules.h"
#include "app/issues/selected_shorts.h"

namespace {

// clang-format off
constexpr ArticleSegment ImportantInfoSegments[] = {
    {  15,   16,   28},
    { 101,  130,  136},
    {2037, 2174, 2177},
};
// clang-format on

constexpr CompositeArticle ImportantInfo = {" Looking For Some Important Stuff ", ImportantInfoSegments, true};
// ImportantInfo above puts its own text in the first member, where this object uses the shared
// SelectedShortsNotice; the same member is left empty for ImportantInfo in several other issues.
// The arguments again join their neighbours: 70 + 19 = 89 is where issue 5 starts, and issue 7
// uses 50 + 20 = 70. Neither composite may be moved below Entries, whose first and last rows take
// their addresses, and neither may become a local object, because its address would then no longer
// be a constant expression.
constexpr CompositeArticle SelectedShorts = {SelectedShortsNotice, SelectedShortsOf<70, 19>(), false};

// clang-format off
constexpr ArticleEntry Entries[] = {
    {"Important Quirevale Info",                       ArticleKind::Composite, {},           &ImportantInfo},
    {"Distribution Directory",                         ArticleKind::Plain,     {29, 91},     nullptr},
    {"Editorial",                                      ArticleKind::Plain,     {137, 170},   nullptr},
    {"What's News",                                    ArticleKind::Plain,     {187, 244},   nullptr},
    {"Beach Bags and Paperbacks",                      ArticleKind::Plain,     {251, 323},   nullptr},
    {"Good Reading Periodically",                      ArticleKind::Plain,     {354, 388},   nullptr},
    {"Random Reviews",                                 ArticleKind::Plain,     {396, 482},   nullptr},
    {"In Conversation with Noor Castellane",           ArticleKind::Plain,     {490, 619},   nullptr},
    {"Review: The Lighthouse at Gull Reach",           ArticleKind::Plain,     {626, 758},   nullptr},
    {"Road Trip Novels for the Passenger Seat",        ArticleKind::Plain,     {766, 862},   nullptr},
    {"The Summer I Read Everything by Austen",         ArticleKind::Plain,     {868, 1031},  nullptr},
    {"Review: Heatwave on Juniper Street",             ArticleKind::Plain,     {1038, 1116}, nullptr},
    {"Holiday Romances, Defended",                     ArticleKind::Plain,     {1123, 1184}, nullptr},
    {"Island Stories and the Pull of the Sea",         ArticleKind::Plain,     {1191, 1372}, nullptr},
    {"Review: A Month of Sundays in Lisbon",           ArticleKind::Plain,     {1381, 1467}, nullptr},
    {"Camping with a Paperback",                       ArticleKind::Plain,     {1477, 1560}, nullptr},
    {"The Library Summer Reading Challenge",           ArticleKind::Plain,     {1572, 1619}, nullptr},
    {"Review: The Ice-Cream Van Murders",              ArticleKind::Plain,     {1631, 1706}, nullptr},
    {"Short Nights, Long Chapters",                    ArticleKind::Plain,     {1713, 1794}, nullptr},
    {"Garden Reading: Books Under Trees",              ArticleKind::Plain,     {1795, 1862}, nullptr},
    {"Number One Fan",                                 ArticleKind::Plain,     {1864, 1905}, nullptr},
    {"A Bookseller's Busiest Season",                  ArticleKind::Plain,     {1914, 2032}, nullptr},
    {"Finishing the Book on the Last Day of Holiday",  ArticleKind::Plain,     {2033, 2113}, nullptr},
    {"Back Issues",                                    ArticleKind::Plain,     {2114, 2158}, nullptr},
    {"Trivia Quiz",                                    ArticleKind::Plain,     {331, 348},   nullptr},
    {"Trivia Answers",                                 ArticleKind::Plain,     {2159, 2173}, nullptr},
    {"Selected Shorts",                                ArticleKind::Composite, {},           &SelectedShorts},
};
// clang-format on

static_assert(LongestTitle(Entries) <= 47, "a title must fit the article window");

} // namespace

constexpr IssueContents Issue06Contents = {
    6, IssueFileName(6), " Quirevale #6- Summer Fiction ", Entries, StatusSuffixOf<std::size(Entries)>(),
};
// This issue's header has the hyphen right after the number.
static_assert(FollowsHeaderRule(Issue06Contents.HeaderText, 6, "- "));
