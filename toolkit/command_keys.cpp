#include "toolkit/command_keys.h"

#include "platform/pc/console.h"
#include "platform/pc/machine_memory.h"
#include "platform/pc/registers.h"
#include "platform/pc/speaker.h"

#include <array>

bool MousePresent = false;
std::int16_t MouseSensitivity = 1;

namespace {

void DoNothing() {}
void LeaveKeyAlone(CommandKey&) {}

} // namespace

InputIdleProc InputIdleHook = DoNothing;
InputKeyProc InputKeyHook = LeaveKeyAlone;
bool KeyClickOn = false;

namespace {

// The pointer rests at the screen's middle: cell (40, 13), which reads back
// as column 39, row 12.
constexpr std::uint8_t RestX = 40, RestY = 13;
constexpr unsigned ButtonWaitMs = 200;

// Scan codes that map to 128 + s; 128-140 map to s + 6; the rest are dropped.
// clang-format off
constexpr std::array<bool, 128> MappedScanCodes = [] {
    std::array<bool, 128> mapped{};
    auto mark = [&](int first, int last) { for (int s = first; s <= last; ++s) mapped[s] = true; };
    mark(15, 15);   // Shift-Tab
    mark(16, 25);   // Alt-Q to Alt-P
    mark(30, 38);   // Alt-A to Alt-L
    mark(44, 50);   // Alt-Z to Alt-M
    mark(59, 68);   // F1 to F10
    mark(71, 73);   // Home, Up, PgUp
    mark(75, 75);   // Left
    mark(77, 77);   // Right
    mark(79, 127);  // End, Down, PgDn, Ins, Del, shifted F-keys, Ctrl-arrows, Alt-digits
    return mapped;
}();
// clang-format on

bool CommandForScan(std::uint8_t scan, CommandKey& key)
{
    if (scan < MappedScanCodes.size() && MappedScanCodes[scan]) {
        key = static_cast<CommandKey>(128 + scan);
        return true;
    }
    if (scan >= 128 && scan <= 140) {
        key = static_cast<CommandKey>(scan + 6);
        return true;
    }
    return false;
}

// The left (Buttons 1) or right (2) button: its code after the pause, once
// the driver has no presses of it left to tell.
bool ButtonCommand(std::uint8_t buttons, CommandKey& key)
{
    if (buttons != 1 && buttons != 2) return false;
    const std::uint8_t button = buttons == 1 ? 0 : 1;
    key = buttons == 1 ? MouseLeftButton : MouseRightButton;
    WaitMilliseconds(ButtonWaitMs);
    while (MousePressPending(button)) {
    }
    return true;
}

// A displacement from the rest position beyond the dead zone.
bool DisplacementCommand(std::uint8_t column, std::uint8_t row, CommandKey& key)
{
    const int r = row, c = column;
    if (r - RestY > 1)
        key = MouseDown;
    else if (RestY - r > 1)
        key = MouseUp;
    else if (c - RestX > MouseSensitivity)
        key = MouseRight;
    else if (RestX - c > MouseSensitivity)
        key = MouseLeft;
    else
        return false;
    return true;
}

CommandKey ReadKeyboardCommand()
{
    for (;;) {
        const std::uint8_t ch = ReadKeyChar();
        KeyClick();
        if (ch != 0) return ch;
        CommandKey key = 0;
        if (CommandForScan(ReadKeyChar(), key)) return key;
        // Dropped: the next key comes from the keyboard alone.
    }
}

} // namespace

void InitInput()
{
    MousePresent = DetectMouse();
    if (MousePresent) MouseSensitivity = 1;
    InputIdleHook = DoNothing;
    InputKeyHook = LeaveKeyAlone;
    KeyClickOn = false;
}

CommandKey ReadCommandKey()
{
    bool mouseKey = false;
    CommandKey key = 0;
    if (MousePresent) PlaceMouse(RestX, RestY);
    do {
        InputIdleHook();
        if (MousePresent) {
            std::uint8_t buttons = 0, column = 0, row = 0;
            ReadMouseState(buttons, column, row);
            if (ButtonCommand(buttons, key)) mouseKey = true;
            // A displacement wins over a button seen in the same pass.
            if (DisplacementCommand(column, row, key)) mouseKey = true;
        }
    } while (!mouseKey && !KeyWaiting());
    if (!mouseKey) key = ReadKeyboardCommand();
    InputKeyHook(key);
    return key;
}

void KeyClick()
{
    if (!KeyClickOn) return;
    ToneOn(1000);
    ToneOn(50);
    WaitMilliseconds(5);
    ToneOff();
}

bool DetectMouse()
{
    const std::uint8_t* vectors = SegmentBytes(VectorTableSegment);
    const std::uint16_t offset = static_cast<std::uint16_t>(vectors[0xCC] | (vectors[0xCD] << 8));
    if (offset == 0) return false;
    return ResetMouseDriver();
}

bool ResetMouseDriver()
{
    RegisterSet r{};
    r.AX = 0;
    SoftwareInterrupt(0x33, r);
    return r.AX != 0;
}

void ReadMouseState(std::uint8_t& buttons, std::uint8_t& column, std::uint8_t& row)
{
    RegisterSet r{};
    r.AX = 3;
    SoftwareInterrupt(0x33, r);
    buttons = r.BX & 0x03;
    column = static_cast<std::uint8_t>(r.CX / 8);
    row = static_cast<std::uint8_t>(r.DX / 8);
}

void PlaceMouse(std::uint8_t x, std::uint8_t y)
{
    RegisterSet r{};
    r.AX = 4;
    r.CX = static_cast<std::uint16_t>(x * 8 - 1);
    r.DX = static_cast<std::uint16_t>(y * 8 - 1);
    SoftwareInterrupt(0x33, r);
}

bool MousePressPending(std::uint8_t button)
{
    RegisterSet r{};
    r.AX = 5;
    r.BX = button;
    SoftwareInterrupt(0x33, r);
    return r.BX > 0;
}
