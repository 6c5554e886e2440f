// Micro-benchmarks: the article loaders on the headless platform, and the
// terminal presenter on a real pseudo-terminal.
//
// The presenter plans each update for xterm-256color and the benchmark
// writes it to standard output, so for the whole run standard input and
// output are the slave side of an 80x25 pty, whose master a thread reads and
// counts; the results go to the standard output the program was started
// with. Every present therefore pays for a real write to a terminal device,
// and the bytes it sent are reported per present.
//
//   micro_bench [--magazine DIR] [Google Benchmark flags]
#include "app/article_loader.h"
#include "app/article_viewer.h"
#include "app/issues/all_issues.h"
#include "app/title_screen.h"
#include "platform/headless/headless_host.h"
#include "platform/pc/console.h"
#include "platform/pc/video_adapter.h"
#include "platform/presenter/update_planner.h"
#include "toolkit/cursor_control.h"
#include "toolkit/screen_writing.h"

#include <benchmark/benchmark.h>
#include <ext/stdio_filebuf.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// The terminal host's wait for room, without its ways out: the bench's own
// thread reads what is sent.
bool WaitForTerminalRoom(int descriptor)
{
    pollfd out{descriptor, POLLOUT, 0};
    return poll(&out, 1, -1) >= 0 && !(out.revents & (POLLHUP | POLLERR | POLLNVAL));
}

namespace {

int TerminalMaster = -1;
std::atomic<long> TerminalBytes{0};
std::atomic<bool> Draining{true};

// The terminal side: takes everything the presenter writes, as a terminal would.
void DrainTerminal()
{
    char buffer[16384];
    while (Draining.load()) {
        pollfd watched = {TerminalMaster, POLLIN, 0};
        if (poll(&watched, 1, 20) <= 0) continue;
        const ssize_t n = read(TerminalMaster, buffer, sizeof buffer);
        if (n > 0) TerminalBytes += n;
    }
}

// Waits until the drain has taken every byte written so far.
long BytesSentSoFar()
{
    for (;;) {
        int pending = 0;
        if (ioctl(TerminalMaster, FIONREAD, &pending) != 0 || pending == 0) break;
        std::this_thread::yield();
    }
    return TerminalBytes.load();
}

// Standard input and output become the pty; returns the old standard output.
int TakeOverTerminal()
{
    int slave = -1;
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    if (openpty(&TerminalMaster, &slave, nullptr, nullptr, &size) != 0) {
        std::perror("openpty");
        std::exit(2);
    }
    const int saved = dup(STDOUT_FILENO);
    std::fflush(stdout);
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    close(slave);
    setenv("TERM", "xterm-256color", 1);
    unsetenv("COLORTERM"); // the 256-colour way, whatever terminal runs the benchmark
    unsetenv("LINES");
    unsetenv("COLUMNS");
    return saved;
}

void StartHeadlessReader(const std::string& magazine)
{
    if (chdir(magazine.c_str()) != 0) {
        std::fprintf(stderr, "micro_bench: cannot enter %s\n", magazine.c_str());
        std::exit(2);
    }
    ResetHeadless();
    StartConsole();
    InitScreenWriting();
    InitCursorControl();
    SetConsoleForeground(0);
    SetConsoleBackground(0);
    ClearScreen();
}

// ---- Loaders -------------------------------------------------------------------

void LoadPlain(benchmark::State& state, int issueNumber, int entry)
{
    const IssueContents& issue = ContentsOfIssue(issueNumber);
    const LineRange range = issue.Entries[static_cast<std::size_t>(entry - 1)].Range;
    BindTextFile(IssueFile, issue.FileName);
    for (auto _ : state) {
        LoadArticle(range.First, range.Last);
        benchmark::DoNotOptimize(ArticleLineCount);
    }
    state.counters["lines"] = ArticleLineCount;
    state.counters["file lines read"] = range.Last;
}

void LoadArticleLongest(benchmark::State& state) { LoadPlain(state, 2, 7); }
void LoadArticleHighestLines(benchmark::State& state) { LoadPlain(state, 14, 25); }

void LoadCompositeSelectedShorts(benchmark::State& state)
{
    const IssueContents& issue = ContentsOfIssue(8);
    const CompositeArticle& composite = *issue.Entries.back().Composite;
    BindTextFile(IssueFile, issue.FileName);
    for (auto _ : state) {
        LoadCompositeArticle(composite);
        benchmark::DoNotOptimize(ArticleLineCount);
    }
    state.counters["lines"] = ArticleLineCount;
    state.counters["segments"] = static_cast<double>(composite.Segments.size());
}

// One line of a gigabyte, as a damaged or hostile issue file may hold: the
// reader skips it to reach the lines after it. The file is sparse, so the
// figure is the line reader's own speed with the disk out of the way.
void SkipGigabyteLine(benchmark::State& state)
{
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "quirevale-bench-long-line.txt";
    if (std::FILE* create = std::fopen(path.c_str(), "w")) std::fclose(create);
    constexpr std::uintmax_t Size = 1ull << 30;
    std::filesystem::resize_file(path, Size);
    TextFile file;
    FixedString<80> line;
    // Once first, so that the kernel's first pass over the holes is not timed.
    BindTextFile(file, path.string());
    OpenTextFile(file);
    ReadTextLine(file, line);
    CloseTextFile(file);
    for (auto _ : state) {
        BindTextFile(file, path.string());
        OpenTextFile(file);
        ReadTextLine(file, line);
        CloseTextFile(file);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Size));
    std::filesystem::remove(path);
}

// ---- Presenting ----------------------------------------------------------------

TerminalCapabilities Capabilities;
ShownTerminal Shown;
const TerminalWindow Window;

// Everything is written, as the terminal host writes it.
void WriteToTerminal(std::string_view bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
        if (written > 0)
            done += static_cast<std::size_t>(written);
        else if (errno != EINTR && errno != EAGAIN)
            return;
    }
}

std::array<char, 8192> Pending{};
ByteOutput Out{Pending.data(), Pending.size(), 0, 0, WriteToTerminal};

// The visible page onto the terminal: what changed since the last present.
void PresentTerminalScreen()
{
    const PageToShow page{VisibleTextPage(), false, 0, 0};
    PlanUpdate(Shown, page, Capabilities, Window, Out);
    DrainOutput(Out);
}

void CountBytes(benchmark::State& state, long before)
{
    const long sent = BytesSentSoFar() - before;
    state.counters["bytes/present"] = benchmark::Counter(static_cast<double>(sent), benchmark::Counter::kAvgIterations);
}

// The whole title screen onto a terminal that must be cleared first, as after
// a resize or a resume.
void PresentFullScreen(benchmark::State& state)
{
    ScriptKey(' ');
    ShowTitleScreen();
    PresentTerminalScreen();
    const long before = BytesSentSoFar();
    for (auto _ : state) {
        ForgetShownTerminal(Shown); // as after a resize or a resume
        PresentTerminalScreen();
    }
    CountBytes(state, before);
}

// One line down or up in the viewer: the page redrawn in video memory, the
// change presented. It walks down the article and back.
void PresentViewerLineMove(benchmark::State& state)
{
    const IssueContents& issue = ContentsOfIssue(2);
    const LineRange range = issue.Entries[6].Range;
    BindTextFile(IssueFile, issue.FileName);
    LoadArticle(range.First, range.Last);
    ClearScreen();
    std::int16_t top = 1, step = 1;
    const std::int16_t lastTop = static_cast<std::int16_t>(ArticleLineCount - PageRows + 1);
    DrawArticlePage(top);
    PresentTerminalScreen();
    const long before = BytesSentSoFar();
    for (auto _ : state) {
        if (top + step < 1 || top + step > lastTop) step = static_cast<std::int16_t>(-step);
        top = static_cast<std::int16_t>(top + step);
        DrawArticlePage(top);
        PresentTerminalScreen();
    }
    CountBytes(state, before);
}

// Nothing changed since the last present: nothing may be sent.
void PresentUnchangedScreen(benchmark::State& state)
{
    ScriptKey(' ');
    ShowTitleScreen();
    PresentTerminalScreen();
    const long before = BytesSentSoFar();
    for (auto _ : state)
        PresentTerminalScreen();
    CountBytes(state, before);
}

} // namespace

BENCHMARK(LoadArticleLongest)->Unit(benchmark::kMicrosecond);
BENCHMARK(LoadArticleHighestLines)->Unit(benchmark::kMicrosecond);
BENCHMARK(LoadCompositeSelectedShorts)->Unit(benchmark::kMicrosecond);
BENCHMARK(SkipGigabyteLine)->Unit(benchmark::kMillisecond);
BENCHMARK(PresentFullScreen)->Unit(benchmark::kMicrosecond);
BENCHMARK(PresentViewerLineMove)->Unit(benchmark::kMicrosecond);
BENCHMARK(PresentUnchangedScreen)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    std::string magazine = BENCH_MAGAZINE_DIR;
    std::vector<char*> args = {argv[0]};
    std::string noColour = "--benchmark_color=false";
    args.push_back(noColour.data());
    // The loaders run in the magazine's directory: a results file named
    // relative to where the program was started is named in full.
    std::vector<std::string> rewritten;
    rewritten.reserve(static_cast<std::size_t>(argc));
    constexpr std::string_view OutFlag = "--benchmark_out=";
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--magazine" && i + 1 < argc) {
            magazine = argv[++i];
        } else if (arg.starts_with(OutFlag) && arg.size() > OutFlag.size() && arg[OutFlag.size()] != '/') {
            rewritten.push_back(std::string(OutFlag) +
                                std::filesystem::absolute(std::string(arg.substr(OutFlag.size()))).string());
            args.push_back(rewritten.back().data());
        } else {
            args.push_back(argv[i]);
        }
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;

    StartHeadlessReader(magazine);
    const int results = TakeOverTerminal();
    __gnu_cxx::stdio_filebuf<char> resultsBuffer(results, std::ios::out);
    std::ostream resultsStream(&resultsBuffer);
    std::thread drain(DrainTerminal);
    if (!LoadTerminalCapabilities("xterm-256color", ColourWishes{}, Capabilities)) {
        std::cerr << "micro_bench: no terminfo entry for xterm-256color\n";
        return 2;
    }

    benchmark::ConsoleReporter reporter(benchmark::ConsoleReporter::OO_Tabular);
    reporter.SetOutputStream(&resultsStream);
    reporter.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    resultsStream.flush();

    PlanHandBack(Shown, Capabilities, Window, Out);
    DrainOutput(Out);
    BytesSentSoFar();
    Draining = false;
    drain.join();
    benchmark::Shutdown();
    return 0;
}
