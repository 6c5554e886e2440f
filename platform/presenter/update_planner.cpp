#include "platform/presenter/update_planner.h"

#include <algorithm>
#include <cstring>

// The viewer repaints all 24 rows in video memory for a one-line move, and
// what the terminal needs for that is one scroll and one row: the planner
// sends only the difference, moving rows the terminal shows already with a
// scroll of just the rows involved, taking the cheapest cursor move the
// terminal has, and setting colours only where they change.
namespace {

constexpr int RowBytes = TextColumns * 2;

// One update under way: what it reads, and what it changes.
struct Update {
    ShownTerminal& Shown;
    const TerminalCapabilities& Caps;
    const PlacedSequences& Placed;
    const TerminalWindow& Window;
    ByteOutput& Out;
};

CellLook LookOf(const Update& u, const std::uint8_t* cell) { return ::LookOf(u.Caps.Looks, cell); }

// ---- What the terminal shows -----------------------------------------------------

// Whether the terminal shows Cell (of the page) at Column of Row already,
// as far as anything shows of it.
bool CellRight(const Update& u, int row, int column, const std::uint8_t* cell)
{
    switch (u.Shown.Rows[row]) {
    case RowState::Painted: {
        const std::uint8_t* shown = u.Shown.Cells.data() + row * RowBytes + 2 * column;
        return (shown[0] == cell[0] && shown[1] == cell[1]) || LooksAlike(LookOf(u, shown), LookOf(u, cell));
    }
    case RowState::Blank: return LooksAlike({' ', u.Shown.RowBlank[row]}, LookOf(u, cell));
    case RowState::Unknown: break;
    }
    return false;
}

// Whether the terminal holds Cell exactly, its invisible foreground too;
// only for a cell CellRight found right.
bool CellExact(const Update& u, int row, int column, const std::uint8_t* cell)
{
    if (u.Shown.Rows[row] == RowState::Blank) return LookOf(u, cell).Look == u.Shown.RowBlank[row];
    const std::uint8_t* shown = u.Shown.Cells.data() + row * RowBytes + 2 * column;
    return shown[0] == cell[0] && shown[1] == cell[1] && !u.Shown.Loose[row][column];
}

bool RowRight(const Update& u, int row, const std::uint8_t* page)
{
    return u.Shown.Rows[row] == RowState::Painted &&
           std::memcmp(page + row * RowBytes, u.Shown.Cells.data() + row * RowBytes, RowBytes) == 0;
}

// ---- Cursor motion -------------------------------------------------------------

bool CanStepDown(const Update& u)
{
    const ShownTerminal& s = u.Shown;
    return s.At.Known && u.Caps.CursorDown.Present && s.RegionTop != RegionUnknown && s.At.Row != s.RegionBottom &&
           u.Window.OriginRow + s.At.Row + 1 < u.Window.Rows;
}

Sequence CheapestMove(const Update& u, int row, int column)
{
    const CursorPlace& at = u.Shown.At;
    const SequenceCache& cached = u.Caps.Cached;
    const PlacedSequences& placed = u.Placed;
    Sequence best;
    auto consider = [&best](const Sequence& s) {
        if (s.Length < best.Length) best = s;
    };
    if (at.Known && at.Row == row) {
        if (column == 0) consider(placed.CarriageReturn);
        if (column == at.Column + 1) consider(cached.CursorRight);
        consider(placed.ColumnAddress[column]);
        if (column > at.Column) consider(cached.Right[column - at.Column]);
    }
    // The step down may or may not return to column 1; the column follows.
    if (row == at.Row + 1 && CanStepDown(u)) {
        if (column == 0) consider(placed.ReturnAndDown);
        if (best.Length > cached.CursorDown.Length + 1) consider(Join(cached.CursorDown, placed.ColumnAddress[column]));
    }
    if (at.Known && at.Column == column) consider(placed.RowAddress[row]);
    if (row == 0 && column == 0) consider(placed.CursorHome);
    if (column == 0)
        consider(placed.RowStart[row]);
    else if (best.Length > cached.ShortestCursorAddress)
        consider(Expand(u.Caps.CursorAddress, 2, u.Window.OriginRow + row, u.Window.OriginColumn + column));
    return best;
}

void MoveTo(Update& u, int row, int column)
{
    CursorPlace& at = u.Shown.At;
    if (at.Known && at.Row == row && at.Column == column) return;
    const Sequence move = CheapestMove(u, row, column);
    if (move.Length != INT_MAX)
        PutSequence(u.Out, move);
    else
        PutCapability(u.Out,
                      ExpandedText(u.Caps.CursorAddress, u.Window.OriginRow + row, u.Window.OriginColumn + column));
    at = {true, row, column};
}

// ---- Attributes ----------------------------------------------------------------

// A sequence too long for the cache is expanded each time: only a
// terminal's own setaf or setf can make one.
void PutColour(Update& u, const Sequence& cached, int colour, bool fore)
{
    const CapabilityString& ansi = fore ? u.Caps.Foreground : u.Caps.Background;
    const CapabilityString& ibm = fore ? u.Caps.IbmForeground : u.Caps.IbmBackground;
    if (cached.Length != INT_MAX)
        PutSequence(u.Out, cached);
    else if (ansi.Present)
        PutCapability(u.Out,
                      ExpandedText(ansi, u.Caps.Way == ColourWay::Cube ? CubeIndexOf(colour) : AnsiColour(colour)));
    else if (ibm.Present)
        PutCapability(u.Out, ExpandedText(ibm, colour));
}

void ResetPen(Update& u)
{
    PutCapability(u.Out, u.Caps.AttributesOff.Get());
    u.Shown.Pen = Rendition{};
    u.Shown.PenKnown = true;
}

bool NeedsReset(const Rendition& pen, const Rendition& want)
{
    return (pen.Bold && !want.Bold) || (pen.Blink && !want.Blink) || (pen.Reverse && !want.Reverse) ||
           (pen.Underline && !want.Underline) || (want.Fore < 0 && pen.Fore >= 0) || (want.Back < 0 && pen.Back >= 0);
}

// Only what differs is sent; an attribute is switched off by a full reset.
void SetPen(Update& u, const Rendition& want)
{
    const Rendition& pen = u.Shown.Pen;
    if (u.Shown.PenKnown && pen == want) return;
    if (!u.Shown.PenKnown || NeedsReset(pen, want)) ResetPen(u);
    if (want.Bold && !pen.Bold) PutCapability(u.Out, u.Caps.Bold.Get());
    if (want.Blink && !pen.Blink) PutCapability(u.Out, u.Caps.Blink.Get());
    if (want.Reverse && !pen.Reverse) PutCapability(u.Out, u.Caps.Reverse.Get());
    if (want.Underline && !pen.Underline) PutCapability(u.Out, u.Caps.Underline.Get());
    const SequenceCache& cached = u.Caps.Cached;
    if (want.Fore >= 0 && want.Fore != pen.Fore) {
        const bool afterBright = pen.Fore >= 8 && want.Fore < 8;
        PutColour(u, afterBright ? cached.ForegroundAfterBright[want.Fore] : cached.Foreground[want.Fore & 15],
                  want.Fore, true);
    }
    if (want.Back >= 0 && want.Back != pen.Back) PutColour(u, cached.Background[want.Back & 7], want.Back, false);
    u.Shown.Pen = want;
}

// The pen a cell is written or erased with: a blank that shows no foreground
// keeps the pen's foreground and boldness, or none when the pen is reset anyway.
Rendition PenFor(const Update& u, const CellLook& want)
{
    if (ShowsForeground(want)) return want.Look;
    Rendition pen = want.Look;
    if (u.Shown.PenKnown) {
        pen.Fore = u.Shown.Pen.Fore;
        pen.Bold = u.Shown.Pen.Bold;
        if (!NeedsReset(u.Shown.Pen, pen)) return pen;
    }
    pen.Fore = -1;
    pen.Bold = false;
    return pen;
}

// What an erase or a scroll leaves behind with the current pen: blanks in the
// pen's colours where the terminal erases in them, and never an attribute.
Rendition ErasedLook(const Update& u)
{
    Rendition erased;
    if (u.Caps.Colour && u.Caps.BackColourErase && u.Shown.PenKnown) {
        erased.Fore = u.Shown.Pen.Fore;
        erased.Back = u.Shown.Pen.Back;
    }
    return erased;
}

// Whether an erase with the pen set for blanks of Want leaves blanks that
// look like them (a blank's boldness shows nothing).
bool ErasableAs(const Update& u, const Rendition& want)
{
    if (want.Blink || want.Reverse || want.Underline) return false;
    return u.Caps.Colour ? u.Caps.BackColourErase : true;
}

// The terminal's scroll region and everything outside the page must stay
// untouched by an erase: only when the page is as wide as the terminal may a
// line be erased to its end, or a scroll leave the pen's colours behind.
bool PageFillsWidth(const Update& u) { return u.Window.Columns == TextColumns; }

// ---- Painting rows -------------------------------------------------------------

void PutGlyph(Update& u, std::uint8_t code)
{
    const GlyphBytes& glyph = GlyphOf(code);
    for (int i = 0; i < glyph.Length; ++i)
        PutByte(u.Out, glyph.Bytes[i]);
}

// Writing the terminal's very last cell would scroll a terminal that wraps at
// once; that one cell is left as it is.
bool LastCellUnsafe(const Update& u, int row, int column)
{
    return u.Caps.AutoMargins && !u.Caps.EatsNewline && u.Window.OriginRow + row == u.Window.Rows - 1 &&
           u.Window.OriginColumn + column == u.Window.Columns - 1;
}

// A sequence too long for the cache still costs something when weighed: a
// count that is never worth it, and that sums without overflowing.
constexpr int TooLong = 1 << 20;

int CostOf(const Sequence& sequence) { return sequence.Length == INT_MAX ? TooLong : sequence.Length; }

// The cursor address to a page cell, expanded as it is sent: what a move
// too long for the cache costs.
int CursorAddressLength(const Update& u, int row, int column)
{
    const char* move = ExpandedText(u.Caps.CursorAddress, u.Window.OriginRow + row, u.Window.OriginColumn + column);
    return move != nullptr ? static_cast<int>(std::strlen(move)) : TooLong;
}

// What MoveTo sends to get there.
int MoveCost(const Update& u, int row, int column)
{
    const int cheapest = CheapestMove(u, row, column).Length;
    return cheapest != INT_MAX ? cheapest : CursorAddressLength(u, row, column);
}

// What rewriting cells From..To-1 with the pen as it is costs, counted up
// to Limit; INT_MAX when one of them would show otherwise.
int RewriteCost(const Update& u, const std::uint8_t* cells, int from, int to, int limit)
{
    if (!u.Shown.PenKnown) return INT_MAX;
    int bytes = 0;
    for (int c = from; c < to && bytes <= limit; ++c) {
        const CellLook look = LookOf(u, cells + 2 * c);
        if (!LooksAlike({look.Code, u.Shown.Pen}, look)) return INT_MAX;
        bytes += GlyphOf(look.Code).Length;
    }
    return bytes;
}

void Rewrite(Update& u, int row, int from, int to, const std::uint8_t* cells)
{
    for (int c = from; c < to; ++c) {
        const CellLook look = LookOf(u, cells + 2 * c);
        PutGlyph(u, look.Code);
        u.Shown.Loose[row][c] = !(u.Shown.Pen == look.Look);
    }
    u.Shown.At = {true, row, to};
}

// Gets to Column of Row, rewriting the right cells in between (or from the
// row's start) when that costs less than moving past them.
void GoToCell(Update& u, int row, int column, const std::uint8_t* cells)
{
    const CursorPlace& at = u.Shown.At;
    if (at.Known && at.Row == row && at.Column == column) return;
    const int cost = MoveCost(u, row, column);
    if (at.Known && at.Row == row && at.Column < column) {
        if (RewriteCost(u, cells, at.Column, column, cost) <= cost) {
            Rewrite(u, row, at.Column, column, cells);
            return;
        }
    } else if (column > 0 && !(at.Known && at.Row == row)) {
        const int start = MoveCost(u, row, 0);
        if (start < cost) {
            const int bytes = RewriteCost(u, cells, 0, column, cost - start);
            if (bytes != INT_MAX && start + bytes < cost) {
                MoveTo(u, row, 0);
                Rewrite(u, row, 0, column, cells);
                return;
            }
        }
    }
    MoveTo(u, row, column);
}

// Where the row ends in blanks of one look that an erase to the end of the
// line can leave; TextColumns when it cannot.
int ErasableTail(const Update& u, const std::uint8_t* cells)
{
    if (!u.Caps.ClearToEnd.Present || !PageFillsWidth(u)) return TextColumns;
    const std::uint8_t* last = cells + RowBytes - 2;
    const CellLook look = LookOf(u, last);
    if (ShowsForeground(look) || !ErasableAs(u, look.Look)) return TextColumns;
    int tail = TextColumns - 1;
    while (tail > 0 && LooksAlike(LookOf(u, cells + 2 * (tail - 1)), look))
        --tail;
    return tail;
}

void PaintRow(Update& u, int row, const std::uint8_t* page)
{
    const std::uint8_t* cells = page + row * RowBytes;
    std::bitset<TextColumns>& loose = u.Shown.Loose[row];
    // Cells right as they show keep what the terminal holds.
    for (int column = 0; column < TextColumns; ++column) {
        const std::uint8_t* cell = cells + 2 * column;
        if (CellRight(u, row, column, cell)) loose[column] = !CellExact(u, row, column, cell);
    }
    const int tail = ErasableTail(u, cells);
    bool tailWeighed = false;
    for (int column = 0; column < TextColumns; ++column) {
        if (CellRight(u, row, column, cells + 2 * column)) continue;
        if (LastCellUnsafe(u, row, column)) {
            loose[column] = true;
            continue;
        }
        const CellLook want = LookOf(u, cells + 2 * column);
        if (column >= tail && !tailWeighed) {
            tailWeighed = true;
            int wrong = 0;
            for (int c = column; c < TextColumns; ++c)
                if (!CellRight(u, row, c, cells + 2 * c)) ++wrong;
            if (wrong > static_cast<int>(std::strlen(u.Caps.ClearToEnd.Get()))) {
                GoToCell(u, row, column, cells);
                SetPen(u, PenFor(u, want));
                PutCapability(u.Out, u.Caps.ClearToEnd.Get());
                const Rendition erased = ErasedLook(u);
                for (int c = column; c < TextColumns; ++c)
                    loose[c] = !(LookOf(u, cells + 2 * c).Look == erased);
                break;
            }
        }
        GoToCell(u, row, column, cells);
        SetPen(u, PenFor(u, want));
        PutGlyph(u, want.Code);
        loose[column] = !(u.Shown.Pen == want.Look);
        // At the terminal's margin the cursor may have wrapped or not.
        if (++u.Shown.At.Column >= TextColumns && u.Window.OriginColumn + TextColumns >= u.Window.Columns)
            u.Shown.At.Known = false;
    }
    std::memcpy(u.Shown.Cells.data() + row * RowBytes, cells, RowBytes);
    u.Shown.Rows[row] = RowState::Painted;
}

// ---- Scrolling -----------------------------------------------------------------

void SetScrollRegion(Update& u, int top, int bottom)
{
    ShownTerminal& s = u.Shown;
    if (s.RegionTop == top && s.RegionBottom == bottom) return;
    PutCapability(u.Out, ExpandedText(u.Caps.ScrollRegion, u.Window.OriginRow + top, u.Window.OriginRow + bottom));
    s.RegionTop = top;
    s.RegionBottom = bottom;
    s.At.Known = false;
}

void ResetScrollRegion(Update& u)
{
    if (!u.Caps.ScrollRegion.Present) return;
    SetScrollRegion(u, -u.Window.OriginRow, u.Window.Rows - 1 - u.Window.OriginRow);
}

bool RegionIsWholeTerminal(const Update& u)
{
    return u.Shown.RegionTop == -u.Window.OriginRow && u.Shown.RegionBottom == u.Window.Rows - 1 - u.Window.OriginRow;
}

bool CanScroll(const Update& u, int shift)
{
    const TerminalCapabilities& caps = u.Caps;
    if (!caps.ScrollRegion.Present || (caps.AutoMargins && !caps.EatsNewline)) return false;
    return shift > 0 ? (caps.ScrollForward.Present || caps.ParmIndex.Present)
                     : (caps.ScrollReverse.Present || caps.ParmReverseIndex.Present);
}

// Rows Top..Bottom move up by Shift rows (down when negative); the vacated
// rows are left blank in Erase's colours (-1: the terminal's default ones).
struct ScrollPlan {
    int Top = 0, Bottom = 0, Shift = 0;
    Rendition Erase;
    std::array<bool, TextRows> Arrives{}; // rows the scroll brings into place
};

int ScrollCost(const Update& u, const ScrollPlan& plan)
{
    const int count = plan.Shift > 0 ? plan.Shift : -plan.Shift;
    int cost = u.Shown.RegionTop == plan.Top && u.Shown.RegionBottom == plan.Bottom
                   ? 0
                   : CostOf(Expand(u.Caps.ScrollRegion, 2, plan.Top, plan.Bottom));
    const int margin = plan.Shift > 0 ? plan.Bottom : plan.Top;
    const Sequence& start = u.Placed.RowStart[margin];
    cost += start.Length != INT_MAX ? start.Length : CursorAddressLength(u, margin, 0);
    const Sequence& one = plan.Shift > 0 ? u.Caps.Cached.ScrollForward : u.Caps.Cached.ScrollReverse;
    const CapabilityString& many = plan.Shift > 0 ? u.Caps.ParmIndex : u.Caps.ParmReverseIndex;
    if ((count > 1 || one.Length == INT_MAX) && many.Present) return cost + CostOf(Expand(many, 1, count));
    return cost + count * CostOf(one);
}

// A row weighs the cells it shows besides the blanks of its end: roughly
// what painting it costs. Light rows (an empty line, a rule) are cheap to
// paint and match anywhere, so they do not suggest a scroll on their own.
constexpr int MinimumRowWeight = 16;

int RowWeight(const std::uint8_t* row)
{
    std::array<std::uint16_t, TextColumns> cells;
    std::memcpy(cells.data(), row, RowBytes);
    int weight = 0;
    for (int c = 0; c < TextColumns - 1; ++c)
        weight += cells[c] != cells[TextColumns - 1];
    return weight;
}

std::uint64_t RowHash(const std::uint8_t* row)
{
    std::uint64_t hash = 0;
    for (int at = 0; at < RowBytes; at += 8) {
        std::uint64_t word;
        std::memcpy(&word, row + at, sizeof word);
        hash = (hash ^ word) * 0x9E3779B97F4A7C15ull;
    }
    return hash ^ (hash >> 29);
}

// Rows of the page that the terminal shows already, one shift away.
struct ScrollCandidate {
    ScrollPlan Plan;
    int Gain = 0;
    bool Unsure = false; // rows in the band that neither arrive nor come back blank
};

struct PageRows {
    const std::uint8_t* Page;
    std::array<bool, TextRows> Changed;
    std::array<std::uint64_t, TextRows> Hash;
    std::array<int, TextRows> Weight;
};

bool Arrives(const Update& u, const PageRows& rows, int row, int from)
{
    return rows.Changed[row] && u.Shown.Rows[from] == RowState::Painted && rows.Hash[row] == u.Shown.Hash[from] &&
           std::memcmp(rows.Page + row * RowBytes, u.Shown.Cells.data() + from * RowBytes, RowBytes) == 0;
}

// The colours the vacated rows come back in: those of the first one's last
// cell, most often the background of a row's end.
Rendition VacatedLook(const Update& u, const PageRows& rows, int firstVacated)
{
    const CellLook last = LookOf(u, rows.Page + firstVacated * RowBytes + RowBytes - 2);
    if (u.Caps.Colour && PageFillsWidth(u) && last.Code == ' ' && ErasableAs(u, last.Look)) return last.Look;
    return Rendition{};
}

ScrollCandidate Evaluate(const Update& u, const PageRows& rows, int shift)
{
    ScrollCandidate candidate;
    ScrollPlan& plan = candidate.Plan;
    plan = {TextRows, -1, shift, Rendition{}, {}};
    std::array<bool, TextRows>& matched = plan.Arrives;
    for (int t = 0; t < TextRows; ++t) {
        const int s = t + shift;
        if (s < 0 || s >= TextRows || !Arrives(u, rows, t, s)) continue;
        matched[t] = true;
        candidate.Gain += rows.Weight[t];
        plan.Top = std::min(plan.Top, std::min(t, s));
        plan.Bottom = std::max(plan.Bottom, std::max(t, s));
    }
    const int count = shift > 0 ? shift : -shift;
    const int firstVacated = shift > 0 ? plan.Bottom - count + 1 : plan.Top;
    for (int t = plan.Top; t <= plan.Bottom; ++t) {
        if (matched[t]) continue;
        const bool vacated = t >= firstVacated && t < firstVacated + count;
        if (!rows.Changed[t])
            candidate.Gain -= rows.Weight[t]; // right before, moved away by the scroll
        else if (!vacated)
            candidate.Unsure = true;
    }
    plan.Erase = VacatedLook(u, rows, firstVacated);
    candidate.Gain -= ScrollCost(u, plan);
    return candidate;
}

// The viewer's moves by one line: nearly every changed row stands on the
// terminal already, one row off. This finds them without the general search,
// which costs more than the whole rest of such an update.
bool OneLineScroll(const Update& u, const PageRows& rows, ScrollPlan& plan)
{
    for (const int shift : {1, -1}) {
        if (!CanScroll(u, shift)) continue;
        plan = {TextRows, -1, shift, Rendition{}, {}};
        int changed = 0, matched = 0;
        bool weighty = false;
        for (int t = 0; t < TextRows; ++t) {
            if (!rows.Changed[t]) continue;
            ++changed;
            const int s = t + shift;
            if (s < 0 || s >= TextRows || u.Shown.Rows[s] != RowState::Painted ||
                std::memcmp(rows.Page + t * RowBytes, u.Shown.Cells.data() + s * RowBytes, RowBytes) != 0)
                continue;
            plan.Arrives[t] = true;
            ++matched;
            weighty = weighty || RowWeight(rows.Page + t * RowBytes) >= MinimumRowWeight;
            plan.Top = std::min(plan.Top, std::min(t, s));
            plan.Bottom = std::max(plan.Bottom, std::max(t, s));
        }
        if (matched < 4 || matched + 2 < changed || !weighty) continue;
        // Every other row of the band is the one the scroll clears.
        const int vacated = shift > 0 ? plan.Bottom : plan.Top;
        bool clean = true;
        for (int t = plan.Top; t <= plan.Bottom && clean; ++t)
            clean = plan.Arrives[t] || t == vacated;
        if (!clean) continue;
        plan.Erase = VacatedLook(u, rows, vacated);
        return true;
    }
    return false;
}

// The two scrolls that look to save the most, best first; how many save anything.
int PlanScrolls(const Update& u, const PageRows& rows, std::array<ScrollCandidate, 2>& best)
{
    std::array<bool, 2 * TextRows> tried{};
    int count = 0;
    for (int r = 0; r < TextRows; ++r) {
        if (!rows.Changed[r] || rows.Weight[r] < MinimumRowWeight) continue;
        for (int source = 0; source < TextRows; ++source) {
            const int shift = source - r;
            if (shift == 0 || tried[shift + TextRows] || !Arrives(u, rows, r, source)) continue;
            tried[shift + TextRows] = true;
            if (!CanScroll(u, shift)) continue;
            const ScrollCandidate candidate = Evaluate(u, rows, shift);
            if (candidate.Gain <= 0 || (count == 2 && candidate.Gain <= best[1].Gain)) continue;
            if (count == 0 || candidate.Gain > best[0].Gain) {
                best[1] = best[0];
                best[0] = candidate;
            } else {
                best[1] = candidate;
            }
            count = std::min(count + 1, 2);
        }
    }
    return count;
}

void MoveRow(ShownTerminal& s, int to, int from)
{
    std::memcpy(s.Cells.data() + to * RowBytes, s.Cells.data() + from * RowBytes, RowBytes);
    s.Rows[to] = s.Rows[from];
    s.RowBlank[to] = s.RowBlank[from];
    s.Hash[to] = s.Hash[from];
    s.Loose[to] = s.Loose[from];
}

void Scroll(Update& u, const ScrollPlan& plan)
{
    // The vacated rows take the pen's colours, or the default ones. Some
    // terminals erase with the pen's attributes too: a monochrome page relies
    // on plain blanks, so the pen goes plain first.
    const Rendition& pen = u.Shown.Pen;
    if (plan.Erase.Back >= 0)
        SetPen(u, PenFor(u, {' ', plan.Erase}));
    else if (!u.Shown.PenKnown || ((pen.Back >= 0 || pen.Bold || pen.Blink || pen.Reverse || pen.Underline) &&
                                   (u.Caps.BackColourErase || !u.Caps.Colour)))
        ResetPen(u);
    const Rendition erased = ErasedLook(u);

    SetScrollRegion(u, plan.Top, plan.Bottom);
    const int count = plan.Shift > 0 ? plan.Shift : -plan.Shift;
    const CapabilityString& one = plan.Shift > 0 ? u.Caps.ScrollForward : u.Caps.ScrollReverse;
    const CapabilityString& many = plan.Shift > 0 ? u.Caps.ParmIndex : u.Caps.ParmReverseIndex;
    // A scroll keeps the cursor's column: on the margin's row it stays where it is.
    const int margin = plan.Shift > 0 ? plan.Bottom : plan.Top;
    if (!u.Shown.At.Known || u.Shown.At.Row != margin) MoveTo(u, margin, 0);
    const int column = u.Shown.At.Column;
    if ((count > 1 || !one.Present) && many.Present)
        PutCapability(u.Out, ExpandedText(many, count));
    else
        for (int i = 0; i < count; ++i)
            PutCapability(u.Out, one.Get());
    u.Shown.At = {true, margin, column};

    ShownTerminal& s = u.Shown;
    if (plan.Shift > 0) {
        for (int r = plan.Top; r + plan.Shift <= plan.Bottom; ++r)
            MoveRow(s, r, r + plan.Shift);
    } else {
        for (int r = plan.Bottom; r + plan.Shift >= plan.Top; --r)
            MoveRow(s, r, r + plan.Shift);
    }
    const int vacatedFrom = plan.Shift > 0 ? plan.Bottom - count + 1 : plan.Top;
    for (int r = vacatedFrom; r < vacatedFrom + count; ++r) {
        s.Rows[r] = RowState::Blank;
        s.RowBlank[r] = erased;
    }
}

// ---- One update ----------------------------------------------------------------

// The page's changed rows, after the scroll if there is one.
void PaintChanges(Update& u, const PageRows& rows, const ScrollPlan* plan)
{
    std::array<bool, TextRows> changed = rows.Changed;
    if (plan != nullptr) {
        Scroll(u, *plan);
        for (int r = plan->Top; r <= plan->Bottom; ++r)
            changed[r] = !plan->Arrives[r] && !RowRight(u, r, rows.Page);
    }
    for (int r = 0; r < TextRows; ++r) {
        if (!changed[r]) continue;
        PaintRow(u, r, rows.Page);
        u.Shown.Hash[r] = RowHash(rows.Page + r * RowBytes);
    }
}

// What PaintChanges would send, counted on a copy of what is shown.
std::size_t BytesToPaint(const Update& u, const PageRows& rows, const ScrollPlan* plan)
{
    ShownTerminal trial = u.Shown;
    ByteOutput counter;
    Update dry{trial, u.Caps, u.Placed, u.Window, counter};
    PaintChanges(dry, rows, plan);
    return counter.Total;
}

void PresentPage(Update& u, const std::uint8_t* page)
{
    PageRows rows{page, {}, {}, {}};
    bool anyChanged = false;
    for (int r = 0; r < TextRows; ++r) {
        rows.Changed[r] = !RowRight(u, r, page);
        anyChanged = anyChanged || rows.Changed[r];
    }
    if (!anyChanged) return;
    ScrollPlan quick;
    if (OneLineScroll(u, rows, quick)) {
        PaintChanges(u, rows, &quick);
        return;
    }
    for (int r = 0; r < TextRows; ++r) {
        if (rows.Changed[r]) rows.Hash[r] = RowHash(page + r * RowBytes);
        rows.Weight[r] = RowWeight(page + r * RowBytes);
    }
    std::array<ScrollCandidate, 2> plans;
    const int planned = PlanScrolls(u, rows, plans);
    const ScrollPlan* chosen = planned > 0 ? &plans[0].Plan : nullptr;
    // Where the estimate cannot tell, what would be sent decides: a second
    // scroll close behind the first, or a band holding rows that the scroll
    // neither brings nor clears. Counting costs a paint or two, so a clear
    // winner goes ahead at once.
    const int contenders = planned == 2 && 2 * plans[1].Gain > plans[0].Gain ? 2 : 1;
    if (planned > 0 && (contenders == 2 || plans[0].Unsure)) {
        std::size_t least = BytesToPaint(u, rows, nullptr);
        chosen = nullptr;
        for (int i = 0; i < contenders; ++i) {
            const std::size_t bytes = BytesToPaint(u, rows, &plans[i].Plan);
            if (bytes < least) {
                least = bytes;
                chosen = &plans[i].Plan;
            }
        }
    }
    PaintChanges(u, rows, chosen);
}

// Everything from scratch: a cleared terminal, black where the page is all
// there is to see.
void ClearTerminal(Update& u)
{
    if (!RegionIsWholeTerminal(u)) ResetScrollRegion(u);
    ResetPen(u);
    ShownTerminal& s = u.Shown;
    if (!u.Caps.ClearAll.Present) {
        s.Rows.fill(RowState::Unknown);
        return;
    }
    if (u.Caps.Colour && u.Caps.BackColourErase && u.Window.Columns == TextColumns && u.Window.Rows == TextRows) {
        Rendition black;
        black.Fore = black.Back = 0;
        SetPen(u, black);
    }
    PutCapability(u.Out, u.Caps.ClearAll.Get());
    s.At = {u.Window.OriginRow == 0 && u.Window.OriginColumn == 0, 0, 0}; // the terminal's home, not the page's
    s.Rows.fill(RowState::Blank);
    s.RowBlank.fill(ErasedLook(u));
}

// A shown cursor shows the foreground of the cell under it too (a block
// cursor swaps the colours): that cell must hold its exact look.
void MakeCursorCellExact(Update& u, const PageToShow& page)
{
    const int row = page.CursorRow, column = page.CursorColumn;
    ShownTerminal& s = u.Shown;
    if (s.Rows[row] != RowState::Painted || !s.Loose[row][column] || LastCellUnsafe(u, row, column)) return;
    const CellLook want = LookOf(u, page.Cells + row * RowBytes + 2 * column);
    MoveTo(u, row, column);
    SetPen(u, want.Look);
    PutGlyph(u, want.Code);
    s.Loose[row][column] = false;
    if (++s.At.Column >= TextColumns && u.Window.OriginColumn + TextColumns >= u.Window.Columns) s.At.Known = false;
}

void Plan(Update& u, const PageToShow& page)
{
    if (!u.Shown.Valid) ClearTerminal(u);
    u.Shown.Valid = true;
    PresentPage(u, page.Cells);
    if (page.CursorShown) {
        MakeCursorCellExact(u, page);
        MoveTo(u, page.CursorRow, page.CursorColumn);
    }
}

// Capabilities placed at another origin: the sequences for this one are
// expanded for the update, which costs more than the update itself.
[[gnu::noinline]] void PlanElsewhere(ShownTerminal& shown, const PageToShow& page, const TerminalCapabilities& caps,
                                     const TerminalWindow& window, ByteOutput& out)
{
    const PlacedSequences placed = SequencesPlacedAt(caps, window.OriginRow, window.OriginColumn);
    Update u{shown, caps, placed, window, out};
    Plan(u, page);
}

} // namespace

TerminalWindow WindowOfSize(int rows, int columns)
{
    TerminalWindow window;
    window.Rows = rows;
    window.Columns = columns;
    window.OriginRow = rows > TextRows ? (rows - TextRows) / 2 : 0;
    window.OriginColumn = columns > TextColumns ? (columns - TextColumns) / 2 : 0;
    return window;
}

void PlanUpdate(ShownTerminal& shown, const PageToShow& page, const TerminalCapabilities& capabilities,
                const TerminalWindow& window, ByteOutput& out)
{
    if (capabilities.Placed.OriginRow != window.OriginRow || capabilities.Placed.OriginColumn != window.OriginColumn) {
        PlanElsewhere(shown, page, capabilities, window, out);
        return;
    }
    Update u{shown, capabilities, capabilities.Placed, window, out};
    Plan(u, page);
}

void PlanHandBack(ShownTerminal& shown, const TerminalCapabilities& capabilities, const TerminalWindow& window,
                  ByteOutput& out)
{
    // Nothing placed is sent: the region's reset is expanded as it goes.
    Update u{shown, capabilities, capabilities.Placed, window, out};
    if (!RegionIsWholeTerminal(u)) ResetScrollRegion(u);
    if (!shown.PenKnown || !(shown.Pen == Rendition{})) PutCapability(out, capabilities.AttributesOff.Get());
    ForgetShownTerminal(shown);
}
