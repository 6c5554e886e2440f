// Issue 4, "Science Fiction": where each article of QVL-04.TXT lies.
#include "app/issues/issue_04.h"

#include <iterator>

#include "app/issues/contents_rules.h"
#include "app/issues/selected_shorts.h"

namespace {

// The third skip lands one line after the recorded start: the loader shows
// lines 467-476.
// clang-format off
constexpr ArticleSegment ImportantInfoSegments[] = {
    {  15,   16,   26},
    {  46,   73,   79},
    { 387,  466,  475},
};
// clang-format on

constexpr CompositeArticle ImportantInfo = {{}, ImportantInfoSegments, true};
// Issue 3 starts at 129, which is 111 + 18, so these arguments meet the neighbouring issue's
// without a gap; issue 5 in turn uses 89 + 22 = 111. The object has to come before Entries because
// the last row stores its address, and that row passes an empty line range since a composite has
// no single range of its own.
constexpr CompositeArticle SelectedShorts = {SelectedShortsNotice, SelectedShortsOf<111, 18>(), false};

// clang-format off
constexpr ArticleEntry Entries[] = {
    {"Important Quirevale Info",                     ArticleKind::Composite, {},           &ImportantInfo},
    {"Distribution Directory",                       ArticleKind::Plain,     {90, 144},    nullptr},
    {"Editorial",                                    ArticleKind::Plain,     {156, 193},   nullptr},
    {"What's News",                                  ArticleKind::Plain,     {217, 303},   nullptr},
    {"The Future as Seen from 1895",                 ArticleKind::Plain,     {409, 465},   nullptr},
    {"Good Reading Periodically",                    ArticleKind::Plain,     {478, 504},   nullptr},
    {"Random Reviews",                               ArticleKind::Plain,     {514, 734},   nullptr},
    {"In Conversation with Halvard Senn",            ArticleKind::Plain,     {744, 809},   nullptr},
    {"Generation Ships and the Novels They Carry",   ArticleKind::Plain,     {833, 1030},  nullptr},
    {"Review: The Quiet Engines of Tessaly",         ArticleKind::Plain,     {1062, 1183}, nullptr},
    {"Fiction Into Film",                            ArticleKind::Plain,     {1192, 1396}, nullptr},
    {"Ten Short Novels for Long Journeys",           ArticleKind::Plain,     {1407, 1460}, nullptr},
    {"Why Robots Keep Asking to Be Loved",           ArticleKind::Plain,     {1478, 1530}, nullptr},
    {"Review: Orbit of the Paper Moon",              ArticleKind::Plain,     {1543, 1706}, nullptr},
    {"The Old Pulps: A Collector Remembers",         ArticleKind::Plain,     {1717, 1827}, nullptr},
    {"Hard Science, Soft Hearts",                    ArticleKind::Plain,     {1839, 1908}, nullptr},
    {"Starting Out: Science Fiction for Newcomers",  ArticleKind::Plain,     {1919, 1992}, nullptr},
    {"Number One Fan",                               ArticleKind::Plain,     {2003, 2037}, nullptr},
    {"Trivia Quiz",                                  ArticleKind::Plain,     {323, 397},   nullptr},
    {"Trivia Answers",                               ArticleKind::Plain,     {2042, 2100}, nullptr},
    {"Selected Shorts",                              ArticleKind::Composite, {},           &SelectedShorts},
};
// clang-format on

static_assert(LongestTitle(Entries) <= 47, "a title must fit the article window");

} // namespace

// The number 4 is given separately to the issue field, to IssueFileName and inside the header
// text, so a new issue copied from this one needs each of them changed. The row count goes in as a
// template argument and must therefore be a compile-time constant; std::size on the array supplies
// it, 21 at present, and it follows when a row is added or removed. Both ends of a plain range
// count: "Random Reviews", 514-734, is 734 - 514 + 1 = 221 lines.
constexpr IssueContents Issue04Contents = {
    4, IssueFileName(4), " Quirevale #4 - Science Fiction ", Entries, StatusSuffixOf<std::size(Entries)>(),
};
// This sits after the definition because the check reads HeaderText from the finished constant.
// Editing the title after the hyphen leaves the number and separator passed here valid.
static_assert(FollowsHeaderRule(Issue04Contents.HeaderText, 4, " - "));
