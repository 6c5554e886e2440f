// The real reader reading articles in a pseudo-terminal.
#include "terminal/pty_terminal.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>

using namespace TerminalTest;

namespace {

// A file whose line n reads "line n"; Special replaces one line's text.
std::string NumberedIssueFile(int lines, int specialLine = 0, const std::string& special = {})
{
    std::string text;
    // Counting starts at 1, so the default specialLine of 0 replaces nothing.
    for (int n = 1; n <= lines; ++n)
        text += (n == specialLine ? special : "line " + std::to_string(n)) + "\r\n";
    // The closing 0x1A is the DOS end-of-file mark. With lines = 2, specialLine = 1 and special =
    // "X", the result is "X\r\nline 2\r\n\x1a".
    return text + "\x1a";
}

class ArticleTerminal : public ::testing::Test {
  protected:
    PtyTerminal& Start(const std::string& directory)
    {
        LaunchOptions options;
        options.Program = QUIREVALE_BINARY;
        options.WorkingDirectory = directory;
        term_ = std::make_unique<PtyTerminal>(options);
        // EXPECT rather than ASSERT: gtest's ASSERT macros need a function that returns void, and
        // this one returns the terminal.
        EXPECT_TRUE(term_->WaitForText(" Press any key when ready "));
        return *term_;
    }

    // From the title screen: issue 2, then its seventh entry (lines 576-1240).
    void OpenIssueTwoEntrySeven()
    {
        term_->SendBytes("b");
        ASSERT_TRUE(term_->WaitForText(" Article Selection: 1 of 18 "));
        // The menu opens on entry 1, so six Downs reach entry 7.
        for (int i = 0; i < 6; ++i)
            term_->SendKey(Key::Down);
        ASSERT_TRUE(term_->WaitForText(" Article Selection: 7 of 18 "));
        term_->SendKey(Key::Enter);
        ASSERT_TRUE(term_->WaitForText("Esc-Return to menu"));
        ASSERT_TRUE(term_->WaitSettled());
    }

    // Three Escapes unwind article, article menu and selection menu. Each waits for the footer of
    // the screen before it, so no key is sent ahead of its screen. A failed ASSERT returns from
    // this helper only; the calling test goes on.
    void LeaveWithEsc()
    {
        term_->SendKey(Key::Escape);
        ASSERT_TRUE(term_->WaitForText(" <Esc> Magazine Selection Menu "));
        term_->SendKey(Key::Escape);
        ASSERT_TRUE(term_->WaitForText(" <Esc> Return to DOS "));
        term_->SendKey(Key::Escape);
        EXPECT_EQ(term_->WaitExit(), 0);
        EXPECT_FALSE(term_->AltScreen());
    }

    // Declared before term_, so it is destroyed after it: the folder outlives the terminal that
    // works in it.
    ScratchDirectory directory_;
    std::unique_ptr<PtyTerminal> term_;
};

TEST_F(ArticleTerminal, FirstLineOfTheArticleStandsAtColumnSixOfRowOne)
{
    directory_.WriteFile("QVL-02.TXT", NumberedIssueFile(2100));
    Start(directory_.Path());
    OpenIssueTwoEntrySeven();
    EXPECT_TRUE(term_->StaysIdle());
    // Text takes column, row, width. Five blanks from column 1 put the text at column 6, and 5 + 8
    // characters make 13.
    EXPECT_EQ(term_->Text(1, 1, 13), "     line 576") << term_->Dump();
    // Rows 1 to 24 hold the article: 576 + 23 = 599.
    EXPECT_EQ(term_->Text(1, 24, 13), "     line 599");
    EXPECT_EQ(term_->Cell(6, 1).Fore, 37) << "cyan, the 256-colour cube's (0,175,175)";
    EXPECT_EQ(term_->Text(73, 25, 7), " Begin ");

    term_->SendKey(Key::PageDown);
    ASSERT_TRUE(term_->WaitForText(" More  "));
    ASSERT_TRUE(term_->WaitSettled());
    EXPECT_EQ(term_->Text(1, 1, 13), "     line 599") << "a page shares one line with the last";
    term_->SendKey(Key::End);
    ASSERT_TRUE(term_->WaitForText("  End  "));
    ASSERT_TRUE(term_->WaitSettled());
    // One column wider than before, for the four-digit number.
    EXPECT_EQ(term_->Text(1, 24, 14), "     line 1240");
    LeaveWithEsc();
}

TEST_F(ArticleTerminal, ControlBytesInAnIssueFileShowAsGlyphs)
{
    // ESC, a CSI that would clear the screen, BEL, an OSC that would set the
    // window title, a C1 CSI byte and a NUL: all text to the reader.
    const std::string hostile = std::string("A\x1b[2J\x07"
                                            "B\x1b]0;owned\x07"
                                            "C\x9b"
                                            "1m\x01") +
                                '\0' + "D";
    directory_.WriteFile("QVL-02.TXT", NumberedIssueFile(2100, 576, hostile));
    Start(directory_.Path());
    OpenIssueTwoEntrySeven();
    // The 22 glyphs fill columns 6 to 27, which puts the NUL at 28 and the D at 29.
    EXPECT_EQ(term_->Text(6, 1, 22), "A←[2J•B←]0;owned•C¢1m☺") << term_->Dump();
    EXPECT_EQ(term_->Cell(28, 1).Glyph, U' ') << "NUL shows as a blank";
    EXPECT_EQ(term_->Text(29, 1, 1), "D");
    EXPECT_EQ(term_->Text(1, 2, 13), "     line 577") << "the rest of the page is intact";
    EXPECT_TRUE(term_->Contains("Esc-Return to menu"));
    // The line holds two BEL bytes; neither may reach the terminal as a bell.
    EXPECT_EQ(term_->BellCount(), 0);
    LeaveWithEsc();
}

TEST_F(ArticleTerminal, SampleMagazineOpensAndReads)
{
    ScratchDirectory magazine;
    const std::string command = std::string(MAKE_MAGAZINE_BINARY) + " " + magazine.Path() + "/issues";
    ASSERT_EQ(std::system(command.c_str()), 0);
    Start(magazine.Path() + "/issues");
    OpenIssueTwoEntrySeven();
    // Each article of the sample opens with its own title.
    EXPECT_TRUE(term_->Contains("The Long Winter of Middlemarch")) << term_->Dump();
    LeaveWithEsc();
}

} // namespace
