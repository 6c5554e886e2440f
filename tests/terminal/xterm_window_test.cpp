// The window-size request against a real xterm on a virtual X server: a
// window too small for the page grows to hold it while the reader runs and
// goes back to its own size when the reader ends; a window large enough, or
// an xterm that ignores the request, keeps its size, and so does a size the
// user picks while the reader runs.
//
// xterm runs a shell script that notes its tty and size, runs the reader in
// the foreground and waits to be told to end. The test reads the tty's size
// itself, and what the reader sent from xterm's log of its output.
#include "terminal/pty_terminal.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace TerminalTest;

namespace {

using Clock = std::chrono::steady_clock;

struct Size {
    int Columns = 0, Rows = 0;
    bool operator==(const Size&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Size& size) { return out << size.Columns << "x" << size.Rows; }

std::string SearchPath() { return std::getenv("PATH") != nullptr ? std::getenv("PATH") : "/usr/bin:/bin"; }

bool OnPath(const std::string& name)
{
    std::istringstream dirs(SearchPath());
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return true;
    return false;
}

std::string ReadAll(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// Each step of a case has its own few seconds, so that one that fails still
// leaves the later ones theirs: a whole case ends within 15 s, whatever hangs.
Clock::time_point In(int seconds) { return Clock::now() + std::chrono::seconds(seconds); }

template <typename Done> bool WaitUntil(Clock::time_point deadline, Done done)
{
    while (!done()) {
        if (Clock::now() >= deadline) return false;
        usleep(10 * 1000);
    }
    return true;
}

Size TtySize(const std::string& tty)
{
    const int fd = open(tty.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    winsize size{};
    const bool read = fd >= 0 && ioctl(fd, TIOCGWINSZ, &size) == 0;
    if (fd >= 0) close(fd);
    return read ? Size{size.ws_col, size.ws_row} : Size{};
}

std::string SizeRequest(Size size)
{
    return "\x1b[8;" + std::to_string(size.Rows) + ";" + std::to_string(size.Columns) + "t";
}

// Every window-size request in what xterm was sent, in order.
std::vector<Size> SizeRequests(const std::string& output)
{
    std::vector<Size> requests;
    for (std::size_t at = output.find("\x1b[8;"); at != std::string::npos; at = output.find("\x1b[8;", at + 1)) {
        Size size;
        if (std::sscanf(output.c_str() + at, "\x1b[8;%d;%dt", &size.Rows, &size.Columns) == 2) requests.push_back(size);
    }
    return requests;
}

// A child process, ended and reaped at scope end: asked first, so that Xvfb
// takes its socket and lock file away, then killed.
class Child {
  public:
    Child(const std::vector<std::string>& args, const std::vector<std::string>& environment,
          const std::string& outputPath, int keepFd = -1)
    {
        std::vector<char*> argv, envp;
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        for (const std::string& entry : environment)
            envp.push_back(const_cast<char*>(entry.c_str()));
        argv.push_back(nullptr);
        envp.push_back(nullptr);
        const int output = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(open("/dev/null", O_RDONLY), STDIN_FILENO);
            dup2(output, STDOUT_FILENO);
            dup2(output, STDERR_FILENO);
            if (keepFd >= 0) fcntl(keepFd, F_SETFD, 0);
            execvpe(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        if (output >= 0) close(output);
    }
    ~Child()
    {
        if (pid_ <= 0 || ended_) return;
        kill(pid_, SIGTERM);
        if (WaitEnded(In(1))) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool WaitEnded(Clock::time_point deadline)
    {
        return ended_ = pid_ > 0 && WaitUntil(deadline, [&] { return waitpid(pid_, nullptr, WNOHANG) == pid_; });
    }

  private:
    pid_t pid_ = -1;
    bool ended_ = false;
};

struct WindowCase {
    const char* Name;
    Size Start;
    bool WindowOpsAllowed;
    Size WhileReading;
    const char* Shown;          // on the terminal once the reader has taken the size it gets
    Size Chosen;                // set by the user (the test) while the reader runs; 0x0: none
    std::vector<Size> Requests; // every request xterm is sent, the user's too
};

std::ostream& operator<<(std::ostream& out, const WindowCase& c) { return out << c.Name; }

const char* const Title = "Press any key when ready";
const char* const SizeNotice = "needs a terminal of 80x25";

// The reader runs as the shell's own foreground command, as typed at a prompt.
// Files appear whole (mv), so the test never reads one half written.
const char* const Script = R"sh(cd "$(dirname "$0")"
{ tty; stty size; } > start.tmp && mv start.tmp start
sh -c 'echo $$ > pid.tmp && mv pid.tmp pid && exec "$@"' sh "$@"
echo $? > status.tmp && mv status.tmp status
n=0; while [ ! -e done ] && [ $n -lt 150 ]; do sleep 0.1; n=$((n + 1)); done
)sh";

class XtermWindow : public ::testing::TestWithParam<WindowCase> {};

TEST_P(XtermWindow, GrowsForThePageAndGivesTheSizeBack)
{
    if (!OnPath("xterm") || !OnPath("Xvfb")) GTEST_SKIP() << "xterm and Xvfb are needed (Debian: xterm, xvfb)";
    const WindowCase& c = GetParam();
    ScratchDirectory scratch;
    const std::string dir = scratch.Path();
    const auto exists = [&](const char* name) { return access((dir + "/" + name).c_str(), F_OK) == 0; };
    const auto output = [&] { return ReadAll(dir + "/output.log"); }; // xterm's log of all it was sent
    ASSERT_EQ(std::system((std::string(MAKE_MAGAZINE_BINARY) + " " + dir + "/issues >/dev/null").c_str()), 0);
    scratch.WriteFile("run.sh", Script);

    // Xvfb picks a free display and writes its number to the pipe.
    int display[2];
    ASSERT_EQ(pipe2(display, O_CLOEXEC), 0);
    Child xvfb({"Xvfb", "-displayfd", std::to_string(display[1]), "-nolisten", "tcp"}, {}, dir + "/xvfb.out",
               display[1]);
    close(display[1]);
    std::string number;
    fcntl(display[0], F_SETFL, O_NONBLOCK);
    const bool gotDisplay = WaitUntil(In(2), [&] {
        for (char byte; read(display[0], &byte, 1) == 1;)
            number += byte;
        return number.ends_with('\n');
    });
    close(display[0]);
    ASSERT_TRUE(gotDisplay) << "Xvfb gave no display: " << ReadAll(dir + "/xvfb.out");

    // HOME in the scratch folder: no resource file of the user's reaches xterm.
    const std::string ops = std::string("XTerm*allowWindowOps: ") + (c.WindowOpsAllowed ? "true" : "false");
    const std::string geometry = std::to_string(c.Start.Columns) + "x" + std::to_string(c.Start.Rows);
    Child xterm({"xterm", "-geometry", geometry, "-tn", "xterm", "-xrm", ops, "-l", "-lf", dir + "/output.log", "-e",
                 "sh", dir + "/run.sh", QUIREVALE_BINARY, dir + "/issues"},
                {"DISPLAY=:" + number.substr(0, number.size() - 1), "PATH=" + SearchPath(), "HOME=" + dir,
                 "LANG=C.UTF-8", "LC_ALL=C.UTF-8"},
                dir + "/xterm.out");

    ASSERT_TRUE(WaitUntil(In(3), [&] { return exists("start"); }))
        << "the script did not start in xterm: " << ReadAll(dir + "/xterm.out");
    std::istringstream start(ReadAll(dir + "/start"));
    std::string tty;
    Size before;
    start >> tty >> before.Rows >> before.Columns;
    ASSERT_EQ(before, c.Start) << "xterm did not open at the size asked for";

    // Sampled from the reader's start until it shows the page (or the notice)
    // at the size it is to have: the reader has seen that size then.
    std::vector<Size> seen;
    const auto settled = [&] {
        seen.push_back(TtySize(tty));
        return seen.back() == c.WhileReading && output().find(c.Shown) != std::string::npos;
    };
    EXPECT_TRUE(WaitUntil(In(3), settled))
        << "wanted " << c.WhileReading << " showing \"" << c.Shown << "\", the tty is " << seen.back();
    for (const Size& size : seen)
        EXPECT_TRUE(size == c.Start || size == c.WhileReading) << "the tty was " << size << " on the way";
    // A window that grows shows the page only: no notice flashes before it.
    if (std::string(c.Shown) == Title) {
        EXPECT_EQ(output().find(SizeNotice), std::string::npos) << "the size notice was drawn";
    }

    if (c.Chosen != Size{}) {
        const std::string request = SizeRequest(c.Chosen);
        const int fd = open(tty.c_str(), O_WRONLY | O_NOCTTY);
        ASSERT_EQ(write(fd, request.data(), request.size()), static_cast<ssize_t>(request.size()));
        close(fd);
        const auto redrawn = [&] {
            const std::string sent = output();
            const std::size_t at = sent.find(request);
            return TtySize(tty) == c.Chosen && at != std::string::npos && sent.find(c.Shown, at) != std::string::npos;
        };
        EXPECT_TRUE(WaitUntil(In(2), redrawn))
            << "the reader did not draw again at " << c.Chosen << "; the tty is " << TtySize(tty);
    }

    ASSERT_TRUE(exists("pid")) << "the reader is shown before the script names its process";
    const pid_t reader = std::stoi(ReadAll(dir + "/pid"));
    ASSERT_GT(reader, 1);
    kill(reader, SIGTERM);
    ASSERT_TRUE(WaitUntil(In(2), [&] { return exists("status"); })) << "the reader did not end";
    // 143 is also what a reader killed outright would give: leaving the
    // alternate screen tells its own way out from that.
    EXPECT_EQ(ReadAll(dir + "/status"), "143\n");
    const Clock::time_point restored = In(2);
    EXPECT_TRUE(WaitUntil(restored, [&] { return output().find("\x1b[?1049l") != std::string::npos; }))
        << "the reader did not leave the alternate screen";
    const Size leave = c.Chosen == Size{} ? c.Start : c.Chosen;
    Size after;
    EXPECT_TRUE(WaitUntil(restored, [&] { return (after = TtySize(tty)) == leave; }))
        << "after the reader the tty is " << after << ", not " << leave;
    const std::vector<Size> requests = SizeRequests(output());
    EXPECT_TRUE(requests == c.Requests) << "xterm was sent " << ::testing::PrintToString(requests);

    scratch.WriteFile("done", "");
    EXPECT_TRUE(xterm.WaitEnded(In(1))) << "xterm did not close after its script ended";
}

INSTANTIATE_TEST_SUITE_P(
    , XtermWindow,
    ::testing::Values(WindowCase{"RowsGrowTo25", {80, 24}, true, {80, 25}, Title, {}, {{80, 25}, {80, 24}}},
                      WindowCase{"ColumnsGrowRowsStay", {70, 30}, true, {80, 30}, Title, {}, {{80, 30}, {70, 30}}},
                      WindowCase{"LargeEnoughIsLeftAlone", {100, 30}, true, {100, 30}, Title, {}, {}},
                      // Never grown, so nothing to give back.
                      WindowCase{"IgnoredRequest", {80, 24}, false, {80, 24}, SizeNotice, {}, {{80, 25}}},
                      // The second request is the user's own, and the size it sets stays.
                      WindowCase{"UserSizeStays", {80, 24}, true, {80, 25}, Title, {90, 27}, {{80, 25}, {90, 27}}}),
    [](const ::testing::TestParamInfo<WindowCase>& test) { return std::string(test.param.Name); });

} // namespace

// ---- The colours stock xterm takes ------------------------------------------------

namespace {

struct Rgb {
    int Red = -1, Green = -1, Blue = -1;
    bool operator==(const Rgb&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rgb& c) { return out << c.Red << "," << c.Green << "," << c.Blue; }

std::uint32_t BigEndian(const std::string& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4 && at + i < bytes.size(); ++i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// One pixel of an X window dump (xwd) of a true-colour screen.
Rgb PixelOf(const std::string& dump, int x, int y)
{
    if (dump.size() < 100) return {};
    const std::uint32_t headerSize = BigEndian(dump, 0), width = BigEndian(dump, 16), height = BigEndian(dump, 20);
    const std::uint32_t byteOrder = BigEndian(dump, 28), bitsPerPixel = BigEndian(dump, 44);
    const std::uint32_t bytesPerLine = BigEndian(dump, 48), colours = BigEndian(dump, 76);
    if (bitsPerPixel != 32 || x < 0 || y < 0 || static_cast<std::uint32_t>(x) >= width ||
        static_cast<std::uint32_t>(y) >= height)
        return {};
    const std::size_t at =
        headerSize + colours * 12 + static_cast<std::size_t>(y) * bytesPerLine + static_cast<std::size_t>(x) * 4;
    if (at + 4 > dump.size()) return {};
    std::uint32_t pixel = 0;
    for (int i = 0; i < 4; ++i) {
        const auto byte = static_cast<unsigned char>(dump[at + static_cast<std::size_t>(byteOrder == 0 ? 3 - i : i)]);
        pixel = pixel << 8 | byte;
    }
    return {static_cast<int>(pixel >> 16 & 0xFF), static_cast<int>(pixel >> 8 & 0xFF), static_cast<int>(pixel & 0xFF)};
}

} // namespace

// Debian's xterm with TERM=xterm declares eight colours and no COLORTERM;
// asked, it takes 24-bit colour, and the article window is the PC's brown,
// not a yellow.
TEST(XtermColours, StockXtermShowsThePcsBrown)
{
    for (const char* program : {"xterm", "Xvfb", "xdotool", "xwd"})
        if (!OnPath(program)) GTEST_SKIP() << program << " is needed (Debian: xterm, xvfb, xdotool, x11-apps)";
    ScratchDirectory scratch;
    const std::string dir = scratch.Path();
    const auto exists = [&](const char* name) { return access((dir + "/" + name).c_str(), F_OK) == 0; };
    ASSERT_EQ(std::system((std::string(MAKE_MAGAZINE_BINARY) + " " + dir + "/issues >/dev/null").c_str()), 0);
    scratch.WriteFile("run.sh", Script);

    int display[2];
    ASSERT_EQ(pipe2(display, O_CLOEXEC), 0);
    Child xvfb({"Xvfb", "-displayfd", std::to_string(display[1]), "-nolisten", "tcp"}, {}, dir + "/xvfb.out",
               display[1]);
    close(display[1]);
    std::string number;
    fcntl(display[0], F_SETFL, O_NONBLOCK);
    const bool gotDisplay = WaitUntil(In(2), [&] {
        for (char byte; read(display[0], &byte, 1) == 1;)
            number += byte;
        return number.ends_with('\n');
    });
    close(display[0]);
    ASSERT_TRUE(gotDisplay) << "Xvfb gave no display: " << ReadAll(dir + "/xvfb.out");
    const std::string where = "DISPLAY=:" + number.substr(0, number.size() - 1);

    // Cells of 6x13 pixels from the screen's corner: no border, no window manager.
    Child xterm({"xterm", "-geometry", "80x25+0+0", "-b", "0", "-fn", "6x13", "-tn", "xterm", "-xrm",
                 "XTerm*allowSendEvents: true", "-e", "sh", dir + "/run.sh", QUIREVALE_BINARY, dir + "/issues"},
                {where, "PATH=" + SearchPath(), "HOME=" + dir, "LANG=C.UTF-8", "LC_ALL=C.UTF-8"}, dir + "/xterm.out");
    ASSERT_TRUE(WaitUntil(In(3), [&] { return exists("pid"); }))
        << "the reader did not start in xterm: " << ReadAll(dir + "/xterm.out");
    const auto pixel = [&](int column, int row) {
        std::system(("env " + where + " xwd -root -silent > " + dir + "/screen.xwd").c_str());
        return PixelOf(ReadAll(dir + "/screen.xwd"), (column - 1) * 6 + 1, (row - 1) * 13 + 1);
    };
    const Rgb brown{170, 85, 0};
    // The title's prompt is brown too: the page is up.
    ASSERT_TRUE(WaitUntil(In(3), [&] { return pixel(28, 25) == brown; })) << "the title shows " << pixel(28, 25);
    const std::string key = "env " + where + " xdotool search --class xterm | head -n 1 | xargs -I W env " + where +
                            " xdotool type --window W b";
    std::system(key.c_str());
    // Inside the article window of issue 2's menu.
    Rgb inside;
    EXPECT_TRUE(WaitUntil(In(3), [&] { return (inside = pixel(40, 12)) == brown; }))
        << "the article window shows " << inside << ", not the PC's brown";

    kill(std::stoi(ReadAll(dir + "/pid")), SIGTERM);
    EXPECT_TRUE(WaitUntil(In(2), [&] { return exists("status"); })) << "the reader did not end";
    scratch.WriteFile("done", "");
    EXPECT_TRUE(xterm.WaitEnded(In(1)));
}
