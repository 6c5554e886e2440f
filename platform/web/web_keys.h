// A browser's key presses as the PC's keyboard would have given them: a
// KeyboardEvent's code names the physical key, its key the character the
// user's layout types. Extended keys come out as their BIOS scan codes.
#pragma once

#include <cstdint>
#include <string_view>

constexpr unsigned WebShift = 1, WebControl = 2, WebAlt = 4;

enum class WebKeyKind : std::uint8_t { None, Char, Extended, Break };

struct WebKey {
    WebKeyKind Kind = WebKeyKind::None;
    std::uint8_t Code = 0; // the character, or the scan code
};

// Code is KeyboardEvent.code, Typed the single character of KeyboardEvent.key
// (0 when the key names no character, such as "ArrowUp" or "Dead"), and
// NamedKey KeyboardEvent.key when it is a name. Modifiers are Web* bits.
WebKey TranslateWebKey(std::string_view code, std::string_view namedKey, char32_t typed, unsigned modifiers);
