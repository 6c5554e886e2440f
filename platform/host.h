// The seam between the virtual PC and what runs it: the terminal for the
// program, a script and a virtual clock for the tests. Each implementation
// provides every function here.
#pragma once

#include "platform/video_adapter.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

struct HostMachine {
    DisplayAdapter Adapter;
    bool Mouse; // the host can report a mouse
};

// Sets up the host and tells what the virtual PC has.
HostMachine HostStart();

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
// its own, whose descriptors are its own. Returns when Call has: true, or
// false when it could not be made (the helper that makes it is gone).
bool HostBlockingCall(void (*call)(void* context), void* context, std::size_t size);

// Milliseconds on a monotonic clock.
std::int64_t HostNowMs();

// The speaker: a tone of Hertz starts, or the speaker falls silent.
void HostToneOn(unsigned hertz);
void HostToneOff();

// Restores what the host changed, writes Message to standard output and the
// closing notes (platform/exit_notes.h) to standard error, and ends the
// program with Code.
[[noreturn]] void HostExit(int code, std::string_view message);
