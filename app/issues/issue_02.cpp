// Issue 2, "Winter Classics": where each article of QVL-02.TXT lies.
#include "app/issues/issue_02.h"

#include <iterator>

#include "app/issues/contents_rules.h"
#include "app/issues/selected_shorts.h"

namespace {

// clang-format off
constexpr ArticleSegment ImportantInfoSegments[] = {
    {  16,   17,   29},
    {  30,   60,   68},
};
// clang-format on

constexpr CompositeArticle ImportantInfo = {{}, ImportantInfoSegments, true};
// The "Selected Shorts" row of Entries takes this object's address, so it has to be defined above
// the table and keep static storage: a constexpr table can hold only addresses that are fixed at
// compile time. The two template arguments link up with those in issue_03.cpp, where 129 + 12 =
// 141, the first argument here. Changing one of these figures without its neighbour breaks that
// chain.
constexpr CompositeArticle SelectedShorts = {SelectedShortsNotice, SelectedShortsOf<141, 9>(), false};

// clang-format off
constexpr ArticleEntry Entries[] = {
    {"Important Quirevale Info",                        ArticleKind::Composite, {},           &ImportantInfo},
    {"Editorial",                                       ArticleKind::Plain,     {69, 104},    nullptr},
    {"What's News",                                     ArticleKind::Plain,     {129, 272},   nullptr},
    {"Dickens by the Fireside",                         ArticleKind::Plain,     {287, 464},   nullptr},
    {"Random Recommendations",                          ArticleKind::Plain,     {474, 518},   nullptr},
    {"Good Reading Periodically",                       ArticleKind::Plain,     {532, 572},   nullptr},
    {"The Long Winter of Middlemarch: A Reader's Log",  ArticleKind::Plain,     {576, 1240},  nullptr},  // 665 lines: fills the article buffer
    {"Review: The Frost Fair Chronicles",               ArticleKind::Plain,     {1244, 1294}, nullptr},
    {"In Conversation with Ansel Duquesne",             ArticleKind::Plain,     {1303, 1362}, nullptr},
    {"The Russian Novel and the Patient Reader",        ArticleKind::Plain,     {1366, 1521}, nullptr},
    {"Snowbound: Books for a Closed Road",              ArticleKind::Plain,     {1525, 1605}, nullptr},
    {"Review: A Lamp in Every Window",                  ArticleKind::Plain,     {1619, 1687}, nullptr},
    {"Translating Tolstoy: Notes from the Desk",        ArticleKind::Plain,     {1696, 1764}, nullptr},
    {"Classic Children's Books Worth Giving",           ArticleKind::Plain,     {1782, 1880}, nullptr},
    {"The Winter's Tale on the Page",                   ArticleKind::Plain,     {1895, 2058}, nullptr},
    {"Trivia Quiz",                                     ArticleKind::Plain,     {108, 124},   nullptr},
    {"Trivia Answers",                                  ArticleKind::Plain,     {2061, 2078}, nullptr},
    {"Selected Shorts",                                 ArticleKind::Composite, {},           &SelectedShorts},
};
// clang-format on

static_assert(LongestTitle(Entries) <= 47, "a title must fit the article window");

} // namespace

constexpr IssueContents Issue02Contents = {
    2, IssueFileName(2), " Quirevale #2 - Winter Classics ", Entries, StatusSuffixOf<std::size(Entries)>(),
};
// Evaluated during compilation, which works because the contents object is constexpr. Here the
// number 2 in the header is followed by a space, a hyphen and a space.
static_assert(FollowsHeaderRule(Issue02Contents.HeaderText, 2, " - "));
