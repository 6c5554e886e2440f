// The seam between the virtual PC and what runs it: the terminal for the
// program, a script and a virtual clock for the tests. Each implementation
// provides every function here.
#pragma once

#include "platform/video_adapter.h"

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

// Milliseconds on a monotonic clock.
std::int64_t HostNowMs();

// The speaker: a tone of Hertz starts, or the speaker falls silent.
void HostToneOn(unsigned hertz);
void HostToneOff();

// Restores what the host changed, writes Message to standard output and ends
// the program with Code.
[[noreturn]] void HostExit(int code, std::string_view message);
