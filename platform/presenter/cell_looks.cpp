/*
 * Builds the tables that turn a cell's two bytes into its look. The attribute table comes from one
 * constexpr pass over the three ways of showing colours, which lets static_assert check it; the
 * display codes and glyphs both derive from the CP437 conversion. RenditionOf reads the same
 * attribute table as LookOf, so the two cannot disagree.
 */
#include "platform/presenter/cell_looks.h"

#include "platform/charsets/cp437.h"

#include <cstddef>

using CellLookTables::AttributeLook;
using CellLookTables::AttributeTable;

namespace {

// Bit 7 is blink, bits 4-6 the background, bits 0-3 the foreground: 0x1E is foreground 14 on
// background 1, without blink.
constexpr AttributeLook LookOfAttribute(CellColours colours, int attribute)
{
    AttributeLook result;
    Rendition& r = result.Look;
    r.Blink = (attribute & 0x80) != 0;
    const int fore = attribute & 0x0F;
    const int back = (attribute >> 4) & 0x07;
    if (colours != CellColours::Monochrome) {
        r.Fore = static_cast<std::int8_t>(fore);
        r.Back = static_cast<std::int8_t>(back);
        // Bright foreground 14 becomes 6 with bold.
        if ((fore & 8) && colours == CellColours::EightAndBold) {
            r.Fore = static_cast<std::int8_t>(fore & 7);
            r.Bold = true;
        }
        return result;
    }
    // The order matters: 0x70 also has a foreground of 0 and would be hidden if reverse were not
    // tested first. Fore and Back keep the terminal's default here.
    if (back == 7 && (fore & 7) == 0)
        r.Reverse = true;
    else if ((fore & 7) == 0)
        result.HidesText = true;
    else if ((fore & 7) == 1 && back == 0)
        r.Underline = true;
    r.Bold = (fore & 8) != 0;
    return result;
}

constexpr std::array<AttributeTable, 3> AttributeLooks()
{
    std::array<AttributeTable, 3> tables{};
    for (std::size_t way = 0; way < tables.size(); ++way)
        for (int attribute = 0; attribute < 256; ++attribute)
            tables[way][static_cast<std::size_t>(attribute)] =
                LookOfAttribute(static_cast<CellColours>(way), attribute);
    return tables;
}
static_assert(AttributeLooks()[1][0x1E].Look == Rendition{6, 1, true, false, false, false});
static_assert(AttributeLooks()[0][0x70].Look.Reverse && AttributeLooks()[0][0x00].HidesText);

std::array<std::uint8_t, 256> BuildDisplayCodes()
{
    std::array<std::uint8_t, 256> codes{};
    for (int code = 0; code < 256; ++code)
        codes[static_cast<std::size_t>(code)] =
            Cp437ToUnicode(static_cast<std::uint8_t>(code)) == U' ' ? ' ' : static_cast<std::uint8_t>(code);
    return codes;
}

std::array<GlyphBytes, 256> BuildGlyphs()
{
    std::array<GlyphBytes, 256> glyphs;
    for (int code = 0; code < 256; ++code) {
        GlyphBytes& bytes = glyphs[static_cast<std::size_t>(code)];
        bytes.Length =
            static_cast<std::uint8_t>(EncodeUtf8(Cp437ToUnicode(static_cast<std::uint8_t>(code)), bytes.Bytes.data()));
    }
    return glyphs;
}

} // namespace

const std::array<AttributeTable, 3> CellLookTables::Attributes = AttributeLooks();
const std::array<std::uint8_t, 256> CellLookTables::DisplayCodes = BuildDisplayCodes();
const std::array<GlyphBytes, 256> CellLookTables::Glyphs = BuildGlyphs();

Rendition RenditionOf(CellColours colours, std::uint8_t attribute)
{
    return CellLookTables::Attributes[static_cast<std::size_t>(colours)][attribute].Look;
}
