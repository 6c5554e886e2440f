// The page centred in a 120x40 window, in the real reader: the mouse in
// issue 14's list (motion, clicks, the wheel), and every way out leaving the
// shell's cursor where it belongs, counted from the page's place in the
// window. The page's cell (1,1) is the window's (21,8).
#include "terminal/pty_terminal.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <string>

using namespace TerminalTest;

namespace {

constexpr int WindowColumns = 120, WindowRows = 40;
constexpr int Left = 20, Top = 7; // the cells left of and above the page

// An SGR mouse report at a cell of the window.
std::string MouseReport(int code, int column, int row, bool press = true)
{
    return "\x1b[<" + std::to_string(code) + ";" + std::to_string(column) + ";" + std::to_string(row) +
           (press ? "M" : "m");
}
constexpr int Motion = 35, LeftButton = 0, RightButton = 2, WheelUp = 64, WheelDown = 65;

class CentredPage : public ::testing::Test {
  protected:
    PtyTerminal& Start(const std::string& term = "xterm-256color")
    {
        LaunchOptions options;
        options.Program = QUIREVALE_BINARY;
        options.WorkingDirectory = directory_.Path();
        options.Columns = WindowColumns;
        options.Rows = WindowRows;
        options.Environment = {{"TERM", term}};
        term_ = std::make_unique<PtyTerminal>(options);
        return *term_;
    }

    // A cell of the page, 1-based, where the window shows it.
    CellContent PageCell(int column, int row) const { return term_->Cell(Left + column, Top + row); }
    std::string PageText(int column, int row, int length) const
    {
        return term_->Text(Left + column, Top + row, length);
    }

    void OpenPickList()
    {
        directory_.WriteFile("QVL-14.TXT", NumberedIssueFile(4311));
        Start();
        ASSERT_TRUE(term_->WaitForText(" Press any key when ready "));
        term_->SendBytes("n");
        ASSERT_TRUE(term_->WaitForText(" <Esc> Magazine Selection Menu "));
        ASSERT_TRUE(term_->WaitSettled());
        ASSERT_EQ(PageCell(18, 4).Glyph, U'┌') << "the list box at its place in the centred page\n" << term_->Dump();
    }

    // The page row of the highlighted item: the one that starts with the bar's marker.
    int BarRow() const
    {
        for (int row = 5; row <= 21; ++row)
            if (PageCell(19, row).Glyph == U'►') return row;
        return 0;
    }

    ::testing::AssertionResult BarOn(int row, const std::string& what)
    {
        return term_->WaitFor([&] { return BarRow() == row; }, what);
    }

    ScratchDirectory directory_;
    std::unique_ptr<PtyTerminal> term_;
};

} // namespace

TEST_F(CentredPage, PickListFollowsTheMouseFromThePagesEdge)
{
    ASSERT_NO_FATAL_FAILURE(OpenPickList());
    // Above the page the pointer stands at the page's top row: motion there,
    // however far, moves nothing.
    term_->SendBytes(MouseReport(Motion, 60, 1));
    term_->SendBytes(MouseReport(Motion, 60, Top));
    term_->SendBytes(MouseReport(Motion, 60, 2));
    term_->SendBytes(MouseReport(Motion, 60, Top));
    ASSERT_TRUE(term_->WaitSettled());
    EXPECT_EQ(BarRow(), 5) << "motion outside the page moved the bar\n" << term_->Dump();
    // From the page's top row three rows down: one step.
    term_->SendBytes(MouseReport(Motion, 60, Top + 4));
    ASSERT_TRUE(BarOn(6, "the bar on entry 2")) << term_->Dump();
    // Left of the page the same: the pointer stands at the page's first column.
    term_->SendBytes(MouseReport(Motion, 1, Top + 4));
    term_->SendBytes(MouseReport(Motion, Left, Top + 4));
    term_->SendBytes(MouseReport(Motion, 3, Top + 4));
    ASSERT_TRUE(term_->WaitSettled());
    EXPECT_EQ(BarRow(), 6);
    term_->SendBytes(MouseReport(Motion, Left, Top + 1)); // three rows up: one step back
    ASSERT_TRUE(BarOn(5, "the bar back on entry 1")) << term_->Dump();
}

TEST_F(CentredPage, PickListTakesTheWheelAndClicks)
{
    ASSERT_NO_FATAL_FAILURE(OpenPickList());
    term_->SendBytes(MouseReport(Motion, 60, 20));
    term_->SendBytes(MouseReport(WheelDown, 60, 20));
    ASSERT_TRUE(BarOn(6, "a notch down: entry 2")) << term_->Dump();
    term_->SendBytes(MouseReport(WheelDown, 60, 20));
    ASSERT_TRUE(BarOn(7, "another notch: entry 3"));
    term_->SendBytes(MouseReport(WheelUp, 60, 20));
    ASSERT_TRUE(BarOn(6, "a notch up: entry 2"));

    term_->SendBytes(MouseReport(LeftButton, 60, 20) + MouseReport(LeftButton, 60, 20, false));
    ASSERT_TRUE(term_->WaitForText("Esc-Return to menu"));
    ASSERT_TRUE(term_->WaitSettled());
    EXPECT_EQ(PageText(1, 1, 12), "     line 31") << "entry 2 opened, at the page's top left\n" << term_->Dump();
    term_->SendKey(Key::Escape);
    ASSERT_TRUE(term_->WaitForText(" <Esc> Magazine Selection Menu "));
    ASSERT_TRUE(term_->WaitSettled());
    term_->SendBytes(MouseReport(RightButton, 60, 20) + MouseReport(RightButton, 60, 20, false));
    ASSERT_TRUE(term_->WaitForText(" <Esc> Return to DOS "));
    term_->SendKey(Key::Escape);
    EXPECT_EQ(term_->WaitExit(), 0);
}

// Where there is no alternate screen to leave, the shell goes on where the
// reader leaves the cursor: Esc at the page's cursor, its home after the
// last clear; anything else on the line below the page, after what it prints.
TEST_F(CentredPage, EscLeavesTheShellAtThePagesHome)
{
    directory_.WriteFile("QVL-02.TXT", NumberedIssueFile(30));
    PtyTerminal& term = Start("linux");
    ASSERT_TRUE(term.WaitForText(" Press any key when ready "));
    term.SendBytes(" ");
    ASSERT_TRUE(term.WaitForText(" Quirevale Magazine Selection "));
    term.SendKey(Key::Escape);
    EXPECT_EQ(term.WaitExit(), 0);
    EXPECT_FALSE(term.AltScreenEverEntered());
    EXPECT_EQ(term.Cursor(), (CursorPosition{Left + 1, Top + 1})) << term.Dump();
    EXPECT_TRUE(term.CursorVisible());
}

TEST_F(CentredPage, AnErrorLeavesItsMessageBelowThePage)
{
    std::filesystem::create_directory(directory_.Path() + "/QVL-02.TXT");
    PtyTerminal& term = Start("linux");
    ASSERT_TRUE(term.WaitForText(" Press any key when ready "));
    term.SendBytes("b");
    ASSERT_TRUE(term.WaitForText(" Article Selection: 1 of 18 "));
    term.SendKey(Key::Down);
    ASSERT_TRUE(term.WaitForText(" Article Selection: 2 of 18 "));
    term.SendKey(Key::Enter);
    EXPECT_EQ(term.WaitExit(), 5);
    EXPECT_EQ(term.Find("Runtime error 005 at 0001:0000."), (CursorPosition{1, Top + 26})) << term.Dump();
    EXPECT_EQ(term.Find("quirevale: QVL-02.TXT: Is a directory"), (CursorPosition{1, Top + 27}));
    EXPECT_EQ(term.Cursor(), (CursorPosition{1, Top + 28}));
    EXPECT_NE(PageCell(1, 1).Glyph, U'R') << "the message is not over the page";
}

struct WayOut {
    const char* Name;
    int Signal; // 0: Ctrl-C typed
    int ExitCode;
};

void PrintTo(const WayOut& way, std::ostream* os) { *os << way.Name; }

class CentredPageWaysOut : public CentredPage, public ::testing::WithParamInterface<WayOut> {};

TEST_P(CentredPageWaysOut, LeaveTheShellBelowThePage)
{
    const WayOut& way = GetParam();
    directory_.WriteFile("QVL-02.TXT", NumberedIssueFile(2100));
    PtyTerminal& term = Start("linux");
    ASSERT_TRUE(term.WaitForText(" Press any key when ready "));
    term.SendBytes("b");
    ASSERT_TRUE(term.WaitForText(" Article Selection: 1 of 18 "));
    ASSERT_TRUE(term.WaitSettled());
    if (way.Signal == 0)
        term.SendKey(Key::CtrlC);
    else
        term.Signal(way.Signal);
    EXPECT_EQ(term.WaitExit(), way.ExitCode);
    // The menu stays where it was, and the shell's line is the first below it.
    EXPECT_EQ(term.Find(" Article Selection: 1 of 18 "), (CursorPosition{Left + 26, Top + 4})) << term.Dump();
    const CursorPosition cursor = term.Cursor();
    EXPECT_GE(cursor.Row, Top + 26) << term.Dump();
    EXPECT_LE(cursor.Row, Top + 27);
    EXPECT_TRUE(term.CursorVisible());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Reader, CentredPageWaysOut, ::testing::Values(
    WayOut{"CtrlC",   0,       255},
    WayOut{"Sigterm", SIGTERM, 143},
    WayOut{"Sighup",  SIGHUP,  129}
), [](const auto& test) { return std::string(test.param.Name); });
// clang-format on
