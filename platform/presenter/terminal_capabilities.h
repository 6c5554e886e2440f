// What the terminal can do, as its terminfo entry says, and the sequences an
// update sends over and over, expanded once: a plain value, all that the
// update planner knows of the terminal. Built from the entry the reader
// loaded, or from any entry by name.
#pragma once

#include "platform/pc/video_adapter.h"
#include "platform/presenter/cell_looks.h"

#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string_view>

// A capability with its parameters filled in, to compare by length.
struct Sequence {
    std::array<char, 24> Text{};
    int Length = INT_MAX; // not available
    bool Padded = false;  // holds a delay that tputs must turn into padding
};

// A terminfo string as the entry holds it, copied so that it outlives the entry.
struct CapabilityString {
    std::array<char, 256> Text{};
    bool Present = false;
    const char* Get() const { return Present ? Text.data() : nullptr; }
};

// How the PC's colours reach the terminal, chosen once from what it
// declares. Terminals' sixteen ANSI colours differ from the PC's (xterm's
// brown is yellow), so they serve only where nothing exact is to be had.
enum class ColourWay : std::uint8_t {
    TerminalPalette, // the terminal's own sixteen, or eight and bold
    Direct,          // 24-bit RGB
    Cube,            // the nearest of the 256-colour palette's cube and grey ramp
    ConsolePalette,  // the Linux console's sixteen, loaded with the PC's own
};

// What the user's environment asks of the colours.
struct ColourWishes {
    bool TerminalPalette = false; // the terminal's own sixteen, even where exact ones are to be had
    bool NoColour = false;        // NO_COLOR: the monochrome display's look
    bool DirectColour = false;    // COLORTERM says 24-bit colour
    bool LinuxConsole = false;    // the kernel says the terminal is one of its virtual consoles
    bool IndexedColour = false;   // the terminal, asked, took a colour of the 256-colour palette
};

// The sequences that depend on where the page stands in the window.
struct PlacedSequences {
    int OriginRow = -1, OriginColumn = -1;           // where they were expanded for
    std::array<Sequence, TextColumns> ColumnAddress; // hpa
    std::array<Sequence, TextRows> RowAddress;       // vpa
    std::array<Sequence, TextRows> RowStart;         // cup to the row's first column
    // A return and home reach the page's first column only where it is the terminal's.
    Sequence CarriageReturn, CursorHome, ReturnAndDown;
};

// What an update sends over and over, expanded once: tiparm is slow.
struct SequenceCache {
    std::array<Sequence, TextColumns> Right; // cuf, by distance
    std::array<Sequence, 16> Foreground;     // by the PC's colour number
    std::array<Sequence, 8> Background;
    // The console's bright foreground is its bold intensity, which a plain
    // colour leaves on: after one, a plain colour goes with an intensity reset.
    std::array<Sequence, 8> ForegroundAfterBright;
    Sequence CursorDown, CursorRight, ScrollForward, ScrollReverse;
    int ShortestCursorAddress = 0; // no cup is shorter
};

struct TerminalCapabilities {
    CapabilityString CursorAddress;    // cup
    CapabilityString CursorHome;       // home
    CapabilityString ColumnAddress;    // hpa
    CapabilityString RowAddress;       // vpa
    CapabilityString CarriageReturn;   // cr
    CapabilityString CursorDown;       // cud1: scrolls at the bottom margin
    CapabilityString CursorRight;      // cuf1
    CapabilityString ParmRight;        // cuf
    CapabilityString ScrollRegion;     // csr
    CapabilityString ScrollForward;    // ind, at the bottom margin
    CapabilityString ScrollReverse;    // ri, at the top margin
    CapabilityString ParmIndex;        // indn
    CapabilityString ParmReverseIndex; // rin
    CapabilityString ClearToEnd;       // el
    CapabilityString ClearAll;         // clear, and home
    CapabilityString AttributesOff;    // sgr0
    CapabilityString Bold;
    CapabilityString Blink;
    CapabilityString Reverse;
    CapabilityString Underline;
    CapabilityString Foreground;    // setaf, ANSI order
    CapabilityString Background;    // setab
    CapabilityString IbmForeground; // setf, the PC's order
    CapabilityString IbmBackground; // setb
    bool BackColourErase = false;   // bce: erased cells take the current background
    bool AutoMargins = false;       // am
    bool EatsNewline = false;       // xenl: writing the last column does not wrap yet

    bool Colour = false;
    bool SixteenColours = false; // bright foregrounds as colours, not bold
    bool EntryHasCube = false;   // the entry's own setaf and setab reach the 256-colour palette
    ColourWay Way = ColourWay::TerminalPalette;
    CellColours Looks = CellColours::Monochrome;

    SequenceCache Cached;
    PlacedSequences Placed; // for the origin last placed at
};

// The capabilities of the entry that is loaded now (by setupterm), named
// Name, into Caps: filled in place, as the value is large for a stack.
void ReadTerminalCapabilities(const char* name, const ColourWishes& wishes, TerminalCapabilities& caps);
// The same in two steps: what the entry declares and the colour way, then
// the sequences expanded from them (most of the time it takes).
void ReadDeclaredCapabilities(const char* name, const ColourWishes& wishes, TerminalCapabilities& caps);
void MakeCapabilitySequences(TerminalCapabilities& caps);
// Loads entry Name and reads it, for tests and tools: the entry stays the
// current one, for the padding tputs works out from it, and the one loaded
// before is deleted, so not while the reader holds the terminal. False when the
// system does not know Name.
bool LoadTerminalCapabilities(const char* name, const ColourWishes& wishes, TerminalCapabilities& capabilities);
// Expands what depends on the page's origin.
PlacedSequences SequencesPlacedAt(const TerminalCapabilities& capabilities, int originRow, int originColumn);

// One of the loaded entry's strings; null when it has none.
const char* TerminfoString(const char* name);

// Capability filled with up to two parameters; Length INT_MAX where it is missing or too long.
Sequence Expand(const CapabilityString& capability, int parameters = 0, int first = 0, int second = 0);
// The same, as tiparm leaves it (in its own buffer, until the next call); null where missing.
const char* ExpandedText(const CapabilityString& capability, int first);
const char* ExpandedText(const CapabilityString& capability, int first, int second);
Sequence Join(const Sequence& first, const Sequence& second);

// The palette's entries 16-255 nearest to the PC's sixteen colours.
int CubeIndexOf(int colour);
// IBM colour numbers in the terminal's ANSI order: IBM 1 is blue, ANSI 1 red.
// The table is its own inverse.
constexpr std::array<std::int8_t, 8> IbmToAnsi = {0, 4, 2, 6, 1, 5, 3, 7};
// The PC's colour number as the terminal's own palette numbers it, and so
// also the PC's colour that the terminal's colour number Colour stands for.
constexpr int AnsiColour(int colour) { return IbmToAnsi[colour & 7] + (colour & 8); }

// ---- Output -------------------------------------------------------------------

// Bytes on their way to the terminal, gathered in the caller's buffer. When
// it is full, Drain takes them; without a buffer they are only counted.
struct ByteOutput {
    char* Data = nullptr;
    std::size_t Capacity = 0;
    std::size_t Length = 0;                    // in Data, not yet drained
    std::size_t Total = 0;                     // every byte put
    void (*Drain)(std::string_view) = nullptr; // without it, what does not fit is only counted
};

inline void PutByte(ByteOutput& out, char c)
{
    ++out.Total;
    if (out.Data == nullptr) return;
    if (out.Length == out.Capacity) {
        if (out.Drain == nullptr) return;
        out.Drain({out.Data, out.Length});
        out.Length = 0;
    }
    out.Data[out.Length++] = c;
}
void PutBytes(ByteOutput& out, std::string_view bytes);
// A string as terminfo gives it, its delays turned into padding by tputs, as
// the entry that is loaded has them.
void PutCapability(ByteOutput& out, const char* text);
void PutSequence(ByteOutput& out, const Sequence& sequence);
// What is held goes to Drain.
void DrainOutput(ByteOutput& out);
