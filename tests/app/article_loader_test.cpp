/*
 * Loads plain line ranges and composite articles from files of numbered lines and checks the
 * global buffer they fill: the slots from 1 up, ArticleLineCount and the closed descriptor in
 * IssueFile. Since a numbered line carries its own number, a slot's text tells which file line
 * reached it. The fixture starts the screen, binds IssueFile to a name and puts old text in the
 * slots; the test then writes its file before it loads. Loads are also checked for the notice they
 * leave on the screen, both when they finish and when the missing file ends the run.
 */
#include "app/article_loader.h"
#include "app/issues/all_issues.h"
#include "support/headless_screen.h"
#include "support/issue_fixture.h"
#include "toolkit/screen_writing.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr const char* FixtureName = "QVL-02.TXT";
constexpr const char* Stale = "stale";

class ArticleLoader : public ::testing::Test {
  protected:
    void SetUp() override
    {
        StartHeadlessScreen();
        BindTextFile(IssueFile, FixtureName);
        // An empty slot proves something only if it held text before, so each test starts with the
        // old text in place.
        SpoilArticleLines(Stale);
    }
    ScratchDirectory directory;
};

// ---------------------------------------------------------------------------
// Plain ranges on a numbered file

struct RangeCase {
    const char* Name;
    std::int16_t First, Last;
    int Count;         // ArticleLineCount after the load
    int FirstFileLine; // the file line in slot 1
    int FileSlots;     // slots 1..FileSlots hold file lines; the rest up to Count are empty
};

void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.Name; }

class PlainRanges : public ArticleLoader, public ::testing::WithParamInterface<RangeCase> {};

// The cases are laid out around this length: 30..60 runs across the end with 11 real lines in 31
// slots, and 41..45 starts on the first line that does not exist.
constexpr int RangeFileLines = 40;

TEST_P(PlainRanges, FillTheirSlotsFromTheRangeAndEmptyLinesAfter)
{
    const RangeCase& c = GetParam();
    directory.WriteFile(FixtureName, NumberedLines(RangeFileLines));
    LoadArticle(c.First, c.Last);
    // A range under 25 lines is filled up: 3..7 copies five lines and leaves slots 6 to 25 empty.
    // A range whose last line comes before its first copies nothing and still gives 25.
    ASSERT_EQ(ArticleLineCount, c.Count);
    for (int k = 1; k <= c.Count; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(ArticleSlot(k), k <= c.FileSlots ? NumberedLine(c.FirstFileLine + k - 1) : "");
    }
    EXPECT_EQ(IssueFile.Descriptor, -1) << "the file is closed again";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Loader, PlainRanges, ::testing::Values(
    RangeCase{"LongerThanAPage",  5,  34, 30, 5,  30},
    RangeCase{"WholeFile",        1,  40, 40, 1,  40},
    RangeCase{"ShortFilledTo25",  3,  7,  25, 3,  5},
    RangeCase{"OneLine",          40, 40, 25, 40, 1},
    RangeCase{"AcrossTheEnd",     30, 60, 31, 30, 11},
    RangeCase{"PastTheEnd",       50, 80, 31, 0,  0},
    RangeCase{"ShortPastTheEnd",  41, 45, 25, 0,  0},
    RangeCase{"LastBeforeFirst",  20, 10, 25, 0,  0}),
    [](const auto& test) { return std::string(test.param.Name); });
// clang-format on

// ---------------------------------------------------------------------------
// What a line holds

TEST_F(ArticleLoader, LongLineIsCutTo70AndTheNextSlotHoldsTheNextFileLine)
{
    std::string longLine;
    for (int i = 0; i < 200; ++i)
        longLine.push_back(static_cast<char>('A' + i % 26));
    directory.WriteFile(FixtureName, "line 1\r\n" + longLine + "\r\nline 3\r\nline 4\r\n");

    LoadArticle(1, 4);
    EXPECT_EQ(ArticleSlot(1), "line 1");
    EXPECT_EQ(ArticleSlot(2), longLine.substr(0, 70));
    EXPECT_EQ(ArticleSlot(3), "line 3");
    EXPECT_EQ(ArticleSlot(4), "line 4");

    LoadArticle(3, 3); // the long line is passed over: only its end counts
    EXPECT_EQ(ArticleSlot(1), "line 3");
}

TEST_F(ArticleLoader, CtrlZEndsTheTextInsideItsLine)
{
    // The lines after the mark are ordinary ones, so they would appear in slots 11 to 30 if
    // reading went on past it.
    std::string bytes = NumberedLines(9) + "line 10 before\x1A after\r\n";
    for (int n = 11; n <= 30; ++n)
        bytes += NumberedLine(n) + "\r\n";
    directory.WriteFile(FixtureName, bytes);

    LoadArticle(1, 30);
    // The mark shortens the text but not the range, so the count is still 30.
    ASSERT_EQ(ArticleLineCount, 30);
    EXPECT_EQ(ArticleSlot(9), "line 9");
    EXPECT_EQ(ArticleSlot(10), "line 10 before");
    for (int k = 11; k <= 30; ++k)
        EXPECT_EQ(ArticleSlot(k), "") << k;

    // This range starts after the mark. Skipping must stop there as copying does, which leaves
    // three empty lines and 22 more to fill up.
    LoadArticle(12, 14);
    for (int k = 1; k <= 25; ++k)
        EXPECT_EQ(ArticleSlot(k), "") << k;
}

TEST_F(ArticleLoader, BytesAreStoredUnchanged)
{
    // Shorter than 70 characters, so nothing is cut. The line feed inside it has no carriage
    // return before it and therefore does not end the line.
    const std::string odd = "\tTab \x1B[2J \x07 caf\x82 \xC9\xCD\xBB \n bare line feed";
    directory.WriteFile(FixtureName, odd + "\r\nline 2\r\n");
    LoadArticle(1, 2);
    EXPECT_EQ(ArticleSlot(1), odd);
    EXPECT_EQ(ArticleSlot(2), "line 2");
}

// ---------------------------------------------------------------------------
// Capacity

TEST_F(ArticleLoader, RangeLongerThanTheBufferStopsAtSlot665)
{
    directory.WriteFile(FixtureName, NumberedLines(800));
    // Loads start at slot 1, so the text in slot 0 reveals a write one place too low.
    ArticleLines[0].Assign("canary");
    // 700 lines are asked for and the file has them, so only the size of the buffer can stop the
    // copy at 665.
    LoadArticle(1, 700);
    EXPECT_EQ(ArticleLineCount, 665);
    EXPECT_EQ(ArticleSlot(0), "canary");
    EXPECT_EQ(ArticleSlot(1), "line 1");
    EXPECT_EQ(ArticleSlot(665), "line 665");
    // The globals around the buffer are as they were.
    EXPECT_EQ(IssueFile.Name.View(), FixtureName);
    EXPECT_EQ(IssueFile.Descriptor, -1);
}

TEST_F(ArticleLoader, LongestArticleFillsEverySlot)
{
    directory.WriteFile(FixtureName, NumberedLines(2100));
    ArticleLines[0].Assign("canary");
    LoadArticle(576, 1240);
    ASSERT_EQ(ArticleLineCount, 665);
    for (int k = 1; k <= 665; ++k)
        ASSERT_EQ(ArticleSlot(k), NumberedLine(575 + k)) << k;
    EXPECT_EQ(ArticleSlot(0), "canary");
}

// ---------------------------------------------------------------------------
// The loading notice, and a file gone at load time

struct NoticeCase {
    const char* Name;
    int Issue;
    int Entry;          // 0: a plain range of issue 2
    const char* Notice; // empty: the screen stays blank
    int Column;
};

void PrintTo(const NoticeCase& c, std::ostream* os) { *os << c.Name; }

class LoadingNotice : public ArticleLoader, public ::testing::WithParamInterface<NoticeCase> {
  protected:
    void Load() const
    {
        const NoticeCase& c = GetParam();
        if (c.Entry == 0)
            LoadArticle(69, 104);
        else
            LoadCompositeArticle(*ContentsOfIssue(c.Issue).Entries[c.Entry - 1].Composite);
    }
    void ExpectNoticeAlone() const
    {
        const NoticeCase& c = GetParam();
        const std::string notice = c.Notice;
        for (int y = 1; y <= 25; ++y)
            for (int x = 1; x <= 80; ++x) {
                // With an empty notice this is false for every cell, so the whole screen of 80 by
                // 25 must be blank with attribute 0.
                const bool inNotice = y == 12 && x >= c.Column && x < c.Column + static_cast<int>(notice.size());
                ASSERT_EQ(CellChar(x, y), inNotice ? notice[x - c.Column] : ' ') << x << "," << y;
                ASSERT_EQ(CellAttr(x, y), inNotice ? 0xCF : 0x00) << x << "," << y;
            }
    }
};

TEST_P(LoadingNotice, StaysOnScreenAfterTheLoad)
{
    // IssueFile is still bound to this name for cases of other issues too. Those cases take only
    // the article's definition from their issue, not its file.
    directory.WriteFile(FixtureName, NumberedLines(2200));
    // Gives the load something to clear. On a screen that was blank already, the case without a
    // notice would pass even if nothing were wiped.
    ShowText(1, 1, 15, 4, "an earlier screen");
    Load();
    ExpectNoticeAlone();
}

TEST_P(LoadingNotice, IsTheLastThingDrawnWhenTheFileIsGone)
{
    // No file is written in this test, so the open fails after the load has changed the screen.
    ShowText(1, 1, 15, 4, "an earlier screen");
    // The run-time error ends the program, so the load runs under RunScripted, which reports the
    // exit and lets the test go on to check the screen.
    const RunOutcome outcome = RunScripted([this] { Load(); }, false);
    ASSERT_TRUE(outcome.Exited);
    EXPECT_EQ(outcome.ExitCode, 2);
    EXPECT_EQ(CapturedOutput(), "Runtime error 002 at 0001:0000.\n");
    ExpectNoticeAlone();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Loader, LoadingNotice, ::testing::Values(
    NoticeCase{"PlainArticle",     2,  0,  " Looking For Article ",              30},
    NoticeCase{"SelectedShorts",   11, 22, " Looking For Selected Shorts ",      26},
    NoticeCase{"ImportantStuff",   6,  1,  " Looking For Some Important Stuff ", 23},
    NoticeCase{"ImportantInfo",    1,  1,  "",                                   1}),
    [](const auto& test) { return std::string(test.param.Name); });
// clang-format on

// ---------------------------------------------------------------------------
// Composite articles on a numbered file

struct Stretch {
    int First, Last; // file lines, inclusive
};

struct CompositeCase {
    const char* Name;
    int Issue;
    int Entry;
    int FileLines;
    // Given as absolute file lines, while the definitions work by skips. An error in one skip
    // would shift every stretch after it.
    std::vector<Stretch> Copied; // in buffer order
    int Count;
};

void PrintTo(const CompositeCase& c, std::ostream* os) { *os << c.Name; }

class CompositeLoads : public ArticleLoader, public ::testing::WithParamInterface<CompositeCase> {};

TEST_P(CompositeLoads, CopyTheLinesTheSkipsReach)
{
    const CompositeCase& c = GetParam();
    const IssueContents& issue = ContentsOfIssue(c.Issue);
    directory.WriteFile(std::string(issue.FileName), NumberedLines(c.FileLines));
    // Replaces the name bound in SetUp, so the load reads the file just written for this issue.
    BindTextFile(IssueFile, issue.FileName);

    LoadCompositeArticle(*issue.Entries[c.Entry - 1].Composite);
    ASSERT_EQ(ArticleLineCount, c.Count);
    int slot = 0;
    for (const Stretch& stretch : c.Copied)
        for (int line = stretch.First; line <= stretch.Last; ++line) {
            ++slot;
            // A line beyond the end of the file still uses up a slot, which keeps later stretches
            // and the count in place.
            ASSERT_EQ(ArticleSlot(slot), line <= c.FileLines ? NumberedLine(line) : "") << "slot " << slot;
        }
    // The first step moves from the last copied slot to the one after it. If the stretches already
    // reach Count, the loop does nothing.
    for (++slot; slot <= c.Count; ++slot)
        EXPECT_EQ(ArticleSlot(slot), "") << "filled-up slot " << slot;
    EXPECT_EQ(IssueFile.Descriptor, -1);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Loader, CompositeLoads, ::testing::Values(
    CompositeCase{"Issue1Info",    1,  1,  2200, {{17, 26}, {60, 67}}, 25},
    CompositeCase{"Issue4Info",    4,  1,  2200, {{16, 26}, {73, 79}, {467, 476}}, 28},
    CompositeCase{"Issue6Info",    6,  1,  2200, {{16, 28}, {130, 136}, {2174, 2177}}, 25},
    CompositeCase{"Issue7Info",    7,  1,  2200, {{1, 29}}, 29},
    CompositeCase{"Issue11Shorts", 11, 22, 2200,
                  {{120, 127}, {173, 178}, {324, 328}, {506, 517}, {770, 776}, {898, 904},
                   {1064, 1069}, {1270, 1279}, {1331, 1337}, {1400, 1405}, {1826, 1831}, {2014, 2018}}, 85},
    CompositeCase{"Issue3Shorts",  3,  16, 2200,
                  {{65, 73}, {103, 109}, {134, 155}, {300, 305}, {397, 421}, {497, 503},
                   {560, 565}, {659, 669}, {773, 807}, {863, 873}, {952, 957}, {1309, 1325}}, 162},
    // A file that ends early: the stretches beyond it read as empty lines.
    CompositeCase{"Issue8ShortsShortFile", 8, 30, 2200,
                  {{131, 136}, {187, 195}, {273, 291}, {497, 507}, {608, 614}, {675, 704}, {862, 869},
                   {1078, 1083}, {1205, 1211}, {1335, 1358}, {1399, 1408}, {1541, 1552}, {1582, 1597},
                   {2105, 2127}, {2160, 2173}, {2277, 2283}, {2398, 2405}, {2481, 2489}, {2546, 2551}}, 232}),
    [](const auto& test) { return std::string(test.param.Name); });
// clang-format on

// Definitions built here, for what the eighteen real ones never need: a short
// result left short, a skip of zero or less, a segment that copies nothing.
struct BuiltCase {
    const char* Name;
    std::vector<ArticleSegment> Segments;
    bool FillUp;
    std::vector<int> Lines; // file lines in slots 1..n
    int Count;
};

void PrintTo(const BuiltCase& c, std::ostream* os) { *os << c.Name; }

class BuiltComposites : public ArticleLoader, public ::testing::WithParamInterface<BuiltCase> {};

TEST_P(BuiltComposites, SkipAndCopyByCountAndFillUpOnlyWhenAsked)
{
    const BuiltCase& c = GetParam();
    directory.WriteFile(FixtureName, NumberedLines(40));
    LoadCompositeArticle(CompositeArticle{{}, c.Segments, c.FillUp});
    // Lines past the end count as well: {38, 39, 41} on 40 lines copies 39 and 40 and an empty
    // line, which makes 3.
    ASSERT_EQ(ArticleLineCount, c.Count);
    for (int k = 1; k <= c.Count; ++k) {
        const std::size_t i = static_cast<std::size_t>(k - 1);
        EXPECT_EQ(ArticleSlot(k), i < c.Lines.size() ? NumberedLine(c.Lines[i]) : "") << k;
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Loader, BuiltComposites, ::testing::Values(
    BuiltCase{"ShortLeftShort",       {{0, 1, 3}},               false, {1, 2, 3},    3},
    BuiltCase{"ShortFilledUp",        {{0, 1, 3}},               true,  {1, 2, 3},    25},
    BuiltCase{"NegativeSkipIsNone",   {{-5, 1, 2}, {2, 5, 6}},   false, {1, 2, 5, 6}, 4},
    BuiltCase{"BackwardsCopiesNone",  {{2, 10, 5}, {0, 1, 2}},   false, {3, 4},       2},
    BuiltCase{"PastTheEndKeepsCount", {{38, 39, 41}},            false, {39, 40},     3}),
    [](const auto& test) { return std::string(test.param.Name); });
// clang-format on

TEST_F(ArticleLoader, SameCompositeTwiceGivesTheSameBuffer)
{
    directory.WriteFile(FixtureName, NumberedLines(400));
    const CompositeArticle& info = *ContentsOfIssue(1).Entries[0].Composite;
    LoadCompositeArticle(info);
    std::vector<std::string> first;
    for (int k = 1; k <= ArticleLineCount; ++k)
        first.push_back(ArticleSlot(k));

    LoadArticle(1, 300); // a long article in between leaves text in every slot
    LoadCompositeArticle(info);
    std::vector<std::string> second;
    for (int k = 1; k <= ArticleLineCount; ++k)
        second.push_back(ArticleSlot(k));
    // The article has 18 copied lines and seven filled-up ones. Those seven held text from the
    // long article, so equality shows that they were emptied again.
    EXPECT_EQ(second, first);
    EXPECT_EQ(ArticleLineCount, 25);
}

} // namespace
