/*
 * Plays terminal output into a grid of cells and stops trusting it at the first byte a given
 * terminfo entry does not justify. QuirksOf expands the entry's capabilities and stores their
 * shapes, the sequences with mere counts and positions dropped. Feed then runs each byte through
 * ParseByte, and Perform checks a finished sequence's shapes against that set before acting on the
 * cells, cursor, pen and modes in the Model. Parser state lives in the Model too, so a sequence
 * may span calls. Where real terminals disagree about a sequence, the model records a failure
 * instead of picking one behaviour.
 */
#include "support/strict_terminal.h"

#include "platform/charsets/utf8.h"

#include <term.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace StrictTerminal {
namespace {

// ---- Parsing -------------------------------------------------------------------

// One complete sequence, a glyph, or bytes the parser could not read.
struct Sequence {
    // Invalid is the default kind, so a result that sets nothing but Text already counts as an
    // error.
    enum class Type : std::uint8_t { Control, Escape, Csi, Osc, Glyph, Invalid } Kind = Type::Invalid;
    char Final = 0;  // the control byte, or the sequence's last byte
    char Marker = 0; // a CSI's private marker: ? > < =
    // Besides a CSI's intermediate bytes this holds the ( or ) of a character set designation, so
    // ESC ( 0 arrives as "(" with Final '0'.
    std::string Intermediates{};
    std::vector<int> Parameters{}; // -1 where left out
    std::string Text{};            // an OSC's body, or why the bytes are invalid
    char32_t Glyph = 0;
};

// A left-out number must stay distinct from a written 0, because the default differs by command:
// the cursor address takes 1, an erase takes 0.
constexpr int Omitted = -1;
// Bounds what the parser collects for one sequence, so that a lost terminator is reported instead
// of swallowing the rest of the output as an operating system command.
constexpr std::size_t LongestSequence = 256;

using Type = Sequence::Type;

Sequence Invalid(std::string why) { return {.Text = std::move(why)}; }

// Splits what stood between the CSI and its last byte. The body "?12;25" with final 'h' gives the
// marker '?' and the parameters 12 and 25.
Sequence ControlSequence(const std::string& body, char final)
{
    Sequence sequence{.Kind = Type::Csi, .Final = final};
    std::size_t at = 0;
    if (!body.empty() && std::strchr("<=>?", body[0]) != nullptr) sequence.Marker = body[at++];
    int value = Omitted;
    // Tells no parameters at all from an empty one: an empty body gives an empty list, while "5;"
    // gives 5 and Omitted.
    bool any = false;
    for (; at < body.size(); ++at) {
        const char c = body[at];
        if (c >= '0' && c <= '9') {
            // The cap keeps a long run of digits from overflowing the int; at most 99999 * 10 + 9
            // is computed before it is cut back.
            value = std::min((value == Omitted ? 0 : value) * 10 + (c - '0'), 99999);
            any = true;
        } else if (c == ';') {
            sequence.Parameters.push_back(value);
            value = Omitted;
            any = true;
        } else if (c >= 0x20 && c <= 0x2f) {
            sequence.Intermediates += c;
        } else {
            return Invalid(c == ':' ? "a parameter with colons" : "a parameter byte out of place");
        }
    }
    if (any) sequence.Parameters.push_back(value);
    return sequence;
}

// Takes one byte; True with Out set when it ends a sequence or a glyph.
bool ParseByte(Model& m, unsigned char byte, Sequence& out)
{
    using Parse = Model::Parse;
    // Ends every sequence, good or bad, and returns the parser to Ground. A byte that breaks a
    // sequence is used up with it and is not read again as the start of the next.
    const auto finish = [&](Sequence sequence) {
        out = std::move(sequence);
        m.State = Parse::Ground;
        return true;
    };
    const auto command = [&](std::string text) { return finish({.Kind = Type::Osc, .Text = std::move(text)}); };
    const char c = static_cast<char>(byte);
    if (m.State != Parse::Ground && m.State != Parse::Utf8 && m.Pending.size() > LongestSequence)
        return finish(Invalid("a sequence that does not end"));
    switch (m.State) {
    case Parse::Ground:
        m.Pending.clear();
        if (byte == 0x1b) {
            m.State = Parse::Escape;
            return false;
        }
        if (byte < 0x20) return finish({.Kind = Type::Control, .Final = c});
        if (byte < 0x7f) return finish({.Kind = Type::Glyph, .Glyph = byte});
        // 0xc0 and 0xc1 could start only overlong forms, and 0xf5 upwards only values past
        // U+10FFFF, so neither range is let in.
        if (byte >= 0xc2 && byte <= 0xf4) {
            m.Needed = byte < 0xe0 ? 1 : byte < 0xf0 ? 2 : 3;
            // The smallest value that needs this many bytes. The check after the last byte uses it
            // to refuse overlong forms: e0 80 80 decodes to 0, below 0x800.
            m.Least = m.Needed == 1 ? 0x80 : m.Needed == 2 ? 0x800 : 0x10000;
            // Keeps the lead byte's payload bits: five, four or three for one, two or three bytes
            // still to come. For e2 94 80 it starts at 2, then becomes 0x94, then 0x2500.
            m.Partial = byte & (0x3f >> m.Needed);
            m.State = Parse::Utf8;
            return false;
        }
        return finish(Invalid(byte == 0x7f ? "DEL" : "a byte that starts no UTF-8 character"));
    case Parse::Utf8:
        if ((byte & 0xc0) != 0x80) return finish(Invalid("a UTF-8 character cut short"));
        m.Partial = (m.Partial << 6) | (byte & 0x3f);
        if (--m.Needed > 0) return false;
        if (m.Partial < m.Least || m.Partial > 0x10ffff || (m.Partial >= 0xd800 && m.Partial < 0xe000))
            return finish(Invalid("an overlong or impossible UTF-8 character"));
        // U+0080 to U+009F are well-formed UTF-8 but control characters, which some terminals obey
        // and others ignore or draw.
        if (m.Partial < 0xa0) return finish(Invalid("a C1 control in UTF-8"));
        return finish({.Kind = Type::Glyph, .Glyph = m.Partial});
    case Parse::Escape:
        m.Pending.clear();
        if (byte == '[')
            m.State = Parse::Csi;
        else if (byte == ']')
            m.State = Parse::Osc;
        else if (byte == '(' || byte == ')') {
            m.Pending = c;
            m.State = Parse::Charset;
        } else if (byte >= 0x30 && byte <= 0x7e)
            return finish({.Kind = Type::Escape, .Final = c});
        else
            return finish(Invalid("an escape sequence of a form the model does not know"));
        return false;
    case Parse::Charset:
        if (byte < 0x30 || byte > 0x7e) return finish(Invalid("a character set designation cut short"));
        return finish({.Kind = Type::Escape, .Final = c, .Intermediates = m.Pending});
    case Parse::Csi:
        if (byte >= 0x20 && byte <= 0x3f) {
            m.Pending += c;
            return false;
        }
        // Any other byte, a control character included, cuts the sequence short. Real terminals
        // often carry out a control inside a CSI, but the model takes it as an error.
        if (byte >= 0x40 && byte <= 0x7e) return finish(ControlSequence(m.Pending, c));
        return finish(Invalid("a control sequence cut short"));
    case Parse::Osc:
        // The Linux console's palette settings have no terminator.
        if (m.Pending.empty() && byte == 'P') {
            m.Pending = "P";
            m.State = Parse::ConsoleEntry;
            return false;
        }
        // The console's palette reset has no terminator either, so it must end on its one letter.
        // Waiting for BEL or ESC would swallow the text that follows.
        if (m.Pending.empty() && byte == 'R') return command("R");
        if (byte == 0x07) return command(m.Pending);
        if (byte == 0x1b) {
            // The ESC may open the two-byte terminator ESC \, so the command is held back until
            // the next byte confirms it.
            m.State = Parse::OscEscape;
            return false;
        }
        if (byte < 0x20 || byte >= 0x7f) return finish(Invalid("an operating system command cut short"));
        m.Pending += c;
        return false;
    case Parse::OscEscape:
        if (byte != '\\') return finish(Invalid("an operating system command cut short"));
        return command(m.Pending);
    case Parse::ConsoleEntry:
        if (std::isxdigit(byte) == 0) return finish(Invalid("a console palette entry that is not seven hex digits"));
        m.Pending += c;
        // Eight characters are the P and its seven hex digits; the count alone ends the entry.
        return m.Pending.size() == 8 ? command(m.Pending) : false;
    }
    return false;
}

// ---- Shapes: what a sequence is, with the numbers that only count dropped ------

std::string ControlName(char c) { return std::string("^") + static_cast<char>((c + 64) & 0x7f); }

std::string SelectName(const char* prefix, int value, char final)
{
    return std::string(prefix) + std::to_string(value) + final;
}

// Gives one shape per attribute, so that each must be declared by itself. "38;5;208;1" yields "SGR
// 38;5" and "SGR 1": the colour's number is dropped, but the form of the colour is kept.
std::vector<std::string> RenditionShapes(const std::vector<int>& parameters)
{
    std::vector<std::string> shapes;
    if (parameters.empty()) shapes.push_back("SGR 0");
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        const int p = parameters[i] == Omitted ? 0 : parameters[i];
        if ((p == 38 || p == 48) && i + 1 < parameters.size() && (parameters[i + 1] == 5 || parameters[i + 1] == 2)) {
            shapes.push_back("SGR " + std::to_string(p) + ";" + std::to_string(parameters[i + 1]));
            // Steps over the colour's numbers, the loop adding one more, so that they are not
            // taken for attributes. The 1 in 38;5;1 is a colour and not bold.
            i += parameters[i + 1] == 5 ? 2 : 4;
        } else {
            shapes.push_back("SGR " + std::to_string(p));
        }
    }
    return shapes;
}

// Reduces a sequence to the text compared with the entry's declared set. A number stays where it
// selects a function and goes where it is an amount or a place: a move to row 5, column 8 is just
// "CSI H", while "CSI 2J" and "CSI 0J" differ.
std::vector<std::string> ShapesFor(const Sequence& s)
{
    const int first = s.Parameters.empty() || s.Parameters[0] == Omitted ? 0 : s.Parameters[0];
    switch (s.Kind) {
    case Type::Control: return {ControlName(s.Final)};
    case Type::Escape: return {"ESC " + s.Intermediates + s.Final};
    case Type::Osc: {
        const std::string_view text = s.Text;
        // A palette entry keeps just its P, since its digits follow with no separator. Other
        // commands keep what stands before the first semicolon, or the whole text when there is
        // none, as with "104".
        return {"OSC " + std::string(text.substr(0, text.starts_with('P') ? 1 : text.find(';')))};
    }
    case Type::Csi: break;
    case Type::Glyph:
    case Type::Invalid: return {};
    }
    const std::string prefix = "CSI " + (s.Marker ? std::string(1, s.Marker) : std::string()) + s.Intermediates;
    if (s.Final == 'm' && s.Marker == 0 && s.Intermediates.empty()) return RenditionShapes(s.Parameters);
    if ((s.Final == 'h' || s.Final == 'l') && s.Intermediates.empty()) {
        // Each mode in a combined sequence gets its own shape, so CSI ?12;25h is accepted only if
        // both modes are.
        std::vector<std::string> shapes;
        for (const int mode : s.Parameters)
            shapes.push_back(SelectName(prefix.c_str(), mode, s.Final));
        return shapes;
    }
    if ((s.Final == 'J' || s.Final == 'K' || s.Final == 't') && s.Marker == 0)
        return {SelectName(prefix.c_str(), first, s.Final)};
    return {prefix + s.Final};
}

// ---- The screen ----------------------------------------------------------------

Cell& At(Model& m, int row, int column) { return m.Cells[static_cast<std::size_t>(row * m.Columns + column)]; }

// What an erase, a scroll or an insertion leaves: the pen's colours only
// where the terminal erases in them, and never an attribute.
Cell Blank(const Model& m)
{
    Cell blank;
    if (m.Entry.BackColourErase) {
        blank.Look.Fore = m.Pen.Fore;
        blank.Look.Back = m.Pen.Back;
    }
    return blank;
}

// Keeps the first failure alone, because after it the model may have parted from the real screen
// and later complaints could be mere consequences. The offset is where the sequence began, counted
// over all bytes fed so far.
void Fail(Model& m, const std::string& what)
{
    if (!m.Failure.empty()) return;
    m.Failure = "byte " + std::to_string(m.SequenceStart) + ": " + what;
    m.FailureOffset = m.SequenceStart;
}

void EraseCells(Model& m, int row, int from, int to) // [from, to)
{
    const Cell blank = Blank(m);
    // Both ends are clipped to the row, so callers may pass the cursor plus any count without
    // checking the right edge.
    for (int c = std::max(from, 0); c < std::min(to, m.Columns); ++c)
        At(m, row, c) = blank;
}

// Rows Top..Bottom move up by Count (down where negative); the rows left
// behind are blank.
void ScrollRows(Model& m, int top, int bottom, int count)
{
    const int height = bottom - top + 1;
    // A count past the region's height just blanks the region, and without the limit the row
    // iterators would leave it.
    count = std::clamp(count, -height, height);
    const auto row = [&](int r) { return m.Cells.begin() + r * m.Columns; };
    // Source and target overlap, so the direction of copying matters: forwards when rows move up,
    // backwards when they move down. With top 2, bottom 5 and count 1, rows 3 to 5 land on 2 to 4
    // and row 5 is blanked; with count -1, rows 2 to 4 land on 3 to 5 and row 2 is blanked.
    if (count > 0)
        std::copy(row(top + count), row(bottom + 1), row(top));
    else
        std::copy_backward(row(top), row(bottom + 1 + count), row(bottom + 1));
    const int vacated = count > 0 ? bottom - count + 1 : top;
    for (int r = vacated; r < vacated + std::abs(count); ++r)
        EraseCells(m, r, 0, m.Columns);
}

// Moves down a line with the column unchanged, scrolling only when the cursor is on the region's
// last row. Below the region the cursor stops at the last row of the screen and nothing scrolls.
void Index(Model& m)
{
    if (m.CursorRow == m.RegionBottom)
        ScrollRows(m, m.RegionTop, m.RegionBottom, 1);
    else if (m.CursorRow < m.Rows - 1)
        ++m.CursorRow;
}

// The mirror of Index: it scrolls down only from the region's first row, and a cursor above the
// region stops at row 0.
void ReverseIndex(Model& m)
{
    if (m.CursorRow == m.RegionTop)
        ScrollRows(m, m.RegionTop, m.RegionBottom, -1);
    else if (m.CursorRow > 0)
        --m.CursorRow;
}

void WriteGlyph(Model& m, char32_t glyph)
{
    if (m.AlternateFont || (m.ShiftedOut ? m.LineDrawingG1 : m.LineDrawingG0))
        return Fail(m, "text written in the line-drawing character set");
    // Terminals differ on whether the glyph that wraps is inserted.
    if (m.WrapPending && m.InsertMode) return Fail(m, "a glyph inserted where the wrap is pending");
    // The wrap left by an earlier glyph happens now, before the new one is placed, so any scroll
    // it causes comes with this glyph and not with the one that filled the row.
    if (m.WrapPending) {
        m.WrapPending = false;
        m.CursorColumn = 0;
        Index(m);
    }
    if (m.InsertMode) {
        // The rest of the row moves right by one and its last cell is lost; no other row changes.
        const auto row = m.Cells.begin() + m.CursorRow * m.Columns;
        std::copy_backward(row + m.CursorColumn, row + m.Columns - 1, row + m.Columns);
    }
    At(m, m.CursorRow, m.CursorColumn) = {glyph, m.Pen};
    // At the last column the entry decides. With xenl the cursor stays and the wrap is pending;
    // with am alone it wraps at once, so a glyph in the bottom right corner scrolls the
    // full-screen region; without am the cursor stays and the next glyph overwrites this one.
    if (m.CursorColumn < m.Columns - 1)
        ++m.CursorColumn;
    else if (m.Entry.AutoMargins && m.Entry.EatsNewline)
        m.WrapPending = true;
    else if (m.Entry.AutoMargins) {
        m.CursorColumn = 0;
        Index(m);
    }
}

// ---- Attributes ----------------------------------------------------------------

bool ExtendedColour(const std::vector<int>& p, std::size_t& i, Colour& colour)
{
    // Gives -1 for a number that is missing, left out or outside 0 to 255, so one test covers
    // every malformed colour.
    const auto value = [&](std::size_t at) { return at < p.size() && p[at] >= 0 && p[at] <= 255 ? p[at] : -1; };
    if (value(i + 1) == 5 && value(i + 2) >= 0) {
        colour = IndexedColour(value(i + 2));
        // Leaves i on the last number used, and the caller's loop then steps past it. In
        // 38;5;208;1 it ends on 208 and the 1 is read next as bold.
        i += 2;
        return true;
    }
    if (value(i + 1) == 2 && value(i + 2) >= 0 && value(i + 3) >= 0 && value(i + 4) >= 0) {
        colour = RgbColour(value(i + 2), value(i + 3), value(i + 4));
        i += 4;
        return true;
    }
    return false;
}

void SetRendition(Model& m, const std::vector<int>& parameters)
{
    const std::vector<int> p = parameters.empty() ? std::vector<int>{0} : parameters;
    Rendition& pen = m.Pen;
    for (std::size_t i = 0; i < p.size(); ++i) {
        // A left-out attribute counts as 0, so "1;" sets bold and then resets everything.
        const int n = std::max(p[i], 0);
        switch (n) {
        // Resets colours and attributes but not the alternate font, which is kept outside the pen
        // and ends only with SGR 10.
        case 0: pen = {}; break;
        case 1: pen.Bold = true; break;
        case 2: pen.Dim = true; break;
        case 3: pen.Italic = true; break;
        case 4: pen.Underline = true; break;
        case 5: pen.Blink = true; break;
        case 7: pen.Reverse = true; break;
        case 8: pen.Invisible = true; break;
        case 10: m.AlternateFont = false; break;
        case 11: m.AlternateFont = true; break;
        case 22: pen.Bold = pen.Dim = false; break;
        case 23: pen.Italic = false; break;
        case 24: pen.Underline = false; break;
        case 25: pen.Blink = false; break;
        case 27: pen.Reverse = false; break;
        case 28: pen.Invisible = false; break;
        case 39: pen.Fore = {}; break;
        case 49: pen.Back = {}; break;
        case 38:
        case 48:
            if (!ExtendedColour(p, i, n == 38 ? pen.Fore : pen.Back)) return Fail(m, "SGR 38 or 48 cut short");
            break;
        default:
            // The console's bright foregrounds are its bold intensity.
            if (n >= 90 && n <= 97 && m.Entry.LinuxConsole) pen.Bold = true;
            // The bright range maps to indices 8 to 15, except on the Linux console: there 91
            // gives colour 1 with the bold set above, elsewhere colour 9 without it.
            if (n >= 30 && n <= 37)
                pen.Fore = IndexedColour(n - 30);
            else if (n >= 40 && n <= 47)
                pen.Back = IndexedColour(n - 40);
            else if (n >= 90 && n <= 97)
                pen.Fore = IndexedColour(n - 90 + (m.Entry.LinuxConsole ? 0 : 8));
            else if (n >= 100 && n <= 107)
                pen.Back = IndexedColour(n - 100 + 8);
            else
                return Fail(m, "SGR " + std::to_string(n) + " is not one the model knows");
        }
    }
}

// ---- Controls, escapes and control sequences -------------------------------------

bool Accepted(const Model& m, const std::string& shape)
{
    // Mouse reporting is harmless wherever the terminal does not report.
    static const std::set<std::string> Always = {"CSI ?9h",    "CSI ?9l",    "CSI ?1000h", "CSI ?1000l", "CSI ?1002h",
                                                 "CSI ?1002l", "CSI ?1003h", "CSI ?1003l", "CSI ?1005h", "CSI ?1005l",
                                                 "CSI ?1006h", "CSI ?1006l", "CSI ?1015h", "CSI ?1015l"};
    // The declared set is asked first. What follows are sequences taken although no expanded
    // capability contains them, each tied to a quirk of the entry.
    const Quirks& q = m.Entry;
    if (q.Declared.count(shape) || Always.count(shape)) return true;
    if (q.DirectColour && (shape == "SGR 38;2" || shape == "SGR 48;2")) return true;
    // The length test admits "SGR 90" to "SGR 97" and keeps out the five-character "SGR 9".
    if (q.LinuxConsole && (shape == "OSC P" || shape == "OSC R" || shape == "SGR 22" ||
                           (shape.size() == 6 && shape.starts_with("SGR 9") && shape[5] >= '0' && shape[5] <= '7')))
        return true;
    return q.WindowSizeRequests && shape == "CSI 8t";
}

void Control(Model& m, char c)
{
    switch (c) {
    case '\a': ++m.Bells; return;
    // Only the column changes, and Perform has already dropped a pending wrap, so a backspace
    // after a glyph in the last column goes to the one before it.
    case '\b':
        // Some terminals go back up a wrapped line from there.
        if (m.CursorColumn == 0) return Fail(m, "a backspace at the first column");
        --m.CursorColumn;
        return;
    // Goes to the next multiple of eight, limited to the last column: from column 5 to 8, from 8
    // to 16, and from 76 to 79 on an 80-column screen.
    case '\t': m.CursorColumn = std::min((m.CursorColumn / 8 + 1) * 8, m.Columns - 1); return;
    // A line feed keeps the column, as on a terminal line without output processing; a carriage
    // return must be sent to reach column 0.
    case '\n': Index(m); return;
    case '\r': m.CursorColumn = 0; return;
    case 0x0e: m.ShiftedOut = true; return;
    case 0x0f: m.ShiftedOut = false; return;
    default: Fail(m, "control " + ControlName(c) + " is not one the model knows");
    }
}

void SaveCursor(Model& m) { m.Saved = {m.CursorRow, m.CursorColumn, m.Pen}; }

// Limits the saved place to the present size, since the window may have shrunk after the save. The
// pen comes back along with the position.
void RestoreCursor(Model& m)
{
    m.CursorRow = std::min(m.Saved.Row, m.Rows - 1);
    m.CursorColumn = std::min(m.Saved.Column, m.Columns - 1);
    m.Pen = m.Saved.Pen;
}

void Escape(Model& m, const Sequence& s)
{
    // The designator's ( or ) is part of the name, so ESC ( B and a plain ESC B are told apart.
    const std::string name = s.Intermediates + s.Final;
    if (name == "M")
        ReverseIndex(m);
    else if (name == "D")
        Index(m);
    else if (name == "7")
        SaveCursor(m);
    else if (name == "8")
        RestoreCursor(m);
    else if (name == "E") {
        m.CursorColumn = 0;
        Index(m);
    } else if (name == "=" || name == ">") {
        // the keypad's mode: nothing on the screen
    } else if (name == "(B" || name == "(0")
        m.LineDrawingG0 = s.Final == '0';
    else if (name == ")B" || name == ")0")
        m.LineDrawingG1 = s.Final == '0';
    else
        Fail(m, "ESC " + name + " is not one the model knows");
}

// Carries out one mode; a sequence with several calls it once for each, in the order written.
void SetMode(Model& m, char marker, int mode, bool on)
{
    if (marker == 0 && mode == 4)
        m.InsertMode = on;
    else if (marker == 0 && mode == 34) {
        // screen's cursor emphasis
    } else if (marker == '?' && mode == 25)
        m.CursorVisible = on;
    else if (marker == '?' && mode == 7)
        m.Entry.AutoMargins = on;
    else if (marker == '?' && (mode == 47 || mode == 1049)) {
        // 1049 saves the cursor and clears the alternate screen; 47 only switches.
        if (on == m.AlternateScreen) return;
        if (mode == 1049 && on) SaveCursor(m);
        // The return above makes a repeated switch do nothing; a second swap would bring the wrong
        // screen back. The cursor and pen are shared by both screens, which is why 1049 saves and
        // restores them around the switch.
        std::swap(m.Cells, m.OtherScreen);
        // Cleared with default cells and not with Blank, so the pen's background does not colour
        // the new screen.
        if (mode == 1049 && on) std::fill(m.Cells.begin(), m.Cells.end(), Cell{});
        if (mode == 1049 && !on) RestoreCursor(m);
        m.AlternateScreen = on;
    } else if (marker == '?' && (mode == 1 || mode == 12 || mode == 9 || (mode >= 1000 && mode <= 1015))) {
        // the cursor keys' and the mouse's modes, the cursor's blinking
    } else
        Fail(m, std::string("mode ") + (marker ? "?" : "") + std::to_string(mode) + " is not one the model knows");
}

// Takes a place counted from 0 and reports it counted from 1, as the sequence has it. An address
// off the screen is a failure and leaves the cursor alone, where real terminals would pull it to
// the edge and hide the mistake.
bool CursorTo(Model& m, int row, int column)
{
    if (row < 0 || row >= m.Rows || column < 0 || column >= m.Columns) {
        Fail(m, "cursor address row " + std::to_string(row + 1) + " column " + std::to_string(column + 1) +
                    " is off the screen");
        return false;
    }
    m.CursorRow = row;
    m.CursorColumn = column;
    return true;
}

void ControlSequence(Model& m, const Sequence& s)
{
    // Reads one number with the command's own default, used both when the number is left out and
    // when the list is shorter.
    const auto parameter = [&](std::size_t i, int otherwise) {
        return i < s.Parameters.size() && s.Parameters[i] != Omitted ? s.Parameters[i] : otherwise;
    };
    const int count = std::max(parameter(0, 1), 1); // 0 counts as 1, as in every terminal
    const bool inRegion = m.CursorRow >= m.RegionTop && m.CursorRow <= m.RegionBottom;
    if (s.Final == 'm' && s.Marker == 0) return SetRendition(m, s.Parameters);
    if ((s.Final == 'h' || s.Final == 'l') && s.Marker != '>') {
        for (const int mode : s.Parameters)
            SetMode(m, s.Marker, mode, s.Final == 'h');
        return;
    }
    // The Linux console's cursor shape, and the BSD console's.
    if ((s.Marker == '?' && s.Final == 'c') || (s.Marker == '=' && s.Final == 'C')) return;
    if (s.Marker != 0 || !s.Intermediates.empty()) return Fail(m, "a control sequence the model does not know");
    const Cell blank = Blank(m);
    switch (s.Final) {
    // Some terminals stop a move up or down at the region's margin, some do not.
    case 'A':
        // With the region's top at row 2 and the cursor on row 5, moving up 4 would reach row 1
        // and fails, while moving up 3 passes. A region that starts at row 0 needs no check, since
        // both kinds of terminal stop there.
        if (m.CursorRow >= m.RegionTop && m.CursorRow - count < m.RegionTop && m.RegionTop > 0)
            return Fail(m, "a move up past the scroll region's top");
        m.CursorRow = std::max(m.CursorRow - count, 0);
        return;
    case 'B':
        // The same rule downwards, for a cursor in or above the region; a region that ends at the
        // screen's last row is exempt.
        if (m.CursorRow <= m.RegionBottom && m.CursorRow + count > m.RegionBottom && m.RegionBottom < m.Rows - 1)
            return Fail(m, "a move down past the scroll region's bottom");
        m.CursorRow = std::min(m.CursorRow + count, m.Rows - 1);
        return;
    case 'C': m.CursorColumn = std::min(m.CursorColumn + count, m.Columns - 1); return;
    case 'D': m.CursorColumn = std::max(m.CursorColumn - count, 0); return;
    // A cursor on column 5 moved 2 tabs goes to column 16: the stop at 8 is the first, 16 the
    // second.
    case 'I': m.CursorColumn = std::min((m.CursorColumn / 8 + count) * 8, m.Columns - 1); return;
    case 'H':
    case 'f': CursorTo(m, parameter(0, 1) - 1, parameter(1, 1) - 1); return;
    case 'G':
    case '`': CursorTo(m, m.CursorRow, parameter(0, 1) - 1); return;
    case 'd': CursorTo(m, parameter(0, 1) - 1, m.CursorColumn); return;
    case 'J':
        // Selectors other than 0 and 2 leave the switch and end in the failure at the bottom.
        if (parameter(0, 0) != 0 && parameter(0, 0) != 2) break;
        // Erases the whole screen without moving the cursor; a clear that should end at the top
        // left needs its own cursor address.
        if (parameter(0, 0) == 2) {
            std::fill(m.Cells.begin(), m.Cells.end(), blank);
            return;
        }
        EraseCells(m, m.CursorRow, m.CursorColumn, m.Columns);
        std::fill(m.Cells.begin() + (m.CursorRow + 1) * m.Columns, m.Cells.end(), blank);
        return;
    case 'K':
        if (parameter(0, 0) == 0)
            EraseCells(m, m.CursorRow, m.CursorColumn, m.Columns);
        else if (parameter(0, 0) == 1)
            EraseCells(m, m.CursorRow, 0, m.CursorColumn + 1);
        else
            break;
        return;
    case 'X': EraseCells(m, m.CursorRow, m.CursorColumn, m.CursorColumn + count); return;
    case '@': {
        // tmux clears only as many cells as it moves on: more blanks than
        // that leave some of the old cells standing.
        if (2 * count > m.Columns - m.CursorColumn)
            return Fail(m, "an insertion of more blanks than the cells it moves on");
        const auto row = m.Cells.begin() + m.CursorRow * m.Columns;
        // On an 80-column row with the cursor at 70, inserting 3 moves cells 70 to 76 to 73 to 79,
        // loses the last three and blanks 70 to 72. The copy runs backwards because the ranges
        // overlap.
        const int moved = std::max(m.Columns - m.CursorColumn - count, 0);
        std::copy_backward(row + m.CursorColumn, row + m.CursorColumn + moved, row + m.Columns);
        EraseCells(m, m.CursorRow, m.CursorColumn, m.CursorColumn + count);
        return;
    }
    case 'r': {
        // Left-out numbers mean the whole screen, which is how a region is undone. A region needs
        // at least two rows.
        const int top = parameter(0, 1) - 1, bottom = parameter(1, m.Rows) - 1;
        if (top < 0 || bottom >= m.Rows || top >= bottom)
            return Fail(m, "scroll region " + std::to_string(top + 1) + "-" + std::to_string(bottom + 1) +
                               " is not one the terminal takes");
        m.RegionTop = top;
        m.RegionBottom = bottom;
        // Setting a region sends the cursor to the top left, so the cursor must be addressed after
        // it and not before.
        m.CursorRow = m.CursorColumn = 0;
        return;
    }
    case 'x': m.Pen.Fore = m.Pen.Back = {}; return; // the BSD console's default colours
    case 'S': ScrollRows(m, m.RegionTop, m.RegionBottom, count); return;
    case 'T': ScrollRows(m, m.RegionTop, m.RegionBottom, -count); return;
    case 'L':
    case 'M':
        // Terminals differ outside the region: some ignore it, some do not.
        if (!inRegion) return Fail(m, "a line inserted or deleted outside the scroll region");
        // Treats the cursor's row as the top of the scrolled part, so rows above it and rows below
        // the region stay. Deleting pulls the rows below up; inserting pushes them down and loses
        // those that pass the region's bottom.
        ScrollRows(m, m.CursorRow, m.RegionBottom, s.Final == 'M' ? count : -count);
        return;
    case 't':
        if (parameter(0, 0) == 8 || parameter(0, 0) == 22 || parameter(0, 0) == 23) return; // the window, the title
        break;
    default: break;
    }
    Fail(m, "a control sequence the model does not know");
}

// Palette commands leave the cells alone. The console's loads and resets are counted for the tests
// to look at; the 4 and 104 forms are accepted with no effect.
void Operating(Model& m, const Sequence& s)
{
    if (s.Text.starts_with('P'))
        ++m.PaletteLoads;
    else if (s.Text == "R")
        ++m.PaletteResets;
    else if (!s.Text.starts_with("4;") && s.Text != "104")
        Fail(m, "an operating system command the model does not know");
}

std::string Printable(std::string_view bytes)
{
    std::string text;
    // Read as unsigned, or bytes from 0x80 up could be negative and be taken for control
    // characters.
    for (const unsigned char c : bytes) {
        if (c == 0x1b)
            text += "\\E";
        else if (c < 0x20 || c >= 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            text += hex;
        } else
            text += static_cast<char>(c);
    }
    return text;
}

// A glyph at the last column waits for the next glyph, or for anything that
// moves the cursor or changes the screen.
bool KeepsWrap(const Sequence& s)
{
    // Colour and mode changes keep the wrap, so a glyph after them still goes to the next row. A
    // carriage return drops it, and the next glyph then starts the same row again.
    switch (s.Kind) {
    case Type::Osc: return true;
    case Type::Csi: return s.Final == 'm' || s.Final == 'h' || s.Final == 'l' || s.Final == 'c' || s.Final == 't';
    case Type::Escape: return !s.Intermediates.empty() || s.Final == '=' || s.Final == '>';
    case Type::Control: return s.Final == '\a' || s.Final == 0x0e || s.Final == 0x0f;
    default: return false;
    }
}

void Perform(Model& m, const Sequence& s, std::string_view raw)
{
    if (s.Kind == Type::Invalid) return Fail(m, s.Text + " (" + Printable(raw) + ")");
    if (s.Kind == Type::Glyph) return WriteGlyph(m, s.Glyph);
    // All shapes are checked before anything is carried out, so one undeclared attribute stops the
    // whole sequence. Glyphs and invalid bytes have left by now, having no shapes to check.
    for (const std::string& shape : ShapesFor(s))
        if (!Accepted(m, shape)) return Fail(m, shape + " (" + Printable(raw) + ") is not declared by " + m.Entry.Name);
    // Must come before the command runs: the command then acts from the last column itself, and
    // not from a row the wrap has yet to reach.
    if (!KeepsWrap(s)) m.WrapPending = false;
    switch (s.Kind) {
    case Type::Control: return Control(m, s.Final);
    case Type::Escape: return Escape(m, s);
    case Type::Csi: return ControlSequence(m, s);
    case Type::Osc: return Operating(m, s);
    default: return;
    }
}

// ---- The entry's capabilities --------------------------------------------------

// Every capability the presenter may send, with parameters to expand it by.
struct Capability {
    const char* Name;
    // Sample numbers for the expansion, 0 where left out. Counts and places vanish from the
    // shapes, so they only have to give a well-formed sequence.
    std::array<int, 4> Parameters;
};
// clang-format off
constexpr Capability Capabilities[] = {
    {"cup", {4, 7}},  {"home", {}},  {"hpa", {7}},   {"vpa", {4}},   {"cr", {}},     {"ht", {}},
    {"cuu", {3}},     {"cuu1", {}},  {"cud", {3}},   {"cud1", {}},   {"cuf", {3}},   {"cuf1", {}},
    {"cub", {3}},     {"cub1", {}},  {"ind", {}},    {"ri", {}},     {"indn", {3}},  {"rin", {3}},
    {"nel", {}},      {"csr", {2, 10}}, {"el", {}},  {"el1", {}},    {"ed", {}},     {"ech", {3}},
    {"clear", {}},    {"il", {3}},   {"il1", {}},    {"dl", {3}},    {"dl1", {}},    {"ich", {3}},
    {"ich1", {}},     {"smir", {}},  {"rmir", {}},   {"sgr0", {}},   {"bold", {}},   {"blink", {}},
    {"rev", {}},      {"smul", {}},  {"rmul", {}},   {"dim", {}},    {"invis", {}},  {"sitm", {}},
    {"ritm", {}},     {"smso", {}},  {"rmso", {}},   {"op", {}},     {"smacs", {}},  {"rmacs", {}},
    {"enacs", {}},    {"civis", {}}, {"cnorm", {}},  {"cvvis", {}},  {"smkx", {}},   {"rmkx", {}},
    {"smcup", {}},    {"rmcup", {}}, {"smam", {}},   {"rmam", {}},   {"sc", {}},     {"rc", {}},   {"bel", {}},    {"initc", {1, 500, 250, 0}}, {"oc", {}},
};
// clang-format on

// Delays ($<5>) turn into padding or into nothing: they are not sequences.
std::string WithoutDelays(std::string text)
{
    for (std::size_t at; (at = text.find("$<")) != std::string::npos;) {
        // A delay with no closing > takes the rest of the text with it, which also lets the loop
        // end. "\E[J$<50>" becomes "\E[J".
        const std::size_t end = text.find('>', at);
        text.erase(at, end == std::string::npos ? std::string::npos : end - at + 1);
    }
    return text;
}

const char* StringCapability(const char* name)
{
    const char* value = tigetstr(name);
    // tigetstr answers -1 for a name that is no string capability and null for one that is absent;
    // callers see null for both.
    return value == nullptr || value == reinterpret_cast<const char*>(-1) ? nullptr : value;
}

void Declare(Quirks& quirks, const char* text)
{
    if (text == nullptr) return;
    for (const std::string& shape : ShapesOf(WithoutDelays(text)))
        quirks.Declared.insert(shape);
}

} // namespace

std::vector<std::string> ShapesOf(std::string_view bytes)
{
    // A throwaway model serves for its parser fields alone; nothing is drawn. Invalid bytes and a
    // sequence left unfinished at the end add no shape, so they never become declared.
    Model parser;
    std::vector<std::string> shapes;
    for (const char c : bytes) {
        Sequence s;
        if (ParseByte(parser, static_cast<unsigned char>(c), s))
            for (std::string& shape : ShapesFor(s))
                shapes.push_back(std::move(shape));
    }
    return shapes;
}

bool QuirksOf(const char* name, Quirks& quirks, std::string& error)
{
    quirks = {};
    quirks.Name = name;
    // setupterm replaces the process's current terminal, which the presenter or a test may be
    // using, so both ways out put the old one back.
    TERMINAL* const before = cur_term;
    int status = 0;
    // The status pointer makes setupterm return on an unknown name; with null it would print a
    // message and end the process.
    if (setupterm(name, -1, &status) != 0) {
        set_curterm(before);
        error = std::string("no terminfo entry for ") + name;
        return false;
    }
    // tigetflag gives 0 for an absent flag and -1 for a name that is no flag, so only a positive
    // answer counts.
    quirks.BackColourErase = tigetflag("bce") > 0;
    quirks.AutoMargins = tigetflag("am") > 0;
    quirks.EatsNewline = tigetflag("xenl") > 0;
    // Direct colour has no single standard mark: entries give RGB as a flag, a number or a string,
    // some carry Tc, and others show it by the end of their name.
    quirks.DirectColour = tigetflag("RGB") > 0 || tigetnum("RGB") > 0 || StringCapability("RGB") != nullptr ||
                          tigetflag("Tc") > 0 || std::string_view(name).ends_with("-direct");
    quirks.LinuxConsole = std::string_view(name).starts_with("linux");
    quirks.WindowSizeRequests = std::string_view(name).starts_with("xterm");
    for (const Capability& capability : Capabilities) {
        const char* text = StringCapability(capability.Name);
        if (text == nullptr) continue;
        const auto& p = capability.Parameters;
        // Text without a % has nothing to expand and is taken as it stands. tiparm's result lasts
        // only until its next call, so Declare copies it at once.
        Declare(quirks, std::strchr(text, '%') ? tiparm(text, p[0], p[1], p[2], p[3]) : text);
    }
    // Every colour is expanded because its number can change the shape: a 256-colour entry may use
    // SGR 31 for 1, SGR 91 for 9 and SGR 38;5 for 208. The limit spares direct-colour entries a
    // loop over millions, and a missing count comes back negative, so the loops do not run.
    const int colours = std::min(tigetnum("colors"), 256);
    for (const char* colourName : {"setaf", "setab", "setf", "setb"}) {
        const char* text = StringCapability(colourName);
        for (int colour = 0; text != nullptr && colour < colours; ++colour)
            Declare(quirks, tiparm(text, colour));
    }
    // sgr with each of its nine attributes alone, and with none.
    if (const char* sgr = StringCapability("sgr"); sgr != nullptr)
        for (int on = 0; on <= 9; ++on) {
            std::array<int, 9> p{};
            if (on > 0) p[static_cast<std::size_t>(on - 1)] = 1;
            Declare(quirks, tiparm(sgr, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8]));
        }
    // Must stay last: the strings from tigetstr belong to this entry and go with it. set_curterm
    // hands back the entry it replaces, which is the one to free.
    del_curterm(set_curterm(before));
    return true;
}

Model MakeModel(const Quirks& quirks, int rowCount, int columnCount)
{
    Model m;
    m.Entry = quirks;
    // Resize allocates both screens and opens the scroll region to full height, so a new model and
    // a resized one are set up by the same code.
    Resize(m, rowCount, columnCount);
    return m;
}

void Feed(Model& m, std::string_view bytes)
{
    for (const char c : bytes) {
        // Ground means that this byte starts something new, so its offset and an empty Raw are
        // noted here. Later bytes of the same sequence leave SequenceStart alone, which lets Fail
        // point at the beginning.
        if (m.State == Model::Parse::Ground) {
            m.SequenceStart = m.Offset;
            m.Raw.clear();
        }
        m.Raw += c;
        ++m.Offset;
        Sequence s;
        if (ParseByte(m, static_cast<unsigned char>(c), s)) Perform(m, s, m.Raw);
    }
}

void Resize(Model& m, int rowCount, int columnCount)
{
    // Copies the top left part that fits both sizes and leaves new cells at their defaults. It
    // reads the old Rows and Columns, so both screens must go through it before those are set
    // below.
    const auto resized = [&](const std::vector<Cell>& cells) {
        std::vector<Cell> grown(static_cast<std::size_t>(rowCount * columnCount));
        for (int r = 0; r < std::min(rowCount, m.Rows); ++r)
            for (int c = 0; c < std::min(columnCount, m.Columns); ++c)
                grown[static_cast<std::size_t>(r * columnCount + c)] =
                    cells[static_cast<std::size_t>(r * m.Columns + c)];
        return grown;
    };
    m.Cells = resized(m.Cells);
    m.OtherScreen = resized(m.OtherScreen.empty() ? std::vector<Cell>(m.Cells.size()) : m.OtherScreen);
    m.Rows = rowCount;
    m.Columns = columnCount;
    // Everything that pointed into the old grid is brought inside the new one: the cursor is
    // pulled in, a pending wrap is dropped because its column may no longer be the last, and the
    // region becomes the whole screen.
    m.CursorRow = std::min(m.CursorRow, rowCount - 1);
    m.CursorColumn = std::min(m.CursorColumn, columnCount - 1);
    m.WrapPending = false;
    m.RegionTop = 0;
    m.RegionBottom = rowCount - 1;
}

const Cell& CellAt(const Model& m, int row, int column)
{
    // No range check is made; the row and column must lie on the screen.
    return m.Cells[static_cast<std::size_t>(row * m.Columns + column)];
}

std::string RowText(const Model& m, int row)
{
    std::string text;
    for (int c = 0; c < m.Columns; ++c) {
        char bytes[4];
        // The encoder's result is the number of bytes written and the buffer has no terminating
        // null, so the length has to be passed on.
        text.append(bytes, static_cast<std::size_t>(EncodeUtf8(CellAt(m, row, c).Glyph, bytes)));
    }
    return text;
}

// Words a look for failure messages, for example "1 on default bold underline" or "#ff8000 on 0".
std::string Describe(const Rendition& look)
{
    const auto colour = [](const Colour& c) {
        if (c.Kind == ColourKind::Default) return std::string("default");
        if (c.Kind == ColourKind::Indexed) return std::to_string(c.Index);
        char rgb[16];
        std::snprintf(rgb, sizeof rgb, "#%02x%02x%02x", c.Red, c.Green, c.Blue);
        return std::string(rgb);
    };
    std::string text = colour(look.Fore) + " on " + colour(look.Back);
    const std::pair<bool, const char*> flags[] = {{look.Bold, " bold"},          {look.Dim, " dim"},
                                                  {look.Italic, " italic"},      {look.Underline, " underline"},
                                                  {look.Blink, " blink"},        {look.Reverse, " reverse"},
                                                  {look.Invisible, " invisible"}};
    for (const auto& [on, name] : flags)
        if (on) text += name;
    return text;
}

// Shows the grid as text with rows numbered from 0. The bars on both sides make blanks at a row's
// end visible; colours and attributes are left out.
std::string Dump(const Model& m)
{
    std::string text;
    for (int r = 0; r < m.Rows; ++r) {
        char number[16];
        std::snprintf(number, sizeof number, "%2d|", r);
        text += number + RowText(m, r) + "|\n";
    }
    return text;
}

} // namespace StrictTerminal
