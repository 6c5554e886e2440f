// Runs the reader in an 80x25 pseudo-terminal through one key script and
// writes every byte it sent to the terminal, then its exit code and what it
// wrote to standard error. Two builds of the reader that record the same
// bytes for every script, terminal entry and colour way draw the same.
//
//   record_bytes READER MAGAZINE SCRIPT OUT [--term NAME] [--colorterm VALUE]
//                [--no-color] [--terminal-palette]
//
// SCRIPT is one of:
//   bench    the benchmark's presses: issue 2's longest article paged
//            through, issue 8's menu and issue 14's pick list end to end
//   walk     every screen of every issue: each article opened and paged
//            to its end and back, the moves that beep, issue 14's list
//   missing  an issue whose file is not there, its notice, then Ctrl-C
//   error    an issue file that cannot be read, and the run-time error
//
// Each key is sent only once the reader has taken the one before, written
// all it had to and waits for the next one without a time limit (it has
// slept since the key was sent, and sleeps in its poll: both seen in /proc),
// so that what it writes cannot depend on how fast the machine is.
#include "app/issues/all_issues.h"
#include "support/pty/pty_harness.h"

#include <sys/syscall.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

[[noreturn]] void Fail(const std::string& what)
{
    std::fprintf(stderr, "record_bytes: %s\n", what.c_str());
    std::exit(2);
}

// The program sleeps in poll or ppoll with no timeout: it waits for a key.
bool WaitsForKey(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/syscall");
    long number = -1;
    std::string fds, count, timeout;
    if (!(file >> number >> fds >> count >> timeout)) return false;
#ifdef SYS_poll
    if (number == SYS_poll) {
        const unsigned long long value = std::stoull(timeout, nullptr, 16);
        return (value & 0xffffffffULL) == 0xffffffffULL;
    }
#endif
    if (number == SYS_ppoll) return timeout == "0x0";
    return false;
}

// How often the program has gone to sleep so far.
long Sleeps(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(file, line))
        if (line.starts_with("voluntary_ctxt_switches:")) return std::stol(line.substr(24));
    return -1;
}

// Waits until the program has slept more than SleepsBefore times and waits for a key.
void Settle(Pty::Session& session, long sleepsBefore = -1)
{
    const auto start = Pty::Clock::now();
    for (;;) {
        if (session.Exited()) return;
        if (session.Pump(1) > 0) continue;
        if (Sleeps(session.ProgramPid()) > sleepsBefore && WaitsForKey(session.ProgramPid())) {
            // What it wrote before it went to sleep may still be in the pty.
            while (session.Pump(1) > 0) {
            }
            if (WaitsForKey(session.ProgramPid())) return;
        }
        if (Pty::Clock::now() - start > std::chrono::seconds(20)) Fail("the reader did not come to a key wait");
    }
}

Pty::Session* Reader = nullptr;

void Press(Pty::Key key)
{
    const long sleeps = Sleeps(Reader->ProgramPid());
    if (!Reader->SendKey(key)) Fail("a key could not be sent");
    Settle(*Reader, sleeps);
}

void Type(char c)
{
    const long sleeps = Sleeps(Reader->ProgramPid());
    if (!Reader->SendBytes(std::string(1, c))) Fail("a key could not be sent");
    Settle(*Reader, sleeps);
}

void PressTimes(Pty::Key key, int times)
{
    for (int i = 0; i < times; ++i)
        Press(key);
}

int EntryCount(int issue) { return static_cast<int>(ContentsOfIssue(issue).Entries.size()); }

char Letter(int issue) { return static_cast<char>('a' + issue - 1); }

void BenchScript()
{
    using enum Pty::Key;
    Type(' ');
    Type('b');
    PressTimes(Down, 6);
    Press(Enter);
    PressTimes(Down, 50);
    PressTimes(PageDown, 25);
    PressTimes(Up, 20);
    PressTimes(PageUp, 10);
    Press(Escape);
    Press(Escape);
    Type(Letter(8));
    PressTimes(Down, EntryCount(8) - 1);
    PressTimes(Up, EntryCount(8) - 1);
    Press(Escape);
    Type(Letter(14));
    PressTimes(Down, EntryCount(14) - 1);
    PressTimes(Up, EntryCount(14) - 1);
    Press(Escape);
    Press(Escape);
}

void WalkScript()
{
    using enum Pty::Key;
    Type(' ');
    for (int issue = 1; issue <= 13; ++issue) {
        Type(Letter(issue));
        Press(Up); // beeps: the bar is on the first entry
        for (int entry = 1; entry <= EntryCount(issue); ++entry) {
            Press(Enter);
            Press(PageDown);
            Press(End);
            if (entry == 1) Press(Down); // beeps at the end
            Press(PageUp);
            Press(Home);
            Press(Down);
            Press(Escape);
            Press(Down); // beeps after the last entry
        }
        Press(Home);
        Press(End);
        Press(Escape);
    }
    Type(Letter(14));
    for (int item = 1; item <= EntryCount(14); ++item) {
        PressTimes(Down, item - 1);
        Press(Enter);
        Press(PageDown);
        Press(End);
        Press(Escape);
    }
    Press(PageDown);
    Type(' ');
    Press(PageDown);
    Press(End);
    Type(' ');
    Press(PageUp);
    Press(Home);
    Type('s');
    Type('t');
    Press(Up);
    Press(Escape);
    Press(F7); // issue 1 through its scan code
    Press(Escape);
    Type('B');
    Press(Escape);
    Press(Escape);
}

void MissingScript()
{
    Type(' ');
    Type('c');
    Type('n');
    Press(Pty::Key::CtrlC);
}

void ErrorScript()
{
    Type(' ');
    Type('b');
    Press(Pty::Key::Enter);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 5)
        Fail("usage: record_bytes READER MAGAZINE SCRIPT OUT [--term NAME] [--colorterm VALUE] "
             "[--no-color] [--terminal-palette]");
    Pty::LaunchOptions options;
    options.Program = argv[1];
    options.Args.push_back(argv[2]);
    const std::string script = argv[3];
    const std::string out = argv[4];
    options.CaptureStderr = true;
    options.UnsetEnvironment = {"NO_COLOR", "TMUX", "STY"};
    for (int i = 5; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--term" && i + 1 < argc)
            options.Environment.push_back({"TERM", argv[++i]});
        else if (arg == "--colorterm" && i + 1 < argc)
            options.Environment.push_back({"COLORTERM", argv[++i]});
        else if (arg == "--no-color")
            options.Environment.push_back({"NO_COLOR", "1"});
        else if (arg == "--terminal-palette")
            options.Args.insert(options.Args.begin(), "--terminal-palette");
        else
            Fail("unknown argument " + arg);
    }

    Pty::Session session(options);
    if (!session.Started()) Fail("cannot start " + options.Program + ": " + session.StartError());
    Reader = &session;
    Settle(session);
    if (script == "bench")
        BenchScript();
    else if (script == "walk")
        WalkScript();
    else if (script == "missing")
        MissingScript();
    else if (script == "error")
        ErrorScript();
    else
        Fail("unknown script " + script);
    const int code = session.WaitExit(10000);

    std::ofstream file(out, std::ios::binary);
    file << session.Output() << "\n---- exit " << code << "\n---- standard error\n" << session.StandardError();
    if (!file) Fail("cannot write " + out);
    return code == Pty::Session::StillRunning ? 1 : 0;
}
