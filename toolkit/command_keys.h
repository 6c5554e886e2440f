// The keyboard and an optional mouse as one stream of 8-bit command keys.
// The mouse works as a joystick: the pointer goes back to the screen's
// middle on every call, and a displacement past a dead zone is an arrow.
#pragma once

#include <cstdint>

// A character code 1-255; 128 + scan code for mapped extended keys (Up 200,
// Down 208, PgUp 201, PgDn 209, Home 199, End 207, F1 187...); scan codes
// 128-140 give s + 6; and the mouse pseudo-keys below.
using CommandKey = std::uint8_t;

constexpr CommandKey MouseUp = 128;
constexpr CommandKey MouseDown = 129;
constexpr CommandKey MouseLeft = 130;
constexpr CommandKey MouseRight = 131;
constexpr CommandKey MouseRightButton = 132;
constexpr CommandKey MouseLeftButton = 133;

constexpr CommandKey CommandHome = 199;
constexpr CommandKey CommandUp = 200;
constexpr CommandKey CommandPgUp = 201;
constexpr CommandKey CommandLeft = 203;
constexpr CommandKey CommandRight = 205;
constexpr CommandKey CommandEnd = 207;
constexpr CommandKey CommandDown = 208;
constexpr CommandKey CommandPgDn = 209;

using InputIdleProc = void (*)();
using InputKeyProc = void (*)(CommandKey& key);

extern bool MousePresent;
// Cells of sideways displacement that must be exceeded for Left or Right.
extern std::int16_t MouseSensitivity;
// Called on every pass of the wait.
extern InputIdleProc InputIdleHook;
// Called with each command read; may replace it.
extern InputKeyProc InputKeyHook;
// KeyClick sounds only when this is set.
extern bool KeyClickOn;

// Start-up: mouse detection and the do-nothing hooks.
void InitInput();
// Waits for one command and returns it.
CommandKey ReadCommandKey();
void KeyClick();

// The mouse driver: present when its interrupt vector is set and it resets.
bool DetectMouse();
bool ResetMouseDriver();
// Buttons: 0 none, 1 left, 2 right, 3 both; Column and Row are 0-based cells.
void ReadMouseState(std::uint8_t& buttons, std::uint8_t& column, std::uint8_t& row);
// Puts the pointer at 1-based cell (X, Y).
void PlaceMouse(std::uint8_t x, std::uint8_t y);
// Whether Button (0 left, 1 right) was pressed since the last such query.
bool MousePressPending(std::uint8_t button);
