// The web host: the virtual PC in a browser page. The page (web/page.js)
// draws the video memory it is handed, queues the keys and mouse events it
// sees and sounds the speaker through Web Audio; here the program waits for
// that queue without blocking the browser, the wait yielding to it.
#include "platform/pc/host.h"

#include "platform/charsets/cp437.h"
#include "platform/pc/console.h"
#include "platform/pc/exit_notes.h"
#include "platform/pc/keyboard_queue.h"
#include "platform/pc/mouse_driver.h"
#include "platform/pc/vga_palette.h"
#include "platform/pc/video_adapter.h"
#include "platform/web/web_keys.h"

#include <array>
#include <cstdlib>
#include <emscripten.h>
#include <string_view>

namespace {

// ---------------------------------------------------------------------------
// The page's side
// ---------------------------------------------------------------------------

// clang-format off
EM_JS(void, PageStart, (const char32_t* glyphs, const std::uint8_t* palette), {
    QuirevalePage.start(Module, Array.from(HEAPU32.subarray(glyphs >> 2, (glyphs >> 2) + 256)),
                        Array.from(HEAPU8.subarray(palette, palette + 48)));
});

EM_JS(void, PagePresent, (const std::uint8_t* cells, int bytes, int mode, int column, int row, int startLine,
                          int endLine, int hidden), {
    QuirevalePage.present(Module, HEAPU8.slice(cells, cells + bytes), {
        mode : mode, column : column, row : row, startLine : startLine, endLine : endLine, hidden : hidden != 0
    });
});

EM_JS(void, PageMouseReporting, (int on), { QuirevalePage.mouseReporting(Module, on != 0); });

// Resolves once an event is queued or TimeoutMs (negative: never) has passed.
EM_ASYNC_JS(void, PageWait, (double timeoutMs), { await QuirevalePage.wait(Module, timeoutMs); });

// The oldest queued event: its kind (0 when none), fields and key code.
EM_JS(int, PageTakeEvent, (int* fields, char* code, int codeCapacity, char* name, int nameCapacity), {
    const event = QuirevalePage.takeEvent(Module);
    if (!event) return 0;
    const values = [event.typed | 0, event.modifiers | 0, event.action | 0, event.button | 0,
                    event.column | 0, event.row | 0];
    for (let i = 0; i < values.length; ++i) HEAP32[(fields >> 2) + i] = values[i];
    stringToUTF8(event.code || "", code, codeCapacity);
    stringToUTF8(event.key || "", name, nameCapacity);
    return event.kind;
});

EM_JS(void, PageTone, (unsigned hertz), { QuirevalePage.tone(Module, hertz); });

EM_JS(void, PageEnded, (int code, const char* message, int messageLength, const char* notes, int notesLength), {
    QuirevalePage.ended(Module, code, UTF8ToString(message, messageLength), UTF8ToString(notes, notesLength));
});
// clang-format on

// ---------------------------------------------------------------------------
// State
// ---------------------------------------------------------------------------

// The page's event kinds and mouse actions, as page.js numbers them.
constexpr int EventKey = 1, EventMouse = 2;
enum EventField { Typed, Modifiers, Action, Button, Column, Row, FieldCount };

bool MouseReportingOn = false;
std::int64_t LastWaitEnd = 0;

constexpr std::array<MouseAction, 5> PageMouseActions = {
    MouseAction::Press, MouseAction::Release, MouseAction::Motion, MouseAction::WheelUp, MouseAction::WheelDown,
};

void Present()
{
    const VideoState& video = CurrentVideoState();
    PagePresent(VisibleTextPage(), TextPageBytes, video.Mode, video.CursorColumn, video.CursorRow, video.CursorStart,
                video.CursorEnd, CursorHidden() ? 1 : 0);
}

void TakeKey(const std::array<int, FieldCount>& fields, std::string_view code, std::string_view name, bool& happened)
{
    const WebKey key =
        TranslateWebKey(code, name, static_cast<char32_t>(fields[Typed]), static_cast<unsigned>(fields[Modifiers]));
    switch (key.Kind) {
    case WebKeyKind::None: return;
    case WebKeyKind::Break: CtrlBreak();
    case WebKeyKind::Char: QueueKeyChar(key.Code); break;
    case WebKeyKind::Extended: QueueExtendedKey(key.Code); break;
    }
    happened = true;
}

void TakeMouse(const std::array<int, FieldCount>& fields, bool& happened)
{
    // As a terminal does, the page is heard only while the program reads the mouse.
    if (!MouseReportingOn) return;
    if (fields[Action] < 0 || fields[Action] >= static_cast<int>(PageMouseActions.size())) return;
    TakeMouseReport(MouseReport(PageMouseActions[static_cast<std::size_t>(fields[Action])],
                                static_cast<std::uint8_t>(fields[Button]), fields[Column], fields[Row]));
    happened = true;
}

bool TakeEvents()
{
    bool happened = false;
    std::array<int, FieldCount> fields{};
    std::array<char, 32> code{};
    std::array<char, 32> name{};
    for (;;) {
        const int kind = PageTakeEvent(fields.data(), code.data(), code.size(), name.data(), name.size());
        if (kind == 0) return happened;
        if (kind == EventKey)
            TakeKey(fields, code.data(), name.data(), happened);
        else if (kind == EventMouse)
            TakeMouse(fields, happened);
    }
}

} // namespace

HostMachine HostStart(const HostOptions&)
{
    std::array<char32_t, 256> glyphs{};
    for (unsigned code = 0; code < glyphs.size(); ++code)
        glyphs[code] = Cp437ToUnicode(static_cast<std::uint8_t>(code));
    std::array<std::uint8_t, 3 * VgaPalette.size()> palette{};
    for (std::size_t i = 0; i < VgaPalette.size(); ++i) {
        palette[3 * i] = VgaPalette[i].Red;
        palette[3 * i + 1] = VgaPalette[i].Green;
        palette[3 * i + 2] = VgaPalette[i].Blue;
    }
    PageStart(glyphs.data(), palette.data());
    MouseReportingOn = false;
    LastWaitEnd = HostNowMs();
    return {DisplayAdapter::Vga, true};
}

std::int64_t HostNowMs() { return static_cast<std::int64_t>(emscripten_get_now()); }

void HostWaitForInput(std::int64_t timeoutMs)
{
    const bool reporting = TakeMouseInterest();
    if (reporting != MouseReportingOn) {
        PageMouseReporting(reporting ? 1 : 0);
        MouseReportingChanged(reporting);
        MouseReportingOn = reporting;
    }
    Present();
    const std::int64_t deadline = timeoutMs < 0 ? -1 : HostNowMs() + timeoutMs;
    for (;;) {
        const std::int64_t now = HostNowMs();
        if (TakeEvents() || (deadline >= 0 && now >= deadline)) break;
        PageWait(deadline < 0 ? -1.0 : static_cast<double>(deadline - now));
    }
    LastWaitEnd = HostNowMs();
}

void HostBusy()
{
    // Long work never reaches a key wait: once it has gone on a while the
    // page is shown and the browser is let in, for the notice to be painted
    // and Ctrl-C to be heard; other keys stay queued.
    const std::int64_t now = HostNowMs();
    if (now - LastWaitEnd < BusyShowMs) return;
    Present();
    PageWait(0);
    TakeEvents();
    LastWaitEnd = HostNowMs();
}

// The browser's files are in memory: no call waits for long.
bool HostBlockingCall(void (*call)(void*), void* context, std::size_t, std::size_t)
{
    call(context);
    return true;
}

void HostToneOn(unsigned hertz) { PageTone(hertz); }

void HostToneOff() { PageTone(0); }

void HostExit(int code, std::string_view message)
{
    PageTone(0);
    Present();
    const std::string_view notes = ClosingNotes();
    PageEnded(code, message.data(), static_cast<int>(message.size()), notes.data(), static_cast<int>(notes.size()));
    std::exit(code);
}
