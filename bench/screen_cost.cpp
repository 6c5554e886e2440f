#include "bench/screen_cost.h"

#include "platform/charsets/utf8.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

long CursorMoveBytes(int row, int column)
{
    // ESC [ row ; column H
    return static_cast<long>((std::string("\x1b[") + std::to_string(row) + ";" + std::to_string(column) + "H").size());
}

// With the foreground bases 30 and 90, colour 1 gives ";31", 9 gives ";91", 208 gives ";38;5;208",
// and 0xFF8000 gives ";38;2;255;128;0". The default colour adds nothing, because the sequence
// starts with a reset.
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
    // The leading 0 resets everything, so the length depends on this cell alone: bold red on the
    // default background is ESC [0;1;31m, 9 bytes.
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
        // The first cell of a span pays for its rendition, since a cursor move says nothing about
        // the colours in force.
        if (previous == nullptr || !SameRendition(*previous, cell)) bytes += RenditionBytes(cell);
        std::string glyph;
        AppendUtf8(glyph, cell.Glyph);
        bytes += static_cast<long>(glyph.size());
        previous = &cell;
    }
    return bytes;
}

// ---- The floor ------------------------------------------------------------------

long Digits(int n) { return static_cast<long>(std::to_string(n).size()); }

long GlyphBytes(const ScreenCell& cell)
{
    std::string glyph;
    AppendUtf8(glyph, cell.Glyph);
    return static_cast<long>(glyph.size());
}

bool ShowsFore(const ScreenCell& cell) { return cell.Glyph != U' ' || cell.Reverse || cell.Underline; }

bool LooksAlike(const ScreenCell& a, const ScreenCell& b)
{
    if (a.Glyph != b.Glyph || a.Back != b.Back || a.Blink != b.Blink || a.Reverse != b.Reverse ||
        a.Underline != b.Underline)
        return false;
    return !(ShowsFore(a) || ShowsFore(b)) || (a.Fore == b.Fore && a.Bold == b.Bold);
}

// The shortest SGR parameter for a colour: 3N/9N, 4N/10N, 38;5;N, 38;2;R;G;B.
long ColourParameterBytes(int colour, bool fore)
{
    if (colour == DefaultColour || colour < 8) return 2;
    if (colour < 16) return fore ? 2 : 3;
    if (colour < 256) return 5 + Digits(colour);
    return 7 + Digits((colour >> 16) & 0xFF) + Digits((colour >> 8) & 0xFF) + Digits(colour & 0xFF);
}

// What one SGR sequence from Pen to the look of Cell costs at the least, and
// the pen after it (a blank keeps the pen's foreground and boldness).
long RenditionChange(ScreenCell& pen, const ScreenCell& cell)
{
    const bool fore = ShowsFore(cell);
    std::vector<long> parameters;
    if (fore && pen.Fore != cell.Fore) parameters.push_back(ColourParameterBytes(cell.Fore, true));
    if (pen.Back != cell.Back) parameters.push_back(ColourParameterBytes(cell.Back, false));
    if (fore && pen.Bold != cell.Bold) parameters.push_back(cell.Bold ? 1 : 2);
    if (pen.Blink != cell.Blink) parameters.push_back(cell.Blink ? 1 : 2);
    if (pen.Reverse != cell.Reverse) parameters.push_back(cell.Reverse ? 1 : 2);
    if (pen.Underline != cell.Underline) parameters.push_back(cell.Underline ? 1 : 2);
    const int keptFore = pen.Fore;
    const bool keptBold = pen.Bold;
    pen = cell;
    if (!fore) {
        pen.Fore = keptFore;
        pen.Bold = keptBold;
    }
    if (parameters.empty()) return 0;
    long bytes = 3 + static_cast<long>(parameters.size()) - 1; // ESC [ ... m and the semicolons
    for (const long p : parameters)
        bytes += p;
    return bytes;
}

long RunBytes(const ScreenCell* row, int from, int to) // glyphs of [from, to)
{
    long bytes = 0;
    for (int c = from; c < to; ++c)
        bytes += GlyphBytes(row[c]);
    return bytes;
}

long MoveRightBytes(int count) { return count == 1 ? 3 : 3 + Digits(count); }

// Within one row, from column From to Column: CHA, CR, CUF or CUB, BS, or
// the row's glyphs rewritten (from where the cursor is, or after a CR).
long ColumnMoveBytes(const ScreenCell* row, int from, int column)
{
    if (from == column) return 0;
    long best = column == 0 ? 1 : 3 + Digits(column + 1); // CR, CHA
    if (column > from) {
        best = std::min(best, MoveRightBytes(column - from));
        best = std::min(best, RunBytes(row, from, column));
    } else {
        best = std::min(best, std::min(static_cast<long>(from - column), MoveRightBytes(from - column)));
    }
    return std::min(best, 1 + RunBytes(row, 0, column));
}

// CUP, its parameters left out where they are 1.
long AddressBytes(int row, int column)
{
    if (column == 0) return row == 0 ? 3 : 3 + Digits(row + 1);
    return 4 + (row == 0 ? 0 : Digits(row + 1)) + Digits(column + 1);
}

long RowAddressBytes(int row) { return row == 0 ? 3 : 3 + Digits(row + 1); } // VPA

// From the cursor (Column may be SessionColumns: the wrap waits) to Row, Column.
long MoveBytes(CursorCell at, int row, int column, const ScreenCell* rowCells)
{
    const int from = std::min(at.Column, SessionColumns - 1);
    long best = AddressBytes(row, column);
    if (at.Row == row) return std::min(best, ColumnMoveBytes(rowCells, from, column));
    const int down = row - at.Row;
    if (down == 1 && at.Column >= SessionColumns - 1) best = std::min(best, ColumnMoveBytes(rowCells, 0, column));
    // LFs or CUD down; RI or CUU up.
    const long vertical =
        down > 0 ? std::min(static_cast<long>(down), MoveRightBytes(down)) : (down == -1 ? 2 : MoveRightBytes(-down));
    best = std::min(best, std::min(vertical, RowAddressBytes(row)) + ColumnMoveBytes(rowCells, from, column));
    return best;
}

// The rows after a scroll: the band's rows moved, the vacated ones blank in
// the background of their new last cell (an erase may leave any).
ScreenImage Scrolled(const ScreenImage& before, const ScreenImage& after, const ScrolledBand& band)
{
    ScreenImage moved = before;
    for (int row = band.Top; row <= band.Bottom; ++row) {
        const int from = row + band.Shift;
        for (int column = 0; column < SessionColumns; ++column) {
            ScreenCell& cell = moved[static_cast<std::size_t>(row * SessionColumns + column)];
            if (from >= band.Top && from <= band.Bottom) {
                cell = before[static_cast<std::size_t>(from * SessionColumns + column)];
            } else {
                cell = ScreenCell{};
                cell.Back = after[static_cast<std::size_t>(row * SessionColumns + SessionColumns - 1)].Back;
            }
        }
    }
    return moved;
}

// Cells First..Last of a row written, an unchanged run inside at the cost of
// a move past it where that is less.
long SpanBytes(const ScreenCell* was, const ScreenCell* now, int first, int last, ScreenCell& pen)
{
    long bytes = 0;
    for (int column = first; column <= last;) {
        if (LooksAlike(was[column], now[column])) {
            int end = column;
            while (LooksAlike(was[end], now[end]))
                ++end;
            bytes += std::min(RunBytes(now, column, end), MoveRightBytes(end - column));
            column = end;
            continue;
        }
        bytes += RenditionChange(pen, now[column]) + GlyphBytes(now[column]);
        ++column;
    }
    return bytes;
}

long RowsFloor(const ScreenImage& before, const ScreenImage& after, CursorCell at)
{
    long bytes = 0;
    bool penKnown = false;
    ScreenCell pen;
    for (int row = 0; row < SessionRows; ++row) {
        const ScreenCell* was = before.data() + row * SessionColumns;
        const ScreenCell* now = after.data() + row * SessionColumns;
        int first = -1, last = -1;
        for (int column = 0; column < SessionColumns; ++column)
            if (!LooksAlike(was[column], now[column])) {
                if (first < 0) first = column;
                last = column;
            }
        if (first < 0) continue;
        // The row's end in blanks of one look, which one EL can leave.
        int tail = SessionColumns;
        const ScreenCell& end = now[SessionColumns - 1];
        if (!ShowsFore(end) && !end.Blink)
            while (tail > 0 && LooksAlike(now[tail - 1], end))
                --tail;
        int lastBefore = -1, firstInTail = -1;
        for (int column = first; column <= last; ++column) {
            if (LooksAlike(was[column], now[column])) continue;
            if (column < tail)
                lastBefore = column;
            else if (firstInTail < 0)
                firstInTail = column;
        }
        if (!penKnown) {
            pen = now[first];
            penKnown = true;
        }
        ScreenCell spanPen = pen;
        const long written = MoveBytes(at, row, first, now) + SpanBytes(was, now, first, last, spanPen);
        long best = written;
        CursorCell leaves{row, last + 1};
        if (firstInTail >= 0) {
            // Everything up to the tail written, then one EL from a cell of the tail.
            ScreenCell erasePen = pen;
            long head = 0;
            CursorCell from = at;
            if (lastBefore >= 0) {
                head = MoveBytes(at, row, first, now) + SpanBytes(was, now, first, lastBefore, erasePen);
                from = {row, lastBefore + 1};
            }
            for (int e = tail; e <= firstInTail; ++e) {
                const long erased = head + MoveBytes(from, row, e, now) + 3;
                if (erased < best) {
                    best = erased;
                    leaves = {row, e};
                    spanPen = erasePen;
                }
            }
        }
        bytes += best;
        pen = spanPen;
        at = leaves;
    }
    return bytes;
}

} // namespace

long FloorCost(const ScreenImage& before, const ScreenImage& after, CursorCell cursor, const ScrolledBand& band)
{
    long best = RowsFloor(before, after, cursor);
    const int rows = band.Bottom - band.Top + 1;
    const int count = band.Shift > 0 ? band.Shift : -band.Shift;
    if (count == 0 || count >= rows) return best;
    const ScreenImage moved = Scrolled(before, after, band);
    // LF at the bottom margin (ESC M at the top one) keeps the column; SU and SD keep the cursor.
    const int margin = band.Shift > 0 ? band.Bottom : band.Top;
    const long each = band.Shift > 0 ? 1 : 2;
    const long reach = cursor.Row == margin ? 0
                                            : std::min({static_cast<long>(std::abs(margin - cursor.Row)),
                                                        RowAddressBytes(margin), AddressBytes(margin, 0)});
    best = std::min(best, reach + each * count + RowsFloor(moved, after, {margin, cursor.Column}));
    best = std::min(best, 3 + Digits(count) + RowsFloor(moved, after, cursor));
    return best;
}

ChangeCost ChangedRowsCost(const ScreenImage& before, const ScreenImage& after)
{
    ChangeCost cost;
    for (int row = 0; row < SessionRows; ++row) {
        int first = -1, last = -1;
        for (int column = 0; column < SessionColumns; ++column) {
            const int at = row * SessionColumns + column;
            if (before[at] == after[at]) continue;
            // Changes in columns 3 and 9 give the span 3 to 9; the unchanged cells between them
            // are paid for too.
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
