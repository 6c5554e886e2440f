/*
 * Turns the character and attribute bytes of a screen into UTF-8 text or an SVG picture. Both
 * outputs read characters through CharAt, and the picture also takes its colours through ForeAt
 * and BackAt. ScreenSvg fills the picture with colour 0 and appends four layers to one string:
 * backgrounds, block characters, box lines and text. BoxOf and BlockOf decide which layer draws a
 * character, and DrawnAsText takes what neither of them knows and Blank does not drop. Later
 * layers paint over earlier ones, so the order of the calls matters.
 */
#include "tools/qvl/screen_picture.h"

#include "platform/pc/vga_palette.h"
#include "tools/qvl/text_output.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// The grid has to agree with the 80 * 25 * 2 bytes of ScreenCells: the last cell's attribute is at
// (24 * 80 + 79) * 2 + 1 = 3999, the last index of the array.
constexpr int Columns = 80;
constexpr int Rows = 25;
constexpr int CellWidth = 10;
constexpr int CellHeight = 20;
constexpr int FontSize = 16;
constexpr int Baseline = 15;  // from the top of a cell
constexpr int LineWidth = 2;  // of box lines
constexpr int DoubleGapX = 2; // a double vertical line's strokes lie this far either side of the middle
constexpr int DoubleGapY = 3; // and a double horizontal line's

// The PC's sixteen colours as SVG writes them, #RRGGBB.
constexpr std::array<std::array<char, 8>, 16> PaletteHex = [] {
    constexpr char Digits[] = "0123456789ABCDEF";
    std::array<std::array<char, 8>, 16> hex{};
    for (std::size_t i = 0; i < hex.size(); ++i) {
        const std::uint8_t channels[3] = {VgaPalette[i].Red, VgaPalette[i].Green, VgaPalette[i].Blue};
        hex[i][0] = '#';
        for (int c = 0; c < 3; ++c) {
            // The high four bits give the first digit and the low four the second: a channel of
            // 170 gives 10 and 10, written AA. Channel c starts at place 1 + 2 * c, after the #,
            // and place 7 keeps its zero.
            hex[i][1 + 2 * c] = Digits[channels[c] >> 4];
            hex[i][2 + 2 * c] = Digits[channels[c] & 15];
        }
    }
    return hex;
}();

// Colour must be 0 to 15, as the index is not checked; ForeAt and BackAt mask their results to
// fit. The length 7 leaves out the closing zero.
std::string_view Palette(std::uint8_t colour) { return {PaletteHex[colour].data(), 7}; }

enum Arm : std::uint8_t { None = 0, Single = 1, Double = 2 };

struct BoxCharacter {
    std::uint8_t Code;
    Arm Up, Down, Left, Right;
};

// The box-drawing characters of code page 437 by the lines that leave the
// middle of the cell.
// clang-format off
constexpr BoxCharacter BoxCharacters[] = {
    {0xB3, Single, Single, None,   None},   // │
    {0xB4, Single, Single, Single, None},   // ┤
    {0xB5, Single, Single, Double, None},   // ╡
    {0xB6, Double, Double, Single, None},   // ╢
    {0xB7, None,   Double, Single, None},   // ╖
    {0xB8, None,   Single, Double, None},   // ╕
    {0xB9, Double, Double, Double, None},   // ╣
    {0xBA, Double, Double, None,   None},   // ║
    {0xBB, None,   Double, Double, None},   // ╗
    {0xBC, Double, None,   Double, None},   // ╝
    {0xBD, Double, None,   Single, None},   // ╜
    {0xBE, Single, None,   Double, None},   // ╛
    {0xBF, None,   Single, Single, None},   // ┐
    {0xC0, Single, None,   None,   Single}, // └
    {0xC1, Single, None,   Single, Single}, // ┴
    {0xC2, None,   Single, Single, Single}, // ┬
    {0xC3, Single, Single, None,   Single}, // ├
    {0xC4, None,   None,   Single, Single}, // ─
    {0xC5, Single, Single, Single, Single}, // ┼
    {0xC6, Single, Single, None,   Double}, // ╞
    {0xC7, Double, Double, None,   Single}, // ╟
    {0xC8, Double, None,   None,   Double}, // ╚
    {0xC9, None,   Double, None,   Double}, // ╔
    {0xCA, Double, None,   Double, Double}, // ╩
    {0xCB, None,   Double, Double, Double}, // ╦
    {0xCC, Double, Double, None,   Double}, // ╠
    {0xCD, None,   None,   Double, Double}, // ═
    {0xCE, Double, Double, Double, Double}, // ╬
    {0xCF, Single, None,   Double, Double}, // ╧
    {0xD0, Double, None,   Single, Single}, // ╨
    {0xD1, None,   Single, Double, Double}, // ╤
    {0xD2, None,   Double, Single, Single}, // ╥
    {0xD3, Double, None,   None,   Single}, // ╙
    {0xD4, Single, None,   None,   Double}, // ╘
    {0xD5, None,   Single, None,   Double}, // ╒
    {0xD6, None,   Double, None,   Single}, // ╓
    {0xD7, Double, Double, Single, Single}, // ╫
    {0xD8, Single, Single, Double, Double}, // ╪
    {0xD9, Single, None,   Single, None},   // ┘
    {0xDA, None,   Single, None,   Single}, // ┌
};
// clang-format on
static_assert(std::size(BoxCharacters) == 0xDA - 0xB3 + 1);

// Block elements by the part of the cell they fill.
struct BlockCharacter {
    std::uint8_t Code;
    // A cell is two halves wide and two high. For 0xDC, Top 1 and Height 1 with Width 2 fill the
    // lower half: 10 by 10 units, starting 10 below the cell's top.
    int Left, Top, Width, Height; // in half cells
    std::string_view Opacity;     // empty: solid
};

// clang-format off
constexpr BlockCharacter BlockCharacters[] = {
    {0xB0, 0, 0, 2, 2, "0.25"}, // ░
    {0xB1, 0, 0, 2, 2, "0.5"},  // ▒
    {0xB2, 0, 0, 2, 2, "0.75"}, // ▓
    {0xDB, 0, 0, 2, 2, ""},     // █
    {0xDC, 0, 1, 2, 1, ""},     // ▄
    {0xDD, 0, 0, 1, 2, ""},     // ▌
    {0xDE, 1, 0, 1, 2, ""},     // ▐
    {0xDF, 0, 0, 2, 1, ""},     // ▀
};
// clang-format on

const BoxCharacter* BoxOf(std::uint8_t code)
{
    // The code's distance from 0xB3 is its place in the table: 0xC4 gives 17. That holds as long
    // as the rows stay in code order without gaps, and the static_assert on the table checks their
    // number, not their order.
    return code >= 0xB3 && code <= 0xDA ? &BoxCharacters[code - 0xB3] : nullptr;
}

const BlockCharacter* BlockOf(std::uint8_t code)
{
    for (const BlockCharacter& block : BlockCharacters)
        if (block.Code == code) return &block;
    return nullptr;
}

bool Blank(std::uint8_t code) { return code == 0 || code == ' ' || code == 255; }

std::uint8_t CharAt(const ScreenCells& cells, int column, int row) { return cells[(row * Columns + column) * 2]; }
std::uint8_t ForeAt(const ScreenCells& cells, int column, int row)
{
    return cells[(row * Columns + column) * 2 + 1] & 0x0F;
}
// Bit 7 is blink, shown as the plain foreground on its background.
std::uint8_t BackAt(const ScreenCells& cells, int column, int row)
{
    // Keeping three bits limits backgrounds to 0 to 7: the attributes 0x1E and 0x9E both give 1.
    return (cells[(row * Columns + column) * 2 + 1] >> 4) & 0x07;
}

// For text between tags: quotes pass unchanged, so the result does not suit an attribute value.
// Going byte by byte works for UTF-8, since the bytes of a multi-byte character are 0x80 or above
// and cannot equal one of the three marks.
std::string XmlEscaped(std::string_view utf8)
{
    std::string escaped;
    for (char c : utf8) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

// Box lines. A direction is one of the four arms; the strokes of an arm run
// from the cell's edge to where they meet the strokes of the other arms.
enum Direction { Up, Down, Left, Right };

Arm ArmOf(const BoxCharacter& box, Direction d)
{
    switch (d) {
    case Up: return box.Up;
    case Down: return box.Down;
    case Left: return box.Left;
    case Right: return box.Right;
    }
    return None;
}

Direction Opposite(Direction d) { return d == Up ? Down : d == Down ? Up : d == Left ? Right : Left; }
bool Vertical(Direction d) { return d == Up || d == Down; }
// SVG's y grows downwards and its x to the right, so Up and Left are the negative directions.
int Sign(Direction d) { return d == Up || d == Left ? -1 : 1; }

// How far from the middle the strokes of an arm pointing in D lie, across it.
int GapAcross(Direction d) { return Vertical(d) ? DoubleGapX : DoubleGapY; }

// Where, along arm A's axis and relative to the middle, a stroke of A ends.
// Side is the side of A the stroke lies on (for a single stroke: none).
int StrokeEnd(const BoxCharacter& box, Direction a, std::optional<Direction> side)
{
    const Direction across1 = Vertical(a) ? Left : Up;
    const Direction across2 = Opposite(across1);
    // How far from the middle the strokes of a crossing arm lie, measured along A: 0 for a single
    // arm or none, else 2 for a vertical arm and 3 for a horizontal one.
    auto gapOf = [&](Direction p) { return ArmOf(box, p) == Double ? GapAcross(p) : 0; };
    if (side) {
        const Direction near = *side, far = Opposite(*side);
        // An arm leaving on the stroke's own side stops it at the nearer of that arm's strokes, on
        // A's side of the middle. In 0xC9 the right stroke of Down meets Right and ends at +3,
        // which leaves the inside of the corner open.
        if (ArmOf(box, near) != None) return Sign(a) * gapOf(near);
        // With no arm on this side the stroke runs straight on into the opposite arm, so the two
        // halves meet in the middle.
        if (ArmOf(box, Opposite(a)) != None) return 0;
        // The outside of a corner: the stroke passes the middle to reach the farther stroke of the
        // other arm. In 0xC9 the left stroke of Down ends at -3.
        if (ArmOf(box, far) != None) return -Sign(a) * gapOf(far);
        return 0;
    }
    // A single line that continues on the other side crosses whatever lies between, as the
    // horizontal line of 0xD7 does.
    if (ArmOf(box, Opposite(a)) != None) return 0;
    const bool has1 = ArmOf(box, across1) != None, has2 = ArmOf(box, across2) != None;
    // Arms on both sides form a wall, and the line stops at its nearer stroke: in 0xB6, Left ends
    // at -2.
    if (has1 && has2) return Sign(a) * std::max(gapOf(across1), gapOf(across2));
    // At a corner a single line goes on to the farther stroke of the other arm: in 0xBD, Left ends
    // at +2, beyond the middle.
    if (has1) return -Sign(a) * gapOf(across1);
    if (has2) return -Sign(a) * gapOf(across2);
    return 0;
}

// Path commands for the strokes of one box character in the cell at (X, Y).
void AppendBoxPath(const BoxCharacter& box, int x, int y, std::string& path)
{
    const int middleX = x + CellWidth / 2, middleY = y + CellHeight / 2;
    const int overlap = LineWidth / 2; // so that strokes meeting at a corner close it
    for (Direction a : {Up, Down, Left, Right}) {
        const Arm arm = ArmOf(box, a);
        if (arm == None) continue;
        std::vector<std::pair<int, std::optional<Direction>>> strokes; // offset across, side
        if (arm == Single)
            strokes.push_back({0, std::nullopt});
        else {
            const Direction side1 = Vertical(a) ? Left : Up;
            strokes.push_back({-GapAcross(a), side1});
            strokes.push_back({GapAcross(a), Opposite(side1)});
        }
        for (const auto& [offset, side] : strokes) {
            // Taking the overlap off in A's direction lengthens the stroke by 1 past its end, half
            // the width of the stroke it meets. For 0xC9 in the top left cell, with its middle at
            // (5, 10), the two strokes of Down become M3 20V6 and M7 20V12.
            const int end = StrokeEnd(box, a, side) - Sign(a) * overlap;
            if (Vertical(a)) {
                const int edge = a == Up ? y : y + CellHeight;
                path += "M" + std::to_string(middleX + offset) + " " + std::to_string(edge) + "V" +
                        std::to_string(middleY + end);
            } else {
                const int edge = a == Left ? x : x + CellWidth;
                path += "M" + std::to_string(edge) + " " + std::to_string(middleY + offset) + "H" +
                        std::to_string(middleX + end);
            }
        }
    }
}

std::string Rect(int x, int y, int width, int height, std::string_view colour, std::string_view opacity = {})
{
    std::string rect = "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
                       std::to_string(width) + "\" height=\"" + std::to_string(height) + "\" fill=\"" +
                       std::string(colour) + "\"";
    if (!opacity.empty()) rect += " fill-opacity=\"" + std::string(opacity) + "\"";
    return rect + "/>\n";
}

void AppendBackgrounds(const ScreenCells& cells, std::string& svg)
{
    for (int row = 0; row < Rows; ++row) {
        for (int column = 0; column < Columns;) {
            const std::uint8_t back = BackAt(cells, column, row);
            int end = column;
            while (end < Columns && BackAt(cells, end, row) == back)
                ++end;
            // ScreenSvg has already filled the whole picture with colour 0, so such runs need no
            // rectangle.
            if (back != 0)
                svg +=
                    Rect(column * CellWidth, row * CellHeight, (end - column) * CellWidth, CellHeight, Palette(back));
            column = end;
        }
    }
}

void AppendBlocks(const ScreenCells& cells, std::string& svg)
{
    for (int row = 0; row < Rows; ++row) {
        for (int column = 0; column < Columns;) {
            const std::uint8_t code = CharAt(cells, column, row);
            const BlockCharacter* block = BlockOf(code);
            if (block == nullptr) {
                ++column;
                continue;
            }
            const std::uint8_t fore = ForeAt(cells, column, row);
            int end = column + 1;
            // A run of the same block in the same colour is one rectangle
            // where the block spans its cell's width.
            if (block->Width == 2)
                while (end < Columns && CharAt(cells, end, row) == code && ForeAt(cells, end, row) == fore)
                    ++end;
            const int halfWidth = CellWidth / 2, halfHeight = CellHeight / 2;
            // The cells of a run before its last count in full, and the last by the block's own
            // width: three cells of 0xDB give 2 * 10 + 2 * 5 = 30, a lone 0xDD gives 0 + 5.
            svg += Rect(column * CellWidth + block->Left * halfWidth, row * CellHeight + block->Top * halfHeight,
                        (end - column - 1) * CellWidth + block->Width * halfWidth, block->Height * halfHeight,
                        Palette(fore), block->Opacity);
            column = end;
        }
    }
}

void AppendBoxLines(const ScreenCells& cells, std::string& svg)
{
    std::array<std::string, 16> paths;
    for (int row = 0; row < Rows; ++row)
        for (int column = 0; column < Columns; ++column)
            if (const BoxCharacter* box = BoxOf(CharAt(cells, column, row)))
                AppendBoxPath(*box, column * CellWidth, row * CellHeight, paths[ForeAt(cells, column, row)]);
    for (int colour = 0; colour < 16; ++colour)
        if (!paths[colour].empty())
            svg += "<path stroke=\"" + std::string(Palette(static_cast<std::uint8_t>(colour))) + "\" d=\"" +
                   paths[colour] + "\"/>\n";
}

bool DrawnAsText(std::uint8_t code) { return !Blank(code) && BoxOf(code) == nullptr && BlockOf(code) == nullptr; }

void AppendText(const ScreenCells& cells, std::string& svg)
{
    for (int row = 0; row < Rows; ++row) {
        for (int column = 0; column < Columns;) {
            if (!DrawnAsText(CharAt(cells, column, row))) {
                ++column;
                continue;
            }
            const std::uint8_t fore = ForeAt(cells, column, row);
            std::string xs, glyphs;
            int end = column;
            while (end < Columns && DrawnAsText(CharAt(cells, end, row)) && ForeAt(cells, end, row) == fore) {
                // Each glyph gets its own x, so the columns hold whatever the advance width of the
                // viewer's font: columns 3 to 5 give 30 40 50.
                xs += (xs.empty() ? "" : " ") + std::to_string(end * CellWidth);
                glyphs += Utf8FromCp437(std::string(1, static_cast<char>(CharAt(cells, end, row))));
                ++end;
            }
            svg += "<text x=\"" + xs + "\" y=\"" + std::to_string(row * CellHeight + Baseline) + "\" fill=\"" +
                   std::string(Palette(fore)) + "\">" + XmlEscaped(glyphs) + "</text>\n";
            column = end;
        }
    }
}

} // namespace

std::string ScreenText(const ScreenCells& cells)
{
    std::string text;
    for (int row = 0; row < Rows; ++row) {
        std::string line;
        for (int column = 0; column < Columns; ++column) {
            const std::uint8_t code = CharAt(cells, column, row);
            line += Blank(code) ? std::string(" ") : Utf8FromCp437(std::string(1, static_cast<char>(code)));
        }
        // Codes 0 and 255 became spaces above, so they are trimmed here too. A blank row becomes
        // an empty line, which keeps the count at 25.
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        text += line + "\n";
    }
    return text;
}

std::string ScreenSvg(const ScreenCells& cells)
{
    const std::string width = std::to_string(Columns * CellWidth), height = std::to_string(Rows * CellHeight);
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + width + "\" height=\"" + height +
                      "\" viewBox=\"0 0 " + width + " " + height + "\">\n";
    svg += "<rect width=\"" + width + "\" height=\"" + height + "\" fill=\"" + std::string(Palette(0)) + "\"/>\n";
    svg += "<g shape-rendering=\"crispEdges\">\n";
    AppendBackgrounds(cells, svg);
    AppendBlocks(cells, svg);
    // The paths of AppendBoxLines set just their stroke and inherit the rest from this group;
    // without the fill of none, SVG would fill them with black.
    svg +=
        "</g>\n<g fill=\"none\" stroke-width=\"" + std::to_string(LineWidth) + "\" shape-rendering=\"crispEdges\">\n";
    AppendBoxLines(cells, svg);
    svg += "</g>\n<g font-family=\"'DejaVu Sans Mono', Menlo, Consolas, 'Courier New', monospace\" font-size=\"" +
           std::to_string(FontSize) + "\">\n";
    AppendText(cells, svg);
    svg += "</g>\n</svg>\n";
    return svg;
}
