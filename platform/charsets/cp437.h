// Code page 437, the PC's character set, and the Unicode glyphs that show it
// on a terminal.
#pragma once

// The glyphs go out to a terminal as UTF-8, so the encoder comes with them.
#include "platform/charsets/utf8.h"

#include <cstdint>
#include <string>
#include <string_view>

// The glyph a PC shows for Code: the graphic forms for 1-31 and 127, a plain
// space for 0 and 255, so that no byte ever reaches the terminal as a control.
char32_t Cp437ToUnicode(std::uint8_t code);
// Code page 437 text as UTF-8, each byte as the glyph the PC shows for it.
std::string Utf8FromCp437(std::string_view cp437);

// The CP437 code of a typed character, or 0 when CP437 has none. Control
// characters, and the glyphs that stand in for them, give 0.
std::uint8_t UnicodeToCp437(char32_t c);
