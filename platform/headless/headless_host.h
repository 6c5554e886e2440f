// The headless host, for tests: keys come from a script, time is a virtual
// clock that only moves when the program waits, tones are recorded and the
// screen is read straight from video memory.
#pragma once

#include "platform/pc/video_adapter.h"

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Thrown where the program would end, so the test process goes on.
struct ProgramExit {
    int Code;
};
// Thrown when the program waits for input and the script has nothing left.
struct ScriptExhausted {};
// Thrown when the program keeps asking for input without ever waiting for
// it: many zero-timeout waits in a row with the screen unchanged, no input
// and no time passing, which on a real terminal would spin a CPU.
struct PollsWithoutWaiting : std::logic_error {
    using std::logic_error::logic_error;
};
// How many such waits in a row are taken for a spin.
constexpr int SpinningPollLimit = 1000;

// Clears the script, the clock, the tones and the captured output, and sets
// the adapter and whether a mouse is there for the next start-up.
void ResetHeadless(DisplayAdapter adapter = DisplayAdapter::Vga, bool mouse = false);

// Script events. Without a time an event is delivered when the program next
// waits for input; with one, when the virtual clock reaches it (also during
// a delay).
constexpr std::int64_t WhenIdle = -1;
void ScriptKey(std::uint8_t ch, std::int64_t atMs = WhenIdle);
void ScriptKeys(std::string_view chars);
void ScriptExtendedKey(std::uint8_t scan, std::int64_t atMs = WhenIdle);
void ScriptBreak(std::int64_t atMs = WhenIdle);
// Runs Check when the program reaches that point of the script, or at a
// time on the clock: to look at the screen while the program waits.
void ScriptCall(std::function<void()> check, std::int64_t atMs = WhenIdle);

// Mouse reports as a terminal sends them: the pointer at a 1-based cell,
// a button (0 left, 1 middle, 2 right) pressed or released there, a wheel notch.
void ScriptMouseMove(int column, int row, std::int64_t atMs = WhenIdle);
void ScriptMouseButton(std::uint8_t button, bool pressed, int column, int row, std::int64_t atMs = WhenIdle);
void ScriptMouseWheel(bool up, std::int64_t atMs = WhenIdle);
// Whether the terminal would have been reporting the mouse at the last wait.
bool MouseReportingAtLastWait();

struct ToneRecord {
    unsigned Hertz;
    std::int64_t StartMs;
    std::int64_t DurationMs;
};
const std::vector<ToneRecord>& RecordedTones();
std::int64_t VirtualNowMs();
// What the program wrote to standard output, and to standard error, on its way out.
const std::string& CapturedOutput();
const std::string& CapturedErrors();
// Moves the virtual clock on, as slow work would (a hook of the file layer).
void ElapseVirtualTime(std::int64_t ms);
// How many times work that went on too long brought the screen up to date
// (HostBusy), and the page it showed the last time.
int BusyPresentCount();
const std::string& LastBusyPage();
// How many times the program brought the screen up to date.
int PresentCount();
