// Keys as 16-bit codes: an ordinary key's character code, or 256 + the scan
// code of an extended key.
#pragma once

#include "toolkit/last_key.h"

#include <cstdint>

constexpr KeyCode KeyEnter = 13;
constexpr KeyCode KeyEsc = 27;
constexpr KeyCode KeyHome = 327;
constexpr KeyCode KeyUp = 328;
constexpr KeyCode KeyPgUp = 329;
constexpr KeyCode KeyEnd = 335;
constexpr KeyCode KeyDown = 336;
constexpr KeyCode KeyPgDn = 337;

// Takes one key from the console, waiting if none is pending, into LastKey.
void ReadKeyCode();
