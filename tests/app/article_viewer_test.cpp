/*
 * Runs ViewArticle against a scripted keyboard and a headless screen, and checks the page,
 * indicator, redraws and beeps that result. A test loads numbered lines, queues keys and check
 * callbacks in the order they are to take effect, and then calls RunScripted, during which the
 * callbacks do their checking. Since line n sits in slot n, the number read from row 1 tells where
 * the page starts. Esc, sent as key 27, ends a view, so it follows the keys under test.
 */
#include "app/article_loader.h"
#include "app/article_viewer.h"
#include "app/key_reader.h"
#include "support/headless_screen.h"
#include "support/issue_fixture.h"
#include "toolkit/screen_writing.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Keys without a character are coded as 256 plus their scan code, which keeps them apart from
// character keys such as 'x'.
constexpr KeyCode KeyF1 = 256 + Scan::F1;
constexpr int MarkX = 80, MarkY = 12; // a page cell that no article text reaches

// A cell that only a redraw of the page clears.
void PutMark() { ShowText(MarkX, MarkY, 4, 4, "#"); }
// Tells a redraw from no redraw even where both would leave the same text on the page.
bool MarkShown() { return CellChar(MarkX, MarkY) == '#'; }

std::string Indicator() { return RowText(25, 73, 7); }

// An article of Filled numbered lines, filled up as the loaders do.
void LoadNumberedArticle(int filled)
{
    // Spoiling comes first, so that leftover text can't pass for the padding that must follow the
    // numbered lines.
    SpoilArticleLines("stale");
    FillNumberedArticle(filled);
    FillShortArticle();
}

// Rows 1-24 show slots Top..Top+23; slots past Filled are empty.
void ExpectPage(int top, int filled)
{
    for (int row = 1; row <= 24; ++row) {
        // Row 1 shows slot top, hence the minus one: with top 77, row 24 shows slot 100. A row
        // without a numbered line reads as 0, so with filled 1 and top 2 all 24 rows must read 0.
        const int slot = top + row - 1;
        ASSERT_EQ(LineNumberOnRow(row), slot <= filled ? slot : 0) << "row " << row << "\n" << ScreenDump();
    }
}

// One beep is two adjoining tones, the first at index at, lasting 150 + 100 = 250 ms together.
void ExpectBeep(const std::vector<ToneRecord>& tones, std::size_t at)
{
    // Keeps the indexing below within the recorded tones; a failed ASSERT leaves only this helper,
    // not the calling test.
    ASSERT_GE(tones.size(), at + 2);
    EXPECT_EQ(tones[at].Hertz, 800u);
    EXPECT_EQ(tones[at].DurationMs, 150);
    EXPECT_EQ(tones[at + 1].Hertz, 600u);
    EXPECT_EQ(tones[at + 1].StartMs, tones[at].StartMs + 150);
    EXPECT_EQ(tones[at + 1].DurationMs, 100);
}

class ArticleViewer : public ::testing::Test {
  protected:
    // Runs before each key case too; their checks count tones and virtual time from zero.
    void SetUp() override { StartHeadlessScreen(); }
};

// ---------------------------------------------------------------------------
// The key table

struct Step {
    // Steps build on each other: a key acts on the position the previous step left, starting from
    // TopLine 1.
    KeyCode Key;
    int Top;    // TopLine after the key
    char Shows; // indicator: 'B' Begin, 'E' End, 'M' More
    // True for a movement key that can't move any further; a key such as F1 must neither move nor
    // beep.
    bool Beeps;
};

struct KeyCase {
    // Also the suffix of the test name, so it must be unique and hold only letters, digits or
    // underscores.
    const char* Name;
    int Filled; // numbered lines in the buffer; fewer than 25 are filled up
    // The last TopLine is the larger of Filled and 25, less 23: 2 for 1 or 25 lines, 3 for 26, 77
    // for 100. PgDn adds 23 up to that limit, so 100 lines give 24, 47, 70 and then 77, not 93.
    std::vector<Step> Steps;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of KeyCase;
// without it a failure would print raw bytes.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.Name; }

class ViewerKeys : public ArticleViewer, public ::testing::WithParamInterface<KeyCase> {};

std::string IndicatorText(char shows) { return shows == 'B' ? " Begin " : shows == 'E' ? "  End  " : " More  "; }

ColourAttr IndicatorAttr(char shows)
{
    return shows == 'B' ? MakeColourAttr(15, 2) : shows == 'E' ? MakeColourAttr(15, 4) : MakeColourAttr(14, 0);
}

TEST_P(ViewerKeys, MoveOrBeepAsTheKeyTableSays)
{
    const KeyCase& c = GetParam();
    LoadNumberedArticle(c.Filled);
    ScriptCall([&] {
        ExpectPage(1, c.Filled);
        EXPECT_EQ(Indicator(), " Begin ");
    });
    int top = 1;
    int beeps = 0;
    for (const Step& step : c.Steps) {
        // The mark goes up anew before each key, as an earlier redraw may have cleared it.
        ScriptCall(PutMark);
        ScriptKeyCode(step.Key);
        const bool redraws = step.Top != top;
        top = step.Top;
        if (step.Beeps) ++beeps;
        // The step and counters are captured by value because the callback runs after this loop
        // has ended, when the locals have changed or gone.
        ScriptCall([&c, step, redraws, beeps] {
            SCOPED_TRACE(testing::Message() << "key " << step.Key << " to TopLine " << step.Top);
            EXPECT_EQ(MarkShown(), !redraws) << "the page is redrawn only on a move";
            if (redraws) ExpectPage(step.Top, c.Filled);
            EXPECT_EQ(Indicator(), IndicatorText(step.Shows));
            for (int x = 73; x <= 79; ++x)
                EXPECT_EQ(CellAttr(x, 25), IndicatorAttr(step.Shows)) << x;
            const auto& tones = RecordedTones();
            ASSERT_EQ(tones.size(), 2u * beeps);
            if (step.Beeps) ExpectBeep(tones, tones.size() - 2);
            // Only beeps may advance the virtual clock, by 250 ms each.
            EXPECT_EQ(VirtualNowMs(), 250 * beeps);
        });
    }
    ScriptKey(27);
    const RunOutcome outcome = RunScripted(ViewArticle, false);
    EXPECT_FALSE(outcome.Exited);
    EXPECT_EQ(LastKey, KeyEsc);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Viewer, ViewerKeys, ::testing::Values(
    KeyCase{"OneLineHasTwoPositions", 1, {
        {KeyDown,  2, 'E', false},
        {KeyDown,  2, 'E', true},
        {KeyPgDn,  2, 'E', true},
        {KeyEnd,   2, 'E', true},
        {KeyUp,    1, 'B', false},
        {KeyUp,    1, 'B', true},
        {KeyPgUp,  1, 'B', true},
        {KeyHome,  1, 'B', true},
        {KeyPgDn,  2, 'E', false},
        {KeyPgUp,  1, 'B', false}}},
    KeyCase{"TwentyFiveLinesHaveTwoPositions", 25, {
        {KeyEnd,   2, 'E', false},
        {KeyDown,  2, 'E', true},
        {KeyHome,  1, 'B', false},
        {KeyDown,  2, 'E', false},
        {KeyUp,    1, 'B', false}}},
    KeyCase{"TwentySixLinesPgDnIsCutBack", 26, {
        {KeyDown,  2, 'M', false},
        {KeyDown,  3, 'E', false},
        {KeyDown,  3, 'E', true},
        {KeyHome,  1, 'B', false},
        {KeyPgDn,  3, 'E', false},
        {KeyPgDn,  3, 'E', true},
        {KeyUp,    2, 'M', false},
        {KeyPgUp,  1, 'B', false}}},
    KeyCase{"HundredLinesPageDownThenUp", 100, {
        {KeyPgDn, 24, 'M', false},
        {KeyPgDn, 47, 'M', false},
        {KeyPgDn, 70, 'M', false},
        {KeyPgDn, 77, 'E', false},
        {KeyPgDn, 77, 'E', true},
        {KeyEnd,  77, 'E', true},
        {KeyDown, 77, 'E', true},
        {KeyPgUp, 54, 'M', false},
        {KeyPgUp, 31, 'M', false},
        {KeyPgUp,  8, 'M', false},
        {KeyPgUp,  1, 'B', false},
        {KeyPgUp,  1, 'B', true},
        {KeyHome,  1, 'B', true},
        {KeyUp,    1, 'B', true},
        {KeyEnd,  77, 'E', false},
        {KeyUp,   76, 'M', false},
        {KeyHome,  1, 'B', false}}},
    KeyCase{"OtherKeysDoNothing", 100, {
        {KeyDown,  2, 'M', false},
        {KeyF1,    2, 'M', false},
        {KeyEnter, 2, 'M', false},
        {'x',      2, 'M', false},
        {256 + Scan::Left, 2, 'M', false}}}),
    [](const auto& test) { return std::string(test.param.Name); });
// clang-format on

// ---------------------------------------------------------------------------
// The screen

TEST_F(ArticleViewer, PageShowsTextFromColumnSixInCyanWithTheLegendAndIndicatorBelow)
{
    LoadNumberedArticle(30);
    // Slot 2 appears on row 2; 70 characters from column 6 end at column 75.
    ArticleLines[2].Assign(std::string(70, 'x'));
    ScriptCall([] {
        EXPECT_EQ(RowText(1, 1, 11), "     line 1");
        for (int x = 1; x <= 11; ++x)
            EXPECT_EQ(CellAttr(x, 1), MakeColourAttr(3, 0)) << x;
        EXPECT_EQ(RowText(1, 12, 69), std::string(69, ' '));
        // The indent in columns 1 to 5 has the text's colour, but the cells after the text do not.
        EXPECT_EQ(CellAttr(12, 1), MakeColourAttr(0, 0));
        EXPECT_EQ(RowText(2, 6, 70), std::string(70, 'x')) << "a full line ends at column 75";
        EXPECT_EQ(RowText(2, 76, 5), "     ");

        // The hyphen ends each hex escape; a hex digit there would become part of it.
        const std::string legend =
            std::string(" \x18-Up  \x19-Down  PgUp  PgDn  Home-Top  End-Bottom  ") + "Esc-Return to menu ";
        ASSERT_EQ(legend.size(), 68u);
        EXPECT_EQ(RowText(25, 1, 68), legend);
        for (int x = 1; x <= 68; ++x)
            EXPECT_EQ(CellAttr(x, 25), MakeColourAttr(15, 6)) << x;
        EXPECT_EQ(RowText(25, 69, 4), "    ");
        EXPECT_EQ(CellChar(80, 25), ' ');
        EXPECT_EQ(RowText(25, 73, 7), " Begin ");
    });
    ScriptKey(27);
    RunScripted(ViewArticle, false);
}

TEST_F(ArticleViewer, ConsecutivePagesShareOneLine)
{
    LoadNumberedArticle(100);
    std::vector<int> firstRows, lastRows;
    auto record = [&] {
        firstRows.push_back(LineNumberOnRow(1));
        lastRows.push_back(LineNumberOnRow(24));
    };
    ScriptCall(record);
    for (int i = 0; i < 4; ++i) {
        ScriptExtendedKey(Scan::PgDn);
        ScriptCall(record);
    }
    ScriptKey(27);
    RunScripted(ViewArticle, false);
    ASSERT_EQ(firstRows.size(), 5u);
    // The fifth page is left out because it is cut back: it starts at 77, while the fourth ends at
    // 93.
    for (std::size_t page = 1; page < 4; ++page)
        EXPECT_EQ(firstRows[page], lastRows[page - 1]) << page;
    EXPECT_EQ(lastRows[4], 100) << "the last page ends with the last line";
}

TEST_F(ArticleViewer, EscReturnsAtOnceLeavingThePageOnScreen)
{
    LoadNumberedArticle(100);
    ScriptExtendedKey(Scan::PgDn);
    ScriptExtendedKey(Scan::PgDn);
    ScriptCall(PutMark);
    ScriptKey(27);
    ScriptKey('x'); // not read: the viewer has returned
    const RunOutcome outcome = RunScripted(ViewArticle, false);
    EXPECT_FALSE(outcome.Exited);
    EXPECT_EQ(LastKey, KeyEsc);
    EXPECT_TRUE(MarkShown()) << "no redraw on the way out";
    EXPECT_EQ(LineNumberOnRow(1), 47);
    EXPECT_EQ(Indicator(), " More  ");
    EXPECT_TRUE(RecordedTones().empty());
}

TEST_F(ArticleViewer, EveryViewStartsAtTheTop)
{
    LoadNumberedArticle(100);
    ScriptExtendedKey(Scan::End);
    ScriptKey(27);
    RunScripted(ViewArticle, false);
    // Proves that the first view really ended away from the top; otherwise the check below would
    // show nothing.
    ASSERT_EQ(LineNumberOnRow(1), 77);

    ScriptCall([] {
        EXPECT_EQ(LineNumberOnRow(1), 1);
        EXPECT_EQ(Indicator(), " Begin ");
    });
    ScriptKey(27);
    RunScripted(ViewArticle, false);
}

} // namespace
