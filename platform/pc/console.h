// The console: clear-screen in the console colour, and the keyboard.
#pragma once

#include "platform/pc/host.h"

#include <cstdint>

// The run-time and console start-up: the host, text mode, the keyboard and
// the screen height. Runs first of all.
void StartConsole(const HostOptions& options = {});

// Every cell becomes a space in the console colour; the cursor goes home.
void ClearScreen();
// Bits 0-3 of the console colour (above 15: the value mod 16 plus blink).
void SetConsoleForeground(std::uint8_t fore);
// Bits 4-6 of the console colour.
void SetConsoleBackground(std::uint8_t back);
std::uint8_t ConsoleColour();

// True while a key waits, the second half of an extended key included;
// removes nothing. When none waits it first brings the screen up to date
// and sleeps until the user does something, so a polling loop costs nothing.
bool KeyWaiting();
// Waits for a key and removes it; an extended key gives 0, then its scan
// code.
std::uint8_t ReadKeyChar();
// Ctrl-Break, from the keyboard or SIGINT: it does not wait behind the keys
// typed before it, nor for a beep to end. The program ends at once with
// "^C" and exit code 255.
[[noreturn]] void CtrlBreak();

// Text rows as the BIOS reported them at start-up.
std::uint8_t ConsoleScreenRows();
