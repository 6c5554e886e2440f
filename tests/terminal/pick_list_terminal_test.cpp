// Issue 14's pick list in the real reader, with the terminal's mouse reports.
#include "terminal/pty_terminal.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

using namespace TerminalTest;

namespace {

// An SGR mouse report: button code, 1-based cell, press (M) or release (m).
std::string MouseReport(int code, int column, int row, bool press = true)
{
    // MouseReport(35, 40, 13) yields ESC, then "[<35;40;13M". The final letter alone tells press
    // from release, so a click needs two reports with the same code.
    return "\x1b[<" + std::to_string(code) + ";" + std::to_string(column) + ";" + std::to_string(row) +
           (press ? "M" : "m");
}
constexpr int Motion = 35; // no button held, pointer moved
constexpr int LeftButton = 0;
constexpr int RightButton = 2;

class PickListTerminal : public ::testing::Test {
  protected:
    // A failed ASSERT here ends SetUp, and GoogleTest then skips the test body, so the tests can
    // rely on a list that is open and drawn. The issue file has to exist before "n", the
    // fourteenth letter, asks for issue 14.
    void SetUp() override
    {
        directory_.WriteFile("QVL-14.TXT", NumberedIssueFile(4311));
        LaunchOptions options;
        options.Program = QUIREVALE_BINARY;
        options.WorkingDirectory = directory_.Path();
        term_ = std::make_unique<PtyTerminal>(options);
        ASSERT_TRUE(term_->WaitForText(" Press any key when ready "));
        term_->SendBytes("n");
        ASSERT_TRUE(term_->WaitForText(" <Esc> Magazine Selection Menu "));
        ASSERT_TRUE(term_->WaitSettled());
    }

    // The highlighted row: the one that starts with the bar's left marker.
    int BarRow() const
    {
        // Rows 5 to 21 lie between the frame's lines on rows 4 and 22, and column 19 is just
        // inside the left border. Without a marker the result is 0, which no 1-based row equals.
        for (int row = 5; row <= 21; ++row)
            if (term_->Cell(19, row).Glyph == U'►') return row;
        return 0;
    }

    // Declared before term_, so the session object is destroyed first and the directory after it.
    ScratchDirectory directory_;
    std::unique_ptr<PtyTerminal> term_;
};

TEST_F(PickListTerminal, ListBoxSpansColumns18To60OnTheShadedScreen)
{
    EXPECT_TRUE(term_->StaysIdle());
    EXPECT_EQ(term_->Cell(18, 4).Glyph, U'┌') << term_->Dump();
    EXPECT_EQ(term_->Cell(60, 4).Glyph, U'┐');
    EXPECT_EQ(term_->Cell(18, 22).Glyph, U'└');
    EXPECT_EQ(term_->Cell(60, 22).Glyph, U'┘');
    EXPECT_EQ(term_->Cell(60, 21).Glyph, U'↓') << "more entries below";
    EXPECT_EQ(term_->Cell(17, 10).Glyph, U'░');
    EXPECT_EQ(term_->Cell(17, 10).Back, 37) << "black on cyan shading, the 256-colour cube's (0,175,175)";
    EXPECT_EQ(BarRow(), 5);
    EXPECT_NE(term_->MouseMode(), 0) << "the mouse is reported while the list waits";
}

TEST_F(PickListTerminal, MouseMovesTheBarAndAClickOpensTheArticle)
{
    // The first report only gives a starting position. The step is one entry per later report
    // whatever the distance: 10 to 13 moves the bar from row 5 to 6, and 13 to 12 moves it back.
    term_->SendBytes(MouseReport(Motion, 40, 10));
    term_->SendBytes(MouseReport(Motion, 40, 13)); // three rows down: one step
    ASSERT_TRUE(term_->WaitFor([&] { return BarRow() == 6; }, "the bar on entry 2")) << term_->Dump();
    term_->SendBytes(MouseReport(Motion, 40, 12)); // one row up: one step back
    ASSERT_TRUE(term_->WaitFor([&] { return BarRow() == 5; }, "the bar back on entry 1"));

    term_->SendKey(Key::End);
    ASSERT_TRUE(term_->WaitFor([&] { return BarRow() == 21; }, "the bar on entry 25"));
    // The pointer is on row 12 while the bar is on row 21. Press and release go out in one write.
    term_->SendBytes(MouseReport(LeftButton, 40, 12) + MouseReport(LeftButton, 40, 12, false));
    ASSERT_TRUE(term_->WaitForText("Esc-Return to menu"));
    ASSERT_TRUE(term_->WaitSettled());
    EXPECT_EQ(term_->Text(1, 1, 14), "     line 4215") << term_->Dump();
    EXPECT_EQ(term_->MouseMode(), 0) << "no mouse reports outside the list";

    term_->SendKey(Key::Escape);
    ASSERT_TRUE(term_->WaitForText(" <Esc> Magazine Selection Menu "));
    ASSERT_TRUE(term_->WaitSettled());
    EXPECT_EQ(BarRow(), 5) << "the list starts again on item 1";

    // The right button leaves the list for the issue selection menu, as Escape would, so one more
    // Escape ends the program.
    term_->SendBytes(MouseReport(RightButton, 40, 12) + MouseReport(RightButton, 40, 12, false));
    ASSERT_TRUE(term_->WaitForText(" <Esc> Return to DOS "));
    term_->SendKey(Key::Escape);
    EXPECT_EQ(term_->WaitExit(), 0);
    EXPECT_EQ(term_->MouseMode(), 0);
}

} // namespace
