#include "app/issues/issue_contents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "app/issues/all_issues.h"
#include "app/issues/issue_themes.h"
#include "app/issues/selected_shorts.h"

namespace {

// The longest plain range sets the figure: entry 7 of issue 2 runs from 576 to 1240, and 1240 -
// 576 + 1 = 665. The Selected Shorts copies are held to the same ceiling.
constexpr int ArticleBufferLines = 665;

// A stretch of file lines as the loader reaches them: each skip counts from
// where the previous copy ended, whatever the recorded first line says.
struct Stretch {
    // Both ends are inclusive, so {17, 26} is ten lines.
    int First;
    int Last;
    // Lets EXPECT_EQ compare whole vectors of stretches, which are equal when their number, order
    // and both ends agree.
    bool operator==(const Stretch&) const = default;
};

// Position is the next unread file line. One stretch is added per segment, in order, so the result
// can be indexed in parallel with composite.Segments; a composite without segments gives an empty
// vector.
std::vector<Stretch> StretchesRead(const CompositeArticle& composite)
{
    std::vector<Stretch> stretches;
    int position = 1;
    for (const ArticleSegment& segment : composite.Segments) {
        const SegmentLines lines = LinesReached(segment, position);
        stretches.push_back({lines.First, lines.Last});
        position = lines.Last + 1;
    }
    return stretches;
}

// Adds up inclusive lengths: entry 1 of issue 1 reaches 17-26 and 60-67, so 10 + 8 = 18.
int LinesCopied(const CompositeArticle& composite)
{
    int lines = 0;
    for (const Stretch& stretch : StretchesRead(composite))
        lines += stretch.Last - stretch.First + 1;
    return lines;
}

// Takes the entry number as the menus count it, from 1. There is no bounds check, and 0 would wrap
// to a huge index, so callers must stay within the issue's entry count. The result refers to the
// table's own element, which is why tests below can tell entries apart by address.
const ArticleEntry& Entry(int issue, int entry)
{
    return ContentsOfIssue(issue).Entries[static_cast<std::size_t>(entry - 1)];
}

int RangeLength(LineRange range) { return range.Last - range.First + 1; }

// Composites are expected in two places, entry 1 and the last entry. The two flags are set for
// seven and eleven issues, 18 composites in all, which is also the number of rows in
// PrintedComposites.
struct IssueShape {
    int Issue;
    std::string_view FileName;
    int EntryCount;
    bool ImportantInfoIsComposite;
    bool HasSelectedShorts;
};

// clang-format off
constexpr IssueShape IssueShapes[] = {
    { 1, "QVL-01.ASC", 20, true,  true },
    { 2, "QVL-02.TXT", 18, true,  true },
    { 3, "QVL-03.TXT", 16, true,  true },
    { 4, "QVL-04.TXT", 21, true,  true },
    { 5, "QVL-05.TXT", 24, true,  true },
    { 6, "QVL-06.TXT", 27, true,  true },
    { 7, "QVL-07.TXT", 25, true,  true },
    { 8, "QVL-08.TXT", 30, false, true },
    { 9, "QVL-09.TXT", 29, false, true },
    {10, "QVL-10.TXT", 24, false, true },
    {11, "QVL-11.TXT", 22, false, true },
    {12, "QVL-12.TXT", 16, false, false},
    {13, "QVL-13.TXT", 16, false, false},
    {14, "QVL-14.TXT", 25, false, false},
};

struct GenericTitle {
    int Issue;
    int Entry;
    std::string_view Title;
};

// Titles are compared exactly, so differences in wording between issues belong to the data: issue
// 1 has "Trivia Questions" where issue 2 has "Trivia Quiz", and issue 11 has "#1 Fan" where issue
// 9 has "Number One Fan".
constexpr GenericTitle GenericTitles[] = {
    { 1,  1, "Important Quirevale Info"}, { 1,  2, "What's News"}, { 1,  9, "Random Recommendations"},
    { 1, 10, "Good Reading Periodically"}, { 1, 18, "Trivia Questions"},
    { 1, 19, "Answers to Trivia Questions"}, { 1, 20, "Selected Shorts"},
    { 2,  1, "Important Quirevale Info"}, { 2,  2, "Editorial"}, { 2,  3, "What's News"},
    { 2,  5, "Random Recommendations"}, { 2,  6, "Good Reading Periodically"}, { 2, 16, "Trivia Quiz"},
    { 2, 17, "Trivia Answers"}, { 2, 18, "Selected Shorts"},
    { 3,  1, "Important Quirevale Info"}, { 3,  2, "Editorial"}, { 3,  3, "What's News"},
    { 3,  4, "Good Reading Periodically"}, { 3, 13, "Number One Fan"}, { 3, 14, "Trivia Quiz"},
    { 3, 15, "Trivia Answers"}, { 3, 16, "Selected Shorts"},
    { 4,  1, "Important Quirevale Info"}, { 4,  2, "Distribution Directory"}, { 4,  3, "Editorial"},
    { 4,  4, "What's News"}, { 4,  6, "Good Reading Periodically"}, { 4,  7, "Random Reviews"},
    { 4, 11, "Fiction Into Film"}, { 4, 18, "Number One Fan"}, { 4, 19, "Trivia Quiz"},
    { 4, 20, "Trivia Answers"}, { 4, 21, "Selected Shorts"},
    { 5,  1, "Important Quirevale Info"}, { 5,  2, "Distribution Directory"}, { 5,  3, "Editorial"},
    { 5,  4, "What's News"}, { 5,  7, "Good Reading Periodically"}, { 5,  8, "Random Reviews"},
    { 5, 21, "Number One Fan"}, { 5, 24, "Selected Shorts"},
    { 6,  1, "Important Quirevale Info"}, { 6,  2, "Distribution Directory"}, { 6,  3, "Editorial"},
    { 6,  4, "What's News"}, { 6,  6, "Good Reading Periodically"}, { 6,  7, "Random Reviews"},
    { 6, 21, "Number One Fan"}, { 6, 24, "Back Issues"}, { 6, 25, "Trivia Quiz"},
    { 6, 26, "Trivia Answers"}, { 6, 27, "Selected Shorts"},
    { 7,  1, "Important Quirevale Info"}, { 7,  2, "Distribution Directory"}, { 7,  3, "Editorial"},
    { 7,  4, "What's News"}, { 7,  6, "Good Reading Periodically"}, { 7,  9, "Fiction Into Film"},
    { 7, 12, "Number One Fan"}, { 7, 19, "Random Reviews"}, { 7, 22, "Back Issues"},
    { 7, 24, "Trivia Quiz Answers"}, { 7, 25, "Selected Shorts"},
    { 8,  1, "Important Quirevale Info"}, { 8,  2, "Distribution Directory"}, { 8,  3, "Editorial"},
    { 8,  4, "What's News"}, { 8, 18, "Random Reviews"}, { 8, 27, "Back Issues"},
    { 8, 30, "Selected Shorts"},
    { 9,  1, "Important Quirevale Info"}, { 9,  2, "Distribution Directory"}, { 9,  3, "Editorial"},
    { 9,  4, "What's News"}, { 9,  8, "Good Reading Periodically"}, { 9, 17, "Random Reviews"},
    { 9, 25, "Number One Fan"}, { 9, 26, "Back Issues"}, { 9, 29, "Selected Shorts"},
    {10,  1, "Important Quirevale Info"}, {10,  2, "Distribution Directory"}, {10,  3, "Editorial"},
    {10,  4, "What's News"}, {10,  5, "Good Reading Periodically"}, {10, 19, "Random Reviews"},
    {10, 23, "Back Issues"}, {10, 24, "Selected Shorts"},
    {11,  1, "Important Quirevale Info"}, {11,  2, "Distribution Directory"}, {11,  3, "Editorial"},
    {11,  4, "What's News"}, {11,  5, "Good Reading Periodically"}, {11,  6, "Awards"},
    {11, 18, "Random Reviews"}, {11, 20, "#1 Fan"}, {11, 21, "Back Issues"}, {11, 22, "Selected Shorts"},
    {12,  1, "Important Quirevale Info"}, {12,  2, "Distribution Directory"}, {12,  3, "Editorial"},
    {12,  4, "Awards"}, {12,  5, "What's News"}, {12, 16, "Back Issues"},
    {13,  1, "Important Quirevale Info"}, {13,  2, "Distribution Directory"}, {13,  3, "Editorial"},
    {13,  4, "What's News"}, {13,  5, "Awards"}, {13, 16, "Back Issues"},
    {14,  1, "Important Quirevale Info"}, {14,  2, "Distribution Directory"}, {14,  3, "Editorial"},
    {14,  4, "What's News"}, {14, 25, "Back Issues"},
};

// Lines copied by each Selected Shorts article and where its list starts in
// the shared table.
struct ShortsCase {
    int Issue;
    // Counts from 1 and is a running total over the rows: 1 + 12 = 13, 13 + 11 = 24, and so on to
    // 150 + 9 - 1 = 158, the size of the shared table. Changing one list's length therefore moves
    // FirstTriple in all the rows after it.
    int FirstTriple;
    int Triples;
    int LinesCopied;
};

constexpr ShortsCase ShortsCases[] = {
    {11,   1, 12,  85},
    {10,  13, 11,  97},
    { 9,  24,  7,  80},
    { 8,  31, 19, 232},
    { 7,  50, 20, 143},
    { 6,  70, 19, 141},
    { 5,  89, 22, 227},
    { 4, 111, 18, 175},
    { 3, 129, 12, 162},
    { 2, 141,  9,  76},
    { 1, 150,  9,  74},
};

struct ImportantInfoCase {
    int Issue;
    std::string_view Notice;
    // Covers the lines taken from segments alone; FillUp is compared separately and adds nothing
    // to the count. For issue 4 that is 11 + 7 + 10 = 28.
    int LinesCopied;
    bool FillUp;
};

constexpr ImportantInfoCase ImportantInfoCases[] = {
    {7, "",                                   29, false},
    {6, " Looking For Some Important Stuff ", 24, true },
    {5, "",                                   20, true },
    {4, "",                                   28, true },
    {3, "",                                   42, false},
    {2, "",                                   22, true },
    {1, "",                                   18, true },
};
// clang-format on

} // namespace

// ---------------------------------------------------------------------------
// The issue records

TEST(IssueContents, EachIssueHasItsFileNameEntryCountAndCompositeEntries)
{
    for (const IssueShape& shape : IssueShapes) {
        SCOPED_TRACE(shape.Issue);
        const IssueContents& issue = ContentsOfIssue(shape.Issue);
        EXPECT_EQ(issue.Number, shape.Issue);
        EXPECT_EQ(issue.FileName, shape.FileName);
        // Has to be fatal and come before the loop, because Entry would index past the end of a
        // table that is too short. A failure ends the whole test, so the issues after it are not
        // looked at.
        ASSERT_EQ(static_cast<int>(issue.Entries.size()), shape.EntryCount);
        ASSERT_LE(static_cast<int>(issue.Entries.size()), MaxIssueEntries);

        for (int entry = 1; entry <= shape.EntryCount; ++entry) {
            SCOPED_TRACE(entry);
            const bool composite = (entry == 1 && shape.ImportantInfoIsComposite) ||
                                   (entry == shape.EntryCount && shape.HasSelectedShorts);
            const ArticleEntry& article = Entry(shape.Issue, entry);
            EXPECT_EQ(article.Kind, composite ? ArticleKind::Composite : ArticleKind::Plain);
            // Kind and pointer must agree, since later tests look at Kind alone and then
            // dereference Composite.
            EXPECT_EQ(article.Composite != nullptr, composite);
        }
    }
}

TEST(IssueContents, GenericSectionsStandAtTheirEntryNumbers)
{
    for (const GenericTitle& generic : GenericTitles) {
        SCOPED_TRACE(::testing::Message() << "issue " << generic.Issue << " entry " << generic.Entry);
        EXPECT_EQ(Entry(generic.Issue, generic.Entry).Title, generic.Title);
    }
}

TEST(IssueContents, NoIssueRepeatsATitle)
{
    for (int issue = 1; issue <= IssueCount; ++issue) {
        SCOPED_TRACE(issue);
        std::vector<std::string_view> titles;
        for (const ArticleEntry& entry : ContentsOfIssue(issue).Entries)
            titles.push_back(entry.Title);
        // Sorting brings equal titles together, so adjacent_find sees a repeat wherever it stood
        // in the menu. The soak test leans on this uniqueness when it works out from the title
        // text which entry a row shows.
        std::sort(titles.begin(), titles.end());
        EXPECT_EQ(std::adjacent_find(titles.begin(), titles.end()), titles.end());
    }
}

TEST(IssueContents, TitlesFitTheWindowedMenuAndTheLongestFillsIt)
{
    std::size_t longest = 0;
    // Issue 14 is left out because its titles have a narrower limit of their own, tested next.
    for (int issue = 1; issue <= 13; ++issue)
        for (const ArticleEntry& entry : ContentsOfIssue(issue).Entries) {
            SCOPED_TRACE(entry.Title);
            EXPECT_LE(entry.Title.size(), 47u);
            longest = std::max(longest, entry.Title.size());
        }
    // Pins the longest title at 46, one below the limit. Shortening that title, or adding one of
    // 47, fails here even though the limit itself still holds.
    EXPECT_EQ(longest, 46u);
}

TEST(IssueContents, IssueFourteenTitlesFitThePickListAndTheLongestFillsIt)
{
    std::size_t longest = 0;
    for (const ArticleEntry& entry : ContentsOfIssue(14).Entries) {
        SCOPED_TRACE(entry.Title);
        EXPECT_LE(entry.Title.size(), 36u);
        longest = std::max(longest, entry.Title.size());
    }
    // Here the longest title uses the full limit, so the list has no column to spare for a longer
    // one.
    EXPECT_EQ(longest, 36u);
}

TEST(IssueContents, TitlesArePrintableAscii)
{
    for (int issue = 1; issue <= IssueCount; ++issue)
        for (const ArticleEntry& entry : ContentsOfIssue(issue).Entries) {
            SCOPED_TRACE(entry.Title);
            EXPECT_FALSE(entry.Title.empty());
            // Bytes above 127 fail whether char is signed or not: signed they are negative and so
            // below 32, unsigned they are not below 127.
            for (char c : entry.Title)
                EXPECT_TRUE(c >= 32 && c < 127);
        }
}

TEST(IssueContents, HeaderNamesTheIssueAndItsTheme)
{
    for (int issue = 1; issue <= IssueCount; ++issue) {
        SCOPED_TRACE(issue);
        // Issue 6 has no space before its hyphen, so the expected text must branch: " Quirevale #7
        // - " but " Quirevale #6- ".
        const std::string separator = issue == 6 ? "- " : " - ";
        const std::string expected = " Quirevale #" + std::to_string(issue) + separator +
                                     std::string(IssueThemes[static_cast<std::size_t>(issue - 1)]) + " ";
        EXPECT_EQ(ContentsOfIssue(issue).HeaderText, expected);
    }
}

TEST(IssueContents, IssueSixHeaderHasTheHyphenRightAfterTheNumber)
{
    // States the odd prefix as a literal, so it stays pinned even if the way the expected text is
    // built above changes.
    EXPECT_TRUE(ContentsOfIssue(6).HeaderText.starts_with(" Quirevale #6- "));
}

TEST(IssueContents, StatusSuffixCarriesTheEntryCountAsTwoDigits)
{
    for (int issue = 1; issue <= IssueCount; ++issue) {
        SCOPED_TRACE(issue);
        const IssueContents& contents = ContentsOfIssue(issue);
        // The digits come out right for counts below 100: 24 gives '2' and '4', hence " of 24 ". A
        // count of 7 would be expected with a leading zero, as " of 07 ".
        const std::size_t count = contents.Entries.size();
        const std::string expected =
            " of " + std::string(1, static_cast<char>('0' + count / 10)) + static_cast<char>('0' + count % 10) + " ";
        EXPECT_EQ(contents.StatusSuffix, expected);
    }
}

// ---------------------------------------------------------------------------
// Plain ranges

TEST(IssueContents, NoPlainRangeRunsBackwards)
{
    for (int issue = 1; issue <= IssueCount; ++issue)
        for (const ArticleEntry& entry : ContentsOfIssue(issue).Entries) {
            // Composites take their lines from segments, so their Range is not looked at.
            if (entry.Kind != ArticleKind::Plain) continue;
            SCOPED_TRACE(::testing::Message() << "issue " << issue << ": " << entry.Title);
            EXPECT_GE(entry.Range.First, 1);
            // Equal ends are allowed: they make an article of one line.
            EXPECT_LE(entry.Range.First, entry.Range.Last);
        }
}

TEST(IssueContents, LongestPlainRangeExactlyFillsTheArticleBuffer)
{
    const LineRange longest = Entry(2, 7).Range;
    EXPECT_EQ(longest.First, 576);
    EXPECT_EQ(longest.Last, 1240);
    EXPECT_EQ(RangeLength(longest), ArticleBufferLines);

    // The longest entry is excluded by address, not by length, so a second range of 665 lines
    // would turn up as runner-up and fail the comparison with 591.
    int runnerUp = 0;
    for (int issue = 1; issue <= IssueCount; ++issue)
        for (const ArticleEntry& entry : ContentsOfIssue(issue).Entries)
            if (entry.Kind == ArticleKind::Plain && &entry != &Entry(2, 7))
                runnerUp = std::max(runnerUp, RangeLength(entry.Range));
    EXPECT_EQ(runnerUp, RangeLength(Entry(14, 19).Range));
    EXPECT_EQ(runnerUp, 591);
}

TEST(IssueContents, IssueNineEntryTwoContainsEntryThreeAsTheOnlyOverlap)
{
    const LineRange outer = Entry(9, 2).Range;
    const LineRange inner = Entry(9, 3).Range;
    // The same last line with a later first line means entry 3 lies wholly inside entry 2.
    EXPECT_EQ(outer.Last, inner.Last);
    EXPECT_EQ(inner.First - outer.First, 107); // entry 3 starts after entry 2's first 107 lines

    int overlaps = 0;
    for (int issue = 1; issue <= IssueCount; ++issue) {
        const auto entries = ContentsOfIssue(issue).Entries;
        // With b starting after a, each pair is met once, and no entry is compared with itself.
        for (std::size_t a = 0; a < entries.size(); ++a)
            for (std::size_t b = a + 1; b < entries.size(); ++b) {
                if (entries[a].Kind != ArticleKind::Plain || entries[b].Kind != ArticleKind::Plain) continue;
                // Two inclusive ranges share a line exactly when each starts no later than the
                // other ends. Sharing a single end line already counts as an overlap.
                if (entries[a].Range.First <= entries[b].Range.Last &&
                    entries[b].Range.First <= entries[a].Range.Last) {
                    SCOPED_TRACE(::testing::Message() << "issue " << issue << " entries " << a + 1 << ", " << b + 1);
                    ++overlaps;
                }
            }
    }
    EXPECT_EQ(overlaps, 1);
}

TEST(IssueContents, QuizOfIssuesOneToNineReadsEarlyLinesAndItsAnswersLateOnes)
{
    // clang-format off
    struct QuizCase { int Issue; int QuizEntry; };
    // The answers are taken to be the entry right after the quiz, so issue 1's 18 pairs with 19.
    // An entry inserted between the two would break the pairing.
    constexpr QuizCase cases[] = {{1, 18}, {2, 16}, {3, 14}, {4, 19}, {5, 22}, {6, 25}, {7, 23}, {8, 28}, {9, 27}};
    // clang-format on
    for (const QuizCase& c : cases) {
        SCOPED_TRACE(c.Issue);
        const LineRange quiz = Entry(c.Issue, c.QuizEntry).Range;
        const LineRange answers = Entry(c.Issue, c.QuizEntry + 1).Range;
        int plainAbove = 0;
        int laterAbove = 0;
        for (int entry = 1; entry < c.QuizEntry; ++entry) {
            const ArticleEntry& above = Entry(c.Issue, entry);
            if (above.Kind != ArticleKind::Plain) continue;
            ++plainAbove;
            if (above.Range.First > quiz.Last) ++laterAbove;
        }
        // Asks for more than half without integer division: of 10 plain entries above the quiz, 5
        // later ones give 10 > 10 and fail, 6 pass.
        EXPECT_GT(2 * laterAbove, plainAbove);
        for (const ArticleEntry& entry : ContentsOfIssue(c.Issue).Entries) {
            // The answers are skipped by address, but the quiz is not, so the quiz too must end
            // before the answers begin.
            if (entry.Kind == ArticleKind::Plain && &entry != &Entry(c.Issue, c.QuizEntry + 1)) {
                EXPECT_LT(entry.Range.Last, answers.First) << entry.Title;
            }
        }
    }
}

TEST(IssueContents, HighestLineReadByAPlainEntryIsInIssueFourteen)
{
    int highest = 0;
    int highestIssue = 0;
    for (int issue = 1; issue <= IssueCount; ++issue)
        for (const ArticleEntry& entry : ContentsOfIssue(issue).Entries)
            if (entry.Kind == ArticleKind::Plain && entry.Range.Last > highest) {
                // The comparison is strict, so on a tie the earlier issue would keep the place.
                highest = entry.Range.Last;
                highestIssue = issue;
            }
    // The soak test writes issue files of 4400 lines, a length that must stay above this one if an
    // article is added or moved.
    EXPECT_EQ(highest, 4311);
    EXPECT_EQ(highestIssue, 14);
}

TEST(IssueContents, IssuesThirteenAndFourteenLeaveNoGapButLines98To120)
{
    for (int issue : {13, 14}) {
        SCOPED_TRACE(issue);
        const auto entries = ContentsOfIssue(issue).Entries;
        EXPECT_EQ(entries.front().Range.First, 1);
        for (std::size_t k = 1; k < entries.size(); ++k) {
            SCOPED_TRACE(k + 1);
            // Counts the lines strictly between two neighbours: one ending at 97 and the next
            // starting at 121 give 121 - 97 - 1 = 23. Neighbours that touch give 0 and overlapping
            // ones a negative number, so the equality below rejects overlaps as well as gaps. It
            // works because these issues list their entries in file order and have no composites.
            const int gapAfter = entries[k].Range.First - entries[k - 1].Range.Last - 1;
            const bool knownGap = issue == 13 && entries[k - 1].Range.Last == 97;
            EXPECT_EQ(gapAfter, knownGap ? 23 : 0);
        }
    }
}

// ---------------------------------------------------------------------------
// Composite articles

TEST(SelectedShorts, ElevenListsTileTheSharedTableFromIssueElevenDown)
{
    ASSERT_EQ(SelectedShortsSegments.size(), 158u);
    // The index where the next list must begin: 0 for issue 11, then 12 for issue 10 and 23 for
    // issue 9. Any gap, overlap or change of order between lists breaks the chain.
    std::size_t next = 0;
    for (int issue = 11; issue >= 1; --issue) {
        SCOPED_TRACE(issue);
        const auto& entries = ContentsOfIssue(issue).Entries;
        const auto segments = entries.back().Composite->Segments;
        // The subtraction has meaning because Segments is a view into the shared table; a list
        // with storage of its own could not be measured this way.
        EXPECT_EQ(static_cast<std::size_t>(segments.data() - SelectedShortsSegments.data()), next);
        next += segments.size();
    }
    EXPECT_EQ(next, SelectedShortsSegments.size());
}

TEST(SelectedShorts, EachListCopiesItsLinesWithoutFillingUp)
{
    for (const ShortsCase& c : ShortsCases) {
        SCOPED_TRACE(c.Issue);
        const ArticleEntry& entry = ContentsOfIssue(c.Issue).Entries.back();
        // Fatal, and placed before the dereference, because the last entry of an issue may be a
        // plain article, as in issues 12 to 14.
        ASSERT_EQ(entry.Title, "Selected Shorts");
        const CompositeArticle& shorts = *entry.Composite;
        // The + 1 turns the offset into the 1-based FirstTriple: issue 10 starts at offset 12, so
        // 13.
        EXPECT_EQ(shorts.Segments.data() - SelectedShortsSegments.data() + 1, c.FirstTriple);
        EXPECT_EQ(static_cast<int>(shorts.Segments.size()), c.Triples);
        EXPECT_EQ(LinesCopied(shorts), c.LinesCopied);
        EXPECT_LE(LinesCopied(shorts), ArticleBufferLines);
        EXPECT_EQ(shorts.Notice, " Looking For Selected Shorts ");
        EXPECT_EQ(shorts.Notice.size(), 29u);
        EXPECT_FALSE(shorts.FillUp);
    }
}

TEST(ImportantInfo, EntryOneOfIssuesOneToSevenCopiesItsLinesWithItsFillUp)
{
    for (const ImportantInfoCase& c : ImportantInfoCases) {
        SCOPED_TRACE(c.Issue);
        const ArticleEntry& entry = Entry(c.Issue, 1);
        ASSERT_EQ(entry.Kind, ArticleKind::Composite);
        const CompositeArticle& info = *entry.Composite;
        EXPECT_EQ(LinesCopied(info), c.LinesCopied);
        EXPECT_EQ(info.Notice, c.Notice);
        EXPECT_EQ(info.FillUp, c.FillUp);
    }
}

TEST(CompositeArticles, SkipsLandWhereTheLoaderReachesNotWhereRecorded)
{
    struct Case {
        int Issue;
        int Entry;
        std::vector<Stretch> Reached;
    };
    // Issues 1 and 4 land away from their recorded lines: going by LandingExceptions, issue 1's
    // segments are recorded at 19 and 62 but reached at 17 and 60, and issue 4's third is recorded
    // at 466 but reached at 467. Issues 6 and 7 land where recorded and serve as the contrast.
    const Case cases[] = {
        {1, 1, {{17, 26}, {60, 67}}},
        {4, 1, {{16, 26}, {73, 79}, {467, 476}}},
        {6, 1, {{16, 28}, {130, 136}, {2174, 2177}}},
        {7, 1, {{1, 29}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Issue);
        EXPECT_EQ(StretchesRead(*Entry(c.Issue, c.Entry).Composite), c.Reached);
    }
}

TEST(CompositeArticles, IssueElevenShortsReachEachStretchLaterThanRecorded)
{
    const CompositeArticle& shorts = *ContentsOfIssue(11).Entries.back().Composite;
    const std::vector<Stretch> reached = StretchesRead(shorts);
    ASSERT_EQ(reached.size(), shorts.Segments.size());
    // The extra parentheses are needed: without them the preprocessor would split the macro
    // argument at the comma inside the braces.
    EXPECT_EQ(reached.front(), (Stretch{120, 127}));
    EXPECT_EQ(reached[1], (Stretch{173, 178}));
    // Starts at the second segment because the first one lands exactly on its recorded line.
    for (std::size_t k = 1; k < reached.size(); ++k) {
        SCOPED_TRACE(k + 1);
        const int late = reached[k].First - shorts.Segments[k].First;
        EXPECT_GE(late, 1);
        EXPECT_LE(late, 3);
    }
}

TEST(CompositeArticles, IssueThreeShortsEndWithLines1309To1325)
{
    const std::vector<Stretch> reached = StretchesRead(*ContentsOfIssue(3).Entries.back().Composite);
    // The last of twelve stretches rests on all the landings before it, so a wrong skip early in
    // the list tends to show here.
    EXPECT_EQ(reached.back(), (Stretch{1309, 1325}));
}

// ---------------------------------------------------------------------------
// Checked against the printed contents

namespace {

// From the printed contents: per issue, the sum over plain entries of entry number times (first + last).
constexpr long PrintedPlainSums[] = {
    469939, 405728, 188058, 570535, 755672, 1005423, 964060, 1564385, 1218173, 944556, 604589, 440268, 428825, 1372917,
};

struct PrintedComposite {
    int Issue;
    int Entry;
    int LinesCopied;
    long FileLineSum;
};

// From the printed composite definitions: the lines each copies, and the sum of their file line numbers.
// clang-format off
constexpr PrintedComposite PrintedComposites[] = {
    { 1,  1,  18,    723}, { 1, 20,  74,  64088},
    { 2,  1,  22,    875}, { 2, 18,  76,  86096},
    { 3,  1,  42,   5589}, { 3, 16, 162,  96075},
    { 4,  1,  28,   5478}, { 4, 21, 175, 166240},
    { 5,  1,  20,   1318}, { 5, 24, 227, 242805},
    { 6,  1,  24,   9919}, { 6, 27, 141, 131619},
    { 7,  1,  29,    435}, { 7, 25, 143, 176100},
    { 8, 30, 232, 302393},
    { 9, 29,  80, 119599},
    {10, 24,  97, 116429},
    {11, 22,  85,  79475},
};

// The segments that the printed definitions say are reached away from their
// recorded first line, and by how many lines (negative: earlier).
struct LandingException {
    int Issue;
    int Entry;
    // Segment numbers count from 1 and both ends belong to the range, so 2 to 12 covers eleven
    // segments.
    int FirstSegment;
    int LastSegment;
    int FewestLate;
    int MostLate;
};

// A segment covered by no row must land exactly. In entry 24 of issue 5, segment 4 is two lines
// late, 5 to 8 are on the spot and 9 is one line early, so a deviation need not carry on to the
// next segment.
constexpr LandingException LandingExceptions[] = {
    {11, 22, 2, 12,  1,  3},
    { 5, 24, 4,  4,  2,  2},
    { 5, 24, 9,  9, -1, -1},
    { 4,  1, 3,  3,  1,  1},
    { 1,  1, 1,  2, -2, -2},
};
// clang-format on

const LandingException* LandingExceptionFor(int issue, int entry, int segment)
{
    // Gives a pointer into the constant table, or null when the segment should land as recorded.
    // The first match wins, and the rows do not overlap.
    for (const LandingException& exception : LandingExceptions)
        if (exception.Issue == issue && exception.Entry == entry && segment >= exception.FirstSegment &&
            segment <= exception.LastSegment)
            return &exception;
    return nullptr;
}

} // namespace

TEST(IssueContents, PlainRangesAddUpAsInThePrintedContents)
{
    // Demands one sum per issue at compile time, which keeps the index issue - 1 within the array.
    static_assert(std::size(PrintedPlainSums) == IssueCount);
    for (int issue = 1; issue <= IssueCount; ++issue) {
        SCOPED_TRACE(issue);
        long sum = 0;
        long entry = 0;
        for (const ArticleEntry& article : ContentsOfIssue(issue).Entries) {
            // Advances for composites too, so the weight stays the menu number: in issue 1 the
            // first plain range counts with 2.
            ++entry;
            // The weight makes swapped ranges visible. Ranges 1-10 and 11-30 at entries 1 and 2
            // give 11 + 82 = 93; swapped they give 41 + 22 = 63, though the unweighted sum is the
            // same.
            if (article.Kind == ArticleKind::Plain) sum += entry * (article.Range.First + article.Range.Last);
        }
        EXPECT_EQ(sum, PrintedPlainSums[issue - 1]);
    }
}

TEST(CompositeArticles, CopyTheFileLinesOfThePrintedDefinitions)
{
    // Counted first because the loop below visits listed composites only; one missing from the
    // table would otherwise go unnoticed.
    int composites = 0;
    for (int issue = 1; issue <= IssueCount; ++issue)
        for (const ArticleEntry& entry : ContentsOfIssue(issue).Entries)
            if (entry.Kind == ArticleKind::Composite) ++composites;
    EXPECT_EQ(composites, static_cast<int>(std::size(PrintedComposites)));

    for (const PrintedComposite& printed : PrintedComposites) {
        SCOPED_TRACE(::testing::Message() << "issue " << printed.Issue << " entry " << printed.Entry);
        const ArticleEntry& entry = Entry(printed.Issue, printed.Entry);
        ASSERT_EQ(entry.Kind, ArticleKind::Composite);
        int lines = 0;
        long fileLineSum = 0;
        for (const Stretch& stretch : StretchesRead(*entry.Composite))
            for (int line = stretch.First; line <= stretch.Last; ++line) {
                ++lines;
                fileLineSum += line;
            }
        EXPECT_EQ(lines, printed.LinesCopied);
        EXPECT_EQ(fileLineSum, printed.FileLineSum);
    }
}

TEST(CompositeArticles, EverySegmentStartsAtItsRecordedLineButThePrintedExceptions)
{
    int exceptionsMet = 0;
    for (int issue = 1; issue <= IssueCount; ++issue) {
        const auto entries = ContentsOfIssue(issue).Entries;
        for (std::size_t e = 0; e < entries.size(); ++e) {
            if (entries[e].Kind != ArticleKind::Composite) continue;
            const int entry = static_cast<int>(e) + 1;
            const auto segments = entries[e].Composite->Segments;
            const std::vector<Stretch> reached = StretchesRead(*entries[e].Composite);
            for (std::size_t s = 0; s < segments.size(); ++s) {
                const int segment = static_cast<int>(s) + 1;
                SCOPED_TRACE(::testing::Message() << "issue " << issue << " entry " << entry << " segment " << segment);
                // Positive when the segment is reached after its recorded line, negative when
                // before it.
                const int late = reached[s].First - segments[s].First;
                if (const LandingException* exception = LandingExceptionFor(issue, entry, segment)) {
                    ++exceptionsMet;
                    EXPECT_GE(late, exception->FewestLate);
                    EXPECT_LE(late, exception->MostLate);
                } else {
                    EXPECT_EQ(late, 0);
                }
            }
        }
    }
    // The terms are the exception segments of issues 11, 5, 4 and 1. A listed segment that
    // vanished from the tables would fail none of the comparisons above, but it would lower this
    // count.
    EXPECT_EQ(exceptionsMet, 11 + 2 + 1 + 2);
}
