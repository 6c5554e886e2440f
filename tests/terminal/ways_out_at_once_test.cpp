// Every way out acts at once, whatever the reader is doing: Ctrl-C and the
// signals behind a queue of refused moves and during the load of a huge file;
// output reaches a terminal left non-blocking; the window's own size wins
// over a stale environment; a huge window costs no more memory than a small.
#include "terminal/pty_terminal.h"

#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <poll.h>
#include <pty.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace TerminalTest;

namespace {

const std::string TitlePrompt = " Press any key when ready ";
const std::string ViewerLegend = "Esc-Return to menu";
constexpr int PromptlyMs = 1000; // far more than the 100 ms promised, for a loaded machine

class WaysOutAtOnce : public ::testing::Test {
  protected:
    PtyTerminal& Start(LaunchOptions options = {})
    {
        options.Program = QUIREVALE_BINARY;
        options.WorkingDirectory = directory_.Path();
        term_ = std::make_unique<PtyTerminal>(options);
        return *term_;
    }

    // Issue 2's seventh article, lines 576 on: its load skips 575 lines first.
    void OpenArticleSeven(bool waitForPage = true)
    {
        PtyTerminal& term = *term_;
        ASSERT_TRUE(term.WaitForText(TitlePrompt));
        term.SendBytes("b");
        ASSERT_TRUE(term.WaitForText(" Article Selection: 1 of 18 "));
        for (int i = 0; i < 6; ++i)
            term.SendKey(Key::Down);
        ASSERT_TRUE(term.WaitForText(" Article Selection: 7 of 18 "));
        term.SendKey(Key::Enter);
        if (waitForPage) {
            ASSERT_TRUE(term.WaitForText(ViewerLegend));
        }
    }

    ScratchDirectory directory_;
    std::unique_ptr<PtyTerminal> term_;
};

// ---- Behind refused moves -------------------------------------------------------

// Forty Homes at an article's top each want a quarter second's beep; Ctrl-C
// typed behind them, or SIGINT sent meanwhile, ends the program at once.
TEST_F(WaysOutAtOnce, CtrlCAndSigintDoNotWaitBehindRefusedMoves)
{
    for (const bool bySignal : {false, true}) {
        directory_.WriteFile("QVL-02.TXT", NumberedIssueFile(2100));
        PtyTerminal& term = Start();
        OpenArticleSeven();
        ASSERT_TRUE(term.WaitSettled());
        std::string burst;
        for (int i = 0; i < 40; ++i)
            burst += "\x1b[H";
        if (!bySignal) burst += "\x03";
        term.SendBytes(burst);
        if (bySignal) {
            ASSERT_TRUE(term.WaitFor([&] { return term.BellCount() > 0; }, "the first beep"));
            term.Signal(SIGINT);
        }
        EXPECT_EQ(term.WaitExit(PromptlyMs), 255) << (bySignal ? "SIGINT" : "Ctrl-C");
        EXPECT_LT(term.BellCount(), 5) << "it waited for the beeps";
        EXPECT_NE(term.OutputAfterAltScreen().find("^C"), std::string::npos);
        EXPECT_FALSE(term.AltScreen());
    }
}

// ---- During the load of a huge file -------------------------------------------

struct LoadExitCase {
    const char* Name;
    enum class How { CtrlC, Sigterm, Hangup } Does;
    int ExitCode;
};

void PrintTo(const LoadExitCase& c, std::ostream* os) { *os << c.Name; }

class DuringAHugeLoad : public WaysOutAtOnce, public ::testing::WithParamInterface<LoadExitCase> {};

// One line of gigabytes of NULs: the load reads it all to skip the article's
// first 575 lines. The notice shows while it does, and every way out works.
TEST_P(DuringAHugeLoad, EndsAtOnce)
{
    const LoadExitCase& c = GetParam();
    const std::filesystem::path huge = std::filesystem::path(directory_.Path()) / "QVL-02.TXT";
    {
        std::ofstream create(huge);
    }
    std::filesystem::resize_file(huge, 64ull << 30); // sparse: no disk is used
    PtyTerminal& term = Start();
    OpenArticleSeven(false);
    ASSERT_TRUE(term.WaitForText(" Looking For Article ")) << "the notice shows during the load";
    switch (c.Does) {
    case LoadExitCase::How::CtrlC: term.SendKey(Key::CtrlC); break;
    case LoadExitCase::How::Sigterm: term.Signal(SIGTERM); break;
    case LoadExitCase::How::Hangup: term.Hangup(); break;
    }
    EXPECT_EQ(term.WaitExit(PromptlyMs), c.ExitCode);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Reader, DuringAHugeLoad, ::testing::Values(
    LoadExitCase{"CtrlC",   LoadExitCase::How::CtrlC,   255},
    LoadExitCase{"Sigterm", LoadExitCase::How::Sigterm, 143},
    LoadExitCase{"Hangup",  LoadExitCase::How::Hangup,  129}
), [](const auto& test) { return std::string(test.param.Name); });
// clang-format on

// ---- A non-blocking terminal ----------------------------------------------------

// The screen as qvl draws it for the same keys, in text.
std::string QvlScreen(const std::string& folder, const std::string& keys)
{
    const std::string command = std::string(QVL_BINARY) + " -C '" + folder + "' screenshot --keys '" + keys + "'";
    std::string text;
    if (FILE* out = popen(command.c_str(), "r")) {
        std::array<char, 4096> chunk;
        while (const std::size_t n = std::fread(chunk.data(), 1, chunk.size(), out))
            text.append(chunk.data(), n);
        pclose(out);
    }
    return text;
}

// Pages asked for while nothing reads the terminal fill it up, and writes fail
// with EAGAIN; the reader waits until they fit, so the screen ends up right.
TEST_F(WaysOutAtOnce, NothingIsLostOnANonBlockingTerminal)
{
    // Lines that differ all along, so that every page costs a full repaint.
    std::string text;
    for (int n = 1; n <= 2100; ++n) {
        std::string line = "line " + std::to_string(n) + " ";
        for (int c = 0; line.size() < 70; ++c)
            line += static_cast<char>('a' + (n * 7 + c * 3) % 26);
        text += line + "\r\n";
    }
    directory_.WriteFile("QVL-02.TXT", text);
    LaunchOptions options;
    options.NonBlockingTerminal = true;
    PtyTerminal& term = Start(options);
    OpenArticleSeven();
    ASSERT_TRUE(term.WaitSettled());
    // Keys a few milliseconds apart, each a page drawn, paging back and forth
    // while nothing reads the terminal; End last, so that keys the keyboard
    // buffer pushed out meanwhile do not change where the article ends up.
    for (int i = 0; i < 40; ++i) {
        term.SendBytes(i % 2 == 0 ? "\x1b[6~" : "\x1b[5~");
        poll(nullptr, 0, 5);
    }
    term.SendBytes("\x1b[F"); // End
    poll(nullptr, 0, 300);    // its pages back up in the terminal meanwhile
    ASSERT_TRUE(term.WaitFor([&] { return term.Contains("     line 1240 "); }, "the article's end"));
    ASSERT_TRUE(term.WaitSettled(300));
    EXPECT_FALSE(term.Exited());
    const std::string names = "b Down Down Down Down Down Down Enter End";
    std::string shown;
    for (int row = 1; row <= 25; ++row) {
        std::string line = term.RowText(row);
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        shown += line + "\n";
    }
    std::string expected;
    std::istringstream lines(QvlScreen(directory_.Path(), names));
    for (std::string line; std::getline(lines, line);) {
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        expected += line + "\n";
    }
    EXPECT_EQ(shown, expected);
}

// ---- The window's size --------------------------------------------------------

TEST_F(WaysOutAtOnce, TheWindowsOwnSizeWinsOverAStaleEnvironment)
{
    LaunchOptions options;
    options.Environment = {{"LINES", "10"}, {"COLUMNS", "20"}};
    options.UnsetEnvironment.clear();
    PtyTerminal& term = Start(options);
    ASSERT_TRUE(term.WaitForText(TitlePrompt)) << "an 80x25 window shows the page";
    EXPECT_FALSE(term.Contains("Ctrl-C"));
}

// Peak memory of the reader in a window of Columns x Rows, once its title
// screen has been sent; the output is read and dropped.
[[maybe_unused]] long PeakKilobytes(const std::string& folder, int columns, int rows)
{
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    int master = -1;
    const pid_t child = forkpty(&master, nullptr, nullptr, &size);
    if (child == 0) {
        if (chdir(folder.c_str()) != 0) _exit(127);
        setenv("TERM", "xterm-256color", 1);
        unsetenv("LINES");
        unsetenv("COLUMNS");
        execl(QUIREVALE_BINARY, QUIREVALE_BINARY, static_cast<char*>(nullptr));
        _exit(127);
    }
    if (child < 0) return -1;
    std::string seen;
    for (int polls = 0; polls < 500 && seen.find("Press any key") == std::string::npos; ++polls) {
        pollfd in{master, POLLIN, 0};
        if (poll(&in, 1, 20) <= 0) continue;
        char chunk[65536];
        const ssize_t n = read(master, chunk, sizeof chunk);
        if (n <= 0) break;
        seen.append(chunk, static_cast<std::size_t>(n));
        if (seen.size() > 1 << 20) seen.erase(0, seen.size() - 4096);
    }
    long peak = -1;
    std::ifstream status("/proc/" + std::to_string(child) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) peak = std::stol(line.substr(6));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(master);
    return peak;
}

TEST_F(WaysOutAtOnce, AHugeWindowCostsNoMoreMemoryThanASmallOne)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the sanitizers' own memory would be measured";
#else
    const long small = PeakKilobytes(directory_.Path(), 80, 25);
    const long huge = PeakKilobytes(directory_.Path(), 3000, 3000);
    ASSERT_GT(small, 0);
    ASSERT_GT(huge, 0);
    EXPECT_LT(huge, 32 * 1024) << "KiB at 3000x3000";
    EXPECT_LT(huge, small + 1024) << "KiB at 3000x3000 against " << small << " at 80x25";
#endif
}

} // namespace
