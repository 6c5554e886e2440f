// Issue 3, "Mystery Month": where each article of QVL-03.TXT lies.
#include "app/issues/issue_03.h"

#include <iterator>

#include "app/issues/contents_rules.h"
#include "app/issues/selected_shorts.h"

namespace {

// clang-format off
constexpr ArticleSegment ImportantInfoSegments[] = {
    {  14,   15,   25},
    {  26,   52,   64},
    {  91,  156,  163},
    { 142,  306,  309},
    {  39,  349,  354},
};
// clang-format on

constexpr CompositeArticle ImportantInfo = {{}, ImportantInfoSegments, false};
// The arguments continue the run shared with the neighbouring issues: 129 + 12 = 141, where issue
// 2 starts, and issue 4 uses 111 + 18 = 129. Like the other composite, this one is reached through
// a pointer in Entries, and its row leaves the line range empty.
constexpr CompositeArticle SelectedShorts = {SelectedShortsNotice, SelectedShortsOf<129, 12>(), false};

// clang-format off
constexpr ArticleEntry Entries[] = {
    {"Important Quirevale Info",                     ArticleKind::Composite, {},           &ImportantInfo},
    {"Editorial",                                    ArticleKind::Plain,     {76, 103},    nullptr},
    {"What's News",                                  ArticleKind::Plain,     {166, 297},   nullptr},
    {"Good Reading Periodically",                    ArticleKind::Plain,     {312, 347},   nullptr},
    {"The Locked Room and Its Many Keys",            ArticleKind::Plain,     {356, 389},   nullptr},
    {"In Conversation with Marguerite Okafor-Hale",  ArticleKind::Plain,     {424, 494},   nullptr},
    {"Review: Death at the Lending Library",         ArticleKind::Plain,     {505, 557},   nullptr},
    {"Golden Age Detectives: A Field Guide",         ArticleKind::Plain,     {568, 656},   nullptr},
    {"Review: The Cipher in the Margin",             ArticleKind::Plain,     {671, 770},   nullptr},
    {"Cosy or Hard-Boiled? A Friendly Quarrel",      ArticleKind::Plain,     {809, 860},   nullptr},
    {"Writing Clues That Play Fair",                 ArticleKind::Plain,     {875, 949},   nullptr},
    {"The Vanishing at Harrow Hall: A Serial",       ArticleKind::Plain,     {959, 1306},  nullptr},
    {"Number One Fan",                               ArticleKind::Plain,     {1328, 1377}, nullptr},
    {"Trivia Quiz",                                  ArticleKind::Plain,     {112, 130},   nullptr},
    {"Trivia Answers",                               ArticleKind::Plain,     {1386, 1398}, nullptr},
    {"Selected Shorts",                              ArticleKind::Composite, {},           &SelectedShorts},
};
// clang-format on

static_assert(LongestTitle(Entries) <= 47, "a title must fit the article window");

} // namespace

constexpr IssueContents Issue03Contents = {
    3, IssueFileName(3), " Quirevale #3 - Mystery Month ", Entries, StatusSuffixOf<std::size(Entries)>(),
};
// A false result stops the build, so a header that breaks the rule never reaches the program. The
// 3 has to agree with the one in the header text.
static_assert(FollowsHeaderRule(Issue03Contents.HeaderText, 3, " - "));
