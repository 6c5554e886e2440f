// The benchmark's view of the shared pseudo-terminal session: one program in
// an 80x25 pseudo-terminal with a libvterm screen behind it, every byte it
// writes, when the last one came, and the screen as cells to compare and
// cost. The benchmark drives the reader and less through it alike.
#pragma once

#include "support/pty/pty_harness.h"

#include <sys/types.h>
#include <vterm.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using BenchClock = Pty::Clock;

constexpr int SessionColumns = 80;
constexpr int SessionRows = 25;

// A colour as a terminal keeps it: a palette index, or DefaultColour.
constexpr int DefaultColour = -1;

struct ScreenCell {
    char32_t Glyph = U' ';
    int Fore = DefaultColour;
    int Back = DefaultColour;
    bool Bold = false;
    bool Blink = false;
    bool Reverse = false;
    bool Underline = false;
    bool operator==(const ScreenCell&) const = default;
};

// Row-major, row 1 first.
using ScreenImage = std::array<ScreenCell, SessionColumns * SessionRows>;

struct LaunchSpec {
    std::vector<std::string> Argv; // Argv[0] is looked up in PATH when it has no slash
    std::string Directory;         // empty: the benchmark's own
    // Over the benchmark's environment; an empty value removes the variable.
    std::vector<std::pair<std::string, std::string>> Environment;
    int Cpu = -1; // the one CPU the program runs on; -1: any
    // What the terminal answers to the reader's colour question: by default nothing.
    Pty::QueryAnswers Answers = Pty::QueryAnswers::None;
};

// One program in its pseudo-terminal; empty until started, and again after EndSession.
struct PtySession {
    std::unique_ptr<Pty::Session> Program;
};

// Two different CPUs to run on where there are two, one for the benchmark
// and one for the programs, so that neither waits for the other.
void ChooseCpus(int& benchCpu, int& programCpu);
// Keeps the calling process on one CPU.
void PinToCpu(int cpu);

// Starts the program; false (with the reason on stderr) when it cannot.
bool StartSession(PtySession& session, const LaunchSpec& spec);
// Kills the program if it still runs and frees the session.
void EndSession(PtySession& session);

// Reads what the program wrote, waiting at most WaitMs for the first byte.
std::size_t PumpOutput(PtySession& session, int waitMs);
void SendText(PtySession& session, std::string_view bytes);
// The key as the terminal encodes it in the modes the program set.
void SendKey(PtySession& session, VTermKey key);

// Pumps until Condition holds; false on timeout or when the program ended first.
bool WaitUntil(PtySession& session, const std::function<bool()>& condition, int timeoutMs);
// Pumps until nothing came for QuietMs.
bool WaitQuiet(PtySession& session, int quietMs, int timeoutMs);
// Waits for the program to end; its exit code, or minus the signal.
int WaitForExit(PtySession& session, int timeoutMs);

ScreenCell CellAt(const PtySession& session, int column, int row);
ScreenImage CaptureScreen(const PtySession& session);
// The cursor's row and column, 0-based.
std::pair<int, int> CursorOf(const PtySession& session);
// Row Row (1-based) as UTF-8, trailing blanks removed.
std::string RowText(const PtySession& session, int row);
bool ScreenContains(const PtySession& session, std::string_view text);
std::string ScreenDump(const PtySession& session);

// What came so far, and when.
std::size_t BytesReceived(const PtySession& session);
const std::string& Received(const PtySession& session);
BenchClock::time_point StartedAt(const PtySession& session);
BenchClock::time_point LastByteAt(const PtySession& session);
pid_t ProgramPid(const PtySession& session);

using Pty::CpuTicks;
using Pty::PeakResidentKiB;
