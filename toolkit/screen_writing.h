// Characters and colours straight into the display's text buffer. Callers
// give absolute 1-based coordinates: column 1-80, row 1-ScreenRows. Nothing
// is clipped: text past column 80 runs on at column 1 of the next row.
#pragma once

#include "platform/pc/fixed_string.h"

#include <cstdint>
#include <string_view>

using ColourAttr = std::uint8_t;
using FrameStyle = std::uint8_t;

// The line styles of DrawFrame; any other value is drawn all round as that
// character.
// clang-format off
constexpr FrameStyle BlankLines        = 0;
constexpr FrameStyle SingleLines       = 1;
constexpr FrameStyle DoubleLines       = 2;
constexpr FrameStyle DoubleSidesSingle = 3; // double sides, single top and bottom
constexpr FrameStyle SingleSidesDouble = 4; // single sides, double top and bottom
// clang-format on

// Set once by InitScreenWriting.
extern std::uint16_t VideoSegment;  // B000h in mode 7, else B800h
extern std::uint16_t TargetSegment; // where the stores go
extern std::uint16_t TargetOffset;  // added to every cell offset
extern bool SnowCheck;              // each store waits for a retrace first

// Adapter detection: which buffer, and whether stores must wait for retraces.
void InitScreenWriting();

// Fore OR (Back << 4), kept to 8 bits: Fore 128-143 carries the blink bit.
constexpr ColourAttr MakeColourAttr(std::uint8_t fore, std::uint8_t back)
{
    return static_cast<ColourAttr>((fore | (back << 4)) & 0xFF);
}

// Byte offset of cell (X, Y) in TargetSegment, TargetOffset included; 16-bit wrapping.
std::uint16_t CellAddress(std::uint8_t x, std::uint8_t y);

// Count copies of Ch; 0 gives the empty string, a Count above 80 a single Ch.
FixedString<80> RepeatedChar(std::uint8_t count, char ch);

void PokeText(std::uint8_t x, std::uint8_t y, ColourAttr attribute, std::string_view text);
// Only the characters; the cells keep their attributes.
void PokeChars(std::uint8_t x, std::uint8_t y, std::string_view text);
// Only the attributes of Count consecutive cells.
void PokeAttrs(std::uint8_t x, std::uint8_t y, ColourAttr attribute, std::uint8_t count);

// Text cut to 80 characters.
void ShowText(std::uint8_t x, std::uint8_t y, std::uint8_t fore, std::uint8_t back, std::string_view text);
// Text cut to 80 characters, at column 40 - length div 2.
void ShowCentred(std::uint8_t y, std::uint8_t fore, std::uint8_t back, std::string_view text);
// Spaces over the rectangle; X2 above 80 is lowered to 80.
void BlankArea(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2, std::uint8_t fore,
               std::uint8_t back);
// New attributes over the rectangle, characters untouched; nothing clipped.
void RecolourArea(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2, std::uint8_t fore,
                  std::uint8_t back);
// A frame with corners (X1, Y1) and (X2, Y2); the interior is untouched.
void DrawFrame(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2, std::uint8_t fore, std::uint8_t back,
               FrameStyle style);
// A frame with a blank interior in the same colours.
void DrawFilledFrame(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2, std::uint8_t fore,
                     std::uint8_t back, FrameStyle style);
// The style's line character in column X from the smaller to the larger row.
void DrawVerticalLine(std::uint8_t x, std::uint8_t y1, std::uint8_t y2, std::uint8_t fore, std::uint8_t back,
                      FrameStyle style);
