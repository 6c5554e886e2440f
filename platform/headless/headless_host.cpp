/*
 * Plays the host's part from a script instead of a terminal. The Script functions append events to
 * one queue; each wait takes events from its front, moves the virtual clock and passes them to the
 * keyboard queue, the mouse driver or a callback. Tones, output and busy pages are kept for the
 * test to read afterwards. All state is shared by the whole process, so ResetHeadless must come
 * before each run that should start clean. The program's end, an exhausted script and a spinning
 * poll all leave by exception.
 */
#include "platform/headless/headless_host.h"

#include "platform/pc/console.h"
#include "platform/pc/exit_notes.h"
#include "platform/pc/host.h"
#include "platform/pc/keyboard_queue.h"
#include "platform/pc/mouse_driver.h"
#include "platform/pc/video_adapter.h"

#include <array>
#include <cstring>
#include <deque>
#include <optional>
#include <string>

namespace {

enum class EventKind { Key, Extended, Break, Call, Mouse };

// Kind decides which fields matter: Code for Key and Extended, Report for Mouse. AtMs is a virtual
// time or WhenIdle for every kind.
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
// Kept in the order scripted, not sorted by time. Waits look only at the front, so an untimed key
// followed by one timed for 50 holds the second back: a delay of 100 from time 0 delivers neither,
// and the next input wait delivers both.
std::deque<ScriptEvent> Script;
std::int64_t Now = 0;
std::vector<ToneRecord> Tones;
// The tone now on, if there is one; it joins Tones when it ends, as its length is not known
// before.
std::optional<ToneRecord> Sounding;
std::string Output;
std::string Errors;
int Presents = 0;
// When the last wait ended or HostBusy last showed the screen, whichever came later.
std::int64_t LastWaitEnd = 0;
int BusyPresents = 0;
std::string BusyPage;
// The last zero-timeout wait's screen and clock, and how many such waits in
// a row found nothing changed.
std::array<std::uint8_t, TextPageBytes> PolledPage{};
VideoState PolledVideo{};
// -1 means no poll is on record, so the next one counts as a change.
std::int64_t PolledAt = -1;
int IdlePolls = 0;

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

// Takes the length from the clock: on at 100 and ended at 350 records 250 ms. With no tone on it
// does nothing, so callers need not check first.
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
    // Enough to retire the old snapshot: with no matching time, the next poll overwrites the page
    // and video state instead of comparing them.
    PolledAt = -1;
    IdlePolls = 0;
    // Unread keys and closing notes are held outside this module and would otherwise leak into the
    // next run.
    ClearKeyboardQueue();
    ClearClosingNotes();
}

void ScriptKey(std::uint8_t ch, std::int64_t atMs) { Script.push_back({EventKind::Key, ch, atMs, {}}); }

// Each key is untimed, so an input wait hands over one at a time: "ab" takes two waits.
void ScriptKeys(std::string_view chars)
{
    for (char c : chars)
        ScriptKey(static_cast<std::uint8_t>(c));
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
    Script.push_back({EventKind::Mouse, 0, atMs, {}, MouseReport(action, button, column, row)});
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
    ScriptMouse(up ? MouseAction::WheelUp : MouseAction::WheelDown, NoMouseButton, 0, 0, atMs);
}

bool MouseReportingAtLastWait() { return MouseReporting; }

const std::vector<ToneRecord>& RecordedTones() { return Tones; }
std::int64_t VirtualNowMs() { return Now; }
const std::string& CapturedOutput() { return Output; }
const std::string& CapturedErrors() { return Errors; }
// Delivers nothing itself; events whose time is passed here stay queued until the next wait
// reaches them.
void ElapseVirtualTime(std::int64_t ms) { Now += ms; }
int BusyPresentCount() { return BusyPresents; }
const std::string& LastBusyPage() { return BusyPage; }
int PresentCount() { return Presents; }

HostMachine HostStart(const HostOptions&) { return {Adapter, Mouse}; }

void HostBusy()
{
    if (Now - LastWaitEnd < BusyShowMs) return;
    ++Presents;
    ++BusyPresents;
    // A copy of the page as it was at this moment. The explicit length keeps zero bytes from
    // cutting it short.
    BusyPage.assign(reinterpret_cast<const char*>(VisibleTextPage()), TextPageBytes);
    LastWaitEnd = Now;
}

// The scripted disk is slowed by its hook, on the virtual clock, before the call.
bool HostBlockingCall(void (*call)(void*), void* context, std::size_t, std::size_t)
{
    // Runs in place on the caller's own context, so results written there are seen directly and
    // the sizes are not needed.
    call(context);
    return true;
}

namespace {

void WaitForInput(std::int64_t timeoutMs);

// Lets a cursor that only moves or changes shape count as progress, though the page bytes stay the
// same.
bool SameVideoState(const VideoState& a, const VideoState& b)
{
    return a.Mode == b.Mode && a.CursorColumn == b.CursorColumn && a.CursorRow == b.CursorRow &&
           a.CursorStart == b.CursorStart && a.CursorEnd == b.CursorEnd;
}

// A poll (a wait of no time) is fine while it keeps the screen moving, as an
// animation or a list that fills in does; polls that find nothing changed,
// over and over, are a loop that should have waited.
void CountPoll(std::int64_t timeoutMs)
{
    // Any real wait, timed or unlimited, breaks the run of polls.
    if (timeoutMs != 0) {
        IdlePolls = 0;
        PolledAt = -1;
        return;
    }
    const std::uint8_t* page = VisibleTextPage();
    const VideoState& video = CurrentVideoState();
    const bool unchanged = PolledAt == Now && KeyboardQueueEmpty() &&
                           std::memcmp(page, PolledPage.data(), PolledPage.size()) == 0 &&
                           SameVideoState(video, PolledVideo);
    // The first poll of a run only takes the snapshot and counting starts with the second, so a
    // limit of 1000 is reached on the 1001st.
    if (!unchanged) {
        IdlePolls = 0;
        std::memcpy(PolledPage.data(), page, PolledPage.size());
        PolledVideo = video;
        PolledAt = Now;
        return;
    }
    if (++IdlePolls >= SpinningPollLimit)
        throw PollsWithoutWaiting("the program polls for input without waiting: " + std::to_string(IdlePolls) +
                                  " waits of no time in a row, with the screen unchanged, no input and no time "
                                  "passing (at " +
                                  std::to_string(Now) + " ms on the virtual clock)");
}

} // namespace

void HostWaitForInput(std::int64_t timeoutMs)
{
    // Before the wait, so the screen is judged as the program left it and not after events have
    // been delivered.
    CountPoll(timeoutMs);
    WaitForInput(timeoutMs);
    LastWaitEnd = Now;
}

namespace {

void WaitForInput(std::int64_t timeoutMs)
{
    ++Presents;
    const bool reporting = TakeMouseInterest();
    // Settled before any event goes out, so a mouse report in this same wait finds the driver
    // already told.
    if (reporting != MouseReporting) MouseReportingChanged(reporting);
    MouseReporting = reporting;
    if (timeoutMs < 0) {
        // An input wait: the next event comes now, or at its time.
        if (Script.empty()) throw ScriptExhausted{};
        // Moved out and popped before delivery, so a callback can script more events, and an event
        // whose delivery throws is not delivered again.
        ScriptEvent event = std::move(Script.front());
        Script.pop_front();
        // The clock jumps forward to a later event but never back: WhenIdle is -1, and a time
        // already passed leaves it alone.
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
    // From 100 with a timeout of 50, an event at 130 is delivered with the clock at 130, and the
    // wait ends at 150. With a timeout of 0 only events already due arrive.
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
    // Ends a tone still on, so records never overlap and each has one pitch.
    EndTone();
    Sounding = ToneRecord{hertz, Now, 0};
}

void HostToneOff() { EndTone(); }

void HostExit(int code, std::string_view message)
{
    // Closes a tone still on at the end, which would otherwise be missing from the record. Output
    // and notes are stored before the throw so that the test can read them after catching it.
    EndTone();
    Output.append(message);
    Errors.append(ClosingNotes());
    throw ProgramExit{code};
}
