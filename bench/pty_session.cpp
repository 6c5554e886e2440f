/*
 * Puts the benchmark's free functions over one Pty::Session, which PtySession owns. StartSession
 * turns a LaunchSpec into launch options and fills the pointer; EndSession empties it. The calls
 * in between go straight through that pointer without a check, so they need a start that returned
 * true. Cells and cursor positions are converted on the way out to the types that the cost
 * functions compare.
 */
#include "bench/pty_session.h"

#include <sched.h>

#include <algorithm>
#include <cstdio>

// With CPUs 0 to 3 allowed, the program gets 3 and the benchmark 2. If the query fails both stay
// -1, which callers take as no pinning.
void ChooseCpus(int& benchCpu, int& programCpu)
{
    benchCpu = programCpu = -1;
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
    // From the last: the first CPUs tend to take the interrupts.
    for (int cpu = CPU_SETSIZE - 1; cpu >= 0; --cpu) {
        if (!CPU_ISSET(cpu, &allowed)) continue;
        if (programCpu < 0)
            programCpu = cpu;
        else if (benchCpu < 0)
            benchCpu = cpu;
    }
    // The loop serves the program first, so a lone CPU would leave only programCpu set; this keeps
    // the pair both set or both -1.
    if (benchCpu < 0) programCpu = -1; // one CPU: nothing to choose
}

void PinToCpu(int cpu)
{
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    sched_setaffinity(0, sizeof one, &one);
}

bool StartSession(PtySession& session, const LaunchSpec& spec)
{
    Pty::LaunchOptions options;
    // An empty Argv throws std::out_of_range here, before begin() + 1 below could step past the
    // end.
    options.Program = spec.Argv.at(0);
    options.Args.assign(spec.Argv.begin() + 1, spec.Argv.end());
    options.WorkingDirectory = spec.Directory;
    for (const auto& [name, value] : spec.Environment) {
        // COLORTERM is empty by default, so it arrives here and is unset rather than passed on as
        // an empty string.
        if (value.empty())
            options.UnsetEnvironment.push_back(name);
        else
            options.Environment.emplace_back(name, value);
    }
    options.Columns = SessionColumns;
    options.Rows = SessionRows;
    options.Cpu = spec.Cpu;
    options.Answers = spec.Answers;
    session.Program = std::make_unique<Pty::Session>(options);
    if (session.Program->Started()) return true;
    // The reason belongs to the session object, so it is printed before reset destroys it.
    std::fprintf(stderr, "%s\n", session.Program->StartError().c_str());
    session.Program.reset();
    return false;
}

void EndSession(PtySession& session) { session.Program.reset(); }

std::size_t PumpOutput(PtySession& session, int waitMs) { return session.Program->Pump(waitMs); }

void SendText(PtySession& session, std::string_view bytes)
{
    if (const Pty::Result sent = session.Program->SendBytes(bytes); !sent)
        std::fprintf(stderr, "%s\n", sent.Message.c_str());
}

void SendKey(PtySession& session, VTermKey key)
{
    if (const Pty::Result sent = session.Program->SendTerminalKey(key); !sent)
        std::fprintf(stderr, "%s\n", sent.Message.c_str());
}

bool WaitUntil(PtySession& session, const std::function<bool()>& condition, int timeoutMs)
{
    return session.Program->WaitFor(condition, "the screen the benchmark waits for", timeoutMs).Ok;
}

bool WaitQuiet(PtySession& session, int quietMs, int timeoutMs)
{
    return session.Program->WaitSettled(quietMs, timeoutMs).Ok;
}

int WaitForExit(PtySession& session, int timeoutMs) { return session.Program->WaitExit(timeoutMs); }

ScreenCell CellAt(const PtySession& session, int column, int row)
{
    const Pty::CellContent cell = session.Program->Cell(column, row);
    ScreenCell result;
    result.Glyph = cell.Glyph;
    result.Fore = cell.Fore;
    // Default backgrounds must share one value, or cells that look the same would compare as
    // changed.
    result.Back = cell.BackIsDefault ? DefaultColour : cell.Back;
    result.Bold = cell.Bold;
    result.Blink = cell.Blink;
    result.Reverse = cell.Reverse;
    result.Underline = cell.Underline;
    return result;
}

ScreenImage CaptureScreen(const PtySession& session)
{
    ScreenImage image;
    // Terminal rows and columns count from 1, the array from 0: row 2, column 1 lands at index 80,
    // and row 25, column 80 at 1999.
    for (int row = 1; row <= SessionRows; ++row)
        for (int column = 1; column <= SessionColumns; ++column)
            image[static_cast<std::size_t>((row - 1) * SessionColumns + column - 1)] = CellAt(session, column, row);
    return image;
}

std::pair<int, int> CursorOf(const PtySession& session)
{
    const Pty::CursorPosition at = session.Program->Cursor();
    return {at.Row - 1, at.Column - 1};
}

std::string RowText(const PtySession& session, int row)
{
    std::string text = session.Program->RowText(row);
    // The expected article rows are trimmed the same way, so a blank row matches as an empty
    // string.
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

bool ScreenContains(const PtySession& session, std::string_view text)
{
    return session.Program->Contains(std::string(text));
}

std::string ScreenDump(const PtySession& session) { return session.Program->Dump(); }

std::size_t BytesReceived(const PtySession& session) { return session.Program->BytesReceived(); }
const std::string& Received(const PtySession& session) { return session.Program->Output(); }
BenchClock::time_point StartedAt(const PtySession& session) { return session.Program->StartedAt(); }
BenchClock::time_point LastByteAt(const PtySession& session) { return session.Program->LastOutputAt(); }
pid_t ProgramPid(const PtySession& session) { return session.Program->ProgramPid(); }
