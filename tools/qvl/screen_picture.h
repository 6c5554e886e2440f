// The reader's 80x25 screen drawn from its cells alone: as lines of text, or as SVG in the PC's colours.
#pragma once

#include <array>
#include <cstdint>
#include <string>

// Character and attribute bytes of the 80x25 cells, row by row.
using ScreenCells = std::array<std::uint8_t, 80 * 25 * 2>;

// 25 lines of UTF-8 glyphs, without trailing spaces.
std::string ScreenText(const ScreenCells& cells);
// The screen as SVG in the IBM palette: backgrounds and block characters as
// rectangles, box lines as strokes, the other glyphs as text in their cells.
std::string ScreenSvg(const ScreenCells& cells);
