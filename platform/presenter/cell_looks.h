// How a cell of the page looks on a terminal: its character and attribute
// bytes turned into the glyph and the rendition the terminal is to show, for
// each way the terminal can show the PC's colours. Pure: tables only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Colours as the PC numbers them; -1 is the terminal's default.
struct Rendition {
    std::int8_t Fore = -1;
    std::int8_t Back = -1;
    bool Bold = false;
    bool Blink = false;
    bool Reverse = false;
    bool Underline = false;
    bool operator==(const Rendition&) const = default;
};

// Code is the CP437 character a cell shows: a space for the blanks 0 and 255
// and for hidden text.
struct CellLook {
    std::uint8_t Code = ' ';
    Rendition Look;
};

// What of the PC's attributes the terminal can show.
enum class CellColours : std::uint8_t {
    Monochrome,   // the monochrome display's: reverse, hidden, underline, bright, blink
    EightAndBold, // eight colours of the terminal's own, the bright foregrounds as bold
    Sixteen,      // sixteen foreground colours
};

// The UTF-8 bytes of the glyph a code shows.
struct GlyphBytes {
    std::array<char, 4> Bytes{};
    std::uint8_t Length = 0;
};

// The tables behind LookOf, which the presenter calls for every cell it weighs.
namespace CellLookTables {
struct AttributeLook {
    Rendition Look;
    bool HidesText = false; // monochrome attributes that show nothing
};
using AttributeTable = std::array<AttributeLook, 256>;
extern const std::array<AttributeTable, 3> Attributes;   // by CellColours
extern const std::array<std::uint8_t, 256> DisplayCodes; // a space for the codes that show as one
extern const std::array<GlyphBytes, 256> Glyphs;
} // namespace CellLookTables

// The look of one page cell, given by its character and attribute bytes.
inline CellLook LookOf(CellColours colours, const std::uint8_t* cell)
{
    const CellLookTables::AttributeLook& look = CellLookTables::Attributes[static_cast<std::size_t>(colours)][cell[1]];
    return {look.HidesText ? std::uint8_t(' ') : CellLookTables::DisplayCodes[cell[0]], look.Look};
}
Rendition RenditionOf(CellColours colours, std::uint8_t attribute);

// A blank shows its foreground only through reverse video or an underline;
// elsewhere its foreground and boldness are invisible.
inline bool ShowsForeground(const CellLook& look)
{
    return look.Code != ' ' || look.Look.Reverse || look.Look.Underline;
}

// Whether two cells look the same on the terminal: a blank's invisible
// foreground and boldness may differ.
inline bool LooksAlike(const CellLook& a, const CellLook& b)
{
    if (a.Code != b.Code) return false;
    if (ShowsForeground(a) || ShowsForeground(b)) return a.Look == b.Look;
    return a.Look.Back == b.Look.Back && a.Look.Blink == b.Look.Blink;
}

inline const GlyphBytes& GlyphOf(std::uint8_t code) { return CellLookTables::Glyphs[code]; }
