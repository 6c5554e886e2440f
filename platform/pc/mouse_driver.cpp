#include "platform/pc/mouse_driver.h"

#include "platform/pc/machine_memory.h"

#include <array>

namespace {

constexpr int UnitsPerCell = 8;
constexpr int MaxX = 639;
constexpr int MaxY = 199;
constexpr int WheelRows = 3; // a notch reads as one Up or Down

struct ButtonState {
    bool Down = false;
    // A click that came and went between two state reads still reads as
    // down once, as a program polling without pause would have seen it.
    bool ReleasePending = false;
    bool SeenDown = false;
    std::uint16_t Presses = 0; // since the last query
    std::uint16_t LastPressX = 0, LastPressY = 0;
};

bool Installed = false;
int PointerX = 320, PointerY = 100;
std::array<ButtonState, 2> Buttons; // left, right
bool HaveTerminalPosition = false;
int TerminalColumn = 0, TerminalRow = 0;
bool Interest = false;
bool Reporting = false; // whether the terminal is meant to be reporting the mouse

int Clamp(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

void MoveBy(int dx, int dy)
{
    PointerX = Clamp(PointerX + dx, 0, MaxX);
    PointerY = Clamp(PointerY + dy, 0, MaxY);
}

void FollowTerminal(const TerminalInput& report)
{
    if (HaveTerminalPosition)
        MoveBy((report.Column - TerminalColumn) * UnitsPerCell, (report.Row - TerminalRow) * UnitsPerCell);
    TerminalColumn = report.Column;
    TerminalRow = report.Row;
    HaveTerminalPosition = true;
}

// The driver's button numbers: 0 left, 1 right. A middle button is not one.
int DriverButton(std::uint8_t terminalButton)
{
    if (terminalButton == 0) return 0;
    if (terminalButton == 2) return 1;
    return -1;
}

} // namespace

void InstallMouseDriver()
{
    Installed = true;
    // The vector's offset word at 00CCh and segment at 00CEh: any non-zero value.
    std::uint8_t* vectors = SegmentBytes(VectorTableSegment);
    vectors[0xCC] = 0x34;
    vectors[0xCD] = 0x12;
    vectors[0xCE] = 0x00;
    vectors[0xCF] = 0xC8;
    PointerX = 320;
    PointerY = 100;
    Buttons = {};
    HaveTerminalPosition = false;
    Interest = false;
    Reporting = false;
}

void RemoveMouseDriver()
{
    Installed = false;
    std::uint8_t* vectors = SegmentBytes(VectorTableSegment);
    for (int i = 0xCC; i < 0xD0; ++i)
        vectors[i] = 0;
}

bool MouseDriverInstalled() { return Installed; }

void TakeMouseReport(const TerminalInput& report)
{
    if (!Installed) return;
    if (!Reporting) {
        // A report sent before the terminal took the order to stop: where
        // the pointer was is worth knowing, a button is not, for its
        // release would never be told.
        if (report.Action != MouseAction::WheelUp && report.Action != MouseAction::WheelDown) {
            TerminalColumn = report.Column;
            TerminalRow = report.Row;
            HaveTerminalPosition = true;
        }
        return;
    }
    switch (report.Action) {
    case MouseAction::WheelUp: MoveBy(0, -WheelRows * UnitsPerCell); return;
    case MouseAction::WheelDown: MoveBy(0, WheelRows * UnitsPerCell); return;
    case MouseAction::Motion: FollowTerminal(report); return;
    case MouseAction::Press:
    case MouseAction::Release: break;
    }
    FollowTerminal(report);
    const int button = DriverButton(report.Button);
    if (button < 0) return;
    ButtonState& state = Buttons[button];
    if (report.Action == MouseAction::Press) {
        if (!state.Down) ++state.Presses;
        state.Down = true;
        state.ReleasePending = false;
        state.SeenDown = false;
        state.LastPressX = static_cast<std::uint16_t>(PointerX);
        state.LastPressY = static_cast<std::uint16_t>(PointerY);
    } else if (state.Down && !state.SeenDown) {
        state.ReleasePending = true;
    } else {
        state.Down = false;
    }
}

bool TakeMouseInterest()
{
    const bool interested = Interest;
    Interest = false;
    return interested;
}

void MouseReportingChanged(bool on)
{
    Reporting = on;
    if (on) return;
    // Unreported, the pointer and the buttons may do anything: start afresh.
    HaveTerminalPosition = false;
    for (ButtonState& state : Buttons)
        state.Down = state.ReleasePending = false;
}

void MouseService(RegisterSet& r)
{
    if (!Installed) return;
    switch (r.AX) {
    case 0x0000: // reset: present, two buttons
        r.AX = 0xFFFF;
        r.BX = 2;
        PointerX = 320;
        PointerY = 100;
        for (ButtonState& state : Buttons)
            state.Presses = 0;
        break;
    case 0x0003: // position and buttons
        Interest = true;
        r.BX = static_cast<std::uint16_t>((Buttons[0].Down ? 1 : 0) | (Buttons[1].Down ? 2 : 0));
        r.CX = static_cast<std::uint16_t>(PointerX);
        r.DX = static_cast<std::uint16_t>(PointerY);
        for (ButtonState& state : Buttons) {
            state.SeenDown = state.Down;
            if (state.ReleasePending) state.Down = state.ReleasePending = false;
        }
        break;
    case 0x0004: // place the pointer
        PointerX = Clamp(static_cast<std::int16_t>(r.CX), 0, MaxX);
        PointerY = Clamp(static_cast<std::int16_t>(r.DX), 0, MaxY);
        break;
    case 0x0005: { // presses of one button since the last query
        Interest = true;
        const int button = r.BX == 1 ? 1 : 0;
        ButtonState& state = Buttons[button];
        r.AX = static_cast<std::uint16_t>((Buttons[0].Down ? 1 : 0) | (Buttons[1].Down ? 2 : 0));
        r.BX = state.Presses;
        r.CX = state.LastPressX;
        r.DX = state.LastPressY;
        state.Presses = 0;
        break;
    }
    default: break;
    }
}
