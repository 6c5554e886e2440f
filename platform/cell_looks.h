// How a cell of the page looks on a terminal: its character and attribute
// bytes turned into the glyph and the rendition the terminal is to show, for
// each way the terminal can show the PC's colours. Pure: tables only.
#pragma once

#include <array>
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

// The look of one page cell, given by its character and attribute bytes.
CellLook LookOf(CellColours colours, const std::uint8_t* cell);
Rendition RenditionOf(CellColours colours, std::uint8_t attribute);

// The UTF-8 bytes of the glyph a code shows.
struct GlyphBytes {
    std::array<char, 4> Bytes{};
    std::uint8_t Length = 0;
};
const GlyphBytes& GlyphOf(std::uint8_t code);
