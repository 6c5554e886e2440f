// A small terminal that takes only what a terminfo entry declares, and keeps
// to that entry's quirks: what a real terminal of that type would show, for
// tests of what the presenter sends. Anything it does not know, and anything
// the entry does not declare, is a failure with the byte offset it came at;
// nothing is skipped quietly.
//
// It knows: printable ASCII and UTF-8 glyphs (one cell each); BEL, BS, HT,
// LF, CR, SO, SI; ESC 7, 8, D, E, M, =, >, ( B, ( 0, ) B, ) 0; CSI A B C D
// G ` H I d f (moves), J 0/2, K 0/1, X, @, L, M, S, T, r, m (0-8, 10, 11,
// 22-28, 30-49 with 38/48;5 and ;2, 90-107), h/l 4 and 34, ? h/l 1 7 12 25
// 47 1049 and the mouse's modes, ? c and = C (consoles' cursor shapes), x
// (the BSD console's default colours), t 8/22/23; OSC 4 and 104, and the
// Linux console's ESC ] P and ESC ] R. Where terminals are known to differ
// it refuses too: a move up or down across the region's margin, a backspace
// at the first column, a line inserted or deleted outside the region, a
// glyph inserted while the wrap waits, an insertion of more blanks than the
// cells it moves on, a cursor address off the screen.
//
// Rows and columns are 0-based, (0,0) top left.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace StrictTerminal {

enum class ColourKind : std::uint8_t { Default, Indexed, Rgb };

struct Colour {
    ColourKind Kind = ColourKind::Default;
    std::uint8_t Index = 0; // Indexed: 0-255
    std::uint8_t Red = 0, Green = 0, Blue = 0;
    bool operator==(const Colour&) const = default;
};

constexpr Colour IndexedColour(int index) { return {ColourKind::Indexed, static_cast<std::uint8_t>(index), 0, 0, 0}; }
constexpr Colour RgbColour(int red, int green, int blue)
{
    return {ColourKind::Rgb, 0, static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green),
            static_cast<std::uint8_t>(blue)};
}

// How a cell looks, and the pen that writes the next ones.
struct Rendition {
    Colour Fore, Back;
    bool Bold = false;
    bool Dim = false;
    bool Italic = false;
    bool Underline = false;
    bool Blink = false;
    bool Reverse = false;
    bool Invisible = false;
    bool operator==(const Rendition&) const = default;
};

struct Cell {
    char32_t Glyph = U' ';
    Rendition Look;
    bool operator==(const Cell&) const = default;
};

// What the entry declares, as the model needs it.
struct Quirks {
    std::string Name;
    bool BackColourErase = false; // bce: erases and scrolls fill with the pen's colours
    bool AutoMargins = false;     // am: writing the last column wraps (smam and rmam switch it)
    bool EatsNewline = false;     // xenl: ... only at the next glyph
    // Sequences the presenter sends beyond the entry: 38;2 and 48;2 where
    // the terminal declares direct colour (RGB, Tc, a -direct name; a test
    // sets it for COLORTERM); on the Linux console its palette (ESC ] P, ESC
    // ] R) and bright colours (SGR 22 and 90-97, read as the console reads
    // them: bold and 30-37); xterm's window size request (CSI 8;r;c t).
    bool DirectColour = false;
    bool LinuxConsole = false;
    bool WindowSizeRequests = false;
    // The shapes of the sequences the entry's capabilities send ("CSI H",
    // "CSI 2J", "CSI ?25l", "SGR 38;5", "ESC M", "^H", "OSC 104"), read from
    // the capabilities themselves with the model's own parser.
    std::set<std::string> Declared;
};

// The entry's quirks, through setupterm on Name alone.
// False, with Error saying why, when the entry is unknown.
bool QuirksOf(const char* name, Quirks& quirks, std::string& error);

// The shape key of each sequence in Bytes, in order: what Declared holds.
std::vector<std::string> ShapesOf(std::string_view bytes);

struct Model {
    Quirks Entry;
    int Rows = 0, Columns = 0;
    std::vector<Cell> Cells; // the screen shown, row by row
    int CursorRow = 0, CursorColumn = 0;
    bool WrapPending = false; // xenl: the last column was written
    bool CursorVisible = true;
    int RegionTop = 0, RegionBottom = 0; // the scroll region, inclusive
    Rendition Pen;
    bool InsertMode = false;
    bool AlternateScreen = false;
    std::vector<Cell> OtherScreen; // the main screen while the alternate one shows
    struct SavedCursor {
        int Row = 0, Column = 0;
        Rendition Pen;
    } Saved; // by ESC 7, and by entering the alternate screen with 1049
    bool LineDrawingG0 = false, LineDrawingG1 = false, ShiftedOut = false, AlternateFont = false;
    int PaletteLoads = 0;  // ESC ] P entries, on the Linux console
    int PaletteResets = 0; // ESC ] R
    int Bells = 0;
    // The first failure, and where it came, counting every byte fed.
    std::string Failure;
    std::size_t FailureOffset = 0;
    std::size_t Offset = 0;

    // The parser's state between feeds: a sequence may be split.
    enum class Parse : std::uint8_t { Ground, Escape, Charset, Csi, Osc, OscEscape, ConsoleEntry, Utf8 } State{};
    std::string Pending;           // the sequence so far
    std::string Raw;               // its bytes, for messages
    std::size_t SequenceStart = 0; // its offset
    char32_t Partial = 0;
    int Needed = 0;
    char32_t Least = 0; // the smallest code point the lead byte may start
};

Model MakeModel(const Quirks& quirks, int rowCount, int columnCount);
void Feed(Model& model, std::string_view bytes);
// The window changed size: cells kept from the top left, the region the whole screen.
void Resize(Model& model, int rowCount, int columnCount);

const Cell& CellAt(const Model& model, int row, int column);
std::string RowText(const Model& model, int row); // UTF-8, trailing blanks kept
std::string Describe(const Rendition& look);      // for failure messages
std::string Dump(const Model& model);             // every row, numbered

} // namespace StrictTerminal
