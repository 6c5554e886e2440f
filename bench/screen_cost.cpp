#include "bench/screen_cost.h"

#include "platform/charsets/utf8.h"

#include <string>

namespace {

long CursorMoveBytes(int row, int column)
{
    // ESC [ row ; column H
    return static_cast<long>((std::string("\x1b[") + std::to_string(row) + ";" + std::to_string(column) + "H").size());
}

std::string ColourParameter(int colour, int normalBase, int brightBase)
{
    if (colour == DefaultColour) return {};
    if (colour < 8) return std::string(";") + std::to_string(normalBase + colour);
    if (colour < 16) return std::string(";") + std::to_string(brightBase + colour - 8);
    if (colour < 256) return std::string(";") + std::to_string(normalBase + 8) + ";5;" + std::to_string(colour);
    return std::string(";") + std::to_string(normalBase + 8) + ";2;" + std::to_string((colour >> 16) & 0xFF) + ";" +
           std::to_string((colour >> 8) & 0xFF) + ";" + std::to_string(colour & 0xFF);
}

long RenditionBytes(const ScreenCell& cell)
{
    std::string sgr = "\x1b[0";
    if (cell.Bold) sgr += ";1";
    if (cell.Underline) sgr += ";4";
    if (cell.Blink) sgr += ";5";
    if (cell.Reverse) sgr += ";7";
    sgr += ColourParameter(cell.Fore, 30, 90);
    sgr += ColourParameter(cell.Back, 40, 100);
    sgr += "m";
    return static_cast<long>(sgr.size());
}

bool SameRendition(const ScreenCell& a, const ScreenCell& b)
{
    return a.Fore == b.Fore && a.Back == b.Back && a.Bold == b.Bold && a.Blink == b.Blink && a.Reverse == b.Reverse &&
           a.Underline == b.Underline;
}

// Cells First..Last (0-based) of one row, the first one after a cursor move.
long RowSpanCost(const ScreenImage& screen, int row, int first, int last)
{
    long bytes = CursorMoveBytes(row + 1, first + 1);
    const ScreenCell* previous = nullptr;
    for (int column = first; column <= last; ++column) {
        const ScreenCell& cell = screen[row * SessionColumns + column];
        if (previous == nullptr || !SameRendition(*previous, cell)) bytes += RenditionBytes(cell);
        std::string glyph;
        AppendUtf8(glyph, cell.Glyph);
        bytes += static_cast<long>(glyph.size());
        previous = &cell;
    }
    return bytes;
}

} // namespace

ChangeCost ChangedRowsCost(const ScreenImage& before, const ScreenImage& after)
{
    ChangeCost cost;
    for (int row = 0; row < SessionRows; ++row) {
        int first = -1, last = -1;
        for (int column = 0; column < SessionColumns; ++column) {
            const int at = row * SessionColumns + column;
            if (before[at] == after[at]) continue;
            if (first < 0) first = column;
            last = column;
        }
        if (first < 0) continue;
        ++cost.ChangedRows;
        cost.Bytes += RowSpanCost(after, row, first, last);
    }
    return cost;
}

long FullScreenCost(const ScreenImage& screen)
{
    long bytes = 0;
    for (int row = 0; row < SessionRows; ++row)
        bytes += RowSpanCost(screen, row, 0, SessionColumns - 1);
    return bytes;
}
