// Keys named on qvl's command line, as the PC's keyboard would have typed them.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

struct ScriptedKey {
    std::uint8_t Char; // the character code, 0 for an extended key
    std::uint8_t Scan; // the scan code of an extended key
};

// Keys separated by spaces: single characters, or names in any case (Enter,
// Esc, Space, Tab, Up, Down, Left, Right, PgUp, PgDn, Home, End, F1-F12).
// Throws UsageError for anything else.
std::vector<ScriptedKey> ParseKeyNames(std::string_view names);
