// Issue 7, "Historical Tales": where each article of QVL-07.TXT lies.
#include "app/issues/issue_07.h"

#include <iterator>

#include "app/issues/contents_rules.h"
#include "app/issues/selected_shorts.h"

namespace {

// clang-format off
constexpr ArticleSegment ImportantInfoSegments[] = {
    {   0,    1,   29},
};
// clang-format on

constexpr CompositeArticle ImportantInfo = {{}, ImportantInfoSegments, false};
constexpr CompositeArticle SelectedShorts = {SelectedShortsNotice, SelectedShortsOf<50, 20>(), false};

// clang-format off
constexpr ArticleEntry Entries[] = {
    {"Important Quirevale Info",                      ArticleKind::Composite, {},           &ImportantInfo},
    {"Distribution Directory",                        ArticleKind::Plain,     {29, 97},     nullptr},
    {"Editorial",                                     ArticleKind::Plain,     {136, 170},   nullptr},
    {"What's News",                                   ArticleKind::Plain,     {178, 293},   nullptr},
    {"Why Historical Fiction Matters",                ArticleKind::Plain,     {366, 637},   nullptr},
    {"Good Reading Periodically",                     ArticleKind::Plain,     {644, 703},   nullptr},
    {"In Conversation with Ruaridh Lachlan",          ArticleKind::Plain,     {711, 795},   nullptr},
    {"Review: The Weaver of Ypres",                   ArticleKind::Plain,     {803, 898},   nullptr},
    {"Fiction Into Film",                             ArticleKind::Plain,     {905, 958},   nullptr},
    {"Review: Crowns of Salt and Amber",              ArticleKind::Plain,     {965, 1146},  nullptr},
    {"Getting the Past Right, and Getting It Wrong",  ArticleKind::Plain,     {1157, 1231}, nullptr},
    {"Number One Fan",                                ArticleKind::Plain,     {1240, 1290}, nullptr},
    {"The Roman Novel: From Forum to Frontier",       ArticleKind::Plain,     {1292, 1317}, nullptr},
    {"Review: The Cartographer's Widow",              ArticleKind::Plain,     {1326, 1405}, nullptr},
    {"Diaries, Letters and the Novelist's Craft",     ArticleKind::Plain,     {1414, 1539}, nullptr},
    {"Sea Battles on the Page",                       ArticleKind::Plain,     {1548, 1632}, nullptr},
    {"Review: A Winter in the Salt Cities",           ArticleKind::Plain,     {1641, 1697}, nullptr},
    {"Tudor Tales: Too Many or Not Enough?",          ArticleKind::Plain,     {1705, 2062}, nullptr},
    {"Random Reviews",                                ArticleKind::Plain,     {2069, 2396}, nullptr},
    {"Review: The Mapmaker of Samarkand",             ArticleKind::Plain,     {2406, 2471}, nullptr},
    {"Historical Mysteries for Puzzle Lovers",        ArticleKind::Plain,     {2482, 2511}, nullptr},
    {"Back Issues",                                   ArticleKind::Plain,     {2513, 2563}, nullptr},
    {"Trivia Quiz: Pages from the Past",              ArticleKind::Plain,     {301, 351},   nullptr},
    {"Trivia Quiz Answers",                           ArticleKind::Plain,     {2565, 2580}, nullptr},
    {"Selected Shorts",                               ArticleKind::Composite, {},           &SelectedShorts},
};
// clang-format on

static_assert(LongestTitle(Entries) <= 47, "a title must fit the article window");

} // namespace

// Each row carries its own absolute line numbers, so rows can be reordered without touching the
// ranges. The quiz shows this: its lines, 301-351, come between "What's News" and "Why Historical
// Fiction Matters", but its row stands next to the answers at 2565-2580. Inserting or deleting a
// line in the text file is different, since it shifts the range of each article below that point.
// The longest plain range is 1705-2062, which is 358 lines.
constexpr IssueContents Issue07Contents = {
    7, IssueFileName(7), " Quirevale #7 - Historical Tales ", Entries, StatusSuffixOf<std::size(Entries)>(),
};
// The number is passed again instead of being read from the object, so this catches a header left
// over from another issue when the file has been copied and only partly edited.
static_assert(FollowsHeaderRule(Issue07Contents.HeaderText, 7, " - "));
