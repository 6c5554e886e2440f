#include "platform/terminal_screen.h"

#include "platform/cp437.h"
#include "platform/host.h"
#include "platform/size_notice.h"
#include "platform/vga_palette.h"
#include "platform/video_adapter.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <curses.h>
#include <sys/ioctl.h>
#include <time.h>
#include <term.h>
#include <cerrno>
#include <csignal>
#include <poll.h>
#include <unistd.h>

// ncursesw takes the terminal over, reads its capabilities and draws the size
// notice; the page itself is sent from here, as the changes since the last
// update. The viewer repaints all 24 rows in video memory for a one-line
// move, and what the terminal needs for that is one scroll and one row:
// curses' own update sent half as much again as a pager does, and ended
// every update with a full attribute reset.
namespace {

// IBM colour numbers in the terminal's ANSI order: IBM 1 is blue, ANSI 1 red.
// The table is its own inverse.
constexpr std::array<std::int8_t, 8> IbmToAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

SCREEN* Screen = nullptr;
bool Colour = false;
bool SixteenColours = false; // bright foregrounds as colours, not bold

// How the PC's colours reach the terminal, chosen once at start from what it
// declares. Terminals' sixteen ANSI colours differ from the PC's (xterm's
// brown is yellow), so they serve only where nothing exact is to be had.
enum class ColourWay : std::uint8_t {
    TerminalPalette, // the terminal's own sixteen, or eight and bold
    Direct,          // 24-bit RGB
    Cube,            // the nearest of the 256-colour palette's cube and grey ramp
    ConsolePalette,  // the Linux console's sixteen, loaded with the PC's own
};
ColourWay Way = ColourWay::TerminalPalette;
bool TerminalPaletteWanted = false;
bool ConsolePaletteLoaded = false;

bool ShowingSizeNotice = false;
bool MouseReporting = false;
bool CursesResumePending = false; // curses must take the terminal back first

// Any motion, in the SGR form that has no limit on coordinates.
constexpr std::string_view MouseReportsOn = "\x1b[?1003h\x1b[?1006h";
constexpr std::string_view MouseReportsOff = "\x1b[?1006l\x1b[?1003l";

bool TerminalGone = false;

// A write that took nothing: true to try again once the terminal takes more
// (EINTR, or EAGAIN on a terminal another program left non-blocking); a
// terminal that is gone ends the program, as a hang-up does.
[[gnu::noinline]] bool TerminalTakesMore(ssize_t written)
{
    if (written < 0 && errno == EINTR) return true;
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        pollfd out{STDOUT_FILENO, POLLOUT, 0};
        if (poll(&out, 1, -1) >= 0 && !(out.revents & (POLLHUP | POLLERR | POLLNVAL))) return true;
    }
    TerminalGone = true;
    HostExit(128 + SIGHUP, {});
}

// Everything is sent: what the presenter counts as shown must be on the
// terminal, or it would never be sent again.
void WriteToTerminal(std::string_view bytes)
{
    if (TerminalGone) return;
    fflush(stdout);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
        if (written > 0) done += static_cast<std::size_t>(written);
        else if (!TerminalTakesMore(written)) return;
    }
}

// The window's size, as the terminal reports it. Curses is told at most
// 80x25 of it: it draws nothing of the page, and its own copies of the
// screen grow with the window (hundreds of megabytes at 3000x3000 cells).
int WindowRows = TextRows, WindowColumns = TextColumns;

bool LargeEnough() { return WindowColumns >= TextColumns && WindowRows >= TextRows; }

bool ReadWindowSize()
{
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return false;
    WindowRows = size.ws_row;
    WindowColumns = size.ws_col;
    return true;
}

// Where the page's top left cell stands on the terminal: the page is centred
// in a larger window, and the surround keeps the terminal's own colours.
int OriginRow = 0, OriginColumn = 0;

void PlacePage()
{
    OriginRow = WindowRows > TextRows ? (WindowRows - TextRows) / 2 : 0;
    OriginColumn = WindowColumns > TextColumns ? (WindowColumns - TextColumns) / 2 : 0;
}

// ---- Output: one write per update ------------------------------------------

std::array<char, 8192> Pending{};
std::size_t PendingLength = 0;
bool Counting = false; // only count what would be sent
std::size_t CountedBytes = 0;

void FlushPending()
{
    if (PendingLength == 0) return;
    WriteToTerminal({Pending.data(), PendingLength});
    PendingLength = 0;
}

int PutByte(int c)
{
    if (Counting) {
        ++CountedBytes;
        return c;
    }
    if (PendingLength == Pending.size()) FlushPending();
    Pending[PendingLength++] = static_cast<char>(c);
    return c;
}

void PutSequence(const char* sequence)
{
    if (sequence != nullptr) tputs(sequence, 1, PutByte);
}

// ---- The terminal's capabilities ---------------------------------------------

struct TerminalCapabilities {
    const char* CursorAddress;    // cup
    const char* CursorHome;       // home
    const char* ColumnAddress;    // hpa
    const char* RowAddress;       // vpa
    const char* CarriageReturn;   // cr
    const char* CursorDown;       // cud1: scrolls at the bottom margin
    const char* CursorRight;      // cuf1
    const char* ParmRight;        // cuf
    const char* ScrollRegion;     // csr
    const char* ScrollForward;    // ind, at the bottom margin
    const char* ScrollReverse;    // ri, at the top margin
    const char* ParmIndex;        // indn
    const char* ParmReverseIndex; // rin
    const char* ClearToEnd;       // el
    const char* ClearAll;         // clear, and home
    const char* AttributesOff;    // sgr0
    const char* Bold;
    const char* Blink;
    const char* Reverse;
    const char* Underline;
    const char* Foreground;    // setaf, ANSI order
    const char* Background;    // setab
    const char* IbmForeground; // setf, the PC's order
    const char* IbmBackground; // setb
    bool BackColourErase;      // bce: erased cells take the current background
    bool AutoMargins;          // am
    bool EatsNewline;          // xenl: writing the last column does not wrap yet
};

TerminalCapabilities Caps{};

const char* StringCapability(const char* name)
{
    const char* value = tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<const char*>(-1) || *value == '\0') return nullptr;
    return value;
}

void ReadCapabilities()
{
    Caps = {
        .CursorAddress = StringCapability("cup"),
        .CursorHome = StringCapability("home"),
        .ColumnAddress = StringCapability("hpa"),
        .RowAddress = StringCapability("vpa"),
        .CarriageReturn = StringCapability("cr"),
        .CursorDown = StringCapability("cud1"),
        .CursorRight = StringCapability("cuf1"),
        .ParmRight = StringCapability("cuf"),
        .ScrollRegion = StringCapability("csr"),
        .ScrollForward = StringCapability("ind"),
        .ScrollReverse = StringCapability("ri"),
        .ParmIndex = StringCapability("indn"),
        .ParmReverseIndex = StringCapability("rin"),
        .ClearToEnd = StringCapability("el"),
        .ClearAll = StringCapability("clear"),
        .AttributesOff = StringCapability("sgr0"),
        .Bold = StringCapability("bold"),
        .Blink = StringCapability("blink"),
        .Reverse = StringCapability("rev"),
        .Underline = StringCapability("smul"),
        .Foreground = StringCapability("setaf"),
        .Background = StringCapability("setab"),
        .IbmForeground = StringCapability("setf"),
        .IbmBackground = StringCapability("setb"),
        .BackColourErase = tigetflag("bce") > 0,
        .AutoMargins = tigetflag("am") > 0,
        .EatsNewline = tigetflag("xenl") > 0,
    };
}

// A capability with its parameters filled in, to compare by length.
struct Sequence {
    std::array<char, 24> Text{};
    int Length = INT_MAX; // not available
    bool Padded = false;  // holds a delay that tputs must turn into padding
};

Sequence Expand(const char* capability, int parameters = 0, int first = 0, int second = 0)
{
    Sequence sequence;
    if (capability == nullptr) return sequence;
    const char* text = parameters == 0   ? capability
                       : parameters == 1 ? tiparm(capability, first)
                                         : tiparm(capability, first, second);
    if (text == nullptr) return sequence;
    const std::size_t length = std::strlen(text);
    if (length >= sequence.Text.size()) return sequence;
    std::memcpy(sequence.Text.data(), text, length + 1);
    sequence.Length = static_cast<int>(length);
    sequence.Padded = std::strstr(text, "$<") != nullptr;
    return sequence;
}

Sequence Join(const Sequence& first, const Sequence& second)
{
    Sequence joined;
    if (first.Length == INT_MAX || second.Length == INT_MAX) return joined;
    const std::size_t length = static_cast<std::size_t>(first.Length + second.Length);
    if (length >= joined.Text.size()) return joined;
    std::memcpy(joined.Text.data(), first.Text.data(), static_cast<std::size_t>(first.Length));
    std::memcpy(joined.Text.data() + first.Length, second.Text.data(), static_cast<std::size_t>(second.Length) + 1);
    joined.Length = static_cast<int>(length);
    joined.Padded = first.Padded || second.Padded;
    return joined;
}

void PutSequence(const Sequence& sequence)
{
    if (sequence.Padded) {
        PutSequence(sequence.Text.data());
        return;
    }
    for (int i = 0; i < sequence.Length; ++i)
        PutByte(sequence.Text[i]);
}

// What an update sends over and over, expanded once: tiparm is slow.
struct SequenceCache {
    std::array<Sequence, TextColumns> ColumnAddress; // hpa
    std::array<Sequence, TextColumns> Right;         // cuf, by distance
    std::array<Sequence, TextRows> RowAddress;       // vpa
    std::array<Sequence, TextRows> RowStart;         // cup to the row's first column
    std::array<Sequence, 16> Foreground; // by the PC's colour number
    std::array<Sequence, 8> Background;
    // The console's bright foreground is its bold intensity, which a plain
    // colour leaves on: after one, a plain colour goes with an intensity reset.
    std::array<Sequence, 8> ForegroundAfterBright;
    Sequence CarriageReturn, CursorDown, CursorRight, CursorHome, ReturnAndDown;
    Sequence ScrollForward, ScrollReverse;
    int ShortestCursorAddress = 0; // no cup is shorter
};

SequenceCache Cached;

// The palette's entries 16-255 are the same in every 256-colour terminal:
// a 6x6x6 cube and a grey ramp. 0-15 are left alone, as users re-colour them.
constexpr int CubeLevel(int step) { return step == 0 ? 0 : 55 + 40 * step; }

constexpr int NearestOf256(const PaletteColour& colour)
{
    int best = 16, bestDistance = INT_MAX;
    for (int index = 16; index < 256; ++index) {
        const int n = index - 16;
        const int grey = 8 + 10 * (index - 232);
        const int red = index < 232 ? CubeLevel(n / 36) : grey;
        const int green = index < 232 ? CubeLevel(n / 6 % 6) : grey;
        const int blue = index < 232 ? CubeLevel(n % 6) : grey;
        const int distance = (red - colour.Red) * (red - colour.Red) + (green - colour.Green) * (green - colour.Green) +
                             (blue - colour.Blue) * (blue - colour.Blue);
        if (distance < bestDistance) {
            best = index;
            bestDistance = distance;
        }
    }
    return best;
}

constexpr std::array<std::uint8_t, 16> CubeIndex = [] {
    std::array<std::uint8_t, 16> index{};
    for (std::size_t colour = 0; colour < index.size(); ++colour)
        index[colour] = static_cast<std::uint8_t>(NearestOf256(VgaPalette[colour]));
    return index;
}();
static_assert(CubeIndex[6] == 130 && CubeIndex[7] == 248 && CubeIndex[15] == 231);

// The Linux console numbers its sixteen colours as ANSI does; each is set
// with ESC ] P and seven hex digits: the number, then RRGGBB.
constexpr std::size_t ConsoleEntryLength = 10;
constexpr std::array<char, 16 * ConsoleEntryLength> ConsolePaletteLoad = [] {
    constexpr char Digits[] = "0123456789abcdef";
    std::array<char, 16 * ConsoleEntryLength> text{};
    for (std::size_t ansi = 0; ansi < 16; ++ansi) {
        const PaletteColour& colour = VgaPalette[static_cast<std::size_t>(IbmToAnsi[ansi & 7]) + (ansi & 8)];
        const std::uint8_t channels[3] = {colour.Red, colour.Green, colour.Blue};
        char* entry = text.data() + ansi * ConsoleEntryLength;
        entry[0] = '\x1b';
        entry[1] = ']';
        entry[2] = 'P';
        entry[3] = Digits[ansi];
        for (int c = 0; c < 3; ++c) {
            entry[4 + 2 * c] = Digits[channels[c] >> 4];
            entry[5 + 2 * c] = Digits[channels[c] & 15];
        }
    }
    return text;
}();
constexpr std::string_view ConsolePaletteReset = "\x1b]R";

void LoadConsolePalette()
{
    if (Way != ColourWay::ConsolePalette || ConsolePaletteLoaded) return;
    WriteToTerminal({ConsolePaletteLoad.data(), ConsolePaletteLoad.size()});
    ConsolePaletteLoaded = true;
}

// The console's own palette, as its user set it, comes back with ESC ] R.
void RestoreConsolePalette()
{
    if (!ConsolePaletteLoaded) return;
    WriteToTerminal(ConsolePaletteReset);
    ConsolePaletteLoaded = false;
}

bool DeclaresDirectColour(const char* term)
{
    const char* declared = std::getenv("COLORTERM");
    if (declared != nullptr && (std::strcmp(declared, "truecolor") == 0 || std::strcmp(declared, "24bit") == 0))
        return true;
    const std::string_view name = term;
    return tigetflag("RGB") > 0 || tigetnum("RGB") > 0 || StringCapability("RGB") != nullptr ||
           tigetflag("Tc") > 0 || name.ends_with("-direct");
}

ColourWay ChooseColourWay(const char* term, int colours)
{
    if (!Colour || TerminalPaletteWanted) return ColourWay::TerminalPalette;
    if (DeclaresDirectColour(term)) return ColourWay::Direct;
    if (colours >= 256 && Caps.Foreground != nullptr && Caps.Background != nullptr) return ColourWay::Cube;
    if (std::string_view(term).starts_with("linux")) return ColourWay::ConsolePalette;
    return ColourWay::TerminalPalette;
}

// Colour sequences of a fixed form, written once into the cache.
Sequence Printed(const char* format, int first, int second = 0, int third = 0, int fourth = 0)
{
    Sequence sequence;
    const int length = std::snprintf(sequence.Text.data(), sequence.Text.size(), format, first, second, third, fourth);
    if (length > 0 && length < static_cast<int>(sequence.Text.size())) sequence.Length = length;
    return sequence;
}

// The PC's colour number as the terminal's own palette numbers it.
int AnsiColour(int colour) { return IbmToAnsi[colour & 7] + (colour & 8); }

Sequence ExpandColour(int colour, bool fore)
{
    const PaletteColour& rgb = VgaPalette[static_cast<std::size_t>(colour)];
    switch (Way) {
    // The standard SGR form: direct-colour entries' own setaf varies, and some use colons.
    case ColourWay::Direct: return Printed("\x1b[%d;2;%d;%d;%dm", fore ? 38 : 48, rgb.Red, rgb.Green, rgb.Blue);
    case ColourWay::Cube: return Expand(fore ? Caps.Foreground : Caps.Background, 1, CubeIndex[colour]);
    case ColourWay::ConsolePalette:
        return Printed("\x1b[%dm", (!fore ? 40 : colour >= 8 ? 90 : 30) + IbmToAnsi[colour & 7]);
    case ColourWay::TerminalPalette: break;
    }
    const char* ansi = fore ? Caps.Foreground : Caps.Background;
    if (ansi != nullptr) return Expand(ansi, 1, AnsiColour(colour));
    return Expand(fore ? Caps.IbmForeground : Caps.IbmBackground, 1, colour);
}

// Colours do not change with the window's size: expanded once, at start.
void FillColourSequences()
{
    for (int colour = 0; colour < 16; ++colour)
        Cached.Foreground[colour] = ExpandColour(colour, true);
    for (int colour = 0; colour < 8; ++colour) {
        Cached.Background[colour] = ExpandColour(colour, false);
        Cached.ForegroundAfterBright[colour] = Way == ColourWay::ConsolePalette
                                                   ? Printed("\x1b[22;%dm", 30 + IbmToAnsi[colour])
                                                   : Cached.Foreground[colour];
    }
}

void FillSequenceCache()
{
    for (int column = 0; column < TextColumns; ++column) {
        Cached.ColumnAddress[column] = Expand(Caps.ColumnAddress, 1, OriginColumn + column);
        Cached.Right[column] = column == 0 ? Sequence{} : Expand(Caps.ParmRight, 1, column);
    }
    for (int row = 0; row < TextRows; ++row) {
        Cached.RowAddress[row] = Expand(Caps.RowAddress, 1, OriginRow + row);
        Cached.RowStart[row] = Expand(Caps.CursorAddress, 2, OriginRow + row, OriginColumn);
    }
    // A return and home reach the page's first column only where it is the terminal's.
    Cached.CarriageReturn = OriginColumn == 0 ? Expand(Caps.CarriageReturn) : Sequence{};
    Cached.CursorDown = Expand(Caps.CursorDown);
    Cached.CursorRight = Expand(Caps.CursorRight);
    Cached.CursorHome = OriginColumn == 0 && OriginRow == 0 ? Expand(Caps.CursorHome) : Sequence{};
    Cached.ReturnAndDown = Join(Cached.CarriageReturn, Cached.CursorDown);
    Cached.ScrollForward = Expand(Caps.ScrollForward);
    Cached.ScrollReverse = Expand(Caps.ScrollReverse);
    Cached.ShortestCursorAddress = static_cast<int>(std::strlen(tiparm(Caps.CursorAddress, 0, 0)));
}

// ---- How a cell looks ----------------------------------------------------------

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

std::array<Rendition, 256> RenditionOf{};
std::array<bool, 256> HidesText{}; // monochrome attributes that show nothing
std::array<std::uint8_t, 256> DisplayCode{};
std::array<std::array<char, 4>, 256> GlyphBytes{};
std::array<std::uint8_t, 256> GlyphLength{};

void BuildLooks()
{
    for (int code = 0; code < 256; ++code) {
        const char32_t glyph = Cp437ToUnicode(static_cast<std::uint8_t>(code));
        DisplayCode[code] = glyph == U' ' ? ' ' : static_cast<std::uint8_t>(code);
        GlyphLength[code] = static_cast<std::uint8_t>(EncodeUtf8(glyph, GlyphBytes[code].data()));
    }
    for (int attribute = 0; attribute < 256; ++attribute) {
        Rendition& r = RenditionOf[attribute];
        r = Rendition{};
        HidesText[attribute] = false;
        r.Blink = (attribute & 0x80) != 0;
        const int fore = attribute & 0x0F;
        const int back = (attribute >> 4) & 0x07;
        if (Colour) {
            r.Fore = static_cast<std::int8_t>(fore);
            r.Back = static_cast<std::int8_t>(back);
            // Eight colours of the terminal's own: the bright ones as bold.
            if ((fore & 8) && Way == ColourWay::TerminalPalette && !SixteenColours) {
                r.Fore = static_cast<std::int8_t>(fore & 7);
                r.Bold = true;
            }
        } else {
            // Monochrome attributes: reverse, invisible, underline, bright, blink.
            if (back == 7 && (fore & 7) == 0)
                r.Reverse = true;
            else if ((fore & 7) == 0)
                HidesText[attribute] = true;
            else if ((fore & 7) == 1 && back == 0)
                r.Underline = true;
            r.Bold = (fore & 8) != 0;
        }
    }
}

// The look of one cell of a page, given by its character and attribute bytes.
CellLook LookOf(const std::uint8_t* cell)
{
    return {HidesText[cell[1]] ? std::uint8_t(' ') : DisplayCode[cell[0]], RenditionOf[cell[1]]};
}

// ---- What the terminal shows ---------------------------------------------------

constexpr int RowBytes = TextColumns * 2;

// What a row of the terminal holds. Looks are compared exactly, the colours
// of blanks too: the terminal is to hold the page's cells as they are, not
// only what shows of them.
enum class RowState : std::uint8_t {
    Unknown, // anything: every cell is written
    Blank,   // blanks in RowBlank's colours, after a clear or a scroll
    Painted, // exactly the cells of Shown's row
};

std::array<std::uint8_t, TextPageBytes> Shown{}; // the page bytes each painted row shows
std::array<RowState, TextRows> Rows{};
std::array<Rendition, TextRows> RowBlank{};
std::array<std::uint64_t, TextRows> ShownHash{}; // of Shown's rows
bool ShownValid = false;                         // false: clear and paint everything

Rendition Pen;
bool PenKnown = false;

struct CursorPlace {
    bool Known = false;
    int Row = 0, Column = 0;
};
CursorPlace At;
// The scroll region in page rows (the whole terminal reaches past the page).
constexpr int RegionUnknown = INT_MIN;
int RegionTop = RegionUnknown, RegionBottom = RegionUnknown;

// The cursor visibility as last sent; -1 where the terminal's state is not known.
int ShownVisibility = -1;

void ForgetTerminalState()
{
    ShownValid = false;
    PenKnown = false;
    At.Known = false;
    RegionTop = RegionBottom = RegionUnknown;
    ShownVisibility = -1;
}

// Whether the terminal shows Cell (of the page) at Column of Row already.
bool CellRight(int row, int column, const std::uint8_t* cell)
{
    switch (Rows[row]) {
    case RowState::Painted: {
        const std::uint8_t* shown = Shown.data() + row * RowBytes + 2 * column;
        return shown[0] == cell[0] && shown[1] == cell[1];
    }
    case RowState::Blank: {
        const CellLook look = LookOf(cell);
        return look.Code == ' ' && look.Look == RowBlank[row];
    }
    case RowState::Unknown: break;
    }
    return false;
}

bool RowRight(int row, const std::uint8_t* page)
{
    return Rows[row] == RowState::Painted &&
           std::memcmp(page + row * RowBytes, Shown.data() + row * RowBytes, RowBytes) == 0;
}

// ---- Cursor motion -------------------------------------------------------------

bool CanStepDown()
{
    return At.Known && Caps.CursorDown != nullptr && RegionTop != RegionUnknown && At.Row != RegionBottom &&
           OriginRow + At.Row + 1 < WindowRows;
}

Sequence CheapestMove(int row, int column)
{
    Sequence best;
    auto consider = [&best](const Sequence& s) {
        if (s.Length < best.Length) best = s;
    };
    if (At.Known && At.Row == row) {
        if (column == 0) consider(Cached.CarriageReturn);
        if (column == At.Column + 1) consider(Cached.CursorRight);
        consider(Cached.ColumnAddress[column]);
        if (column > At.Column) consider(Cached.Right[column - At.Column]);
    }
    // The step down may or may not return to column 1; the column follows.
    if (row == At.Row + 1 && CanStepDown()) {
        if (column == 0) consider(Cached.ReturnAndDown);
        if (best.Length > Cached.CursorDown.Length + 1) consider(Join(Cached.CursorDown, Cached.ColumnAddress[column]));
    }
    if (At.Known && At.Column == column) consider(Cached.RowAddress[row]);
    if (row == 0 && column == 0) consider(Cached.CursorHome);
    if (column == 0)
        consider(Cached.RowStart[row]);
    else if (best.Length > Cached.ShortestCursorAddress)
        consider(Expand(Caps.CursorAddress, 2, OriginRow + row, OriginColumn + column));
    return best;
}

void MoveTo(int row, int column)
{
    if (At.Known && At.Row == row && At.Column == column) return;
    const Sequence move = CheapestMove(row, column);
    if (move.Length != INT_MAX)
        PutSequence(move);
    else
        PutSequence(tiparm(Caps.CursorAddress, OriginRow + row, OriginColumn + column));
    At = {true, row, column};
}

// ---- Attributes ----------------------------------------------------------------

// A sequence too long for the cache is expanded each time: only a
// terminal's own setaf or setf can make one.
void PutColour(const Sequence& cached, int colour, bool fore)
{
    const char* ansi = fore ? Caps.Foreground : Caps.Background;
    const char* ibm = fore ? Caps.IbmForeground : Caps.IbmBackground;
    if (cached.Length != INT_MAX)
        PutSequence(cached);
    else if (ansi != nullptr)
        PutSequence(tiparm(ansi, Way == ColourWay::Cube ? CubeIndex[colour] : AnsiColour(colour)));
    else if (ibm != nullptr)
        PutSequence(tiparm(ibm, colour));
}

void ResetPen()
{
    PutSequence(Caps.AttributesOff);
    Pen = Rendition{};
    PenKnown = true;
}

// Only what differs is sent; an attribute is switched off by a full reset.
void SetPen(const Rendition& want)
{
    if (PenKnown && Pen == want) return;
    if (!PenKnown || (Pen.Bold && !want.Bold) || (Pen.Blink && !want.Blink) || (Pen.Reverse && !want.Reverse) ||
        (Pen.Underline && !want.Underline) || (want.Fore < 0 && Pen.Fore >= 0) || (want.Back < 0 && Pen.Back >= 0))
        ResetPen();
    if (want.Bold && !Pen.Bold) PutSequence(Caps.Bold);
    if (want.Blink && !Pen.Blink) PutSequence(Caps.Blink);
    if (want.Reverse && !Pen.Reverse) PutSequence(Caps.Reverse);
    if (want.Underline && !Pen.Underline) PutSequence(Caps.Underline);
    if (want.Fore >= 0 && want.Fore != Pen.Fore) {
        const bool afterBright = Pen.Fore >= 8 && want.Fore < 8;
        PutColour(afterBright ? Cached.ForegroundAfterBright[want.Fore] : Cached.Foreground[want.Fore & 15],
                  want.Fore, true);
    }
    if (want.Back >= 0 && want.Back != Pen.Back) PutColour(Cached.Background[want.Back & 7], want.Back, false);
    Pen = want;
}

// What an erase or a scroll leaves behind with the current pen: blanks in the
// pen's colours where the terminal erases in them, and never an attribute.
Rendition ErasedLook()
{
    Rendition erased;
    if (Colour && Caps.BackColourErase && PenKnown) {
        erased.Fore = Pen.Fore;
        erased.Back = Pen.Back;
    }
    return erased;
}

// Whether an erase with the pen set to Want leaves blanks that look like Want.
bool ErasableAs(const Rendition& want)
{
    if (want.Bold || want.Blink || want.Reverse || want.Underline) return false;
    return Colour ? Caps.BackColourErase : true;
}

// The terminal's scroll region and everything outside the page must stay
// untouched by an erase: only when the page is as wide as the terminal may a
// line be erased to its end, or a scroll leave the pen's colours behind.
bool PageFillsWidth() { return WindowColumns == TextColumns; }

// ---- Painting rows -------------------------------------------------------------

void PutGlyph(std::uint8_t code)
{
    for (int i = 0; i < GlyphLength[code]; ++i)
        PutByte(GlyphBytes[code][i]);
}

// Writing the terminal's very last cell would scroll a terminal that wraps at
// once; that one cell is left as it is.
bool LastCellUnsafe(int row, int column)
{
    return Caps.AutoMargins && !Caps.EatsNewline && OriginRow + row == WindowRows - 1 && OriginColumn + column == WindowColumns - 1;
}

// Gets to Column of Row, rewriting the few right cells in between when that
// costs less than moving.
void GoToCell(int row, int column, const std::uint8_t* cells)
{
    if (At.Known && At.Row == row && At.Column < column) {
        const int cost = CheapestMove(row, column).Length;
        int bytes = 0;
        for (int c = At.Column; c < column && bytes <= cost; ++c) {
            const CellLook look = LookOf(cells + 2 * c);
            bytes = PenKnown && Pen == look.Look ? bytes + GlyphLength[look.Code] : INT_MAX;
        }
        if (bytes <= cost) {
            for (int c = At.Column; c < column; ++c)
                PutGlyph(LookOf(cells + 2 * c).Code);
            At.Column = column;
            return;
        }
    }
    MoveTo(row, column);
}

// Where the row ends in blanks of one look that an erase to the end of the
// line can leave; TextColumns when it cannot.
int ErasableTail(const std::uint8_t* cells)
{
    if (Caps.ClearToEnd == nullptr || !PageFillsWidth()) return TextColumns;
    const std::uint8_t* last = cells + RowBytes - 2;
    const CellLook look = LookOf(last);
    if (look.Code != ' ' || !ErasableAs(look.Look)) return TextColumns;
    int tail = TextColumns - 1;
    while (tail > 0) {
        const CellLook before = LookOf(cells + 2 * (tail - 1));
        if (before.Code != ' ' || !(before.Look == look.Look)) break;
        --tail;
    }
    return tail;
}

void PaintRow(int row, const std::uint8_t* page)
{
    const std::uint8_t* cells = page + row * RowBytes;
    const int tail = ErasableTail(cells);
    bool tailWeighed = false;
    for (int column = 0; column < TextColumns; ++column) {
        if (CellRight(row, column, cells + 2 * column) || LastCellUnsafe(row, column)) continue;
        const CellLook want = LookOf(cells + 2 * column);
        if (column >= tail && !tailWeighed) {
            tailWeighed = true;
            int wrong = 0;
            for (int c = column; c < TextColumns; ++c)
                if (!CellRight(row, c, cells + 2 * c)) ++wrong;
            if (wrong > static_cast<int>(std::strlen(Caps.ClearToEnd))) {
                GoToCell(row, column, cells);
                SetPen(want.Look);
                PutSequence(Caps.ClearToEnd);
                break;
            }
        }
        GoToCell(row, column, cells);
        SetPen(want.Look);
        PutGlyph(want.Code);
        // At the terminal's margin the cursor may have wrapped or not.
        if (++At.Column >= TextColumns && OriginColumn + TextColumns >= WindowColumns) At.Known = false;
    }
    std::memcpy(Shown.data() + row * RowBytes, cells, RowBytes);
    Rows[row] = RowState::Painted;
}

// ---- Scrolling -----------------------------------------------------------------

void SetScrollRegion(int top, int bottom)
{
    if (RegionTop == top && RegionBottom == bottom) return;
    PutSequence(tiparm(Caps.ScrollRegion, OriginRow + top, OriginRow + bottom));
    RegionTop = top;
    RegionBottom = bottom;
    At.Known = false;
}

void ResetScrollRegion()
{
    if (Caps.ScrollRegion == nullptr) return;
    SetScrollRegion(-OriginRow, WindowRows - 1 - OriginRow);
}

bool RegionIsWholeTerminal() { return RegionTop == -OriginRow && RegionBottom == WindowRows - 1 - OriginRow; }

bool CanScroll(int shift)
{
    if (Caps.ScrollRegion == nullptr || (Caps.AutoMargins && !Caps.EatsNewline)) return false;
    return shift > 0 ? (Caps.ScrollForward != nullptr || Caps.ParmIndex != nullptr)
                     : (Caps.ScrollReverse != nullptr || Caps.ParmReverseIndex != nullptr);
}

// Rows Top..Bottom move up by Shift rows (down when negative); the vacated
// rows are left blank in Erase's colours (-1: the terminal's default ones).
struct ScrollPlan {
    int Top = 0, Bottom = 0, Shift = 0;
    Rendition Erase;
    std::array<bool, TextRows> Arrives{}; // rows the scroll brings into place
};

int ScrollCost(const ScrollPlan& plan)
{
    const int count = plan.Shift > 0 ? plan.Shift : -plan.Shift;
    int cost = RegionTop == plan.Top && RegionBottom == plan.Bottom
                   ? 0
                   : Expand(Caps.ScrollRegion, 2, plan.Top, plan.Bottom).Length;
    cost += Cached.RowStart[plan.Shift > 0 ? plan.Bottom : plan.Top].Length;
    const Sequence& one = plan.Shift > 0 ? Cached.ScrollForward : Cached.ScrollReverse;
    const char* many = plan.Shift > 0 ? Caps.ParmIndex : Caps.ParmReverseIndex;
    if ((count > 1 || one.Length == INT_MAX) && many != nullptr) return cost + Expand(many, 1, count).Length;
    return cost + count * one.Length;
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

bool Arrives(const PageRows& rows, int row, int from)
{
    return rows.Changed[row] && Rows[from] == RowState::Painted && rows.Hash[row] == ShownHash[from] &&
           std::memcmp(rows.Page + row * RowBytes, Shown.data() + from * RowBytes, RowBytes) == 0;
}

ScrollCandidate Evaluate(const PageRows& rows, int shift)
{
    ScrollCandidate candidate;
    ScrollPlan& plan = candidate.Plan;
    plan = {TextRows, -1, shift, Rendition{}, {}};
    std::array<bool, TextRows>& matched = plan.Arrives;
    for (int t = 0; t < TextRows; ++t) {
        const int s = t + shift;
        if (s < 0 || s >= TextRows || !Arrives(rows, t, s)) continue;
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
    // Vacated rows come back in the colours of the first one's last cell,
    // most often the background of a row's end.
    const CellLook last = LookOf(rows.Page + firstVacated * RowBytes + RowBytes - 2);
    if (Colour && PageFillsWidth() && last.Code == ' ' && ErasableAs(last.Look)) plan.Erase = last.Look;
    candidate.Gain -= ScrollCost(plan);
    return candidate;
}

// The viewer's moves by one line: nearly every changed row stands on the
// terminal already, one row off. This finds them without the general search,
// which costs more than the whole rest of such an update.
bool OneLineScroll(const PageRows& rows, ScrollPlan& plan)
{
    for (const int shift : {1, -1}) {
        if (!CanScroll(shift)) continue;
        plan = {TextRows, -1, shift, Rendition{}, {}};
        int changed = 0, matched = 0;
        bool weighty = false;
        for (int t = 0; t < TextRows; ++t) {
            if (!rows.Changed[t]) continue;
            ++changed;
            const int s = t + shift;
            if (s < 0 || s >= TextRows || Rows[s] != RowState::Painted ||
                std::memcmp(rows.Page + t * RowBytes, Shown.data() + s * RowBytes, RowBytes) != 0)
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
        const CellLook last = LookOf(rows.Page + vacated * RowBytes + RowBytes - 2);
        if (Colour && PageFillsWidth() && last.Code == ' ' && ErasableAs(last.Look)) plan.Erase = last.Look;
        return true;
    }
    return false;
}

// The two scrolls that look to save the most, best first; how many save anything.
int PlanScrolls(const PageRows& rows, std::array<ScrollCandidate, 2>& best)
{
    std::array<bool, 2 * TextRows> tried{};
    int count = 0;
    for (int r = 0; r < TextRows; ++r) {
        if (!rows.Changed[r] || rows.Weight[r] < MinimumRowWeight) continue;
        for (int source = 0; source < TextRows; ++source) {
            const int shift = source - r;
            if (shift == 0 || tried[shift + TextRows] || !Arrives(rows, r, source)) continue;
            tried[shift + TextRows] = true;
            if (!CanScroll(shift)) continue;
            const ScrollCandidate candidate = Evaluate(rows, shift);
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

void MoveRow(int to, int from)
{
    std::memcpy(Shown.data() + to * RowBytes, Shown.data() + from * RowBytes, RowBytes);
    Rows[to] = Rows[from];
    RowBlank[to] = RowBlank[from];
    ShownHash[to] = ShownHash[from];
}

void Scroll(const ScrollPlan& plan)
{
    // The vacated rows take the pen's colours, or the default ones. Some
    // terminals erase with the pen's attributes too: a monochrome page relies
    // on plain blanks, so the pen goes plain first.
    if (plan.Erase.Back >= 0)
        SetPen(plan.Erase);
    else if (!PenKnown || (!(Pen == Rendition{}) && (Caps.BackColourErase || !Colour)))
        ResetPen();
    const Rendition erased = ErasedLook();

    SetScrollRegion(plan.Top, plan.Bottom);
    const int count = plan.Shift > 0 ? plan.Shift : -plan.Shift;
    const char* one = plan.Shift > 0 ? Caps.ScrollForward : Caps.ScrollReverse;
    const char* many = plan.Shift > 0 ? Caps.ParmIndex : Caps.ParmReverseIndex;
    const int margin = plan.Shift > 0 ? plan.Bottom : plan.Top;
    MoveTo(margin, 0);
    if ((count > 1 || one == nullptr) && many != nullptr)
        PutSequence(tiparm(many, count));
    else
        for (int i = 0; i < count; ++i)
            PutSequence(one);
    At = {true, margin, 0};

    if (plan.Shift > 0) {
        for (int r = plan.Top; r + plan.Shift <= plan.Bottom; ++r)
            MoveRow(r, r + plan.Shift);
    } else {
        for (int r = plan.Bottom; r + plan.Shift >= plan.Top; --r)
            MoveRow(r, r + plan.Shift);
    }
    const int vacatedFrom = plan.Shift > 0 ? plan.Bottom - count + 1 : plan.Top;
    for (int r = vacatedFrom; r < vacatedFrom + count; ++r) {
        Rows[r] = RowState::Blank;
        RowBlank[r] = erased;
    }
}

// ---- One update ----------------------------------------------------------------

// The page's changed rows, after the scroll if there is one.
void PaintChanges(const PageRows& rows, const ScrollPlan* plan)
{
    std::array<bool, TextRows> changed = rows.Changed;
    if (plan != nullptr) {
        Scroll(*plan);
        for (int r = plan->Top; r <= plan->Bottom; ++r)
            changed[r] = !plan->Arrives[r] && !RowRight(r, rows.Page);
    }
    for (int r = 0; r < TextRows; ++r) {
        if (!changed[r]) continue;
        PaintRow(r, rows.Page);
        ShownHash[r] = RowHash(rows.Page + r * RowBytes);
    }
}

struct SavedView {
    decltype(Shown) Bytes;
    decltype(Rows) States;
    decltype(RowBlank) Blanks;
    decltype(ShownHash) Hashes;
    Rendition SavedPen;
    bool SavedPenKnown;
    CursorPlace SavedAt;
    int SavedRegionTop, SavedRegionBottom;
};
SavedView Saved;

// What PaintChanges would send, counted and then undone.
std::size_t BytesToPaint(const PageRows& rows, const ScrollPlan* plan)
{
    Saved = {Shown, Rows, RowBlank, ShownHash, Pen, PenKnown, At, RegionTop, RegionBottom};
    Counting = true;
    CountedBytes = 0;
    PaintChanges(rows, plan);
    Counting = false;
    Shown = Saved.Bytes;
    Rows = Saved.States;
    RowBlank = Saved.Blanks;
    ShownHash = Saved.Hashes;
    Pen = Saved.SavedPen;
    PenKnown = Saved.SavedPenKnown;
    At = Saved.SavedAt;
    RegionTop = Saved.SavedRegionTop;
    RegionBottom = Saved.SavedRegionBottom;
    return CountedBytes;
}

void PresentPage(const std::uint8_t* page)
{
    PageRows rows{page, {}, {}, {}};
    bool anyChanged = false;
    for (int r = 0; r < TextRows; ++r) {
        rows.Changed[r] = !RowRight(r, page);
        anyChanged = anyChanged || rows.Changed[r];
    }
    if (!anyChanged) return;
    ScrollPlan quick;
    if (OneLineScroll(rows, quick)) {
        PaintChanges(rows, &quick);
        return;
    }
    for (int r = 0; r < TextRows; ++r) {
        if (rows.Changed[r]) rows.Hash[r] = RowHash(page + r * RowBytes);
        rows.Weight[r] = RowWeight(page + r * RowBytes);
    }
    std::array<ScrollCandidate, 2> plans;
    const int planned = PlanScrolls(rows, plans);
    const ScrollPlan* chosen = planned > 0 ? &plans[0].Plan : nullptr;
    // Where the estimate cannot tell, what would be sent decides: a second
    // scroll close behind the first, or a band holding rows that the scroll
    // neither brings nor clears. Counting costs a paint or two, so a clear
    // winner goes ahead at once.
    const int contenders = planned == 2 && 2 * plans[1].Gain > plans[0].Gain ? 2 : 1;
    if (planned > 0 && (contenders == 2 || plans[0].Unsure)) {
        std::size_t least = BytesToPaint(rows, nullptr);
        chosen = nullptr;
        for (int i = 0; i < contenders; ++i) {
            const std::size_t bytes = BytesToPaint(rows, &plans[i].Plan);
            if (bytes < least) {
                least = bytes;
                chosen = &plans[i].Plan;
            }
        }
    }
    PaintChanges(rows, chosen);
}

// ---- Whole screen --------------------------------------------------------------

// Everything from scratch: a cleared terminal, black where the page is all
// there is to see.
void ClearTerminal()
{
    if (!RegionIsWholeTerminal()) ResetScrollRegion();
    ResetPen();
    if (Caps.ClearAll == nullptr) {
        Rows.fill(RowState::Unknown);
        return;
    }
    if (Colour && Caps.BackColourErase && WindowColumns == TextColumns && WindowRows == TextRows) {
        Rendition black;
        black.Fore = black.Back = 0;
        SetPen(black);
    }
    PutSequence(Caps.ClearAll);
    At = {OriginRow == 0 && OriginColumn == 0, 0, 0}; // the terminal's home, not the page's

    Rows.fill(RowState::Blank);
    RowBlank.fill(ErasedLook());
}

// The terminal is curses' again: full scroll region, plain attributes.
void HandBackToCurses()
{
    if (!RegionIsWholeTerminal()) ResetScrollRegion();
    if (!PenKnown || !(Pen == Rendition{})) PutSequence(Caps.AttributesOff);
    FlushPending();
    ForgetTerminalState();
}

void ShowSizeNotice()
{
    HandBackToCurses();
    if (Caps.ClearAll != nullptr) PutSequence(Caps.ClearAll);
    const SizeNotice notice = SizeNoticeFor(WindowColumns, WindowRows);
    const int top = WindowRows > notice.Count ? (WindowRows - notice.Count) / 2 : 0;
    for (int i = 0; i < notice.Count && top + i < WindowRows; ++i) {
        const std::string_view line = notice.Lines[static_cast<std::size_t>(i)].View();
        const int width = std::min(static_cast<int>(line.size()), WindowColumns);
        PutSequence(tiparm(Caps.CursorAddress, top + i, WindowColumns > width ? (WindowColumns - width) / 2 : 0));
        for (int c = 0; c < width; ++c) PutByte(line[static_cast<std::size_t>(c)]);
    }
    FlushPending();
    ForgetTerminalState();
    curs_set(0);
    ShowingSizeNotice = true;
}

void PickUpTerminalSize()
{
    if (ReadWindowSize())
        resizeterm(std::min(WindowRows, TextRows), std::min(WindowColumns, TextColumns));
    PlacePage();
    FillSequenceCache();
}

// ---- Growing a small window ------------------------------------------------------

// xterm and the terminals that follow it resize their window on request.
// tmux and GNU screen would pass it to the terminal around them, whose
// window holds more than this program.
struct WindowSize {
    int Columns = 0, Rows = 0;
};
WindowSize SizeBefore, SizeAsked;
bool SizeRequested = false;
bool WindowGrown = false; // the terminal took the request

bool TakesSizeRequest()
{
    const char* term = std::getenv("TERM");
    const char* tmux = std::getenv("TMUX");
    return term != nullptr && std::strncmp(term, "xterm", 5) == 0 && (tmux == nullptr || *tmux == '\0');
}

void SendSizeRequest(WindowSize size)
{
    char request[32];
    const int length = std::snprintf(request, sizeof request, "\x1b[8;%d;%dt", size.Rows, size.Columns);
    WriteToTerminal({request, static_cast<std::size_t>(length)});
}

void AskToGrow()
{
    if (LargeEnough() || !TakesSizeRequest()) return;
    SizeBefore = {WindowColumns, WindowRows};
    SizeAsked = {std::max(WindowColumns, TextColumns), std::max(WindowRows, TextRows)};
    SendSizeRequest(SizeAsked);
    SizeRequested = true;
    // A terminal that takes it answers at once: a moment's wait spares the
    // user a flash of the size notice before the page.
    for (int waited = 0; waited < 150; waited += 10) {
        winsize size{};
        if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && (size.ws_col != WindowColumns || size.ws_row != WindowRows)) {
            PickUpTerminalSize();
            WindowGrown = WindowColumns == SizeAsked.Columns && WindowRows == SizeAsked.Rows;
            return;
        }
        const timespec step{0, 10'000'000};
        nanosleep(&step, nullptr);
    }
}

// Only the size the reader asked for is undone: one the user chose since stays.
void GiveBackSize()
{
    if (WindowGrown && WindowColumns == SizeAsked.Columns && WindowRows == SizeAsked.Rows) SendSizeRequest(SizeBefore);
    SizeRequested = WindowGrown = false;
}

} // namespace

void UseTerminalPalette(bool use) { TerminalPaletteWanted = use; }

TerminalOpenResult OpenTerminalScreen(std::string_view& reason)
{
    const char* term = std::getenv("TERM");
    if (term == nullptr || *term == '\0') {
        reason = "TERM is not set, so the terminal's capabilities are unknown";
        return TerminalOpenResult::Unusable;
    }
    // The entry is judged before curses takes the terminal: even a terminal
    // that is then refused would get a byte from curses on its way out.
    int setupError = 0;
    if (setupterm(term, STDOUT_FILENO, &setupError) != OK) {
        reason = "the terminal type in TERM is not known to this system";
        return TerminalOpenResult::Unusable;
    }
    const bool placesCursor = StringCapability("cup") != nullptr;
    const int entryRows = tigetnum("lines"), entryColumns = tigetnum("cols");
    del_curterm(cur_term);
    if (!placesCursor) {
        reason = "the terminal in TERM cannot place the cursor";
        return TerminalOpenResult::Unusable;
    }
    // The window's real size wins over LINES and COLUMNS left in the
    // environment by another window; curses is given at most 80x25 of it.
    if (!ReadWindowSize()) {
        WindowRows = entryRows > 0 ? entryRows : TextRows;
        WindowColumns = entryColumns > 0 ? entryColumns : TextColumns;
    }
    char rowCount[16], columnCount[16];
    std::snprintf(rowCount, sizeof rowCount, "%d", std::min(WindowRows, TextRows));
    std::snprintf(columnCount, sizeof columnCount, "%d", std::min(WindowColumns, TextColumns));
    setenv("LINES", rowCount, 1);
    setenv("COLUMNS", columnCount, 1);
    use_env(TRUE);
    Screen = newterm(nullptr, stdout, stdin);
    unsetenv("LINES");
    unsetenv("COLUMNS");
    if (Screen == nullptr) {
        reason = "the terminal type in TERM is not known to this system";
        return TerminalOpenResult::Unusable;
    }
    if (StringCapability("cup") == nullptr) {
        endwin();
        delscreen(Screen);
        Screen = nullptr;
        reason = "the terminal in TERM cannot place the cursor";
        return TerminalOpenResult::Unusable;
    }
    raw();
    noecho();
    nonl();
    keypad(stdscr, FALSE);
    intrflush(stdscr, FALSE);
    ReadCapabilities();
    // Colours go out as direct colour settings, so curses' colour pairs are not needed.
    const int colours = tigetnum("colors");
    const bool canSetColours = (Caps.Foreground != nullptr && Caps.Background != nullptr) ||
                               (Caps.IbmForeground != nullptr && Caps.IbmBackground != nullptr);
    // NO_COLOR asks every program for its colourless look: here the monochrome display's.
    const char* noColour = std::getenv("NO_COLOR");
    Colour = has_colors() && colours >= 8 && canSetColours && (noColour == nullptr || *noColour == '\0');
    SixteenColours = Colour && colours >= 16 && tigetnum("pairs") >= 16 * 8;
    Way = ChooseColourWay(term, colours);
    BuildLooks();
    FillColourSequences();
    PlacePage();
    FillSequenceCache();
    // Lets curses send what it set up, so that nothing of it follows the page.
    refresh();
    LoadConsolePalette();
    AskToGrow();
    // Curses set a scroll region for the size it was told, which may be less
    // than the window's: the first update sets the whole window's.
    ForgetTerminalState();
    return Colour ? TerminalOpenResult::Colour : TerminalOpenResult::Monochrome;
}

void PresentTerminalScreen()
{
    if (Screen == nullptr) return;
    if (CursesResumePending) {
        // Curses takes the terminal back (alternate screen, modes) on its next update.
        CursesResumePending = false;
        erase();
        clearok(curscr, TRUE);
        refresh();
        LoadConsolePalette();
        ForgetTerminalState();
    }
    if (!LargeEnough()) {
        if (!ShowingSizeNotice) ShowSizeNotice();
        return;
    }
    if (ShowingSizeNotice) {
        erase();
        ShowingSizeNotice = false;
        ShownValid = false;
    }

    const std::uint8_t* page = VisibleTextPage();
    const int visibility = CursorHidden() ? 0 : 1;
    if (visibility == 0 && ShownVisibility != 0) {
        curs_set(0);
        ShownVisibility = 0;
    }
    if (!ShownValid) ClearTerminal();
    ShownValid = true;

    PresentPage(page);

    if (visibility == 1) {
        const VideoState& video = CurrentVideoState();
        const int cursorRow = video.CursorRow < TextRows ? video.CursorRow : TextRows - 1;
        const int cursorColumn = video.CursorColumn < TextColumns ? video.CursorColumn : TextColumns - 1;
        MoveTo(cursorRow, cursorColumn);
    }
    FlushPending(); // nothing to send: not a byte goes out
    if (visibility == 1 && ShownVisibility != 1) {
        curs_set(1);
        ShownVisibility = 1;
    }
}

void TerminalScreenResized()
{
    if (Screen == nullptr) return;
    PickUpTerminalSize();
    if (SizeRequested && WindowColumns == SizeAsked.Columns && WindowRows == SizeAsked.Rows) WindowGrown = true;
    clearok(curscr, TRUE);
    ShowingSizeNotice = false;
    ForgetTerminalState();
}

void SuspendTerminalScreen()
{
    if (Screen == nullptr) return;
    SetTerminalMouseReporting(false);
    HandBackToCurses();
    RestoreConsolePalette();
    endwin();
}

void ResumeTerminalScreen()
{
    if (Screen == nullptr) return;
    reset_prog_mode();
    PickUpTerminalSize();
    CursesResumePending = true;
    ShowingSizeNotice = false;
    ForgetTerminalState();
}

void CloseTerminalScreen(CursorAtClose cursor)
{
    if (Screen == nullptr) return;
    SetTerminalMouseReporting(false);
    // The last page reaches the terminal first: where there is no alternate
    // screen to leave, it is what stays on the screen.
    PresentTerminalScreen();
    const bool pageShown = !ShowingSizeNotice;
    const VideoState& video = CurrentVideoState();
    HandBackToCurses();
    // The shell goes on at the page's cursor, or on the line below the page
    // (below the notice: the last line), scrolling to make one.
    if (pageShown && cursor == CursorAtClose::PageCursor) {
        const int row = video.CursorRow < TextRows ? video.CursorRow : TextRows - 1;
        const int column = video.CursorColumn < TextColumns ? video.CursorColumn : TextColumns - 1;
        PutSequence(tiparm(Caps.CursorAddress, OriginRow + row, OriginColumn + column));
    } else if (pageShown && OriginRow + TextRows < WindowRows) {
        PutSequence(tiparm(Caps.CursorAddress, OriginRow + TextRows, 0));
    } else {
        PutSequence(tiparm(Caps.CursorAddress, WindowRows - 1, 0));
        PutSequence("\r\n");
    }
    // What curses' own ending sends, but its move to the bottom line, which
    // would put the shell's prompt over the page.
    PutSequence(StringCapability("op"));
    PutSequence(StringCapability("cnorm"));
    PutSequence(StringCapability("rmkx"));
    PutSequence(StringCapability("rmcup"));
    FlushPending();
    RestoreConsolePalette();
    GiveBackSize();
    reset_shell_mode();
    delscreen(Screen);
    Screen = nullptr;
}

bool TerminalShowsSizeNotice() { return Screen != nullptr && !LargeEnough(); }

void TerminalPageOrigin(int& row, int& column)
{
    row = OriginRow;
    column = OriginColumn;
}

void RingTerminalBell()
{
    if (Screen != nullptr) beep();
}

bool TerminalReportsMouse()
{
    const char* mouseKey = tigetstr("kmous");
    return Screen != nullptr && mouseKey != nullptr && mouseKey != reinterpret_cast<char*>(-1) && *mouseKey != '\0';
}

void SetTerminalMouseReporting(bool on)
{
    if (Screen == nullptr || on == MouseReporting) return;
    WriteToTerminal(on ? MouseReportsOn : MouseReportsOff);
    MouseReporting = on;
}
