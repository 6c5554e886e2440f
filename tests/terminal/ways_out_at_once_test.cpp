// Every way out acts at once, whatever the reader is doing: Ctrl-C and the
// signals behind a queue of refused moves and during the load of a huge file;
// output reaches a terminal left non-blocking; the window's own size wins
// over a stale environment; a huge window costs no more memory than a small.
#include "terminal/pty_terminal.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <poll.h>
#include <pty.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <termios.h>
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
    ScratchDirectory fuseSource_;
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

// ---- Blocked in a system call ---------------------------------------------------

namespace {

// The bounds the ways out keep; the sanitizer build on two cores has no room
// for them, and is only checked for the right ends.
#ifdef __SANITIZE_ADDRESS__
constexpr bool TimeBoundsChecked = false;
#else
constexpr bool TimeBoundsChecked = true;
#endif
constexpr int QuicklyMs = 300;

int MillisecondsSince(std::chrono::steady_clock::time_point start)
{
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

enum class WayOut { CtrlC, Sigterm, Sigint, Hangup };

void TakeWayOut(PtyTerminal& term, WayOut way)
{
    switch (way) {
    case WayOut::CtrlC: term.SendKey(Key::CtrlC); break;
    case WayOut::Sigterm: term.Signal(SIGTERM); break;
    case WayOut::Sigint: term.Signal(SIGINT); break;
    case WayOut::Hangup: term.Hangup(); break;
    }
}

// The modes of a terminal no program has changed.
termios FreshModes()
{
    termios modes{};
    int master = -1, slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) == 0) {
        tcgetattr(slave, &modes);
        close(master);
        close(slave);
    }
    return modes;
}

::testing::AssertionResult ModesAsBefore(const PtyTerminal& term)
{
    termios now{};
    if (!term.Modes(now)) return ::testing::AssertionFailure() << "the terminal's modes cannot be read";
    const termios fresh = FreshModes();
    if (now.c_lflag == fresh.c_lflag && now.c_iflag == fresh.c_iflag && now.c_oflag == fresh.c_oflag)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << std::hex << "lflag " << now.c_lflag << " iflag " << now.c_iflag << " oflag "
                                         << now.c_oflag << ", not " << fresh.c_lflag << " " << fresh.c_iflag << " "
                                         << fresh.c_oflag;
}

bool CanMountFuse(std::string& why)
{
    const int device = open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (device < 0) {
        why = std::string("/dev/fuse cannot be opened here: ") + std::strerror(errno);
        return false;
    }
    close(device);
    if (std::system("command -v fusermount3 > /dev/null 2>&1 || command -v fusermount > /dev/null 2>&1") != 0) {
        why = "fusermount is not installed (Debian: fuse3)";
        return false;
    }
    if (std::system("/usr/bin/python3 -c 'import fusepy' > /dev/null 2>&1") != 0 &&
        std::system("/usr/bin/python3 -c 'import fuse' > /dev/null 2>&1") != 0) {
        why = "the Python FUSE module is missing (Debian: python3-fusepy)";
        return false;
    }
    return true;
}

// A slow folder of its own file system, mounted for the test's while.
class SlowFuseFolder {
  public:
    SlowFuseFolder(const std::string& source, const std::string& mountpoint, int seconds) : mountpoint_(mountpoint)
    {
        std::filesystem::create_directory(mountpoint);
        const std::string script = std::string(QUIREVALE_SOURCE_DIR) + "/tests/terminal/slow_folder_fuse.py";
        pid_ = fork();
        if (pid_ == 0) {
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, STDOUT_FILENO);
            execl("/usr/bin/python3", "python3", script.c_str(), source.c_str(), mountpoint.c_str(),
                  std::to_string(seconds).c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        // Mounted once the source's files show through it.
        for (int waited = 0; waited < 5000 && !mounted_; waited += 20) {
            std::error_code error;
            mounted_ = std::filesystem::exists(mountpoint + "/QVL-02.TXT", error);
            if (!mounted_) poll(nullptr, 0, 20);
        }
    }
    ~SlowFuseFolder()
    {
        const std::string unmount = "fusermount3 -u -z '" + mountpoint_ + "' > /dev/null 2>&1 || fusermount -u -z '" +
                                    mountpoint_ + "' > /dev/null 2>&1";
        std::system(unmount.c_str());
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    SlowFuseFolder(const SlowFuseFolder&) = delete;
    SlowFuseFolder& operator=(const SlowFuseFolder&) = delete;
    bool Mounted() const { return mounted_; }

  private:
    std::string mountpoint_;
    pid_t pid_ = -1;
    bool mounted_ = false;
};

enum class SlowDisk { PreloadedShim, FuseFolder };

struct BlockedCase {
    const char* Name;
    SlowDisk Disk;
    WayOut Does;
    int ExitCode;
};

void PrintTo(const BlockedCase& c, std::ostream* os) { *os << c.Name; }

class BlockedInTheFileSystem : public WaysOutAtOnce, public ::testing::WithParamInterface<BlockedCase> {};

} // namespace

// An open and each read of the issue file take 3 s: the notice shows about a
// tenth of a second after Enter, and every way out acts during the open.
TEST_P(BlockedInTheFileSystem, NoticeShowsAndWaysOutActDuringTheCall)
{
    const BlockedCase& c = GetParam();
    LaunchOptions options;
    std::unique_ptr<SlowFuseFolder> fuse;
    if (c.Disk == SlowDisk::FuseFolder) {
        std::string why;
        if (!CanMountFuse(why)) GTEST_SKIP() << why;
        ScratchDirectory& source = fuseSource_;
        source.WriteFile("QVL-02.TXT", NumberedIssueFile(2100));
        fuse = std::make_unique<SlowFuseFolder>(source.Path(), directory_.Path() + "/slow", 3);
        if (!fuse->Mounted()) GTEST_SKIP() << "the FUSE folder could not be mounted here";
        options.Program = QUIREVALE_BINARY;
        options.WorkingDirectory = directory_.Path() + "/slow";
        term_ = std::make_unique<PtyTerminal>(options);
    } else {
        directory_.WriteFile("QVL-02.TXT", NumberedIssueFile(2100));
        options.Environment = {{"LD_PRELOAD", SLOW_READS_SHIM},
                               {"ASAN_OPTIONS", PreloadSanitizerOptions()},
                               {"SLOW_OPENS_MS", "3000"},
                               {"SLOW_READS_MS", "3000"}};
        Start(options);
    }
    PtyTerminal& term = *term_;
    ASSERT_TRUE(term.WaitForText(TitlePrompt, 10000));
    term.SendBytes("b");
    ASSERT_TRUE(term.WaitForText(" Article Selection: 1 of 18 "));
    for (int i = 0; i < 6; ++i)
        term.SendKey(Key::Down);
    ASSERT_TRUE(term.WaitForText(" Article Selection: 7 of 18 "));
    ASSERT_TRUE(term.WaitSettled());

    const std::size_t before = term.BytesReceived();
    const auto enter = std::chrono::steady_clock::now();
    term.SendKey(Key::Enter);
    ASSERT_TRUE(term.WaitFor([&] { return term.Output().find("Looking For Article", before) != std::string::npos; },
                             "the loading notice", 2500))
        << "no notice while the open waited";
    const int noticeMs = MillisecondsSince(enter);
    if (TimeBoundsChecked) {
        EXPECT_LT(noticeMs, QuicklyMs) << "ms from Enter to the notice";
    }

    const auto asked = std::chrono::steady_clock::now();
    TakeWayOut(term, c.Does);
    const int code = term.WaitExitUnread(2500);
    const int endMs = MillisecondsSince(asked);
    EXPECT_EQ(code, c.ExitCode);
    if (TimeBoundsChecked) {
        EXPECT_LT(endMs, QuicklyMs) << "ms from the way out to the end";
    }
    term.WaitExit();
    if (c.Does != WayOut::Hangup) {
        EXPECT_FALSE(term.AltScreen());
        EXPECT_TRUE(term.CursorVisible());
        EXPECT_TRUE(ModesAsBefore(term));
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Reader, BlockedInTheFileSystem, ::testing::Values(
    BlockedCase{"ShimCtrlC",   SlowDisk::PreloadedShim, WayOut::CtrlC,   255},
    BlockedCase{"ShimSigterm", SlowDisk::PreloadedShim, WayOut::Sigterm, 143},
    BlockedCase{"ShimSigint",  SlowDisk::PreloadedShim, WayOut::Sigint,  255},
    BlockedCase{"ShimHangup",  SlowDisk::PreloadedShim, WayOut::Hangup,  129},
    BlockedCase{"FuseCtrlC",   SlowDisk::FuseFolder,    WayOut::CtrlC,   255},
    BlockedCase{"FuseSigterm", SlowDisk::FuseFolder,    WayOut::Sigterm, 143},
    BlockedCase{"FuseHangup",  SlowDisk::FuseFolder,    WayOut::Hangup,  129}
), [](const auto& test) { return std::string(test.param.Name); });
// clang-format on

// Keys typed while the open waits go into the keyboard queue, as the PC's
// keyboard keeps them, and act once the article is loaded.
TEST_F(WaysOutAtOnce, KeysTypedDuringABlockedOpenAreKept)
{
    directory_.WriteFile("QVL-02.TXT", NumberedIssueFile(2100));
    LaunchOptions options;
    options.Environment = {{"LD_PRELOAD", SLOW_READS_SHIM},
                           {"ASAN_OPTIONS", PreloadSanitizerOptions()},
                           {"SLOW_OPENS_MS", "1500"},
                           {"SLOW_READS_MS", "0"}};
    PtyTerminal& term = Start(options);
    OpenArticleSeven(false);
    ASSERT_TRUE(term.WaitForText(" Looking For Article ")) << "the notice shows during the open";
    term.SendKey(Key::PageDown);
    term.SendKey(Key::PageDown);
    ASSERT_TRUE(term.WaitForText(ViewerLegend, 10000));
    ASSERT_TRUE(term.WaitSettled(300));
    const auto trimmed = [](std::string line) {
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        return line + "\n";
    };
    std::string shown;
    for (int row = 1; row <= 25; ++row)
        shown += trimmed(term.RowText(row));
    std::string expected;
    std::istringstream lines(QvlScreen(directory_.Path(), "b Down Down Down Down Down Down Enter PgDn PgDn"));
    for (std::string line; std::getline(lines, line);)
        expected += trimmed(line);
    EXPECT_EQ(shown, expected);
    term.SendKey(Key::CtrlC);
    EXPECT_EQ(term.WaitExit(), 255);
}

namespace {

struct StalledCase {
    const char* Name;
    WayOut Does;
    int ExitCode;
};

void PrintTo(const StalledCase& c, std::ostream* os) { *os << c.Name; }

class WhileTheTerminalTakesNothing : public WaysOutAtOnce, public ::testing::WithParamInterface<StalledCase> {};

} // namespace

// Pages asked for while nothing reads the terminal fill it, until the reader
// can send no more; each way out still ends it at once, its modes set back.
TEST_P(WhileTheTerminalTakesNothing, EachWayOutEndsTheReader)
{
    const StalledCase& c = GetParam();
    std::string text;
    for (int n = 1; n <= 2100; ++n) {
        std::string line = "line " + std::to_string(n) + " ";
        for (int k = 0; line.size() < 70; ++k)
            line += static_cast<char>('a' + (n * 7 + k * 3) % 26);
        text += line + "\r\n";
    }
    directory_.WriteFile("QVL-02.TXT", text);
    PtyTerminal& term = Start();
    OpenArticleSeven();
    ASSERT_TRUE(term.WaitSettled());
    // Pages that differ all along, none of them read, until the terminal's
    // buffers are full and the reader has waited in its output a while.
    int fullFor = 0;
    for (int i = 0; i < 400 && fullFor < 300; ++i) {
        term.SendBytes(i % 2 == 0 ? "\x1b[6~" : "\x1b[5~");
        poll(nullptr, 0, 5);
        fullFor = term.UnreadBytes() >= 4000 ? fullFor + 5 : 0;
    }
    ASSERT_GE(fullFor, 300) << "the terminal never filled up";
    ASSERT_FALSE(term.Exited());

    const auto asked = std::chrono::steady_clock::now();
    TakeWayOut(term, c.Does);
    const int code = term.WaitExitUnread(2500);
    const int endMs = MillisecondsSince(asked);
    EXPECT_EQ(code, c.ExitCode);
    if (TimeBoundsChecked) {
        EXPECT_LT(endMs, QuicklyMs) << "ms from the way out to the end";
    }
    if (c.Does != WayOut::Hangup) {
        EXPECT_TRUE(ModesAsBefore(term));
    }
    term.WaitExit();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Reader, WhileTheTerminalTakesNothing, ::testing::Values(
    StalledCase{"CtrlC",   WayOut::CtrlC,   255},
    StalledCase{"Sigterm", WayOut::Sigterm, 143},
    StalledCase{"Sigint",  WayOut::Sigint,  255},
    StalledCase{"Hangup",  WayOut::Hangup,  129}
), [](const auto& test) { return std::string(test.param.Name); });
// clang-format on

namespace {

struct SignalCase {
    const char* Name;
    int Signal;
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.Name; }

class OtherEndingSignals : public WaysOutAtOnce, public ::testing::WithParamInterface<SignalCase> {};

} // namespace

// Every other signal that ends a program by default ends the reader with
// 128 + its number, the terminal as it was.
TEST_P(OtherEndingSignals, RestoreTheTerminalAndEndWithTheirNumber)
{
    const SignalCase& c = GetParam();
    PtyTerminal& term = Start();
    ASSERT_TRUE(term.WaitForText(TitlePrompt));
    ASSERT_TRUE(term.WaitSettled());
    term.Signal(c.Signal);
    EXPECT_EQ(term.WaitExit(), 128 + c.Signal);
    EXPECT_FALSE(term.AltScreen());
    EXPECT_TRUE(term.CursorVisible());
    EXPECT_TRUE(ModesAsBefore(term));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Reader, OtherEndingSignals, ::testing::Values(
    SignalCase{"Sigpipe",   SIGPIPE},
    SignalCase{"Sigusr1",   SIGUSR1},
    SignalCase{"Sigusr2",   SIGUSR2},
    SignalCase{"Sigalrm",   SIGALRM},
    SignalCase{"Sigvtalrm", SIGVTALRM},
    SignalCase{"Sigxcpu",   SIGXCPU},
    SignalCase{"Sigxfsz",   SIGXFSZ}
), [](const auto& test) { return std::string(test.param.Name); });
// clang-format on
