// The reader as a new user first meets it in an ordinary terminal: windows of
// other sizes than 80x25, a folder named on the command line, a terminal
// without an alternate screen, a key held at a limit, NO_COLOR, and the
// request that asks a small xterm window to grow.
#include "terminal/pty_terminal.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace TerminalTest;

namespace {

const std::string TitlePrompt = " Press any key when ready ";
const std::string MenuTitle = " Quirevale Magazine Selection ";
const std::string SelectionFooter = " <Esc> Return to DOS ";
const std::string IssueTwoMenu = " Article Selection: 1 of 18 ";
const std::string ViewerLegend = "Esc-Return to menu";
const std::string NoticeWords = "Ctrl-C"; // every wording of the size notice says how to leave

std::string Padded(const std::string& text, int width = 80) { return text + std::string(width - text.size(), ' '); }

class FirstContact : public ::testing::Test {
  protected:
    LaunchOptions Options(int columns = 80, int rows = 25) const
    {
        LaunchOptions options;
        options.Program = QUIREVALE_BINARY;
        options.WorkingDirectory = directory_.Path();
        options.Columns = columns;
        options.Rows = rows;
        return options;
    }

    PtyTerminal& Start(const LaunchOptions& options)
    {
        term_ = std::make_unique<PtyTerminal>(options);
        return *term_;
    }

    // Issue 2's seventh article (lines 576 on) from the title screen.
    ::testing::AssertionResult OpenArticleSeven()
    {
        PtyTerminal& term = *term_;
        if (auto r = term.WaitForText(TitlePrompt); !r) return r;
        term.SendBytes("b");
        if (auto r = term.WaitForText(IssueTwoMenu); !r) return r;
        for (int i = 0; i < 6; ++i)
            term.SendKey(Key::Down);
        if (auto r = term.WaitForText(" Article Selection: 7 of 18 "); !r) return r;
        term.SendKey(Key::Enter);
        if (auto r = term.WaitForText(ViewerLegend); !r) return r;
        return term.WaitSettled();
    }

    // From the title screen to the menu, and Esc there: the plain way out.
    void LeaveFromTheMenu()
    {
        PtyTerminal& term = *term_;
        ASSERT_TRUE(term.WaitForText(TitlePrompt));
        term.SendBytes(" ");
        ASSERT_TRUE(term.WaitForText(SelectionFooter));
        term.SendKey(Key::Escape);
        EXPECT_EQ(term.WaitExit(), 0);
    }

    ScratchDirectory directory_;
    std::unique_ptr<PtyTerminal> term_;
};

// ---- Windows of other sizes -------------------------------------------------

struct SmallWindowCase {
    const char* Name;
    int Columns, Rows;
    const char* Says; // words the notice holds at this size
};

void PrintTo(const SmallWindowCase& c, std::ostream* os) { *os << c.Name; }

class SmallWindows : public FirstContact, public ::testing::WithParamInterface<SmallWindowCase> {};

// The notice fits the window and says what to do; every key and mouse report
// typed behind it is dropped; the page comes back as it was once the window is
// large enough, and only then do keys act.
TEST_P(SmallWindows, NoticeFitsAndKeysBehindItAreDropped)
{
    const SmallWindowCase& c = GetParam();
    directory_.WriteFile("QVL-02.TXT", NumberedIssueFile(2100));
    PtyTerminal& term = Start(Options(80, 25));
    ASSERT_TRUE(OpenArticleSeven());
    const std::string pageTop = term.RowText(1);

    term.Resize(c.Columns, c.Rows);
    ASSERT_TRUE(term.WaitForText(NoticeWords)) << term.Dump();
    ASSERT_TRUE(term.WaitSettled());
    EXPECT_TRUE(term.Contains(c.Says)) << term.Dump();
    EXPECT_FALSE(term.Contains(ViewerLegend));
    // Each would act on the viewer: page down, leave it, quit from the menu.
    term.SendKey(Key::PageDown);
    term.SendKey(Key::Down);
    term.SendBytes("\x1b[<0;5;3M\x1b[<0;5;3m");
    term.SendKey(Key::Escape);
    term.SendBytes(" ");
    term.SendKey(Key::Escape);
    ASSERT_TRUE(term.WaitSettled(300));
    EXPECT_FALSE(term.Exited()) << "a key behind the notice ended the program";

    term.Resize(80, 25);
    ASSERT_TRUE(term.WaitForText(ViewerLegend)) << term.Dump();
    ASSERT_TRUE(term.WaitSettled());
    EXPECT_EQ(term.RowText(1), pageTop) << "the page as it was left\n" << term.Dump();
    term.SendKey(Key::Escape);
    EXPECT_TRUE(term.WaitForText(" Article Selection: 7 of 18 ")) << "keys act again";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Reader, SmallWindows, ::testing::Values(
    SmallWindowCase{"Default80x24", 80, 24, "Make the window 1 row taller"},
    SmallWindowCase{"Narrow79x25",  79, 25, "Make the window 1 column wider"},
    SmallWindowCase{"Tiny20x5",     20,  5, "Needs 80x25, has"}
), [](const auto& test) { return std::string(test.param.Name); });
// clang-format on

TEST_F(FirstContact, NoticeNeverDrawsPastATinyWindow)
{
    PtyTerminal& term = Start(Options(20, 5));
    ASSERT_TRUE(term.WaitForText(NoticeWords)) << term.Dump();
    ASSERT_TRUE(term.WaitSettled());
    // At 20x5 the whole notice stands in the window, word by word.
    std::string shown;
    for (int row = 1; row <= 5; ++row)
        shown += term.RowText(row) + "|";
    for (const char* word : {"80x25", "20x5.", "taller", "wider,", "Ctrl-C", "leave."})
        EXPECT_NE(shown.find(word), std::string::npos) << word << " missing:\n" << term.Dump();
    term.SendKey(Key::CtrlC);
    EXPECT_EQ(term.WaitExit(), 255) << "Ctrl-C still leaves behind the notice";
}

// A large window shows the page centred, the surround in the terminal's own
// colours, through resizes; the page's cursor moves and scrolls stay inside it.
struct LargeWindowCase {
    const char* Name;
    int Columns, Rows;
};

void PrintTo(const LargeWindowCase& c, std::ostream* os) { *os << c.Name; }

class LargeWindows : public FirstContact, public ::testing::WithParamInterface<LargeWindowCase> {};

::testing::AssertionResult SurroundUntouched(const PtyTerminal& term, int left, int top)
{
    for (int row = 1; row <= term.Rows(); ++row)
        for (int column = 1; column <= term.Columns(); ++column) {
            if (row > top && row <= top + 25 && column > left && column <= left + 80) continue;
            const CellContent cell = term.Cell(column, row);
            if (cell.Glyph != U' ' || !cell.BackIsDefault)
                return ::testing::AssertionFailure() << "column " << column << " row " << row << " is painted\n"
                                                     << term.Dump();
        }
    return ::testing::AssertionSuccess();
}

TEST_P(LargeWindows, PageCentredAndSurroundLeftAlone)
{
    const LargeWindowCase& c = GetParam();
    directory_.WriteFile("QVL-02.TXT", NumberedIssueFile(2100));
    PtyTerminal& term = Start(Options(c.Columns, c.Rows));
    const int left = (c.Columns - 80) / 2, top = (c.Rows - 25) / 2;
    ASSERT_TRUE(OpenArticleSeven());
    EXPECT_EQ(term.Text(left + 1, top + 1, 13), "     line 576") << term.Dump();
    // Line moves scroll the page's rows only.
    for (int i = 0; i < 3; ++i)
        term.SendKey(Key::Down);
    ASSERT_TRUE(term.WaitFor([&] { return term.Text(left + 1, top + 1, 13) == "     line 579"; }, "three lines on"));
    term.SendKey(Key::Up);
    ASSERT_TRUE(term.WaitFor([&] { return term.Text(left + 1, top + 1, 13) == "     line 578"; }, "one line back"));
    ASSERT_TRUE(term.WaitSettled());
    EXPECT_TRUE(SurroundUntouched(term, left, top));

    // Resized to another large size, it is centred again there.
    const int columns = c.Columns + 13, rows = c.Rows + 6;
    term.Resize(columns, rows);
    const int left2 = (columns - 80) / 2, top2 = (rows - 25) / 2;
    ASSERT_TRUE(term.WaitFor([&] { return term.Text(left2 + 1, top2 + 1, 13) == "     line 578"; }, "centred again"))
        << term.Dump();
    ASSERT_TRUE(term.WaitSettled());
    EXPECT_TRUE(SurroundUntouched(term, left2, top2));
    term.SendKey(Key::Escape);
    EXPECT_TRUE(term.WaitForText(" Article Selection: 7 of 18 "));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Reader, LargeWindows, ::testing::Values(
    LargeWindowCase{"Wide120x40",  120, 40},
    LargeWindowCase{"TallOnly80x31", 80, 31},
    LargeWindowCase{"WideOnly101x25", 101, 25}
), [](const auto& test) { return std::string(test.param.Name); });
// clang-format on

// Sizes changing while pages are drawn, ending at 80x25 or at a larger size.
TEST_F(FirstContact, ResizeStormEndsWithThePageInPlace)
{
    for (const auto& [columns, rows] : std::vector<std::pair<int, int>>{{80, 25}, {100, 30}}) {
        directory_.WriteFile("QVL-02.TXT", NumberedIssueFile(2100));
        PtyTerminal& term = Start(Options(80, 25));
        ASSERT_TRUE(OpenArticleSeven());
        for (int i = 0; i < 40; ++i) {
            if (i % 8 == 0) term.SendKey(Key::PageDown);
            term.Resize(60 + i % 7 * 11, 18 + i % 5 * 6);
        }
        term.Resize(columns, rows);
        term.SendKey(Key::Home);
        const int left = (columns - 80) / 2, top = (rows - 25) / 2;
        ASSERT_TRUE(term.WaitFor([&] { return term.Text(left + 1, top + 1, 13) == "     line 576"; }, "the top again"))
            << columns << "x" << rows << "\n"
            << term.Dump();
        ASSERT_TRUE(term.WaitSettled());
        EXPECT_TRUE(term.Contains(ViewerLegend));
        EXPECT_FALSE(term.Contains(NoticeWords));
        EXPECT_TRUE(SurroundUntouched(term, left, top));
        term.SendKey(Key::CtrlC);
        EXPECT_EQ(term.WaitExit(), 255);
    }
}

// ---- The folder ---------------------------------------------------------------

TEST_F(FirstContact, FolderOnTheCommandLineIsWhereIssuesAreRead)
{
    ScratchDirectory magazine;
    magazine.WriteFile("qvl-02.txt", NumberedIssueFile(2100));
    LaunchOptions options = Options();
    options.Args = {magazine.Path()};
    options.CaptureStderr = true;
    PtyTerminal& term = Start(options);
    ASSERT_TRUE(OpenArticleSeven());
    EXPECT_EQ(term.Text(1, 1, 13), "     line 576");
    term.SendKey(Key::Escape);
    ASSERT_TRUE(term.WaitForText(" Article Selection: 7 of 18 "));
    term.SendKey(Key::Escape);
    ASSERT_TRUE(term.WaitForText(SelectionFooter));
    term.SendKey(Key::Escape);
    EXPECT_EQ(term.WaitExit(), 0);
    EXPECT_EQ(term.StandardError(), "") << "nothing to say of a folder with an issue";
}

TEST_F(FirstContact, FolderWithoutIssuesStartsAndSaysSoOnTheWayOut)
{
    ScratchDirectory empty;
    for (const bool named : {true, false}) {
        LaunchOptions options = Options();
        if (named) options.Args = {empty.Path()};
        options.CaptureStderr = true;
        PtyTerminal& term = Start(options);
        LeaveFromTheMenu();
        const std::string where = named ? "\"" + empty.Path() + "\"" : "the current folder";
        EXPECT_EQ(term.StandardError(), "quirevale: no issue file found in " + where +
                                            "; the reader looks for QVL-01.ASC and QVL-02.TXT to QVL-14.TXT, "
                                            "in any case\n");
    }
}

TEST_F(FirstContact, FolderThatCannotBeReadIsRefusedBeforeTheTerminal)
{
    directory_.WriteFile("QVL-02.TXT", "a file, not a folder\r\n");
    for (const auto& [argument, reason] : std::vector<std::pair<std::string, std::string>>{
             {"no-such-folder", "No such file or directory"}, {"QVL-02.TXT", "Not a directory"}}) {
        LaunchOptions options = Options();
        options.Args = {argument};
        options.CaptureStderr = true;
        PtyTerminal& term = Start(options);
        EXPECT_EQ(term.WaitExit(), 2);
        EXPECT_EQ(term.StandardError(), "quirevale: " + argument + ": " + reason + "\n");
        EXPECT_EQ(term.BytesReceived(), 0u) << "the terminal was touched: " << term.Output();
    }
}

// ---- A terminal without an alternate screen ---------------------------------

TEST_F(FirstContact, WithoutAlternateScreenEscLeavesABlankScreenCursorHome)
{
    directory_.WriteFile("QVL-02.TXT", NumberedIssueFile(30));
    LaunchOptions options = Options();
    options.Environment = {{"TERM", "linux"}};
    options.ShellOutput = "before-line\r\n$ quirevale\r\n";
    PtyTerminal& term = Start(options);
    LeaveFromTheMenu();
    EXPECT_FALSE(term.AltScreenEverEntered());
    for (int row = 1; row <= 25; ++row)
        EXPECT_EQ(term.RowText(row), Padded("")) << "row " << row << term.Dump();
    EXPECT_EQ(term.Cursor(), (CursorPosition{1, 1}));
    EXPECT_TRUE(term.CursorVisible());
}

TEST_F(FirstContact, WithoutAlternateScreenAnErrorLeavesThePageAndTheMessageBelowIt)
{
    std::filesystem::create_directory(directory_.Path() + "/QVL-02.TXT");
    LaunchOptions options = Options();
    options.Environment = {{"TERM", "linux"}};
    PtyTerminal& term = Start(options);
    ASSERT_TRUE(term.WaitForText(TitlePrompt));
    term.SendBytes("b");
    ASSERT_TRUE(term.WaitForText(IssueTwoMenu));
    for (int i = 0; i < 6; ++i)
        term.SendKey(Key::Down);
    ASSERT_TRUE(term.WaitForText(" Article Selection: 7 of 18 "));
    term.SendKey(Key::Enter);
    EXPECT_EQ(term.WaitExit(), 5);
    // The page went up for the message, the reason and the shell's next line.
    EXPECT_EQ(term.Find(" Looking For Article "), (CursorPosition{30, 12 - 3})) << term.Dump();
    EXPECT_EQ(term.RowText(23), Padded("Runtime error 005 at 0001:0000.")) << term.Dump();
    EXPECT_EQ(term.RowText(24), Padded("quirevale: QVL-02.TXT: Is a directory"));
    EXPECT_EQ(term.Cursor(), (CursorPosition{1, 25}));
    EXPECT_TRUE(term.CursorVisible());
}

// ---- A key held at a limit --------------------------------------------------

// Up held at an article's top: each refused move beeps for a quarter second.
// The buffer keeps 15 keystrokes, so Esc after the held key acts after at most
// 15 more beeps, not after all 60.
TEST_F(FirstContact, KeyHeldAtALimitDoesNotHoldUpTheNextKey)
{
    directory_.WriteFile("QVL-02.TXT", NumberedIssueFile(2100));
    PtyTerminal& term = Start(Options());
    ASSERT_TRUE(OpenArticleSeven());
    const int before = term.BellCount();
    for (int i = 0; i < 60; ++i)
        term.SendKey(Key::Up);
    term.SendKey(Key::Escape);
    ASSERT_TRUE(term.WaitForText(" Article Selection: 7 of 18 ", 20000));
    EXPECT_LE(term.BellCount() - before, 16) << "one beep for the first Up, at most 15 for those kept";
    EXPECT_GE(term.BellCount() - before, 2);
}

// ---- NO_COLOR -----------------------------------------------------------------

TEST_F(FirstContact, NoColorDrawsAsOnAMonochromeDisplay)
{
    for (const auto& [value, coloured] : std::vector<std::pair<std::string, bool>>{{"1", false}, {"", true}}) {
        LaunchOptions options = Options();
        options.Environment = {{"NO_COLOR", value}};
        PtyTerminal& term = Start(options);
        ASSERT_TRUE(term.WaitForText(TitlePrompt));
        term.SendBytes(" ");
        ASSERT_TRUE(term.WaitForText(MenuTitle));
        ASSERT_TRUE(term.WaitSettled());
        bool anyColour = false;
        for (int row = 1; row <= 25; ++row)
            for (int column = 1; column <= 80; ++column) {
                const CellContent cell = term.Cell(column, row);
                anyColour = anyColour || (cell.Fore != DefaultColour && cell.Fore != 7 && cell.Fore != 15) ||
                            !(cell.BackIsDefault || cell.Back == 0);
            }
        EXPECT_EQ(anyColour, coloured) << "NO_COLOR=\"" << value << "\"\n" << term.Dump();
        term.SendKey(Key::CtrlC);
        EXPECT_EQ(term.WaitExit(), 255);
    }
}

// ---- Asking a small window to grow ---------------------------------------------

struct GrowCase {
    const char* Name;
    std::vector<std::pair<std::string, std::string>> Environment;
    int Columns, Rows;
    const char* Request;  // what it asks for at start; empty: nothing
    bool Grows;           // the terminal takes the request
    const char* GiveBack; // what it asks for at the end; empty: nothing
};

void PrintTo(const GrowCase& c, std::ostream* os) { *os << c.Name; }

class GrowRequests : public FirstContact, public ::testing::WithParamInterface<GrowCase> {};

TEST_P(GrowRequests, AskedOnlyOfXtermsAndUndoneOnlyIfTaken)
{
    const GrowCase& c = GetParam();
    LaunchOptions options = Options(c.Columns, c.Rows);
    options.Environment = c.Environment;
    for (const char* multiplexer : {"TMUX", "STY"})
        if (std::none_of(c.Environment.begin(), c.Environment.end(),
                         [&](const auto& v) { return v.first == multiplexer; }))
            options.UnsetEnvironment.push_back(multiplexer);
    PtyTerminal& term = Start(options);
    ASSERT_TRUE(term.WaitForText(NoticeWords));
    ASSERT_TRUE(term.WaitSettled());
    const std::string request = c.Request;
    EXPECT_EQ(term.Output().find("\x1b[8;"), request.empty() ? std::string::npos : term.Output().find(request));
    if (c.Grows) {
        term.Resize(std::max(c.Columns, 80), std::max(c.Rows, 25)); // as the terminal would
        ASSERT_TRUE(term.WaitForText(TitlePrompt));
    }
    const std::size_t before = term.Output().size();
    term.SendKey(Key::CtrlC);
    EXPECT_EQ(term.WaitExit(), 255);
    const std::string ending = term.Output().substr(before);
    const std::string giveBack = c.GiveBack;
    if (giveBack.empty())
        EXPECT_EQ(ending.find("\x1b[8;"), std::string::npos);
    else
        EXPECT_NE(ending.find(giveBack), std::string::npos);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Reader, GrowRequests, ::testing::Values(
    GrowCase{"XtermTakesIt",    {{"TERM", "xterm-256color"}}, 80, 24, "\x1b[8;25;80t", true,  "\x1b[8;24;80t"},
    GrowCase{"NarrowXterm",     {{"TERM", "xterm"}},          70, 30, "\x1b[8;30;80t", true,  "\x1b[8;30;70t"},
    GrowCase{"XtermIgnoresIt",  {{"TERM", "xterm-256color"}}, 80, 24, "\x1b[8;25;80t", false, ""},
    GrowCase{"InsideTmux",      {{"TERM", "xterm-256color"}, {"TMUX", "/tmp/tmux-0/default,1,0"}}, 80, 24, "", false, ""},
    GrowCase{"TmuxTerm",        {{"TERM", "tmux-256color"}},  80, 24, "", false, ""},
    GrowCase{"GnuScreen",       {{"TERM", "screen"}},         80, 24, "", false, ""},
    GrowCase{"InsideGnuScreen", {{"TERM", "xterm-256color"}, {"STY", "4242.pts-0.host"}}, 80, 24, "", false, ""}
), [](const auto& test) { return std::string(test.param.Name); });
// clang-format on

} // namespace

namespace {

// A terminal that grows in two steps, first its columns, then its rows: the
// reader draws nothing until the window has the size it asked for, so the
// size notice never shows before the page.
TEST_F(FirstContact, WindowThatGrowsInStepsShowsNoNoticeFirst)
{
    LaunchOptions options = Options(70, 24);
    options.Environment = {{"TERM", "xterm"}};
    options.UnsetEnvironment = {"TMUX", "STY"};
    PtyTerminal& term = Start(options);
    ASSERT_TRUE(
        term.WaitFor([&] { return term.Output().find("\x1b[8;25;80t") != std::string::npos; }, "the request to grow"));
    term.Resize(80, 24);
    poll(nullptr, 0, 60);
    term.Resize(80, 25);
    ASSERT_TRUE(term.WaitForText(TitlePrompt));
    EXPECT_EQ(term.Output().find(NoticeWords), std::string::npos) << "the size notice was drawn first";
    term.SendKey(Key::CtrlC);
    EXPECT_EQ(term.WaitExit(), 255);
}

// The moment the reader waits for a window to grow takes signals as every
// other wait does: SIGTERM during it ends the reader at once.
TEST_F(FirstContact, SignalDuringTheWaitForGrowthEndsAtOnce)
{
    LaunchOptions options = Options(80, 24);
    options.Environment = {{"TERM", "xterm-256color"}};
    options.UnsetEnvironment = {"TMUX", "STY"};
    PtyTerminal& term = Start(options);
    ASSERT_TRUE(
        term.WaitFor([&] { return term.Output().find("\x1b[8;25;80t") != std::string::npos; }, "the request to grow"));
    const auto sent = std::chrono::steady_clock::now();
    term.Signal(SIGTERM);
    EXPECT_EQ(term.WaitExitUnread(2000), 143);
    [[maybe_unused]] const auto tookMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent).count();
#ifndef __SANITIZE_ADDRESS__
    EXPECT_LT(tookMs, 300) << "ms from SIGTERM to the end, in a wait of up to half a second";
#endif
    term.WaitExit();
    EXPECT_FALSE(term.AltScreen());
    EXPECT_TRUE(term.CursorVisible());
}

} // namespace
