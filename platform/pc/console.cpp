#include "platform/pc/console.h"

#include "platform/pc/host.h"
#include "platform/pc/keyboard_queue.h"
#include "platform/pc/machine_memory.h"
#include "platform/pc/mouse_driver.h"
#include "platform/pc/registers.h"
#include "platform/pc/video_adapter.h"

#include <array>
#include <cstring>

namespace {

std::uint8_t Colour = 0x07;
std::uint8_t ScreenRowsAtStart = 25;

// The screen as the last KeyWaiting saw it. A polling loop redraws parts of
// the screen on every pass; only once a pass has changed nothing may the wait
// sleep, or the pass's last writes would show only after the next key.
std::array<std::uint8_t, TextPageBytes> SettledPage{};
VideoState SettledVideo{};

bool ScreenChangedSinceLastPoll()
{
    const std::uint8_t* page = VisibleTextPage();
    const VideoState& video = CurrentVideoState();
    const bool same = std::memcmp(page, SettledPage.data(), SettledPage.size()) == 0 &&
                      video.Mode == SettledVideo.Mode && video.CursorColumn == SettledVideo.CursorColumn &&
                      video.CursorRow == SettledVideo.CursorRow && video.CursorStart == SettledVideo.CursorStart &&
                      video.CursorEnd == SettledVideo.CursorEnd;
    if (same) return false;
    std::memcpy(SettledPage.data(), page, SettledPage.size());
    SettledVideo = video;
    return true;
}

} // namespace

void StartConsole(const HostOptions& options)
{
    const HostMachine machine = HostStart(options);
    ResetVideoAdapter(machine.Adapter);
    if (machine.Mouse)
        InstallMouseDriver();
    else
        RemoveMouseDriver();
    ClearKeyboardQueue();
    Colour = 0x07;
    SettledPage.fill(0);

    // Adapters older than the EGA leave DL alone: 0 means 25 rows.
    RegisterSet r{};
    r.AX = 0x1130;
    SetHighByte(r.BX, 0);
    r.DX = 0;
    SoftwareInterrupt(0x10, r);
    ScreenRowsAtStart = LowByte(r.DX) == 0 ? 25 : static_cast<std::uint8_t>(LowByte(r.DX) + 1);
}

void ClearScreen()
{
    const bool mono = CurrentVideoState().Mode == 7;
    std::uint8_t* page = SegmentBytes(mono ? MonoTextSegment : ColourTextSegment);
    FillTextPage(page, ' ', Colour);
    SetCursorPosition(0, 0);
}

void SetConsoleForeground(std::uint8_t fore)
{
    std::uint8_t bits = fore > 15 ? static_cast<std::uint8_t>((fore & 0x0F) | 0x80) : fore;
    Colour = static_cast<std::uint8_t>((Colour & 0x70) | bits);
}

void SetConsoleBackground(std::uint8_t back)
{
    Colour = static_cast<std::uint8_t>((Colour & 0x8F) | ((back & 0x07) << 4));
}

std::uint8_t ConsoleColour() { return Colour; }

bool KeyWaiting()
{
    if (!KeyboardQueueEmpty()) return true;
    HostWaitForInput(ScreenChangedSinceLastPoll() ? 0 : -1);
    return !KeyboardQueueEmpty();
}

std::uint8_t ReadKeyChar()
{
    while (KeyboardQueueEmpty())
        HostWaitForInput(-1);
    return TakeQueuedKey();
}

void CtrlBreak() { HostExit(255, "^C\n"); }

std::uint8_t ConsoleScreenRows() { return ScreenRowsAtStart; }
