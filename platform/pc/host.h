// The seam between the virtual PC and what runs it: the terminal for the
// program, a script and a virtual clock for the tests. Each implementation
// provides every function here.
#pragma once

#include "platform/pc/video_adapter.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// What a host hands the virtual PC besides characters: a key, a mouse
// report, Ctrl-Break, a request to suspend.
enum class TerminalInputKind : std::uint8_t { Key, Mouse, Break, Suspend };
enum class MouseAction : std::uint8_t { Press, Release, Motion, WheelUp, WheelDown };

constexpr std::uint8_t NoMouseButton = 3;

struct TerminalInput {
    TerminalInputKind Kind = TerminalInputKind::Key;
    std::uint8_t Char = 0;                   // Key: the character code; 0 for an extended key
    std::uint8_t Scan = 0;                   // Key with Char 0: the PC scan code, never 0
    MouseAction Action = MouseAction::Press; // Mouse
    std::uint8_t Button = 0;                 // Mouse: 0 left, 1 middle, 2 right, NoMouseButton for motion
                                             // with none held and for a release that names none
    std::uint16_t Column = 0;                // Mouse: terminal cell, 1-based
    std::uint16_t Row = 0;

    bool operator==(const TerminalInput&) const = default;
};

// A mouse report at a 1-based terminal cell.
constexpr TerminalInput MouseReport(MouseAction action, std::uint8_t button, int column, int row)
{
    TerminalInput report;
    report.Kind = TerminalInputKind::Mouse;
    report.Action = action;
    report.Button = button;
    report.Column = static_cast<std::uint16_t>(column);
    report.Row = static_cast<std::uint16_t>(row);
    return report;
}

struct HostMachine {
    DisplayAdapter Adapter;
    bool Mouse; // the host can report a mouse
};

// What the program asks of the host at start. TerminalPalette: where the
// terminal could show the PC's own colours, keep its own sixteen instead
// (only the terminal host has a choice).
struct HostOptions {
    bool TerminalPalette = false;
};

// Sets up the host and tells what the virtual PC has.
HostMachine HostStart(const HostOptions& options);

// Brings the display up to date, then waits up to TimeoutMs (negative: no
// limit) for input, which it passes to the keyboard queue. Returns after the
// first input or when the time is up.
void HostWaitForInput(std::int64_t timeoutMs);

// Called by work that may take long, before each step (a file read): once
// the program has been busy for about 100 ms since it last waited, the
// display is brought up to date, so that a notice drawn before the work
// shows while it goes on. A fast step costs a clock read.
void HostBusy();
constexpr std::int64_t BusyShowMs = 100;

// Runs Call (Context), system calls that may block for long (an open or a
// read on a slow or network disk), so that the display is brought up to
// date as HostBusy does and the ways out act meanwhile, however long a single
// call takes. Context is one plain value of Size bytes, with no pointer out
// of it, and Call touches nothing else: it may run on a copy, in a process of
// its own, whose descriptors are its own. Call reads only the first Asked
// bytes (all by default); the rest is what it gives back. Returns when Call
// has: true, or false when it could not be made (the helper that makes it is
// gone).
bool HostBlockingCall(void (*call)(void* context), void* context, std::size_t size, std::size_t asked = SIZE_MAX);

// Milliseconds on a monotonic clock.
std::int64_t HostNowMs();

// The speaker: a tone of Hertz starts, or the speaker falls silent.
void HostToneOn(unsigned hertz);
void HostToneOff();

// Restores what the host changed, writes Message to standard output and the
// closing notes (platform/pc/exit_notes.h) to standard error, and ends the
// program with Code.
[[noreturn]] void HostExit(int code, std::string_view message);
