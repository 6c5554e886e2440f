// The key code that every level of the program shares.
#pragma once

#include <cstdint>

// An ordinary key's character code, or 256 + the scan code of an extended key.
using KeyCode = std::uint16_t;

// The last key read. 27 also tells a loop to leave its level; every level
// sets it back to 0 before it returns, so the level above stays open.
extern KeyCode LastKey;
