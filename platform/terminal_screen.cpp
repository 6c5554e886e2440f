#include "platform/terminal_screen.h"

#include "platform/cp437.h"
#include "platform/video_adapter.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <curses.h>
#include <sys/ioctl.h>
#include <term.h>
#include <unistd.h>

namespace {

// IBM colour numbers in the terminal's ANSI order: IBM 1 is blue, ANSI 1 red.
constexpr std::array<short, 8> IbmToAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

SCREEN* Screen = nullptr;
bool Colour = false;
bool SixteenColours = false;   // bright foregrounds as colours, not bold
short BlackOnBlackPair = 0;     // 0: none left; black on black shows as blanks

std::array<std::uint8_t, TextPageBytes> Shown{};
bool ShownValid = false;

// The cursor as last sent; -1 where the terminal's state is not known.
struct CursorShown {
    int Visibility = -1;
    int Row = -1, Column = -1;
};
CursorShown ShownCursor;
bool ShowingSizeNotice = false;
bool MouseReporting = false;

// Any motion, in the SGR form that has no limit on coordinates.
constexpr std::string_view MouseReportsOn = "\x1b[?1003h\x1b[?1006h";
constexpr std::string_view MouseReportsOff = "\x1b[?1006l\x1b[?1003l";

void WriteToTerminal(std::string_view bytes)
{
    fflush(stdout);
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t written = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
        if (written <= 0) return; // a terminal that is gone takes nothing more
        done += static_cast<std::size_t>(written);
    }
}

bool LargeEnough() { return COLS >= TextColumns && LINES >= TextRows; }

// Pair 0 is the terminal's own default and cannot be set, so black on
// black, whose number would be 0, gets the first pair past the others.
short PairNumber(int ansiFore, int ansiBack)
{
    return static_cast<short>(ansiFore * 8 + ansiBack);
}

void SetUpColours()
{
    SixteenColours = COLORS >= 16 && COLOR_PAIRS >= 16 * 8;
    const int foreColours = SixteenColours ? 16 : 8;
    for (int fore = 0; fore < foreColours; ++fore)
        for (int back = 0; back < 8; ++back) {
            short pair = PairNumber(fore, back);
            if (pair != 0) init_pair(pair, static_cast<short>(fore), static_cast<short>(back));
        }
    BlackOnBlackPair = 0;
    if (COLOR_PAIRS > foreColours * 8) {
        BlackOnBlackPair = static_cast<short>(foreColours * 8);
        init_pair(BlackOnBlackPair, COLOR_BLACK, COLOR_BLACK);
    }
}

// The character and rendition of one cell of the virtual screen.
void CellToTerminal(std::uint8_t ch, std::uint8_t attribute, cchar_t& cell)
{
    attr_t rendition = A_NORMAL;
    short pair = 0;
    if (attribute & 0x80) rendition |= A_BLINK;
    const int fore = attribute & 0x0F;
    const int back = (attribute >> 4) & 0x07;

    if (Colour) {
        int ansiFore = IbmToAnsi[fore & 7];
        const int ansiBack = IbmToAnsi[back];
        if (fore & 8) {
            if (SixteenColours) ansiFore += 8;
            else rendition |= A_BOLD;
        }
        pair = PairNumber(ansiFore, ansiBack);
        if (pair == 0) {
            pair = BlackOnBlackPair;
            if (pair == 0) {
                // No pair left for it: the text is invisible anyway.
                ch = ' ';
                pair = PairNumber(7, 0);
            }
        }
    } else {
        // Monochrome attributes: reverse, invisible, underline, bright, blink.
        if (back == 7 && (fore & 7) == 0) rendition |= A_REVERSE;
        else if ((fore & 7) == 0) ch = ' ';
        else if ((fore & 7) == 1 && back == 0) rendition |= A_UNDERLINE;
        if (fore & 8) rendition |= A_BOLD;
    }

    wchar_t text[2] = {static_cast<wchar_t>(Cp437ToUnicode(ch)), L'\0'};
    setcchar(&cell, text, rendition, pair, nullptr);
}

void ShowSizeNotice()
{
    erase();
    char text[96];
    std::snprintf(text, sizeof text, "Quirevale needs a terminal of %dx%d; this one is %dx%d.", TextColumns,
                  TextRows, COLS, LINES);
    attrset(A_NORMAL);
    mvaddnstr(0, 0, text, COLS);
    curs_set(0);
    ShowingSizeNotice = true;
    ShownValid = false;
    ShownCursor = {};
}

void PickUpTerminalSize()
{
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0)
        resizeterm(size.ws_row, size.ws_col);
}

} // namespace

TerminalOpenResult OpenTerminalScreen(std::string_view& reason)
{
    const char* term = std::getenv("TERM");
    if (term == nullptr || *term == '\0') {
        reason = "TERM is not set, so the terminal's capabilities are unknown";
        return TerminalOpenResult::Unusable;
    }
    Screen = newterm(nullptr, stdout, stdin);
    if (Screen == nullptr) {
        reason = "the terminal type in TERM is not known to this system";
        return TerminalOpenResult::Unusable;
    }
    const char* cursorAddress = tigetstr("cup");
    if (cursorAddress == nullptr || cursorAddress == reinterpret_cast<char*>(-1)) {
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
    leaveok(stdscr, FALSE);
    // COLORS is known only once colours are started.
    if (has_colors()) start_color();
    Colour = has_colors() && COLORS >= 8;
    if (Colour) SetUpColours();
    ShownValid = false;
    return Colour ? TerminalOpenResult::Colour : TerminalOpenResult::Monochrome;
}

void PresentTerminalScreen()
{
    if (Screen == nullptr) return;
    if (!LargeEnough()) {
        if (!ShowingSizeNotice) {
            ShowSizeNotice();
            refresh();
        }
        return;
    }
    if (ShowingSizeNotice) {
        erase();
        ShowingSizeNotice = false;
        ShownValid = false;
    }

    const std::uint8_t* page = VisibleTextPage();
    bool changed = !ShownValid;
    for (int row = 0; row < TextRows; ++row) {
        for (int column = 0; column < TextColumns; ++column) {
            const int at = (row * TextColumns + column) * 2;
            if (ShownValid && page[at] == Shown[at] && page[at + 1] == Shown[at + 1]) continue;
            cchar_t cell;
            CellToTerminal(page[at], page[at + 1], cell);
            mvadd_wch(row, column, &cell);
            changed = true;
        }
    }
    std::memcpy(Shown.data(), page, Shown.size());
    ShownValid = true;

    const VideoState& video = CurrentVideoState();
    const int cursorVisibility = CursorHidden() ? 0 : 1;
    if (cursorVisibility != ShownCursor.Visibility) {
        curs_set(cursorVisibility);
        ShownCursor.Visibility = cursorVisibility;
    }
    const int cursorRow = video.CursorRow < TextRows ? video.CursorRow : TextRows - 1;
    const int cursorColumn = video.CursorColumn < TextColumns ? video.CursorColumn : TextColumns - 1;
    if (cursorRow != ShownCursor.Row || cursorColumn != ShownCursor.Column) changed = true;
    if (!changed) return; // nothing to send: not a byte goes out
    ShownCursor.Row = cursorRow;
    ShownCursor.Column = cursorColumn;
    move(cursorRow, cursorColumn);
    refresh();
}

void TerminalScreenResized()
{
    if (Screen == nullptr) return;
    PickUpTerminalSize();
    clearok(curscr, TRUE);
    ShownValid = false;
    ShowingSizeNotice = false;
    ShownCursor = {};
}

void SuspendTerminalScreen()
{
    if (Screen == nullptr) return;
    SetTerminalMouseReporting(false);
    endwin();
}

void ResumeTerminalScreen()
{
    if (Screen == nullptr) return;
    reset_prog_mode();
    PickUpTerminalSize();
    clearok(curscr, TRUE);
    ShownValid = false;
    ShowingSizeNotice = false;
    ShownCursor = {};
}

void CloseTerminalScreen()
{
    if (Screen == nullptr) return;
    SetTerminalMouseReporting(false);
    curs_set(1);
    endwin();
    delscreen(Screen);
    Screen = nullptr;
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
