/*
 * Checks the screen presenter by playing its output into a strict terminal model and comparing the
 * model with the page that was to be shown. StartCheck must succeed first: it loads the terminal
 * entry and builds the model. RunStep then alters the scenario's page, cursor or window at random,
 * PresentAndCompare plans an update and feeds its bytes to the model, and CompareWithPage looks at
 * the cells. The presenter's record of what is shown and the model itself live side by side in
 * PresenterCheck, so a resize or restart has to treat both. Faults come back as text, an empty
 * string meaning none.
 */
#include "support/presenter_check.h"

#include "platform/charsets/cp437.h"
#include "platform/pc/vga_palette.h"

#include <algorithm>
#include <cstdio>

namespace st = StrictTerminal;

namespace {

constexpr int RowBytes = TextColumns * 2;
constexpr std::size_t BufferSize = 1 << 20; // far more than any one update sends

// ---- What the terminal should show ---------------------------------------------

st::Colour ExpectedColour(const TerminalCapabilities& caps, int colour)
{
    // A negative colour is the terminal's default, which a default-made Colour stands for.
    if (colour < 0) return {};
    switch (caps.Way) {
    case ColourWay::Direct: {
        const PaletteColour& rgb = VgaPalette[static_cast<std::size_t>(colour)];
        return st::RgbColour(rgb.Red, rgb.Green, rgb.Blue);
    }
    case ColourWay::Cube: return st::IndexedColour(CubeIndexOf(colour));
    // The console shows its bright colours as bold ones.
    case ColourWay::ConsolePalette: return st::IndexedColour(AnsiColour(colour) & 7);
    case ColourWay::TerminalPalette: break;
    }
    return st::IndexedColour(AnsiColour(colour));
}

// A page cell as the entry can show it: the attributes it has a sequence for.
st::Cell ExpectedCell(const TerminalCapabilities& caps, const std::uint8_t* cell)
{
    const CellLook look = LookOf(caps.Looks, cell);
    st::Cell expected;
    expected.Glyph = Cp437ToUnicode(look.Code);
    st::Rendition& r = expected.Look;
    r.Fore = ExpectedColour(caps, look.Look.Fore);
    r.Back = ExpectedColour(caps, look.Look.Back);
    // The console shows a bright foreground as bold, which its erase does not
    // keep: on a blank, where it shows nothing, it is left out.
    const bool consoleBright = caps.Way == ColourWay::ConsolePalette && look.Look.Fore >= 8 && look.Code != ' ';
    // Bold has two sources: the look asks for it and the entry has a sequence, or the console
    // needs it to show a bright colour. Foreground 12 on an x is expected as a masked colour plus
    // Bold; on a blank, Bold from this second source is dropped.
    r.Bold = (look.Look.Bold && caps.Bold.Present) || consoleBright;
    r.Blink = look.Look.Blink && caps.Blink.Present;
    r.Reverse = look.Look.Reverse && caps.Reverse.Present;
    r.Underline = look.Look.Underline && caps.Underline.Present;
    return expected;
}

std::string Printable(std::string_view bytes)
{
    std::string text;
    for (const char c : bytes) {
        // Without the cast, a char that is signed would make UTF-8 bytes negative and thus below
        // 0x20. As it is they pass through unchanged, while ESC becomes \e and a carriage return
        // \x0d.
        const auto u = static_cast<unsigned char>(c);
        if (u == 0x1b) {
            text += "\\e";
        } else if (u < 0x20 || u == 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", u);
            text += hex;
        } else {
            text += c;
        }
    }
    return text;
}

std::string Utf8(char32_t glyph)
{
    char bytes[4];
    return std::string(bytes, static_cast<std::size_t>(EncodeUtf8(glyph, bytes)));
}

// What shows of a cell: a blank's foreground and boldness only through
// reverse video or an underline.
st::Cell Visible(st::Cell cell)
{
    // Applied to both cells of a comparison. Blanks with red and green foregrounds on the same
    // background then compare equal, but under reverse video the foreground fills the cell and the
    // difference counts. Background and blink are left in.
    if (cell.Glyph == U' ' && !cell.Look.Reverse && !cell.Look.Underline) {
        cell.Look.Fore = {};
        cell.Look.Bold = false;
    }
    return cell;
}

std::string CellText(const st::Cell& cell) { return "'" + Utf8(cell.Glyph) + "'" + st::Describe(cell.Look); }

// ---- Pages ------------------------------------------------------------------------

struct Attributes {
    // Few, and shared by the rows of one step, so that rows often have equal attributes, while
    // PickAttribute still brings in others.
    std::array<std::uint8_t, 4> Common{};
};

std::uint8_t PickAttribute(const Chooser& choose, const Attributes& attributes)
{
    // One time in four any of the 256 attributes, otherwise one of the common four. Here and
    // below, choose(n) serves as a number from 0 to n - 1, which the array indexing relies on.
    return choose(4) == 0 ? static_cast<std::uint8_t>(choose(256)) : attributes.Common[choose(4)];
}

// The three codes that show as a blank.
std::uint8_t PickBlank(const Chooser& choose)
{
    constexpr std::uint8_t Blanks[] = {' ', ' ', ' ', ' ', 0, 255};
    return Blanks[choose(6)];
}

void SetCell(PageCells& page, int row, int column, std::uint8_t character, std::uint8_t attribute)
{
    // Row 2, column 5 lies at 2 * 160 + 10 = 330, with its attribute at 331.
    page[static_cast<std::size_t>(row * RowBytes + 2 * column)] = character;
    page[static_cast<std::size_t>(row * RowBytes + 2 * column + 1)] = attribute;
}

// A row of text as the reader shows one: an indent, words, and a blank end,
// most often in the row's one attribute.
void TextRow(PageCells& page, int row, const Chooser& choose, const Attributes& attributes)
{
    const std::uint8_t attribute = PickAttribute(choose, attributes);
    const std::uint8_t tail = choose(4) == 0 ? PickAttribute(choose, attributes) : attribute;
    // The length is drawn from what is left after the indent, so end stays within
    // indent..TextColumns: an indent of 11 leaves 0 to 69 columns of text. A length of 0 gives a
    // row that is blank throughout.
    const int indent = choose(12), end = indent + choose(TextColumns + 1 - indent);
    for (int column = 0; column < TextColumns; ++column) {
        const bool text = column >= indent && column < end;
        const std::uint8_t character =
            text ? (choose(6) == 0 ? ' '
                                   : static_cast<std::uint8_t>(choose(8) == 0 ? 128 + choose(128) : 'a' + choose(26)))
                 : PickBlank(choose);
        SetCell(page, row, column, character, column < end ? attribute : tail);
    }
}

void RandomRow(PageCells& page, int row, const Chooser& choose, const Attributes& attributes)
{
    // Cases 4 and 5 fall to the default, so a text row comes up twice in seven draws and the other
    // kinds once each.
    switch (choose(7)) {
    case 6: {
        // Blanks of one background and many foregrounds, some reversed or
        // underlined, among a few glyphs: what shows of a blank decides.
        const int back = choose(8);
        for (int column = 0; column < TextColumns; ++column) {
            // Kinds 3 to 9 keep the row's background: with back 1 the attributes run from 0x10 to
            // 0x1F. Back stays below 8, which leaves the top bit of the attribute clear.
            const int kind = choose(10);
            const std::uint8_t attribute = static_cast<std::uint8_t>(kind == 0   ? PickAttribute(choose, attributes)
                                                                     : kind == 1 ? 0x70
                                                                     : kind == 2 ? 0x01
                                                                                 : (back << 4) | choose(16));
            SetCell(page, row, column, choose(8) == 0 ? static_cast<std::uint8_t>('a' + choose(26)) : PickBlank(choose),
                    attribute);
        }
        return;
    }
    case 0:
        for (int column = 0; column < TextColumns; ++column)
            SetCell(page, row, column, static_cast<std::uint8_t>(choose(256)), PickAttribute(choose, attributes));
        return;
    case 1: {
        const std::uint8_t attribute = PickAttribute(choose, attributes);
        for (int column = 0; column < TextColumns; ++column)
            SetCell(page, row, column, PickBlank(choose), attribute);
        return;
    }
    case 2: {
        // Copies a row as it stands now. While NewPage fills from the top, a source above is
        // already new and makes a repeat, and one below still holds the old page, which makes text
        // that seems to have moved up.
        const int from = choose(TextRows);
        if (from != row) std::copy_n(page.begin() + from * RowBytes, RowBytes, page.begin() + row * RowBytes);
        return;
    }
    case 3: {
        // A frame's side, or its top, as the menus draw them.
        const std::uint8_t attribute = PickAttribute(choose, attributes);
        const bool top = choose(2) == 0;
        // Left is at most 19 and right at least 60, so the two edges cannot meet.
        const int left = choose(20), right = TextColumns - 1 - choose(20);
        for (int column = 0; column < TextColumns; ++column) {
            const bool edge = column == left || column == right;
            const bool inside = column > left && column < right;
            SetCell(page, row, column, edge ? 0xBA : inside && top ? 0xCD : ' ', inside || edge ? attribute : 0x07);
        }
        return;
    }
    default: TextRow(page, row, choose, attributes);
    }
}

Attributes PickAttributes(const Chooser& choose)
{
    constexpr std::uint8_t Usual[] = {0x07, 0x1F, 0x70, 0x4E, 0x0F, 0x1E, 0x30, 0x8C, 0x01, 0x09, 0x00, 0x71};
    Attributes attributes;
    for (std::uint8_t& attribute : attributes.Common)
        attribute = choose(3) == 0 ? static_cast<std::uint8_t>(choose(256)) : Usual[choose(std::size(Usual))];
    return attributes;
}

std::string NewPage(Scenario& s, const Chooser& choose)
{
    const Attributes attributes = PickAttributes(choose);
    for (int row = 0; row < TextRows; ++row)
        RandomRow(s.Page, row, choose, attributes);
    return "a new page";
}

// The page moved by Shift rows in rows Top..Bottom, and columns Left..Right
// (a menu's window), with new rows where it left room.
std::string LineMove(Scenario& s, const Chooser& choose)
{
    // The default area stops one row short of the bottom, which holds the viewer's indicator.
    int top = 0, bottom = TextRows - 2, shift = 0, left = 0, right = TextColumns - 1;
    if (choose(3) == 0) {
        // The viewer's: one line, or a page of 23.
        const int steps[] = {1, -1, 23, -23, 1 + choose(23)};
        // A move by 23 within rows 0 to 23 keeps a single row of the old text; the last of the
        // five entries is a distance of 1 to 23.
        shift = steps[choose(5)];
    } else {
        top = choose(TextRows - 1);
        // At least two rows are taken, and the shift below is at most bottom - top, so at least
        // one old row survives. With top 20 and bottom 24 the shift is 1 to 4 either way.
        bottom = top + 1 + choose(TextRows - 1 - top);
        shift = (1 + choose(bottom - top)) * (choose(2) == 0 ? 1 : -1);
        if (choose(4) == 0) {
            left = choose(30);
            right = TextColumns - 1 - choose(30);
        }
    }
    // The source must be a snapshot: rows are written into s.Page in order, and a negative shift
    // reads rows above the one being written, which would already have been replaced.
    const PageCells before = s.Page;
    const Attributes attributes = PickAttributes(choose);
    PageCells fresh = s.Page;
    for (int row = top; row <= bottom; ++row)
        TextRow(fresh, row, choose, attributes);
    for (int row = top; row <= bottom; ++row) {
        // A positive shift moves text up. For rows 0 to 23 and a shift of 1, row 0 takes old row
        // 1, and row 23 would need row 24, which is outside, so it takes fresh row 23.
        const int from = row + shift;
        const PageCells& source = from >= top && from <= bottom ? before : fresh;
        const int sourceRow = from >= top && from <= bottom ? from : row;
        // Right is inclusive, hence the extra 2, which takes in that column's character and
        // attribute.
        std::copy(source.begin() + sourceRow * RowBytes + 2 * left,
                  source.begin() + sourceRow * RowBytes + 2 * right + 2, s.Page.begin() + row * RowBytes + 2 * left);
    }
    // The viewer's indicator on the last row changes with it.
    if (choose(2) == 0)
        SetCell(s.Page, TextRows - 1, 70 + choose(10), static_cast<std::uint8_t>('0' + choose(10)), 0x70);
    return "rows " + std::to_string(top) + "-" + std::to_string(bottom) + ", columns " + std::to_string(left) + "-" +
           std::to_string(right) + " moved by " + std::to_string(shift);
}

std::string Edit(Scenario& s, const Chooser& choose)
{
    const Attributes attributes = PickAttributes(choose);
    switch (choose(3)) {
    case 0: {
        const int count = 1 + choose(10);
        for (int i = 0; i < count; ++i)
            SetCell(s.Page, choose(TextRows), choose(TextColumns), static_cast<std::uint8_t>(choose(256)),
                    PickAttribute(choose, attributes));
        return std::to_string(count) + " cells changed";
    }
    case 1: {
        const int top = choose(TextRows), left = choose(TextColumns);
        const int bottom = top + choose(TextRows - top), right = left + choose(TextColumns - left);
        const std::uint8_t character = choose(2) == 0 ? PickBlank(choose) : static_cast<std::uint8_t>(choose(256));
        const std::uint8_t attribute = PickAttribute(choose, attributes);
        for (int row = top; row <= bottom; ++row)
            for (int column = left; column <= right; ++column)
                SetCell(s.Page, row, column, character, attribute);
        return "an area filled";
    }
    default: {
        const int row = choose(TextRows);
        RandomRow(s.Page, row, choose, attributes);
        return "row " + std::to_string(row) + " changed";
    }
    }
}

// Windows the page fits in: its own size, one more row or column (the page
// no longer reaches the last row or column), and larger ones it is centred in.
constexpr std::array<std::array<int, 2>, 9> WindowSizes = {{
    {25, 80},
    {25, 80},
    {26, 80},
    {25, 81},
    {26, 81},
    {27, 82},
    {30, 100},
    {24 + 25, 79 + 80},
    {60, 200},
}};

} // namespace

bool StartCheck(PresenterCheck& check, const char* entry, const ColourWishes& wishes, int rows, int columns,
                std::string& error)
{
    if (!LoadTerminalCapabilities(entry, wishes, check.Caps)) {
        error = std::string("the system has no terminfo entry for ") + entry;
        return false;
    }
    st::Quirks quirks;
    if (!st::QuirksOf(entry, quirks, error)) return false;
    // A wish for direct colour is added to what the entry has, so the model and the capabilities
    // loaded above are given the same wish.
    quirks.DirectColour = quirks.DirectColour || wishes.DirectColour;
    check.Terminal.Entry = quirks;
    check.Buffer.assign(BufferSize, 0);
    // Last, because it builds the model from the quirks stored above.
    RestartCheck(check, rows, columns);
    return true;
}

void RestartCheck(PresenterCheck& check, int rows, int columns)
{
    check.Terminal = st::MakeModel(check.Terminal.Entry, rows, columns);
    check.Shown = {};
    ResizeCheck(check, rows, columns);
}

void ResizeCheck(PresenterCheck& check, int rows, int columns)
{
    st::Resize(check.Terminal, rows, columns);
    check.Window = WindowOfSize(rows, columns);
    // Depends on the origin just computed, so it has to follow the window and be redone at each
    // resize.
    check.Caps.Placed = SequencesPlacedAt(check.Caps, check.Window.OriginRow, check.Window.OriginColumn);
    // The presenter's record no longer fits the resized terminal, so the next update must not
    // build on it.
    ForgetShownTerminal(check.Shown);
}

std::string PresentAndCompare(PresenterCheck& check, const PageToShow& page)
{
    ByteOutput out{check.Buffer.data(), check.Buffer.size(), 0, 0, nullptr};
    PlanUpdate(check.Shown, page, check.Caps, check.Window, out);
    // Length counts what was stored and Total what was asked for; they part only when the buffer
    // is too small.
    if (out.Total != out.Length) return "the update overflowed the test's buffer";
    check.Sent.assign(check.Buffer.data(), out.Length);
    st::Model& terminal = check.Terminal;
    // The model's offsets run on across updates, so the count before this one is taken away: with
    // 500 bytes fed earlier, a failure at 512 is byte 12 of this update. The minimum below keeps
    // the unsigned result from wrapping.
    const std::size_t start = terminal.Offset;
    st::Feed(terminal, check.Sent);
    if (!terminal.Failure.empty()) {
        const std::size_t at = terminal.FailureOffset - std::min(terminal.FailureOffset, start);
        const std::size_t from = at > 40 ? at - 40 : 0;
        return "the terminal refused byte " + std::to_string(at) + " of " + std::to_string(check.Sent.size()) + ": " +
               terminal.Failure + "\n  ..." + Printable(std::string_view(check.Sent).substr(from, at - from)) +
               " >>> " + Printable(std::string_view(check.Sent).substr(at, 40));
    }
    return CompareWithPage(check, page);
}

std::string CompareWithPage(const PresenterCheck& check, const PageToShow& page)
{
    const st::Model& terminal = check.Terminal;
    const TerminalWindow& w = check.Window;
    // Writing the very last cell would scroll a terminal that wraps at once:
    // the presenter leaves it as it was.
    const bool lastCellLeft = check.Caps.AutoMargins && !check.Caps.EatsNewline && w.OriginRow + TextRows == w.Rows &&
                              w.OriginColumn + TextColumns == w.Columns;
    for (int row = 0; row < w.Rows; ++row)
        for (int column = 0; column < w.Columns; ++column) {
            const int pageRow = row - w.OriginRow, pageColumn = column - w.OriginColumn;
            const bool onPage = pageRow >= 0 && pageRow < TextRows && pageColumn >= 0 && pageColumn < TextColumns;
            if (lastCellLeft && pageRow == TextRows - 1 && pageColumn == TextColumns - 1) continue;
            // Around the page, the terminal's own blanks.
            const st::Cell expected =
                onPage ? ExpectedCell(check.Caps, page.Cells + pageRow * RowBytes + 2 * pageColumn) : st::Cell{};
            st::Cell shown = st::CellAt(terminal, row, column);
            if (check.Caps.Way == ColourWay::ConsolePalette && shown.Glyph == U' ' && !expected.Look.Bold)
                shown.Look.Bold = false;
            // The cell under a shown cursor shows its foreground, blank or not.
            const bool underCursor = page.CursorShown && pageRow == page.CursorRow && pageColumn == page.CursorColumn;
            if (underCursor ? shown == expected : Visible(shown) == Visible(expected)) continue;
            return (onPage ? "page cell " + std::to_string(pageRow) + "," + std::to_string(pageColumn)
                           : "cell " + std::to_string(row) + "," + std::to_string(column) + " around the page") +
                   " shows " + CellText(shown) + ", not " + CellText(expected) + "; the update sent " +
                   std::to_string(check.Sent.size()) + " bytes:\n  " + Printable(check.Sent) + "\n" +
                   st::Dump(terminal);
        }
    // The position is compared only while the cursor is shown; the model counts from the window's
    // corner, hence the origin added to the page's row and column.
    if (page.CursorShown && (terminal.CursorRow != w.OriginRow + page.CursorRow ||
                             terminal.CursorColumn != w.OriginColumn + page.CursorColumn))
        return "the cursor is at " + std::to_string(terminal.CursorRow) + "," + std::to_string(terminal.CursorColumn) +
               ", not at page cell " + std::to_string(page.CursorRow) + "," + std::to_string(page.CursorColumn);
    return {};
}

std::string RunStep(PresenterCheck& check, Scenario& s, const Chooser& choose)
{
    std::string step;
    bool same = false;
    // Out of 100 draws on average: 22 new pages, 28 moves, 16 recorded screens, 14 edits, 8
    // repeats, 7 cursor changes, 2 hand-backs and 3 resizes. Without recorded screens their 16 go
    // to moves.
    const int kind = choose(100);
    if (kind < 22) {
        step = NewPage(s, choose);
    } else if (kind < 50 || (kind < 66 && (s.Screens == nullptr || s.Screens->empty()))) {
        step = LineMove(s, choose);
    } else if (kind < 66) {
        // The reader's screens in the order it showed them, now and then from elsewhere in the run.
        if (choose(8) == 0) s.NextScreen = static_cast<std::size_t>(choose(static_cast<int>(s.Screens->size())));
        // NextScreen just grows, and the remainder wraps it: with 10 screens, 23 shows screen 3.
        s.Page = (*s.Screens)[s.NextScreen % s.Screens->size()];
        step = "the reader's screen " + std::to_string(s.NextScreen % s.Screens->size());
        ++s.NextScreen;
    } else if (kind < 80) {
        step = Edit(s, choose);
    } else if (kind < 88) {
        step = "the same page again";
        same = check.Shown.Valid; // the first update clears the terminal
    } else if (kind < 95) {
        s.CursorShown = choose(3) != 0;
        s.CursorRow = choose(TextRows);
        s.CursorColumn = choose(TextColumns);
        step = s.CursorShown ? "the cursor at " + std::to_string(s.CursorRow) + "," + std::to_string(s.CursorColumn)
                             : "the cursor hidden";
    } else if (kind < 97) {
        // Given back, as for the size notice or a stop, and taken again.
        ByteOutput out{check.Buffer.data(), check.Buffer.size(), 0, 0, nullptr};
        PlanHandBack(check.Shown, check.Caps, check.Window, out);
        // A view into the shared buffer, good only until the next update is planned there.
        const std::string_view sent(check.Buffer.data(), out.Length);
        st::Model& terminal = check.Terminal;
        st::Feed(terminal, sent);
        if (!terminal.Failure.empty())
            return "the hand-back: the terminal refused " + Printable(sent) + ": " + terminal.Failure;
        // A scroll region or colour left behind would affect whatever writes to the terminal next.
        if (terminal.RegionTop != 0 || terminal.RegionBottom != terminal.Rows - 1 || !(terminal.Pen == st::Rendition{}))
            return "the hand-back left the scroll region at " + std::to_string(terminal.RegionTop) + "-" +
                   std::to_string(terminal.RegionBottom) + " and the pen " + st::Describe(terminal.Pen) + ": " +
                   Printable(sent);
        step = "the terminal given back and taken again";
    } else {
        const auto& size = WindowSizes[static_cast<std::size_t>(choose(WindowSizes.size()))];
        ResizeCheck(check, size[0], size[1]);
        step = "the window resized to " + std::to_string(size[1]) + "x" + std::to_string(size[0]);
    }
    // Reached by each kind of step, so a hand-back or a resize is followed at once by an update
    // that has to bring the page back.
    const std::string wrong = PresentAndCompare(check, {s.Page.data(), s.CursorShown, s.CursorRow, s.CursorColumn});
    if (!wrong.empty()) return step + ": " + wrong;
    // Comparing cells would not notice needless output, so the byte count is checked as well; it
    // must be zero when the presenter's record was valid before the step.
    if (same && !check.Sent.empty())
        return step + ": an unchanged page sent " + std::to_string(check.Sent.size()) +
               " bytes: " + Printable(check.Sent);
    return {};
}
