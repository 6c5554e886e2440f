/*
 * Drives the article menu with scripted keys on a headless screen and checks its picture, its
 * tones and the way in and out of an article. A test first queues keys and checks, and these take
 * their turns in that order once RunReaderScripted or RunScripted starts, so a check on a passing
 * screen has to be queued as well. ExpectMenuAt is the common measure of a correct menu, comparing
 * window, bar and status line with the issue's contents. The last group skips the keys, puts its
 * own titles in the global ArticleTitles and paints the window directly.
 */
#include "app/article_menu.h"
#include "app/article_titles.h"
#include "app/issues/all_issues.h"
#include "app/key_reader.h"
#include "support/headless_screen.h"
#include "support/issue_fixture.h"
#include "toolkit/screen_writing.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Rows 7 to 19 hold 13 titles, which fixes how far the list can scroll: with 18 entries the last
// top entry is 18 - 13 + 1 = 6.
constexpr int FirstWindowRow = 7, LastWindowRow = 19;
// The bar covers columns 16 to 64. A title starts two columns in, which leaves it 47 columns, the
// width used wherever titles are read or padded below.
constexpr int BarLeft = 16, BarWidth = 49, TitleColumn = 18;
constexpr ColourAttr BarAttr = MakeColourAttr(3, 0);
// Foreground and background are the same colour, so an empty cell of the window differs from a
// title cell by its attribute even where both hold a space.
constexpr ColourAttr WindowAttr = MakeColourAttr(6, 6);
constexpr ColourAttr TitleAttr = MakeColourAttr(15, 6);
constexpr ColourAttr StatusAttr = MakeColourAttr(14, 0);
// Keys without a character are numbered 256 plus the scan code, which keeps them apart from the
// character codes below 256.
constexpr KeyCode KeyF1 = 256 + Scan::F1;

std::string Trimmed(const std::string& text)
{
    const auto end = text.find_last_not_of(' ');
    // Text of nothing but spaces, or none at all, gives npos and has to be handled before the + 1.
    return end == std::string::npos ? "" : text.substr(0, end + 1);
}

// The number of the entry whose title row Y shows, 0 for none.
int EntryOnRow(const IssueContents& issue, int y)
{
    // The window pads titles with spaces, which must go before the comparison. The first entry
    // with the same text wins, so the number is reliable only while an issue's titles differ.
    const std::string shown = Trimmed(RowText(y, TitleColumn, 47));
    for (std::size_t k = 0; k < issue.Entries.size(); ++k)
        if (issue.Entries[k].Title == shown) return static_cast<int>(k + 1);
    return 0;
}

std::string StatusText(int selection, int count)
{
    return " Article Selection: " + std::to_string(selection) + " of " + std::to_string(count) + " ";
}

// Two spaces, the title and padding add up to 49. The title may have at most 47 characters,
// because the padding is an unsigned subtraction.
std::string BarText(std::string_view title) { return "  " + std::string(title) + std::string(47 - title.size(), ' '); }

// The window shows entries Top..Top+12 with the bar over Selection, and the
// status line names Selection.
void ExpectMenuAt(const IssueContents& issue, int selection, int top)
{
    const int count = static_cast<int>(issue.Entries.size());
    // With entry 14 selected and entry 2 at the top, the bar is on row 7 + 14 - 2 = 19, the bottom
    // row.
    const int barY = FirstWindowRow + selection - top;
    for (int y = FirstWindowRow; y <= LastWindowRow; ++y) {
        SCOPED_TRACE(testing::Message() << "row " << y << "\n" << ScreenDump());
        // Every row must show an entry, so top + 12 may not exceed the number of entries.
        ASSERT_EQ(EntryOnRow(issue, y), top + y - FirstWindowRow);
        ASSERT_EQ(CellAttr(BarLeft, y), y == barY ? BarAttr : WindowAttr);
    }
    EXPECT_EQ(RowText(barY, BarLeft, BarWidth), BarText(issue.Entries[selection - 1].Title));
    for (int x = BarLeft; x < BarLeft + BarWidth; ++x)
        EXPECT_EQ(CellAttr(x, barY), BarAttr) << x;
    const std::string status = StatusText(selection, count);
    // The line is centred on column 40 with the half rounded down: 28 characters start at 40 - 14
    // = 26, and 29 characters start there too.
    EXPECT_EQ(RowText(4, 40 - static_cast<int>(status.size()) / 2, static_cast<int>(status.size())), status);
}

bool SelectionMenuShown() { return RowText(1).find(" Quirevale Magazine Selection ") != std::string::npos; }

// A window cell that only a repaint clears; the check puts back what it hid.
constexpr int MarkX = 64, MarkY = 13;
std::uint8_t HiddenChar, HiddenAttr;
void PutMark()
{
    HiddenChar = CellChar(MarkX, MarkY);
    HiddenAttr = CellAttr(MarkX, MarkY);
    PokeText(MarkX, MarkY, MakeColourAttr(4, 4), "#");
}
// True means that the mark survived and nothing was repainted. The hidden cell is then restored,
// so that later checks see the menu's own picture. If the mark is gone, the repaint has already
// filled the cell.
bool TakeMark()
{
    if (CellChar(MarkX, MarkY) != '#') return false;
    PokeText(MarkX, MarkY, HiddenAttr, std::string(1, static_cast<char>(HiddenChar)));
    return true;
}

class ArticleMenuTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ResetHeadless();
        directory.WriteFile("QVL-02.TXT", NumberedLines(2100));
    }
    ScratchDirectory directory;
};

// ---------------------------------------------------------------------------
// The screen on entry

TEST_F(ArticleMenuTest, EntryScreenShowsTheFirstThirteenTitlesWithTheBarOnEntryOne)
{
    const IssueContents& issue = ContentsOfIssue(2);
    ScriptKey('b'); // ends the title screen and opens issue 2
    ScriptCall([&] {
        ExpectMenuAt(issue, 1, 1);
        EXPECT_EQ(RowText(7, 16, 49), BarText("Important Quirevale Info"));
        EXPECT_EQ(RowText(4, 26, 28), " Article Selection: 1 of 18 ");
        for (int x = 26; x <= 53; ++x)
            EXPECT_EQ(CellAttr(x, 4), StatusAttr) << x;

        const std::string header(issue.HeaderText);
        // The same centring as for the status line, so the place follows from the header's length.
        const int headerX = 40 - static_cast<int>(header.size()) / 2;
        EXPECT_EQ(RowText(2, headerX, static_cast<int>(header.size())), header);
        EXPECT_EQ(CellAttr(headerX, 2), MakeColourAttr(15, 4));

        EXPECT_EQ(RowText(24, 25, 31), " <Esc> Magazine Selection Menu ");
        EXPECT_EQ(CellAttr(25, 24), MakeColourAttr(15, 2));

        EXPECT_EQ(CellChar(1, 1), 201);
        EXPECT_EQ(CellChar(80, 25), 188);
        EXPECT_EQ(CellAttr(1, 1), MakeColourAttr(3, 0));
        // The inner frame stands one cell outside the window, in columns 15 and 65 and rows 6 and
        // 20.
        EXPECT_EQ(CellChar(15, 6), 201);
        EXPECT_EQ(CellChar(65, 6), 187);
        EXPECT_EQ(CellChar(15, 20), 200);
        EXPECT_EQ(CellChar(65, 20), 188);
        EXPECT_EQ(CellChar(40, 20), 205);
        EXPECT_EQ(CellChar(15, 12), 186);
        for (int x : {15, 40, 65})
            EXPECT_EQ(CellAttr(x, 6), MakeColourAttr(15, 6)) << x;

        // A title row: blank brown, the title from column 18 in white.
        EXPECT_EQ(RowText(8, 16, 2), "  ");
        EXPECT_EQ(CellAttr(16, 8), WindowAttr);
        EXPECT_EQ(CellAttr(TitleColumn, 8), TitleAttr);
        EXPECT_EQ(CellAttr(64, 8), WindowAttr);
    });
    // The first Esc goes back to the magazine selection and the second leaves the reader.
    ScriptKey(27);
    ScriptKey(27);
    const RunOutcome outcome = RunReaderScripted();
    EXPECT_EQ(outcome.ExitCode, 0);
}

// ---------------------------------------------------------------------------
// The key table

struct MenuStep {
    KeyCode Key;
    // The presses of one step are checked together, after the last one. A step that must beep
    // therefore has a single press, since only one beep is counted for it.
    int Times;
    int Selection; // after the last press
    int TopIndex;
    bool Beeps;
};

struct MenuCase {
    const char* Name;
    std::vector<MenuStep> Steps;
};

void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.Name; }

// The cases show where the keys differ at the edges. Home beeps only when the bar is on entry 1.
// End looks at the window: with entry 6 of 18 at the top it beeps and leaves the bar where it is,
// even on entry 17.
class MenuKeys : public ArticleMenuTest, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(MenuKeys, MoveTheBarOrBeepAsTheKeyTableSays)
{
    const IssueContents& issue = ContentsOfIssue(2); // 18 entries: End puts entry 6 at the top
    ScriptKey('b');
    // The expected state is followed while the script is built, before any key is read.
    int selection = 1, top = 1, beeps = 0;
    for (const MenuStep& step : GetParam().Steps) {
        // The mark goes in ahead of the step's keys, so it can tell whether these keys caused a
        // repaint.
        ScriptCall(PutMark);
        ScriptKeyCode(step.Key, step.Times);
        // Compares with the end of the previous step. From entry 13 with top 1, one Down gives 14
        // and 2 and must repaint; Down on the last entry changes neither and must not.
        const bool repaints = step.Selection != selection || step.TopIndex != top;
        selection = step.Selection;
        top = step.TopIndex;
        if (step.Beeps) ++beeps;
        // The numbers are captured by value because the loop changes them before the script runs.
        // The issue can be a reference, as it outlives the run.
        ScriptCall([&issue, step, repaints, beeps] {
            SCOPED_TRACE(testing::Message() << "key " << step.Key << " to entry " << step.Selection);
            // Has to come before ExpectMenuAt: it takes the mark away, which would otherwise be
            // found in the row being checked.
            EXPECT_EQ(!TakeMark(), repaints) << "the window is repainted only on a move";
            ExpectMenuAt(issue, step.Selection, step.TopIndex);
            const auto& tones = RecordedTones();
            // A beep is two tones and the record is never cleared between steps, so the total is
            // twice the beeps so far and the last two belong to this step.
            ASSERT_EQ(tones.size(), 2u * beeps);
            if (step.Beeps) {
                EXPECT_EQ(tones[tones.size() - 2].Hertz, 800u);
                EXPECT_EQ(tones[tones.size() - 2].DurationMs, 150);
                EXPECT_EQ(tones.back().Hertz, 600u);
                EXPECT_EQ(tones.back().DurationMs, 100);
            }
            // The two tones last 150 and 100 ms, so the virtual clock moves 250 ms for each beep
            // and not at all for other keys.
            EXPECT_EQ(VirtualNowMs(), 250 * beeps);
        });
    }
    ScriptKey(27);
    ScriptKey(27);
    EXPECT_EQ(RunReaderScripted().ExitCode, 0);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Menu, MenuKeys, ::testing::Values(
    MenuCase{"DownScrollsFromTheBottomRow", {
        {KeyDown, 12, 13, 1, false},
        {KeyDown,  1, 14, 2, false},
        {KeyDown,  4, 18, 6, false},
        {KeyDown,  1, 18, 6, true}}},
    MenuCase{"UpScrollsBackFromTheTopRow", {
        {KeyEnd,   1, 18, 6, false},
        {KeyUp,   12,  6, 6, false},
        {KeyUp,    1,  5, 5, false},
        {KeyUp,    4,  1, 1, false},
        {KeyUp,    1,  1, 1, true}}},
    MenuCase{"HomeBeepsOnlyOnEntryOne", {
        {KeyHome,  1,  1, 1, true},
        {KeyDown,  5,  6, 1, false},
        {KeyHome,  1,  1, 1, false},
        {KeyDown, 15, 16, 4, false},
        {KeyHome,  1,  1, 1, false}}},
    MenuCase{"EndTestsTheWindowNotTheBar", {
        {KeyDown,  3,  4, 1, false},
        {KeyEnd,   1, 18, 6, false},
        {KeyEnd,   1, 18, 6, true},
        {KeyUp,    1, 17, 6, false},
        {KeyEnd,   1, 17, 6, true},
        {KeyHome,  1,  1, 1, false}}},
    MenuCase{"EndAfterScrollingPartWay", {
        {KeyDown, 14, 15, 3, false},
        {KeyEnd,   1, 18, 6, false},
        {KeyDown,  1, 18, 6, true}}},
    MenuCase{"OtherKeysAreIgnored", {
        {KeyPgDn,  1,  1, 1, false},
        {KeyPgUp,  1,  1, 1, false},
        {KeyF1,    1,  1, 1, false},
        {'x',      1,  1, 1, false},
        {KeyDown,  1,  2, 1, false},
        {256 + Scan::Right, 1, 2, 1, false},
        {' ',      1,  2, 1, false}}}),
    [](const auto& test) { return std::string(test.param.Name); });
// clang-format on

TEST_F(ArticleMenuTest, StatusLineStartsAtColumn26AndGrowsByOneAtEntryTen)
{
    // The file only has to exist for the issue to open. No article is read here, so ten lines are
    // enough.
    directory.WriteFile("QVL-03.TXT", NumberedLines(10));
    ScriptKey('c'); // issue 3: 16 entries
    for (int selection = 1; selection <= 16; ++selection) {
        // Entry 1 is checked as the menu opens, before any Down.
        if (selection > 1) ScriptExtendedKey(Scan::Down);
        ScriptCall([selection] {
            SCOPED_TRACE(selection);
            // " Article Selection: 9 of 16 " has 28 characters, and the second digit from entry 10
            // on makes it 29.
            const int length = selection <= 9 ? 28 : 29;
            EXPECT_EQ(RowText(4, 26, length), StatusText(selection, 16));
            for (int x = 26; x < 26 + length; ++x)
                EXPECT_EQ(CellAttr(x, 4), StatusAttr) << x;
            // The cells on either side must stay blank, so the line neither starts earlier nor
            // leaves colour beyond its end.
            EXPECT_EQ(CellAttr(25, 4), MakeColourAttr(0, 0));
            EXPECT_EQ(CellAttr(26 + length, 4), MakeColourAttr(0, 0));
        });
    }
    ScriptKey(27);
    ScriptKey(27);
    RunReaderScripted();
}

// ---------------------------------------------------------------------------
// Reading an article and coming back

struct Press {
    KeyCode Key;
    int Times;
};

struct OpenCase {
    const char* Name;
    std::vector<Press> Moves;
    int Selection, TopIndex;
    int FirstLine; // file line on row 1 of the first page
    int LastLine;  // file line on row 24 of the last page; 0 for a filled-up empty line
};

void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.Name; }

class MenuOpens : public ArticleMenuTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(MenuOpens, EnterReadsTheEntryAndEscComesBackToTheSameBar)
{
    const OpenCase& c = GetParam();
    const IssueContents& issue = ContentsOfIssue(2);
    ScriptKey('b');
    // The moves stay inside the list, which is why the test can expect no tones at the end.
    for (const Press& move : c.Moves)
        ScriptKeyCode(move.Key, move.Times);
    ScriptKey(13);
    ScriptCall([&] {
        EXPECT_EQ(LineNumberOnRow(1), c.FirstLine) << ScreenDump();
        EXPECT_EQ(RowText(25, 73, 7), " Begin ");
    });
    ScriptExtendedKey(Scan::End);
    ScriptCall([&] { EXPECT_EQ(LineNumberOnRow(24), c.LastLine) << ScreenDump(); });
    ScriptKey(27);
    ScriptCall([&] {
        // The menu must be drawn anew over the viewer with both values kept: after 13 Downs that
        // is entry 14 with entry 2 still at the top.
        ExpectMenuAt(issue, c.Selection, c.TopIndex);
        EXPECT_EQ(RowText(24, 25, 31), " <Esc> Magazine Selection Menu ");
        EXPECT_EQ(CellChar(15, 6), 201);
    });
    ScriptKey(27);
    ScriptCall([] { EXPECT_TRUE(SelectionMenuShown()) << ScreenDump(); });
    ScriptKey(27);
    const RunOutcome outcome = RunReaderScripted();
    EXPECT_EQ(outcome.ExitCode, 0);
    EXPECT_TRUE(RecordedTones().empty());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Menu, MenuOpens, ::testing::Values(
    OpenCase{"ImportantInfoIsComposite",  {},               1,  1, 17,   0},
    OpenCase{"PlainEntryAfterScrolling",  {{KeyDown, 13}},  14, 2, 1782, 1880},
    OpenCase{"LongestArticleToItsEnd",    {{KeyDown,  6}},  7,  1, 576,  1240},
    OpenCase{"SelectedShortsIsComposite", {{KeyEnd,   1}},  18, 6, 30,   1892}),
    [](const auto& test) { return std::string(test.param.Name); });
// clang-format on

TEST_F(ArticleMenuTest, EscReturnsWithLastKeyZeroAndTheNextCallStartsAtEntryOne)
{
    // ArticleMenu is called directly here, without the reader around it, so the test starts the
    // screen itself.
    StartHeadlessScreen();
    const IssueContents& issue = ContentsOfIssue(2);
    // Leaves the first call on entry 15 with the list scrolled, so a position carried over to the
    // second call would be seen.
    ScriptKeyCode(KeyDown, 14);
    ScriptKey(27);
    RunScripted([&] { ArticleMenu(issue); }, false);
    // The menu clears the key on its way out, so its caller does not find the 27 of Esc there.
    EXPECT_EQ(LastKey, 0);

    ScriptCall([&] { ExpectMenuAt(issue, 1, 1); });
    ScriptKey(27);
    RunScripted([&] { ArticleMenu(issue); }, false);
    EXPECT_EQ(LastKey, 0);
}

TEST_F(ArticleMenuTest, LaterTitlesOfALongerIssueStayBehindUnshown)
{
    directory.WriteFile("QVL-08.TXT", NumberedLines(10));
    directory.WriteFile("QVL-03.TXT", NumberedLines(10));
    const IssueContents& eight = ContentsOfIssue(8);
    const IssueContents& three = ContentsOfIssue(3);
    // Issue 8 goes first because it has more entries. Its titles fill the table to 30, and issue 3
    // then overwrites only the first 16.
    ScriptKey('h');
    ScriptKey(27);
    ScriptKey('c');
    ScriptExtendedKey(Scan::End);
    ScriptCall([&] {
        for (int k = 1; k <= 16; ++k)
            EXPECT_EQ(ArticleTitles[k].View(), three.Entries[k - 1].Title) << k;
        for (int k = 17; k <= 30; ++k)
            EXPECT_EQ(ArticleTitles[k].View(), eight.Entries[k - 1].Title) << k;
        // The last window starts at 16 - 13 + 1 = 4. The older titles from 17 on are still in the
        // table, so only the issue's own count keeps them off the screen.
        ExpectMenuAt(three, 16, 4);
    });
    ScriptExtendedKey(Scan::Down);
    ScriptCall([] { EXPECT_EQ(RecordedTones().size(), 2u) << "16 is the last entry"; });
    ScriptKey(27);
    ScriptKey(27);
    RunReaderScripted();
}

// ---------------------------------------------------------------------------
// Painting the window

class WindowTitles : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override
    {
        StartHeadlessScreen();
        for (int k = 1; k <= 13; ++k)
            ArticleTitles[k].Assign("Title " + std::to_string(k));
        title = std::string(static_cast<std::size_t>(GetParam()), 'T');
        // Entry 5 carries the title under test. With entry 1 at the top it is painted on row 7 + 5
        // - 1 = 11.
        ArticleTitles[5].Assign(title);
        // The marks stand in the columns next to the window on both sides, so painting one cell
        // too wide would wipe one out.
        for (int y = 6; y <= 20; ++y) {
            PokeText(15, static_cast<std::uint8_t>(y), 0x1E, "|");
            PokeText(65, static_cast<std::uint8_t>(y), 0x1E, "|");
        }
    }
    void ExpectOutsideUntouched() const
    {
        for (int y = 7; y <= 19; ++y) {
            EXPECT_EQ(CellChar(15, y), '|');
            EXPECT_EQ(CellChar(65, y), '|');
            EXPECT_EQ(CellAttr(65, y), 0x1E);
        }
    }
    std::string title;
};

TEST_P(WindowTitles, BarIsTwoSpacesAndTheTitlePaddedTo49)
{
    DrawArticleWindow(1, 5, 5);
    EXPECT_EQ(RowText(11, 16, 49), "  " + title + std::string(47 - title.size(), ' '));
    for (int x = 16; x <= 64; ++x)
        EXPECT_EQ(CellAttr(x, 11), BarAttr) << x;
    // The row above shows that the neighbouring title is still painted in its own place.
    EXPECT_EQ(RowText(10, 18, 7), "Title 4");
    ExpectOutsideUntouched();
}

TEST_P(WindowTitles, UnbarredTitleStandsFromColumn18OnBrown)
{
    // The bar is on entry 1 in row 7, which leaves row 11 to be painted as a plain title.
    DrawArticleWindow(1, 1, 1);
    EXPECT_EQ(RowText(11, 16, 49), "  " + title + std::string(47 - title.size(), ' '));
    for (int x = 16; x <= 64; ++x) {
        // Only the title's own cells are white on brown. Length 0 leaves no such cell, and length
        // 47 takes all from column 18 to 64.
        const bool inTitle = x >= 18 && x < 18 + static_cast<int>(title.size());
        EXPECT_EQ(CellAttr(x, 11), inTitle ? TitleAttr : WindowAttr) << x;
    }
    ExpectOutsideUntouched();
}

// The lengths are the two ends and their neighbours: 47 fills the row with no padding, 46 leaves
// one space, and 0 must still paint the whole width.
INSTANTIATE_TEST_SUITE_P(Lengths, WindowTitles, ::testing::Values(0, 1, 46, 47),
                         [](const auto& test) { return "Length" + std::to_string(test.param); });

} // namespace
