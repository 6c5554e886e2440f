#include "platform/terminal_screen.h"

#include "platform/host.h"
#include "platform/shown_terminal.h"
#include "platform/size_notice.h"
#include "platform/terminal_capabilities.h"
#include "platform/update_planner.h"
#include "platform/vga_palette.h"
#include "platform/video_adapter.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <curses.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <term.h>
#include <time.h>
#include <unistd.h>

// The presenter's life on the terminal: ncursesw takes the terminal over,
// reads its capabilities and gives it back; the page itself is sent as the
// update planner works it out, in one write per update. Curses' own update
// sent half as much again as a pager does for the viewer's line moves, and
// ended every update with a full attribute reset.
namespace {

SCREEN* Screen = nullptr;
TerminalCapabilities Caps;
ShownTerminal Shown;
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
        if (written > 0)
            done += static_cast<std::size_t>(written);
        else if (!TerminalTakesMore(written))
            return;
    }
}

// One write per update, unless an update holds more than this.
std::array<char, 8192> Pending{};
ByteOutput Out{Pending.data(), Pending.size(), 0, 0, WriteToTerminal};

// The window's size, as the terminal reports it. Curses is told at most 25
// rows of it and one column: it draws nothing of the page, and its own
// three copies of the screen, 40 KiB each at 80x25, would grow with the
// window (hundreds of megabytes at 3000x3000 cells). Its rows stay, as its
// ending moves the cursor to its last one.
constexpr int CursesColumns = 1;
int WindowRows = TextRows, WindowColumns = TextColumns;
// The window as the planner sees it, with the page's place in it.
TerminalWindow Window;

bool LargeEnough() { return WindowColumns >= TextColumns && WindowRows >= TextRows; }

bool ReadWindowSize()
{
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return false;
    WindowRows = size.ws_row;
    WindowColumns = size.ws_col;
    return true;
}

// The page is centred in the window, and the sequences that go there expanded.
void PlacePage()
{
    Window = WindowOfSize(WindowRows, WindowColumns);
    Caps.Placed = SequencesPlacedAt(Caps, Window.OriginRow, Window.OriginColumn);
}

// ---- The Linux console's palette ---------------------------------------------

// IBM colour numbers in the terminal's ANSI order: IBM 1 is blue, ANSI 1 red.
constexpr std::array<std::int8_t, 8> IbmToAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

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
    if (Caps.Way != ColourWay::ConsolePalette || ConsolePaletteLoaded) return;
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

ColourWishes WishesFromEnvironment()
{
    ColourWishes wishes;
    wishes.TerminalPalette = TerminalPaletteWanted;
    // NO_COLOR asks every program for its colourless look: here the monochrome display's.
    const char* noColour = std::getenv("NO_COLOR");
    wishes.NoColour = noColour != nullptr && *noColour != '\0';
    const char* declared = std::getenv("COLORTERM");
    wishes.DirectColour =
        declared != nullptr && (std::strcmp(declared, "truecolor") == 0 || std::strcmp(declared, "24bit") == 0);
    return wishes;
}

// ---- Whole screen --------------------------------------------------------------

// The terminal is curses' again: full scroll region, plain attributes.
void HandBackToCurses()
{
    PlanHandBack(Shown, Caps, Window, Out);
    DrainOutput(Out);
}

void ShowSizeNotice()
{
    HandBackToCurses();
    PutCapability(Out, Caps.ClearAll.Get());
    const SizeNotice notice = SizeNoticeFor(WindowColumns, WindowRows);
    const int top = WindowRows > notice.Count ? (WindowRows - notice.Count) / 2 : 0;
    for (int i = 0; i < notice.Count && top + i < WindowRows; ++i) {
        const std::string_view line = notice.Lines[static_cast<std::size_t>(i)].View();
        const int width = std::min(static_cast<int>(line.size()), WindowColumns);
        PutCapability(
            Out, ExpandedText(Caps.CursorAddress, top + i, WindowColumns > width ? (WindowColumns - width) / 2 : 0));
        PutBytes(Out, line.substr(0, static_cast<std::size_t>(width)));
    }
    DrainOutput(Out);
    ForgetShownTerminal(Shown);
    curs_set(0);
    ShowingSizeNotice = true;
}

void PickUpTerminalSize()
{
    if (ReadWindowSize()) resizeterm(std::min(WindowRows, TextRows), CursesColumns);
    PlacePage();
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
        if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 &&
            (size.ws_col != WindowColumns || size.ws_row != WindowRows)) {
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
    const bool placesCursor = TerminfoString("cup") != nullptr;
    const int entryRows = tigetnum("lines"), entryColumns = tigetnum("cols");
    del_curterm(cur_term);
    if (!placesCursor) {
        reason = "the terminal in TERM cannot place the cursor";
        return TerminalOpenResult::Unusable;
    }
    // The window's real size wins over LINES and COLUMNS left in the
    // environment by another window; curses is given at most 25 rows of it.
    if (!ReadWindowSize()) {
        WindowRows = entryRows > 0 ? entryRows : TextRows;
        WindowColumns = entryColumns > 0 ? entryColumns : TextColumns;
    }
    char rowCount[16], columnCount[16];
    std::snprintf(rowCount, sizeof rowCount, "%d", std::min(WindowRows, TextRows));
    std::snprintf(columnCount, sizeof columnCount, "%d", CursesColumns);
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
    if (TerminfoString("cup") == nullptr) {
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
    Caps = ReadTerminalCapabilities(term, WishesFromEnvironment());
    PlacePage();
    // Lets curses send what it set up, so that nothing of it follows the page.
    refresh();
    LoadConsolePalette();
    AskToGrow();
    // Curses set a scroll region for the size it was told, which may be less
    // than the window's: the first update sets the whole window's.
    ForgetShownTerminal(Shown);
    return Caps.Colour ? TerminalOpenResult::Colour : TerminalOpenResult::Monochrome;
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
        ForgetShownTerminal(Shown);
    }
    if (!LargeEnough()) {
        if (!ShowingSizeNotice) ShowSizeNotice();
        return;
    }
    if (ShowingSizeNotice) {
        erase();
        ShowingSizeNotice = false;
        Shown.Valid = false;
    }

    const int visibility = CursorHidden() ? 0 : 1;
    if (visibility == 0 && Shown.Visibility != 0) {
        curs_set(0);
        Shown.Visibility = 0;
    }
    PageToShow page{VisibleTextPage(), visibility == 1, 0, 0};
    if (page.CursorShown) {
        const VideoState& video = CurrentVideoState();
        page.CursorRow = video.CursorRow < TextRows ? video.CursorRow : TextRows - 1;
        page.CursorColumn = video.CursorColumn < TextColumns ? video.CursorColumn : TextColumns - 1;
    }
    PlanUpdate(Shown, page, Caps, Window, Out);
    DrainOutput(Out); // nothing to send: not a byte goes out
    if (visibility == 1 && Shown.Visibility != 1) {
        curs_set(1);
        Shown.Visibility = 1;
    }
}

void TerminalScreenResized()
{
    if (Screen == nullptr) return;
    PickUpTerminalSize();
    if (SizeRequested && WindowColumns == SizeAsked.Columns && WindowRows == SizeAsked.Rows) WindowGrown = true;
    clearok(curscr, TRUE);
    ShowingSizeNotice = false;
    ForgetShownTerminal(Shown);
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
    ForgetShownTerminal(Shown);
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
        PutCapability(Out, ExpandedText(Caps.CursorAddress, Window.OriginRow + row, Window.OriginColumn + column));
    } else if (pageShown && Window.OriginRow + TextRows < WindowRows) {
        PutCapability(Out, ExpandedText(Caps.CursorAddress, Window.OriginRow + TextRows, 0));
    } else {
        PutCapability(Out, ExpandedText(Caps.CursorAddress, WindowRows - 1, 0));
        PutCapability(Out, "\r\n");
    }
    // What curses' own ending sends, but its move to the bottom line, which
    // would put the shell's prompt over the page.
    PutCapability(Out, TerminfoString("op"));
    PutCapability(Out, TerminfoString("cnorm"));
    PutCapability(Out, TerminfoString("rmkx"));
    PutCapability(Out, TerminfoString("rmcup"));
    DrainOutput(Out);
    RestoreConsolePalette();
    GiveBackSize();
    reset_shell_mode();
    delscreen(Screen);
    Screen = nullptr;
}

bool TerminalShowsSizeNotice() { return Screen != nullptr && !LargeEnough(); }

void TerminalPageOrigin(int& row, int& column)
{
    row = Window.OriginRow;
    column = Window.OriginColumn;
}

void RingTerminalBell()
{
    if (Screen != nullptr) beep();
}

bool TerminalReportsMouse() { return Screen != nullptr && TerminfoString("kmous") != nullptr; }

void SetTerminalMouseReporting(bool on)
{
    if (Screen == nullptr || on == MouseReporting) return;
    WriteToTerminal(on ? MouseReportsOn : MouseReportsOff);
    MouseReporting = on;
}
