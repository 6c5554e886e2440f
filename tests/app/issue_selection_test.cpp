/*
 * Drives the reader's issue selection menu with scripted keys and checks what it puts on an 80 by
 * 25 character screen. A test first queues keys and checks in the order they should happen.
 * RunReaderScripted then plays that script, and the test examines the exit code, the screen or the
 * virtual clock afterwards. The clock is evidence too: choosing an issue whose file is absent
 * costs one notice of 3000 ms, while an issue that is found adds nothing. Screen and clock state
 * is shared between tests, so ResetHeadless runs before each test that uses it. Two short tests at
 * the end cover the error beep and number formatting.
 */
#include "app/feedback.h"
#include "app/issue_selection.h"
#include "app/key_reader.h"
#include "app/number_text.h"
#include "platform/pc/video_adapter.h"
#include "support/headless_screen.h"
#include "toolkit/screen_writing.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::int64_t NoticeMs = 3000;

// The issue number in the missing-file notice on screen, if one is shown.
std::optional<int> NoticeIssueOnScreen()
{
    // Both fragments must be on row 17, so other text there gives an empty result instead of a
    // wrong number. The first fragment is 12 characters long, so at + 12 is the first digit, and
    // stoi stops at the blank after the number.
    const std::string row = RowText(17);
    const auto at = row.find(" Quirevale #");
    if (at == std::string::npos || row.find(" not in default directory ") == std::string::npos) return std::nullopt;
    return std::stoi(row.substr(at + 12));
}

// Looks at rows 1 and 25 only, so it says nothing about a notice in between. Pair it with
// NoticeIssueOnScreen when the notice must be gone.
bool MenuOnScreen()
{
    return RowText(1).find(" Quirevale Magazine Selection ") != std::string::npos &&
           RowText(25).find(" <Esc> Return to DOS ") != std::string::npos;
}

class IssueSelection : public ::testing::Test {
  protected:
    void SetUp() override { ResetHeadless(); }
    ScratchDirectory directory;
};

TEST_F(IssueSelection, MenuShowsFrameTitleRowsAndFooter)
{
    ScriptKey(' '); // ends the title screen
    ScriptCall([] {
        EXPECT_EQ(CellChar(1, 1), 201);
        EXPECT_EQ(CellChar(80, 25), 188);
        EXPECT_EQ(CellAttr(1, 12), MakeColourAttr(3, 0));
        EXPECT_EQ(RowText(1, 25, 30), " Quirevale Magazine Selection ");
        EXPECT_EQ(CellAttr(25, 1), MakeColourAttr(15, 4));
        // Menu rows lie two screen rows apart: r = 1 is on row 7 and r = 7 on row 19. Each holds
        // two issues, the right one numbered 7 higher, so row 11 (r = 3) has issue 10 under J.
        for (int r = 1; r <= 7; ++r) {
            EXPECT_EQ(RowText(5 + 2 * r, 10, 61), std::string(IssueMenuRows[r - 1].View()));
            EXPECT_EQ(CellAttr(10, 5 + 2 * r), MakeColourAttr(14, 0));
        }
        EXPECT_EQ(RowText(7, 10, 10), "<A> #1  - ");
        EXPECT_EQ(RowText(7, 44, 10), "<H> #8  - ");
        EXPECT_EQ(RowText(11, 44, 10), "<J> #10 - ");
        EXPECT_EQ(RowText(25, 30, 21), " <Esc> Return to DOS ");
        EXPECT_EQ(CellAttr(30, 25), MakeColourAttr(15, 2));
    });
    ScriptKey(27);
    RunOutcome outcome = RunReaderScripted();
    EXPECT_TRUE(outcome.Exited);
    EXPECT_EQ(outcome.ExitCode, 0);
}

struct SelectionCase {
    // Becomes part of the generated test name, so it must be unique in the list and hold only
    // letters, digits or underscores.
    const char* Name;
    std::uint8_t Char; // 0: an extended key
    // Used only when Char is 0. The menu takes the scan code as if it were a character: Up is 72,
    // the code of 'H', the eighth letter, and so opens issue 8.
    std::uint8_t Scan;
    int ExpectedIssue; // 0: the key is dropped
};

// GoogleTest finds this by argument type and prints the case name on failure instead of the raw
// bytes of the struct.
void PrintTo(const SelectionCase& c, std::ostream* os) { *os << c.Name; }

class SelectionKeys : public ::testing::TestWithParam<SelectionCase> {
  protected:
    void SetUp() override { ResetHeadless(); }
    ScratchDirectory directory; // no issue files: a chosen issue shows its notice
};

TEST_P(SelectionKeys, ChooseTheirIssueOrAreDropped)
{
    const SelectionCase& key = GetParam();
    ScriptKey(' ');
    if (key.Char != 0)
        ScriptKey(key.Char);
    else
        ScriptExtendedKey(key.Scan);
    // The queued lambda writes here by reference during RunReaderScripted, so the variable must
    // outlive that call. It stays empty if no notice is up at 1500 ms.
    std::optional<int> shown;
    ScriptCall([&] { shown = NoticeIssueOnScreen(); }, NoticeMs / 2);
    ScriptCall([] { EXPECT_TRUE(MenuOnScreen()) << ScreenDump(); });
    ScriptKey(27);
    RunOutcome outcome = RunReaderScripted();
    EXPECT_EQ(outcome.ExitCode, 0);
    if (key.ExpectedIssue == 0) {
        EXPECT_FALSE(shown.has_value());
    } else {
        // An empty optional compares unequal to a number, so a missing notice fails here without
        // an exception. The clock check then proves that exactly one notice ran.
        EXPECT_EQ(shown, key.ExpectedIssue);
        EXPECT_EQ(VirtualNowMs(), NoticeMs);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Keys, SelectionKeys, ::testing::Values(
    SelectionCase{"UpperA",     'A', 0,          1},
    SelectionCase{"LowerC",     'c', 0,          3},
    SelectionCase{"LowerN",     'n', 0,          14},
    SelectionCase{"F7IsA",      0,   Scan::F7,   1},   // scan code 65
    SelectionCase{"UpIsH",      0,   Scan::Up,   8},   // 72
    SelectionCase{"LeftIsK",    0,   Scan::Left, 11},  // 75
    SelectionCase{"DownIsP",    0,   Scan::Down, 0},   // 80: past N
    SelectionCase{"LetterO",    'O', 0,          0},
    SelectionCase{"LetterZ",    'z', 0,          0},
    SelectionCase{"Digit",      '1', 0,          0},
    SelectionCase{"Enter",      13,  0,          0},
    SelectionCase{"Space",      ' ', 0,          0},
    SelectionCase{"AGraveCp437", 133, 0,         0}),  // upper-casing leaves non-ASCII alone
    [](const auto& test) { return std::string(test.param.Name); });
// clang-format on

TEST_F(IssueSelection, LetterOnTitleScreenOpensThatIssueAtOnce)
{
    // The same key ends the title screen and makes the choice: 'e' is the fifth letter, so issue
    // 5's notice is already up after 100 ms.
    ScriptKey('e');
    std::optional<int> shown;
    ScriptCall([&] { shown = NoticeIssueOnScreen(); }, 100);
    ScriptKey(27);
    RunReaderScripted();
    EXPECT_EQ(shown, 5);
}

TEST_F(IssueSelection, EscOnTitleScreenEndsAfterTheMenuIsDrawnOnce)
{
    // No other key comes first, so this single Esc has to end both the title screen and the
    // program.
    ScriptKey(27);
    RunOutcome outcome = RunReaderScripted();
    EXPECT_TRUE(outcome.Exited);
    EXPECT_EQ(outcome.ExitCode, 0);
}

TEST_F(IssueSelection, NoticeLastsThreeSecondsInARedBoxThenMenuReturns)
{
    ScriptKey(' ');
    ScriptKey('c');
    ScriptCall(
        [] {
            // The text is 39 characters wide and centred: 40 - 39 / 2 = 21 is its first column.
            EXPECT_EQ(RowText(17, 21, 39), " Quirevale #3 not in default directory ");
            EXPECT_EQ(CellAttr(21, 17), MakeColourAttr(15, 4));
            EXPECT_EQ(CellChar(10, 15), 201);
            EXPECT_EQ(CellChar(70, 19), 188);
            EXPECT_EQ(CellAttr(11, 16), MakeColourAttr(15, 4)) << "blank white on red inside";
            EXPECT_EQ(CellChar(11, 16), ' ');
        },
        NoticeMs - 1);
    // This call has no time of its own and finds the clock at 3000, one millisecond after the
    // check above still saw the notice.
    ScriptCall([] {
        EXPECT_EQ(VirtualNowMs(), NoticeMs);
        EXPECT_FALSE(NoticeIssueOnScreen().has_value());
        EXPECT_TRUE(MenuOnScreen());
    });
    ScriptKey(27);
    RunReaderScripted();
    EXPECT_TRUE(RecordedTones().empty()) << "no beep for a missing issue";
}

TEST_F(IssueSelection, KeyTypedDuringNoticeIsReadByTheNextWait)
{
    ScriptKey(' ');
    ScriptKey('c');
    ScriptKey('d', 1000); // typed while issue 3's notice shows
    std::optional<int> second;
    // Falls inside the second notice. The 'd' waits until issue 3's notice ends at 3000 ms, and
    // issue 4's then runs to 6000, which is the final clock value.
    ScriptCall([&] { second = NoticeIssueOnScreen(); }, NoticeMs + 1500);
    ScriptKey(27);
    RunReaderScripted();
    EXPECT_EQ(second, 4);
    EXPECT_EQ(VirtualNowMs(), 2 * NoticeMs);
}

TEST_F(IssueSelection, PresenceIsTestedAgainOnEveryChoice)
{
    ScriptKey(' ');
    ScriptKey('c');
    // Creates the file between two identical choices, so a result remembered from the first 'c'
    // would show a second notice and push the clock to 6000.
    ScriptCall([&] { directory.WriteFile("QVL-03.TXT", "line\r\n"); });
    ScriptKey('c'); // found now: no second notice, its article menu opens
    ScriptCall([] { EXPECT_NE(RowText(24).find(" <Esc> Magazine Selection Menu "), std::string::npos); });
    // The first Esc goes from the article menu back to the selection, the second ends the program.
    ScriptKey(27);
    ScriptKey(27);
    RunReaderScripted();
    EXPECT_EQ(VirtualNowMs(), NoticeMs);
}

TEST_F(IssueSelection, EntriesOfAnyKindAndCaseCountAsPresent)
{
    directory.WriteFile("qvl-01.asc", "text\r\n"); // lower case
    directory.WriteFile("QVL-02.TXT", "text\r\n");
    // Bare file names here and below rely on the scratch directory being the current directory.
    chmod("QVL-02.TXT", 0444); // read-only
    directory.WriteFile("QVL-03.TXT", "text\r\n");
    chmod("QVL-03.TXT", 0000);                       // unreadable
    std::filesystem::create_directory("Qvl-04.Txt"); // a directory
    for (char letter : {'a', 'b', 'c', 'd'}) {
        SCOPED_TRACE(letter);
        EXPECT_TRUE(FilePresent(IssueCatalogue[letter - 'a'].FileName));
    }
    EXPECT_FALSE(FilePresent("QVL-05.TXT"));

    ScriptKey(' ');
    for (char letter : {'a', 'b', 'c', 'd'}) {
        ScriptKey(letter);
        // Were a file taken as missing, the selection menu would read this Esc and end early,
        // still with code 0. Only the clock, moved on by the notice, would show it, hence the last
        // check.
        ScriptKey(27); // from the issue's article menu back to the selection
    }
    ScriptKey(27);
    RunOutcome outcome = RunReaderScripted();
    EXPECT_EQ(outcome.ExitCode, 0);
    EXPECT_EQ(VirtualNowMs(), 0) << "no notice for any of them";
}

TEST_F(IssueSelection, EscLeavesABlankGreyScreenWithTheCursorShown)
{
    ScriptKey(' ');
    ScriptKey(27);
    RunOutcome outcome = RunReaderScripted();
    ASSERT_TRUE(outcome.Exited);
    EXPECT_EQ(outcome.ExitCode, 0);
    EXPECT_EQ(LastKey, KeyEsc);
    // ASSERT stops at the first bad cell, where EXPECT could report up to 2000 of them.
    for (int y = 1; y <= 25; ++y)
        for (int x = 1; x <= 80; ++x) {
            ASSERT_EQ(CellChar(x, y), ' ');
            ASSERT_EQ(CellAttr(x, y), 0x07);
        }
    EXPECT_FALSE(CursorHidden());
    // The video state counts from 0, unlike the cell helpers, so 0,0 is the top left corner.
    EXPECT_EQ(CurrentVideoState().CursorRow, 0);
    EXPECT_EQ(CurrentVideoState().CursorColumn, 0);
    EXPECT_TRUE(CapturedOutput().empty());
}

TEST_F(IssueSelection, CursorIsHiddenWhileTheProgramRuns)
{
    ScriptKey(' ');
    ScriptCall([] { EXPECT_TRUE(CursorHidden()); });
    ScriptKey(27);
    RunReaderScripted();
}

TEST_F(IssueSelection, CtrlBreakAtTheMenuEndsWith255)
{
    ScriptKey(' ');
    ScriptBreak();
    RunOutcome outcome = RunReaderScripted();
    // Ctrl-Break is told apart from Esc by its exit code, 255 against 0, and by the text it leaves
    // in the output.
    EXPECT_EQ(outcome.ExitCode, 255);
    EXPECT_EQ(CapturedOutput(), "^C\n");
}

TEST(ErrorBeep, SoundsTwoTonesWithoutAPause)
{
    // There is no fixture here to do the reset, and tones from an earlier test would upset the
    // count.
    ResetHeadless();
    ErrorBeep();
    const auto& tones = RecordedTones();
    ASSERT_EQ(tones.size(), 2u);
    EXPECT_EQ(tones[0].Hertz, 800u);
    EXPECT_EQ(tones[0].DurationMs, 150);
    EXPECT_EQ(tones[1].Hertz, 600u);
    // The second tone starts at the very millisecond the first one ends, 0 + 150, so there is no
    // gap.
    EXPECT_EQ(tones[1].StartMs, 150);
    EXPECT_EQ(tones[1].DurationMs, 100);
}

TEST(NumberToText, HasNoSpacesOrLeadingZeros)
{
    EXPECT_EQ(NumberToText(7).View(), "7");
    EXPECT_EQ(NumberToText(16).View(), "16");
    EXPECT_EQ(NumberToText(0).View(), "0");
    EXPECT_EQ(NumberToText(-45).View(), "-45");
    // The lowest 32-bit value has no positive counterpart, so a conversion that simply negates its
    // input would overflow on it.
    EXPECT_EQ(NumberToText(INT32_MIN).View(), "-2147483648");
}

} // namespace
