// qvl screenshot: the reader run on the headless virtual PC with a list of
// keys, and its 80x25 screen drawn as text, SVG or PNG.
#pragma once

#include "tools/qvl/command_line.h"

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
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

// Character and attribute bytes of the 80x25 cells, row by row.
using ScreenCells = std::array<std::uint8_t, 80 * 25 * 2>;

// Runs the reader from its start with Keys and takes the screen when it waits
// for the key after the last. Throws CommandFailure when it ends before that.
ScreenCells CaptureReaderScreen(const std::vector<ScriptedKey>& keys);

// 25 lines of UTF-8 glyphs, without trailing spaces.
std::string ScreenText(const ScreenCells& cells);
// The screen as SVG in the IBM palette: backgrounds and block characters as
// rectangles, box lines as strokes, the other glyphs as text in their cells.
std::string ScreenSvg(const ScreenCells& cells);
// The PNG of Svg through rsvg-convert or ImageMagick, written to Path.
// Throws CommandFailure when no converter is there or none succeeds.
void WritePng(const std::string& svg, const std::string& path);

// Options --keys, -o/--output, --format.
int ScreenshotCommand(const ParsedArguments& arguments, std::ostream& out);
