/*
 * Stands in for the terminal when the program runs under test. Scripted events queue up in order;
 * HostWaitForInput takes them from the front, sets the virtual clock to their times and hands them
 * on. What the program does in return, such as tones, text on exit and screens shown while busy,
 * is stored for the accessors. The state belongs to the process, so a test calls ResetHeadless
 * first, then scripts its events, then runs the program. HostExit and an input wait on an empty
 * script throw, which returns control to the test.
 */
#include "platform/headless_host.h"

#include "platform/console.h"
#include "platform/exit_notes.h"
#include "platform/host.h"
#include "platform/keyboard_queue.h"
#include "platform/mouse_driver.h"
#include "platform/video_adapter.h"

#include <deque>
#include <optional>

namespace {

enum class EventKind { Key, Extended, Break, Call, Mouse };

// One queue holds every kind of event, so each entry carries the fields of all of them; Code is
// read for keys and Report for the mouse.
struct ScriptEvent {
    EventKind Kind;
    std::uint8_t Code;
    std::int64_t AtMs;
    std::function<void()> Check;
    TerminalInput Report{};
};

DisplayAdapter Adapter = DisplayAdapter::Vga;
bool Mouse = false;
bool MouseReporting = false;
// Script order wins over time: an event is not looked at until those scripted before it are gone,
// even if its own time is earlier.
std::deque<ScriptEvent> Script;
std::int64_t Now = 0;
std::vector<ToneRecord> Tones;
std::optional<ToneRecord> Sounding;
std::string Output;
std::string Errors;
int Presents = 0;
// The start of the interval HostBusy measures; both a finished wait and a busy show move it.
std::int64_t LastWaitEnd = 0;
int BusyPresents = 0;
std::string BusyPage;

void Deliver(const ScriptEvent& event)
{
    switch (event.Kind) {
    case EventKind::Key: QueueKeyChar(event.Code); break;
    case EventKind::Extended: QueueExtendedKey(event.Code); break;
    case EventKind::Break: CtrlBreak();
    case EventKind::Call: event.Check(); break;
    case EventKind::Mouse: TakeMouseReport(event.Report); break;
    }
}

// Sets the length from the clock and moves the tone to Tones. Harmless when the speaker is silent,
// as when HostToneOff is called twice.
void EndTone()
{
    if (!Sounding) return;
    Sounding->DurationMs = Now - Sounding->StartMs;
    Tones.push_back(*Sounding);
    Sounding.reset();
}

} // namespace

void ResetHeadless(DisplayAdapter adapter, bool mouse)
{
    Adapter = adapter;
    Mouse = mouse;
    MouseReporting = false;
    Script.clear();
    Now = 0;
    Tones.clear();
    Sounding.reset();
    Output.clear();
    Errors.clear();
    Presents = 0;
    LastWaitEnd = 0;
    BusyPresents = 0;
    BusyPage.clear();
    // The key queue and the notes keep their own state elsewhere, so clearing the variables above
    // does not reach them.
    ClearKeyboardQueue();
    ClearClosingNotes();
}

void ScriptKey(std::uint8_t ch, std::int64_t atMs) { Script.push_back({EventKind::Key, ch, atMs, {}}); }

// All are untimed, so a delay delivers none of them; each needs an input wait of its own.
void ScriptKeys(std::string_view chars)
{
    for (char c : chars) ScriptKey(static_cast<std::uint8_t>(c));
}

void ScriptExtendedKey(std::uint8_t scan, std::int64_t atMs)
{
    Script.push_back({EventKind::Extended, scan, atMs, {}});
}

void ScriptBreak(std::int64_t atMs) { Script.push_back({EventKind::Break, 0, atMs, {}}); }

void ScriptCall(std::function<void()> check, std::int64_t atMs)
{
    Script.push_back({EventKind::Call, 0, atMs, std::move(check)});
}

namespace {

void ScriptMouse(MouseAction action, std::uint8_t button, int column, int row, std::int64_t atMs)
{
    // Filled in at scripting time and stored in the event. Column and row narrow to 16 bits, so a
    // value outside 0 to 65535 would wrap.
    TerminalInput report;
    report.Kind = TerminalInputKind::Mouse;
    report.Action = action;
    report.Button = button;
    report.Column = static_cast<std::uint16_t>(column);
    report.Row = static_cast<std::uint16_t>(row);
    Script.push_back({EventKind::Mouse, 0, atMs, {}, report});
}

} // namespace

void ScriptMouseMove(int column, int row, std::int64_t atMs)
{
    ScriptMouse(MouseAction::Motion, NoMouseButton, column, row, atMs);
}

void ScriptMouseButton(std::uint8_t button, bool pressed, int column, int row, std::int64_t atMs)
{
    ScriptMouse(pressed ? MouseAction::Press : MouseAction::Release, button, column, row, atMs);
}

void ScriptMouseWheel(bool up, std::int64_t atMs)
{
    // A wheel notch names no place: cells count from 1, so 0, 0 is none of them.
    ScriptMouse(up ? MouseAction::WheelUp : MouseAction::WheelDown, NoMouseButton, 0, 0, atMs);
}

bool MouseReportingAtLastWait() { return MouseReporting; }

const std::vector<ToneRecord>& RecordedTones() { return Tones; }
std::int64_t VirtualNowMs() { return Now; }
const std::string& CapturedOutput() { return Output; }
const std::string& CapturedErrors() { return Errors; }
// Events are not delivered here; one that falls due meanwhile arrives during the next wait.
void ElapseVirtualTime(std::int64_t ms) { Now += ms; }
int BusyPresentCount() { return BusyPresents; }
const std::string& LastBusyPage() { return BusyPage; }
int PresentCount() { return Presents; }

HostMachine HostStart() { return {Adapter, Mouse}; }

void HostBusy()
{
    // With the last wait ended at 200, a call at 299 returns at once and one at 300 shows the
    // screen.
    if (Now - LastWaitEnd < BusyShowMs) return;
    ++Presents;
    ++BusyPresents;
    BusyPage.assign(reinterpret_cast<const char*>(VisibleTextPage()), TextPageBytes);
    // Restarts the interval, so long work shows the screen at most once per BusyShowMs and not at
    // every later step.
    LastWaitEnd = Now;
}

namespace {

void WaitForInput(std::int64_t timeoutMs);

} // namespace

void HostWaitForInput(std::int64_t timeoutMs)
{
    WaitForInput(timeoutMs);
    // Taken after the wait, so time spent waiting does not count as busy. It is skipped when the
    // wait throws.
    LastWaitEnd = Now;
}

namespace {

void WaitForInput(std::int64_t timeoutMs)
{
    ++Presents;
    const bool reporting = TakeMouseInterest();
    // The driver hears only of changes, and before delivery, so reports in this wait meet the new
    // setting.
    if (reporting != MouseReporting) MouseReportingChanged(reporting);
    MouseReporting = reporting;
    if (timeoutMs < 0) {
        // An input wait: the next event comes now, or at its time.
        if (Script.empty()) throw ScriptExhausted{};
        // The event leaves the queue before it is delivered, which lets a callback add to the
        // script while it runs.
        ScriptEvent event = std::move(Script.front());
        Script.pop_front();
        // Leaves the clock alone for untimed events (-1) and for times ElapseVirtualTime has
        // already passed.
        if (event.AtMs > Now) Now = event.AtMs;
        Deliver(event);
        // Whatever else is timed for this very moment arrives with it.
        while (!Script.empty() && Script.front().AtMs != WhenIdle && Script.front().AtMs <= Now) {
            ScriptEvent next = std::move(Script.front());
            Script.pop_front();
            Deliver(next);
        }
        return;
    }
    // A delay: timed events that fall inside it arrive; the rest wait.
    const std::int64_t deadline = Now + timeoutMs;
    // Stops at the first untimed event, which holds back the timed ones behind it until an input
    // wait takes it.
    while (!Script.empty() && Script.front().AtMs != WhenIdle && Script.front().AtMs <= deadline) {
        ScriptEvent event = std::move(Script.front());
        Script.pop_front();
        if (event.AtMs > Now) Now = event.AtMs;
        Deliver(event);
    }
    Now = deadline;
}

} // namespace

std::int64_t HostNowMs() { return Now; }

void HostToneOn(unsigned hertz)
{
    // A new pitch closes the old record at the moment the next one starts, leaving no gap or
    // overlap.
    EndTone();
    Sounding = ToneRecord{hertz, Now, 0};
}

void HostToneOff() { EndTone(); }

void HostExit(int code, std::string_view message)
{
    EndTone();
    Output.append(message);
    Errors.append(ClosingNotes());
    // Unwinds through the program's frames to the test, running their destructors, with the exit
    // code in the exception.
    throw ProgramExit{code};
}
