// Issue 14, "Anniversary Issue": where each article of QVL-14.TXT lies.
#include "app/issues/issue_14.h"

#include <iterator>

#include "app/issues/contents_rules.h"

namespace {

// clang-format off
constexpr ArticleEntry Entries[] = {
    {"Important Quirevale Info",              ArticleKind::Plain,     {1, 30},      nullptr},
    {"Distribution Directory",                ArticleKind::Plain,     {31, 126},    nullptr},
    {"Editorial",                             ArticleKind::Plain,     {127, 163},   nullptr},
    {"What's News",                           ArticleKind::Plain,     {164, 240},   nullptr},
    {"Fourteen Issues, One Bookshelf",        ArticleKind::Plain,     {241, 287},   nullptr},
    {"Letters from Our Readers",              ArticleKind::Plain,     {288, 364},   nullptr},
    {"The Founding of Quirevale",             ArticleKind::Plain,     {365, 423},   nullptr},
    {"Our Best-Loved Reviews",                ArticleKind::Plain,     {424, 470},   nullptr},
    {"In Conversation with Harriet Quill",    ArticleKind::Plain,     {471, 522},   nullptr},
    {"A Birthday Poem for Quirevale",         ArticleKind::Plain,     {523, 537},   nullptr},
    {"Favourite Covers of the Years",         ArticleKind::Plain,     {538, 617},   nullptr},
    {"The Books We Got Wrong",                ArticleKind::Plain,     {618, 697},   nullptr},
    {"Review: The Hundredth Reader",          ArticleKind::Plain,     {698, 739},   nullptr},
    {"Typing It All by Hand",                 ArticleKind::Plain,     {740, 770},   nullptr},
    {"The Trivia Hall of Fame",               ArticleKind::Plain,     {771, 997},   nullptr},
    {"Review: Lamps Along the Canal",         ArticleKind::Plain,     {998, 1024},  nullptr},
    {"Reading Round the World in 14 Issues",  ArticleKind::Plain,     {1025, 1520}, nullptr},
    {"How a Disk Magazine Gets Made",         ArticleKind::Plain,     {1521, 2039}, nullptr},
    {"The Complete Index of Our Reviews",     ArticleKind::Plain,     {2040, 2630}, nullptr},
    {"Our Contributors, Past and Present",    ArticleKind::Plain,     {2631, 2979}, nullptr},
    {"Fourteen Issues of What's News",        ArticleKind::Plain,     {2980, 3494}, nullptr},
    {"Review: The Last Chapter Bookshop",     ArticleKind::Plain,     {3495, 3862}, nullptr},
    {"What Comes Next for Quirevale",         ArticleKind::Plain,     {3863, 4147}, nullptr},
    {"A Thank-You to All Our Readers",        ArticleKind::Plain,     {4148, 4214}, nullptr},
    {"Back Issues",                           ArticleKind::Plain,     {4215, 4311}, nullptr},
};
// clang-format on

static_assert(LongestTitle(Entries) <= 36, "a title must fit the pick list's box");
// PickArticleMenu takes the Range of the chosen row without looking at its kind or its composite
// pointer. A composite row, with an empty range like that of Selected Shorts in issue 11, would
// hand that empty range to LoadArticle, so it is refused at compile time.
static_assert(AllPlain(Entries), "the pick-list menu reads every entry as a line range");

} // namespace

constexpr IssueContents Issue14Contents = {
    14, IssueFileName(14), " Quirevale #14 - Anniversary Issue ", Entries, StatusSuffixOf<std::size(Entries)>(),
};
// The menu centres this text on the top row just as it is written, so the outer spaces are part of
// what is shown.
static_assert(FollowsHeaderRule(Issue14Contents.HeaderText, 14, " - "));
