#include "platform/terminal/terminal_screen.h"

#include "platform/pc/exit_notes.h"
#include "platform/pc/host.h"
#include "platform/pc/vga_palette.h"
#include "platform/pc/video_adapter.h"
#include "platform/presenter/shown_terminal.h"
#include "platform/presenter/terminal_capabilities.h"
#include "platform/presenter/update_planner.h"
#include "platform/terminal/size_notice.h"
#include "platform/terminal/terminal_probe.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/kd.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>
#include <utility>

// The presenter's life on the terminal: its entry read through terminfo,
// its modes set through termios, and the page sent as the update planner
// works it out, in one write per update. Nothing more of a curses library
// is needed, and its screens would cost more memory than the whole reader.
namespace {

bool Taken = false;     // the terminal is in the program's modes
bool PageReady = false; // and the page's sequences are made
TerminalCapabilities Caps;
ShownTerminal Shown;
bool TerminalPaletteWanted = false;
bool ConsolePaletteLoaded = false;
// The entry the reader runs with: TERM's own, or the one its name begins with.
std::array<char, 256> EntryName{};
ColourWishes Wishes;

bool ShowingSizeNotice = false;
bool MouseReporting = false;
// The shell had its screen back for a stop: it is taken again at the next
// update. A continue without that stop (a second SIGCONT) takes nothing, or
// the alternate screen's saved cursor would be the page's hidden one.
bool ScreenGiven = false;
bool RetakePending = false;

// Any motion, in the SGR form that has no limit on coordinates.
constexpr std::string_view MouseReportsOn = "\x1b[?1003h\x1b[?1006h";
constexpr std::string_view MouseReportsOff = "\x1b[?1006l\x1b[?1003l";

bool TerminalGone = false;

// The terminal's modes as the shell left them, set back without waiting for
// the output to drain: a terminal that takes nothing would hold the program.
termios ShellModes{};
bool ShellModesKnown = false;

// The page goes out through a description of the terminal of its own, opened
// non-blocking: a terminal that takes nothing (a stalled link, a paused
// client) then holds no write, and the host waits for room while it watches
// for the ways out. The shell's own description stays as it was.
int QuickOut = -1;

void OpenQuickOut()
{
    struct stat terminal, reopened;
    const char* name = ttyname(STDOUT_FILENO);
    if (name == nullptr || fstat(STDOUT_FILENO, &terminal) != 0) return;
    const int descriptor = open(name, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) return;
    if (fstat(descriptor, &reopened) != 0 || reopened.st_rdev != terminal.st_rdev) {
        close(descriptor);
        return;
    }
    QuickOut = descriptor;
}

int OutDescriptor() { return QuickOut >= 0 ? QuickOut : STDOUT_FILENO; }

// A write that took nothing: true to try again once the terminal takes more
// (EINTR, or EAGAIN); a terminal that is gone ends the program, as a hang-up
// does.
[[gnu::noinline]] bool TerminalTakesMore(ssize_t written)
{
    if (written < 0 && errno == EINTR) return true;
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitForTerminalRoom(OutDescriptor())) return true;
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
        const ssize_t written = write(OutDescriptor(), bytes.data() + done, bytes.size() - done);
        if (written > 0)
            done += static_cast<std::size_t>(written);
        else if (!TerminalTakesMore(written))
            return;
    }
}

// One write per update, unless an update holds more than this.
std::array<char, 8192> Pending{};
ByteOutput Out{Pending.data(), Pending.size(), 0, 0, WriteToTerminal};

// The window's size, as the terminal reports it.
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
    // Reading the capabilities placed them at the terminal's corner already.
    if (Caps.Placed.OriginRow == Window.OriginRow && Caps.Placed.OriginColumn == Window.OriginColumn) return;
    Caps.Placed = SequencesPlacedAt(Caps, Window.OriginRow, Window.OriginColumn);
}

// ---- The Linux console's palette ---------------------------------------------

// The Linux console numbers its sixteen colours as ANSI does; each is set
// with ESC ] P and seven hex digits: the number, then RRGGBB.
constexpr std::size_t ConsoleEntryLength = 10;
constexpr std::array<char, 16 * ConsoleEntryLength> ConsolePaletteLoad = [] {
    constexpr char Digits[] = "0123456789abcdef";
    std::array<char, 16 * ConsoleEntryLength> text{};
    for (std::size_t ansi = 0; ansi < 16; ++ansi) {
        const PaletteColour& colour = VgaPalette[static_cast<std::size_t>(AnsiColour(static_cast<int>(ansi)))];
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
// The console ends each setting by itself; the string terminator after them
// costs it nothing, and keeps what follows from any terminal that would take
// them for the start of a string.
constexpr std::string_view ConsolePaletteReset = "\x1b]R\x1b\\";
constexpr std::string_view StringTerminator = "\x1b\\";

void LoadConsolePalette()
{
    if (Caps.Way != ColourWay::ConsolePalette || ConsolePaletteLoaded) return;
    WriteToTerminal({ConsolePaletteLoad.data(), ConsolePaletteLoad.size()});
    WriteToTerminal(StringTerminator);
    ConsolePaletteLoaded = true;
}

// The console's own palette, as its user set it, comes back with ESC ] R.
void RestoreConsolePalette()
{
    if (!ConsolePaletteLoaded) return;
    WriteToTerminal(ConsolePaletteReset);
    ConsolePaletteLoaded = false;
}

// The kernel answers this only for one of its own virtual consoles: a name
// in TERM is no proof, and the palette sequences would be swallowed as the
// start of a string elsewhere, with the text behind them.
bool IsLinuxConsole(int descriptor)
{
    char type = 0;
    return ioctl(descriptor, KDGKBTYPE, &type) == 0;
}

ColourWishes WishesFromEnvironment()
{
    ColourWishes wishes;
    wishes.TerminalPalette = TerminalPaletteWanted;
    wishes.LinuxConsole = IsLinuxConsole(STDOUT_FILENO);
    // NO_COLOR asks every program for its colourless look: here the monochrome display's.
    const char* noColour = std::getenv("NO_COLOR");
    wishes.NoColour = noColour != nullptr && *noColour != '\0';
    const char* declared = std::getenv("COLORTERM");
    wishes.DirectColour =
        declared != nullptr && (std::strcmp(declared, "truecolor") == 0 || std::strcmp(declared, "24bit") == 0);
    return wishes;
}

// ---- Whole screen --------------------------------------------------------------

void SendCursorVisibility(bool visible)
{
    PutCapability(Out, TerminfoString(visible ? "cnorm" : "civis"));
    DrainOutput(Out);
}

// Full scroll region, plain attributes: as a program that follows expects.
void HandBack()
{
    PlanHandBack(Shown, Caps, Window, Out);
    DrainOutput(Out);
}

void ShowSizeNotice()
{
    HandBack();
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
    SendCursorVisibility(false);
    ShowingSizeNotice = true;
}

void PickUpTerminalSize()
{
    ReadWindowSize();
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

bool Set(const char* variable)
{
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

// TERM inside them often names the terminal outside (term xterm-256color in
// .screenrc); their own variables tell.
bool InsideMultiplexer() { return Set("TMUX") || Set("STY"); }

bool TakesSizeRequest() { return std::strncmp(EntryName.data(), "xterm", 5) == 0 && !InsideMultiplexer(); }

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
}

// The modes as the shell had them, at once: waiting for the output to drain
// would hold the program on a terminal that takes nothing.
void SetShellModes()
{
    if (ShellModesKnown) tcsetattr(STDOUT_FILENO, TCSANOW, &ShellModes);
}

// Every byte as it comes, nothing echoed or translated: Ctrl-C, Ctrl-Z and
// Ctrl-S are keys to the reader, and the page's line ends are its own.
void SetProgramModes()
{
    if (!ShellModesKnown) return;
    termios modes = ShellModes;
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON | BRKINT | PARMRK | ICRNL);
    modes.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
    modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ISIG | IEXTEN | ECHO);
    // What was typed before a Ctrl-C is not thrown away.
    modes.c_lflag |= NOFLSH;
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    tcsetattr(STDOUT_FILENO, TCSANOW, &modes);
}

// The alternate screen where there is one, with no mode left over from the
// program before (insert mode, no wrapping, keypad transmit), cleared.
void TakeScreen()
{
    PutCapability(Out, TerminfoString("smcup"));
    PutCapability(Out, TerminfoString("sgr0"));
    PutCapability(Out, TerminfoString("rmir"));
    if (Caps.AutoMargins) PutCapability(Out, TerminfoString("smam"));
    PutCapability(Out, TerminfoString("rmkx"));
    PutCapability(Out, Caps.ClearAll.Get());
    DrainOutput(Out);
}

// The shell's screen back, its cursor on the bottom line: where there is no
// alternate screen, the prompt comes below what the page left.
void GiveScreenForStop()
{
    PutCapability(Out, ExpandedText(Caps.CursorAddress, WindowRows - 1, 0));
    PutCapability(Out, TerminfoString("rmcup"));
    PutCapability(Out, TerminfoString("rmkx"));
    DrainOutput(Out);
    ScreenGiven = true;
}

// Only the size the reader asked for is undone: one the user chose since stays.
void GiveBackSize()
{
    if (WindowGrown && WindowColumns == SizeAsked.Columns && WindowRows == SizeAsked.Rows) SendSizeRequest(SizeBefore);
    SizeRequested = WindowGrown = false;
}

// ---- Which terminfo entry -------------------------------------------------------

enum class EntryVerdict { Usable, Fallback, Unknown, CannotAddress, FallbackCannotAddress };

// Whether the system knows Name and the entry can place the cursor; its
// size, for a window that does not tell its own.
EntryVerdict JudgeEntry(const char* name, int& entryRows, int& entryColumns)
{
    int setupError = 0;
    if (setupterm(name, STDOUT_FILENO, &setupError) != 0) return EntryVerdict::Unknown;
    const bool placesCursor = TerminfoString("cup") != nullptr;
    entryRows = tigetnum("lines");
    entryColumns = tigetnum("cols");
    // A usable entry stays the one the capabilities are read from.
    if (!placesCursor) del_curterm(cur_term);
    return placesCursor ? EntryVerdict::Usable : EntryVerdict::CannotAddress;
}

// An entry unknown here (xterm-16color without the extra entries) runs as
// the one its name begins with, up to the first "-", where that is known.
EntryVerdict ChooseEntry(const char* term, int& entryRows, int& entryColumns)
{
    const std::string_view name = term;
    if (name.size() >= EntryName.size()) return EntryVerdict::Unknown;
    std::memcpy(EntryName.data(), term, name.size() + 1);
    const EntryVerdict own = JudgeEntry(term, entryRows, entryColumns);
    const std::size_t dash = name.find('-');
    if (own != EntryVerdict::Unknown || dash == 0 || dash == std::string_view::npos) return own;
    EntryName[dash] = '\0';
    switch (JudgeEntry(EntryName.data(), entryRows, entryColumns)) {
    case EntryVerdict::Usable: return EntryVerdict::Fallback;
    case EntryVerdict::CannotAddress: return EntryVerdict::FallbackCannotAddress;
    default: return EntryVerdict::Unknown;
    }
}

std::array<char, 1024> Refusal{};

// One line: the value of TERM, shown safely, and a way out.
std::string_view RefusalFor(const char* term, EntryVerdict verdict)
{
    std::size_t length = 0;
    auto append = [&](std::string_view text) {
        for (char c : text)
            if (length < Refusal.size()) Refusal[length++] = c;
    };
    append("the terminal type \"");
    AppendPrintable(term, Refusal.data(), Refusal.size(), length);
    switch (verdict) {
    case EntryVerdict::CannotAddress: append("\" in TERM cannot place the cursor"); break;
    case EntryVerdict::FallbackCannotAddress:
        append("\" in TERM is not known to this system, and \"");
        AppendPrintable(EntryName.data(), Refusal.data(), Refusal.size(), length);
        append("\" cannot place the cursor");
        break;
    default: append("\" in TERM is not known to this system"); break;
    }
    append("; try TERM=xterm-256color, or install the terminal's entry (on Debian: ncurses-term)");
    return {Refusal.data(), length};
}

void NoteFallback(const char* term)
{
    std::array<char, 1024> note{};
    std::size_t length = 0;
    auto append = [&](std::string_view text) {
        for (char c : text)
            if (length < note.size()) note[length++] = c;
    };
    append("quirevale: the terminal type \"");
    AppendPrintable(term, note.data(), note.size(), length);
    append("\" in TERM is not known to this system; the reader ran as \"");
    append(EntryName.data());
    append("\"");
    SetTerminalNote({note.data(), length});
}

} // namespace

void UseTerminalPalette(bool use) { TerminalPaletteWanted = use; }

TerminalOpenResult OpenTerminalScreen(std::string_view& reason)
{
    const char* term = std::getenv("TERM");
    if (term == nullptr || *term == '\0') {
        reason = term == nullptr
                     ? "TERM is not set, so the terminal's capabilities are unknown (try TERM=xterm-256color)"
                     : "TERM is empty, so the terminal's capabilities are unknown (try TERM=xterm-256color)";
        return TerminalOpenResult::Unusable;
    }
    // The entry is judged before the terminal is taken: one that is then
    // refused gets not a byte.
    int entryRows = 0, entryColumns = 0;
    const EntryVerdict verdict = ChooseEntry(term, entryRows, entryColumns);
    if (verdict != EntryVerdict::Usable && verdict != EntryVerdict::Fallback) {
        reason = RefusalFor(term, verdict);
        return TerminalOpenResult::Unusable;
    }
    if (verdict == EntryVerdict::Fallback) NoteFallback(term);
    if (!ReadWindowSize()) {
        WindowRows = entryRows > 0 ? entryRows : TextRows;
        WindowColumns = entryColumns > 0 ? entryColumns : TextColumns;
    }
    ShellModesKnown = tcgetattr(STDOUT_FILENO, &ShellModes) == 0;
    SetProgramModes();
    Taken = true;
    OpenQuickOut();
    Wishes = WishesFromEnvironment();
    ReadDeclaredCapabilities(EntryName.data(), Wishes, Caps);
    TakeScreen();
    LoadConsolePalette();
    AskToGrow();
    return Caps.Colour ? TerminalOpenResult::Colour : TerminalOpenResult::Monochrome;
}

void PrepareTerminalPage()
{
    MakeCapabilitySequences(Caps);
    PlacePage();
    // The first update sets the whole window's scroll region and pen.
    ForgetShownTerminal(Shown);
    PageReady = true;
}

bool TerminalWantsColourQuestion()
{
    if (!Taken || !Caps.Colour || Wishes.TerminalPalette || Wishes.NoColour) return false;
    if (Caps.Way == ColourWay::Direct || Caps.Way == ColourWay::ConsolePalette) return false;
    // tmux and GNU screen would pass the question on or garble it: what
    // they declare stands. TERM=linux keeps the sixteen colours.
    const std::string_view entry = EntryName.data();
    if (InsideMultiplexer() || entry.starts_with("tmux") || entry.starts_with("screen") || entry.starts_with("linux"))
        return false;
    return true;
}

void SendColourQuestion() { WriteToTerminal(ColourQuestion); }

void TerminalColoursAnswered(bool direct, bool indexed)
{
    if (!Taken || (!direct && (!indexed || Caps.Way == ColourWay::Cube))) return;
    ColourWishes answered = Wishes;
    answered.DirectColour = direct;
    answered.IndexedColour = indexed;
    ReadTerminalCapabilities(EntryName.data(), answered, Caps);
    PlacePage();
    // A page planned in the colours declared is planned again, whole.
    Out.Total -= Out.Length;
    Out.Length = 0;
    ForgetShownTerminal(Shown);
}

bool TerminalGrowthPending()
{
    if (!SizeRequested || WindowGrown) return false;
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && (size.ws_col != WindowColumns || size.ws_row != WindowRows)) {
        PickUpTerminalSize();
        ForgetShownTerminal(Shown);
    }
    WindowGrown = WindowColumns == SizeAsked.Columns && WindowRows == SizeAsked.Rows;
    return !WindowGrown;
}

void ComposeTerminalScreen()
{
    if (!Taken || !PageReady) return;
    if (RetakePending) {
        RetakePending = false;
        TakeScreen();
        LoadConsolePalette();
        ForgetShownTerminal(Shown);
    }
    if (!LargeEnough()) {
        if (!ShowingSizeNotice) ShowSizeNotice();
        return;
    }
    if (ShowingSizeNotice) {
        ShowingSizeNotice = false;
        Shown.Valid = false;
    }

    // The cursor's hiding and showing go out in the update's own write.
    const int visibility = CursorHidden() ? 0 : 1;
    if (visibility == 0 && Shown.Visibility != 0) {
        PutCapability(Out, TerminfoString("civis"));
        Shown.Visibility = 0;
    }
    PageToShow page{VisibleTextPage(), visibility == 1, 0, 0};
    if (page.CursorShown) {
        const VideoState& video = CurrentVideoState();
        page.CursorRow = video.CursorRow < TextRows ? video.CursorRow : TextRows - 1;
        page.CursorColumn = video.CursorColumn < TextColumns ? video.CursorColumn : TextColumns - 1;
    }
    PlanUpdate(Shown, page, Caps, Window, Out);
    if (visibility == 1 && Shown.Visibility != 1) {
        PutCapability(Out, TerminfoString("cnorm"));
        Shown.Visibility = 1;
    }
}

void PresentTerminalScreen()
{
    ComposeTerminalScreen();
    DrainOutput(Out); // nothing to send: not a byte goes out
}

void TerminalScreenResized()
{
    if (!Taken) return;
    PickUpTerminalSize();
    if (SizeRequested && WindowColumns == SizeAsked.Columns && WindowRows == SizeAsked.Rows) WindowGrown = true;
    ShowingSizeNotice = false;
    ForgetShownTerminal(Shown);
}

void SuspendTerminalScreen()
{
    if (!Taken) return;
    SetTerminalMouseReporting(false);
    HandBack();
    SendCursorVisibility(true);
    RestoreConsolePalette();
    GiveScreenForStop();
    SetShellModes();
}

void ResumeTerminalScreen()
{
    if (!Taken) return;
    SetProgramModes();
    PickUpTerminalSize();
    if (std::exchange(ScreenGiven, false)) RetakePending = true;
    ShowingSizeNotice = false;
    ForgetShownTerminal(Shown);
}

void CloseTerminalScreen(CursorAtClose cursor)
{
    if (!Taken) return;
    SetTerminalMouseReporting(false);
    // The last page reaches the terminal first: where there is no alternate
    // screen to leave, it is what stays on the screen.
    PresentTerminalScreen();
    const bool pageShown = !ShowingSizeNotice;
    const VideoState& video = CurrentVideoState();
    HandBack();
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
    // Colours, cursor, keypad and screen as a program leaves them.
    PutCapability(Out, TerminfoString("op"));
    PutCapability(Out, TerminfoString("cnorm"));
    PutCapability(Out, TerminfoString("rmkx"));
    PutCapability(Out, TerminfoString("rmcup"));
    DrainOutput(Out);
    RestoreConsolePalette();
    GiveBackSize();
    SetShellModes();
    Taken = false;
    PageReady = false;
    if (QuickOut >= 0) close(QuickOut);
    QuickOut = -1;
}

void AbandonTerminalScreen()
{
    if (!Taken) return;
    // What fits goes: the modes off, the main screen back; the rest of a page
    // the terminal never took stays untaken.
    std::array<char, 512> restore{};
    ByteOutput out{restore.data(), restore.size(), 0, 0, nullptr};
    if (MouseReporting) PutBytes(out, MouseReportsOff);
    PutCapability(out, TerminfoString("sgr0"));
    PutCapability(out, TerminfoString("op"));
    PutCapability(out, TerminfoString("cnorm"));
    PutCapability(out, TerminfoString("rmkx"));
    PutCapability(out, TerminfoString("rmcup"));
    if (ConsolePaletteLoaded) PutBytes(out, ConsolePaletteReset);
    if (QuickOut >= 0 && out.Length <= restore.size()) {
        [[maybe_unused]] const ssize_t sent = write(QuickOut, restore.data(), out.Length);
    }
    SetShellModes();
    Taken = false;
    PageReady = false;
}

bool TerminalShowsSizeNotice() { return Taken && !LargeEnough(); }

void TerminalPageOrigin(int& row, int& column)
{
    row = Window.OriginRow;
    column = Window.OriginColumn;
}

void RingTerminalBell()
{
    if (!Taken) return;
    const char* bellText = TerminfoString("bel");
    PutCapability(Out, bellText != nullptr ? bellText : "\a");
    DrainOutput(Out);
}

bool TerminalReportsMouse() { return Taken && TerminfoString("kmous") != nullptr; }

void SetTerminalMouseReporting(bool on)
{
    if (!Taken || on == MouseReporting) return;
    WriteToTerminal(on ? MouseReportsOn : MouseReportsOff);
    MouseReporting = on;
}
