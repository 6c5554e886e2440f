// The terminal presenter sends only what changed, with scrolls, line erases
// and short cursor moves; whatever it sent, the terminal must end up showing
// what painting the whole screen afresh shows. A resize makes the reader
// paint everything again, so each test compares the screen before and after.
#include "terminal/pty_terminal.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

using namespace TerminalTest;

namespace {

// Lines of every length, empty ones, and one long line over and over, so
// that rows match elsewhere on the screen and tempt a wrong scroll.
std::string MixedLine(int n)
{
    if (n % 11 == 0) return "";
    if (n % 7 == 0) return "A line that comes back again and again, word for word, down the file.";
    std::string text = "line " + std::to_string(n);
    for (int i = 0; i < n % 61; ++i)
        text += static_cast<char>('a' + (n + i) % 26);
    return text;
}

std::string MixedIssueFile(int lines)
{
    std::string text;
    for (int n = 1; n <= lines; ++n)
        text += MixedLine(n) + "\r\n";
    return text;
}

struct ScreenSnapshot {
    std::vector<CellContent> Cells;
};

class ScreenUpdates : public ::testing::TestWithParam<const char*> {
  protected:
    PtyTerminal& Start()
    {
        LaunchOptions options;
        options.Program = QUIREVALE_BINARY;
        options.WorkingDirectory = directory_.Path();
        options.Environment = {{"TERM", GetParam()}};
        term_ = std::make_unique<PtyTerminal>(options);
        EXPECT_TRUE(term_->WaitForText(" Press any key when ready "));
        return *term_;
    }

    ScreenSnapshot Snapshot() const
    {
        ScreenSnapshot shot;
        for (int row = 1; row <= 25; ++row)
            for (int column = 1; column <= 80; ++column)
                shot.Cells.push_back(term_->Cell(column, row));
        return shot;
    }

    // The screen as updated so far against the same screen painted afresh.
    void ExpectSameAfterRepaint(const std::string& where)
    {
        SCOPED_TRACE(where);
        ASSERT_TRUE(term_->WaitSettled(100));
        const ScreenSnapshot updated = Snapshot();
        const std::string updatedDump = term_->Dump();
        term_->Resize(81, 25);
        ASSERT_TRUE(term_->WaitSettled(100));
        term_->Resize(80, 25);
        ASSERT_TRUE(term_->WaitSettled(100));
        const ScreenSnapshot repainted = Snapshot();
        int differing = 0;
        for (std::size_t i = 0; i < updated.Cells.size(); ++i) {
            if (LooksAlike(updated.Cells[i], repainted.Cells[i])) continue;
            if (++differing > 5) break;
            ADD_FAILURE() << "column " << i % 80 + 1 << " row " << i / 80 + 1 << " is "
                          << DescribeCell(updated.Cells[i]) << ", repainted " << DescribeCell(repainted.Cells[i]);
        }
        if (differing > 0) ADD_FAILURE() << "updated:\n" << updatedDump << "repainted:\n" << term_->Dump();
    }

    void Press(Key key, int times)
    {
        for (int i = 0; i < times; ++i) {
            term_->SendKey(key);
            ASSERT_TRUE(term_->WaitSettled(10));
        }
    }

    ScratchDirectory directory_;
    std::unique_ptr<PtyTerminal> term_;
};

TEST_P(ScreenUpdates, PagingAnArticleShowsWhatARepaintShows)
{
    directory_.WriteFile("QVL-02.TXT", MixedIssueFile(1300));
    Start();
    term_->SendBytes("b");
    ASSERT_TRUE(term_->WaitForText(" Article Selection: 1 of 18 "));
    Press(Key::Down, 6);
    term_->SendKey(Key::Enter);
    ASSERT_TRUE(term_->WaitForText("Esc-Return to menu"));

    Press(Key::Down, 40);
    ExpectSameAfterRepaint("after Down");
    Press(Key::Up, 15);
    ExpectSameAfterRepaint("after Up");
    Press(Key::PageDown, 12);
    ExpectSameAfterRepaint("after PgDn");
    Press(Key::PageUp, 5);
    ExpectSameAfterRepaint("after PgUp");
    Press(Key::End, 1);
    Press(Key::Up, 3);
    ExpectSameAfterRepaint("after End and Up");
    EXPECT_EQ(term_->Text(1, 24, 14), "     line 1237") << term_->Dump();
    Press(Key::Home, 1);
    Press(Key::PageDown, 2);
    Press(Key::Down, 1);
    ExpectSameAfterRepaint("after Home, PgDn and Down");
    EXPECT_EQ(term_->Text(1, 2, 13), "     line 624") << term_->Dump();
}

TEST_P(ScreenUpdates, ArticleMenuScrollsShowWhatARepaintShows)
{
    directory_.WriteFile("QVL-08.TXT", MixedIssueFile(40));
    Start();
    term_->SendBytes("h");
    ASSERT_TRUE(term_->WaitForText(" Article Selection: 1 of 30 "));
    Press(Key::Down, 20);
    ExpectSameAfterRepaint("after scrolling down");
    Press(Key::Up, 15);
    ExpectSameAfterRepaint("after scrolling up");
    Press(Key::End, 1);
    Press(Key::Home, 1);
    ExpectSameAfterRepaint("after End and Home");
}

TEST_P(ScreenUpdates, PickListScrollsShowWhatARepaintShows)
{
    directory_.WriteFile("QVL-14.TXT", MixedIssueFile(40));
    Start();
    term_->SendBytes("n");
    ASSERT_TRUE(term_->WaitForText(" <Esc> Magazine Selection Menu "));
    Press(Key::Down, 20);
    ExpectSameAfterRepaint("after scrolling down");
    Press(Key::Up, 19);
    ExpectSameAfterRepaint("after scrolling up");
}

// 256 colours with background erase; 8 colours, bright as bold; colours
// without background erase; monochrome; no scroll region and a wrap at the
// last column.
INSTANTIATE_TEST_SUITE_P(Terminals, ScreenUpdates,
                         ::testing::Values("xterm-256color", "xterm", "screen", "vt100", "ansi"),
                         [](const ::testing::TestParamInfo<const char*>& test) {
                             std::string name;
                             for (const char* c = test.param; *c != '\0'; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

} // namespace
