// Issue 13, "Book Clubs": where each article of QVL-13.TXT lies.
#include "app/issues/issue_13.h"

#include <iterator>

#include "app/issues/contents_rules.h"

namespace {

// clang-format off
constexpr ArticleEntry Entries[] = {
    {"Important Quirevale Info",                   ArticleKind::Plain,     {1, 29},      nullptr},
    {"Distribution Directory",                     ArticleKind::Plain,     {30, 97},     nullptr},
    {"Editorial",                                  ArticleKind::Plain,     {121, 155},   nullptr},
    {"What's News",                                ArticleKind::Plain,     {156, 207},   nullptr},
    {"Awards",                                     ArticleKind::Plain,     {208, 245},   nullptr},
    {"Starting a Book Club from Scratch",          ArticleKind::Plain,     {246, 291},   nullptr},
    {"Ten Books That Start Good Arguments",        ArticleKind::Plain,     {292, 384},   nullptr},
    {"In Conversation with Mabel Trewin",          ArticleKind::Plain,     {385, 423},   nullptr},
    {"What to Do When Nobody Finished the Book",   ArticleKind::Plain,     {424, 946},   nullptr},
    {"Review: The Reading Group at Number Nine",   ArticleKind::Plain,     {947, 1226},  nullptr},
    {"Snacks, Chairs and Other Serious Matters",   ArticleKind::Plain,     {1227, 1576}, nullptr},
    {"Book Clubs in Libraries, Pubs and Prisons",  ArticleKind::Plain,     {1577, 2067}, nullptr},
    {"Review: Seven Women and a Lighthouse",       ArticleKind::Plain,     {2068, 2373}, nullptr},
    {"Choosing the Next Book Without a Fight",     ArticleKind::Plain,     {2374, 2669}, nullptr},
    {"Online and on Paper: Clubs by Post",         ArticleKind::Plain,     {2670, 2788}, nullptr},
    {"Back Issues",                                ArticleKind::Plain,     {2789, 2883}, nullptr},
};
// clang-format on

static_assert(LongestTitle(Entries) <= 47, "a title must fit the article window");

} // namespace

constexpr IssueContents Issue13Contents = {
    13, IssueFileName(13), " Quirevale #13 - Book Clubs ", Entries, StatusSuffixOf<std::size(Entries)>(),
};
// Only the header text is tested here, " Quirevale #13 - Book Clubs " against 13 and the dash; the
// file name comes from its own IssueFileName(13) above.
static_assert(FollowsHeaderRule(Issue13Contents.HeaderText, 13, " - "));
