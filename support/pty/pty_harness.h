// A pseudo-terminal with a libvterm screen behind it: runs a program (the
// reader, or less beside it), feeds it keys and reads back what a terminal
// would show. The terminal tests, the soak and the benchmark share it; it
// reports trouble by its return values, and what is a failure is theirs to say.
//
// Coordinates are 1-based everywhere, as in the program itself: column 1-80
// from the left, row 1-25 from the top, (1,1) top left.
//
// Every wait has a timeout. A wait that runs out returns a result that says
// so, with a dump of the screen; nothing here can hang. The child is killed
// (SIGKILL) when the Session goes out of scope.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace Pty {

using Clock = std::chrono::steady_clock;

// What a step came to: Ok, or why not (with the screen, for a wait).
struct Result {
    bool Ok = true;
    std::string Message;
    explicit operator bool() const { return Ok; }
};
inline Result Done() { return {}; }
inline Result Trouble(std::string message) { return {false, std::move(message)}; }

// Colours as read back from a cell: 0-255 is a palette index.
constexpr int DefaultColour = -1;
// An RGB colour reads as RgbColour | 0xRRGGBB.
constexpr int RgbColour = 0x1000000;

struct CellContent {
    char32_t Glyph = U' '; // a cell nothing was written to reads as a space
    int Fore = DefaultColour;
    // The program paints its blanks black, but a terminal may keep a black
    // blank in its default background; Back therefore reads the default
    // background as 0 (black). BackIsDefault tells the two apart.
    int Back = 0;
    bool BackIsDefault = false;
    bool Bold = false;
    bool Blink = false;
    bool Reverse = false;
    bool Underline = false;
    bool operator==(const CellContent&) const = default;
};

// Whether two cells look the same: a blank's foreground and boldness show
// only through reverse video or an underline.
inline bool LooksAlike(const CellContent& a, const CellContent& b)
{
    if (a.Glyph != b.Glyph || a.Back != b.Back || a.BackIsDefault != b.BackIsDefault || a.Blink != b.Blink ||
        a.Reverse != b.Reverse || a.Underline != b.Underline)
        return false;
    const bool showsFore = a.Glyph != U' ' || a.Reverse || a.Underline;
    return !showsFore || (a.Fore == b.Fore && a.Bold == b.Bold);
}

// A cell as a failure message shows it: "U+9552 fore 3 back default bold".
std::string DescribeCell(const CellContent& cell);

struct CursorPosition {
    int Column = 1;
    int Row = 1;
    bool operator==(const CursorPosition&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const CursorPosition& at)
{
    return out << "column " << at.Column << " row " << at.Row;
}

// How the terminal answers a Device Attributes request (ESC [ c) and the
// status requests (DECRQSS, ESC P $ q m ESC \) before it. libvterm's own
// answers never reach the child; these scripted ones do, in one write.
enum class QueryAnswers {
    None,             // nothing at all, as by default
    DeviceAttributes, // the attributes only, as a terminal that knows no status request
    DirectColour,     // each status request read back as set, then the attributes
    LateDirectColour, // the same, LateAnswerMs after the request
};

struct LaunchOptions {
    std::string Program;
    std::vector<std::string> Args; // argv[1..]; argv[0] is Program
    std::string WorkingDirectory;  // empty: the test's own
    // Applied over the test's environment after the defaults TERM=xterm-256color,
    // LANG=C.UTF-8 and LC_ALL=C.UTF-8, so a test can override those too.
    // COLORTERM is removed first: the colours follow from TERM unless a test
    // sets it. Where TERM names the Linux console (linux...), the screen reads
    // two things as the console does: its palette settings (ESC ] P nrrggbb,
    // ESC ] R), which have no terminator, are left out of what libvterm reads,
    // and its bright foregrounds (SGR 90-97) are its bold intensity with a
    // colour (SGR 1 and 30-37). Output() keeps what the program sent.
    std::vector<std::pair<std::string, std::string>> Environment;
    // Removed from the child's environment. LINES and COLUMNS are always
    // removed: terminfo would believe them over the pty's size.
    std::vector<std::string> UnsetEnvironment;
    int Columns = 80;
    int Rows = 25;
    // The one CPU the program runs on; -1: any.
    int Cpu = -1;
    // Fed into the terminal before the child starts, as a shell would have
    // printed it, so a test can see that the main screen is restored.
    std::string ShellOutput;
    // If set, the child's standard input is this file instead of the pty.
    std::optional<std::string> StdinPath;
    // If set, the child's standard output is this file instead of the pty.
    std::optional<std::string> StdoutPath;
    // Standard error goes to a pipe (read with StandardError()) instead of the pty.
    bool CaptureStderr = false;
    // The terminal is left non-blocking (O_NONBLOCK on the pty's slave side),
    // as another program may leave it: writes that do not fit fail with EAGAIN.
    bool NonBlockingTerminal = false;
    // Runs the program as a shell with job control runs a command: in a
    // process group of its own, in the terminal's foreground, under a parent
    // in the same session. Only so can it stop on SIGTSTP (the kernel drops
    // SIGTSTP in an orphaned process group, as the pty's own session is).
    // A stop of the program shows as a stop of the child (WaitStopped), and
    // Continue resumes it as the shell's fg would.
    bool JobControl = false;
    QueryAnswers Answers = QueryAnswers::None;
    int LateAnswerMs = 500;
};

enum class Key {
    Escape,
    Enter,
    Tab,
    Backspace,
    Up,
    Down,
    Left,
    Right,
    Insert,
    Delete,
    Home,
    End,
    PageUp,
    PageDown,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    CtrlC, // byte 3, as the terminal sends it in raw mode
};

class Session {
  public:
    explicit Session(const LaunchOptions& options);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // False when the program could not be started; StartError says why.
    bool Started() const { return child_ > 0; }
    const std::string& StartError() const { return startError_; }

    // ---- Input ----------------------------------------------------------
    Result SendBytes(std::string_view bytes);
    // Sends the key as this terminal encodes it in its current modes (cursor
    // keys as ESC O A after the program asked for application cursor keys,
    // ESC [ A otherwise; function keys as xterm sends them).
    Result SendKey(Key key);
    // Any key libvterm knows, as this terminal encodes it.
    Result SendTerminalKey(int vtermKey);
    // Resizes the pty (the child gets SIGWINCH) and the screen behind it.
    Result Resize(int columns, int rows);
    // Sends a signal to the program (under JobControl, to the program itself,
    // not to its parent).
    Result Signal(int signal);
    // Closes the terminal's side of the pty, as when a terminal window is
    // closed; the screen is not read any more.
    void Hangup();

    // ---- Waiting --------------------------------------------------------
    // Pumps output until none came for quietMs. Use it after a WaitFor* to
    // let a redraw finish; right after start, wait for something on screen.
    Result WaitSettled(int quietMs = 150, int timeoutMs = 5000);
    // Pumps output until the predicate holds; fails early if the child ends
    // without making it hold.
    Result WaitFor(const std::function<bool()>& predicate, const std::string& description, int timeoutMs = 5000);
    Result WaitForText(const std::string& text, int timeoutMs = 5000);
    Result WaitForTextGone(const std::string& text, int timeoutMs = 5000);
    // Waits for the child to end and reads its last output. Returns the exit
    // code, or minus the signal number; StillRunning after the timeout.
    static constexpr int StillRunning = -1000;
    int WaitExit(int timeoutMs = 5000);
    bool Exited() const { return exited_; }
    // As WaitExit, but reads nothing the child wrote meanwhile: the terminal
    // takes no output. The unread output is read by a later wait.
    int WaitExitUnread(int timeoutMs);
    // What the child wrote that the terminal has not read yet, in bytes.
    int UnreadBytes() const;
    // The terminal's modes as they are now; false when they cannot be read.
    bool Modes(termios& modes) const;
    // Call once the screen has settled: over the next IdleMs, with nothing
    // sent, the program must write no byte and use at most one clock tick of
    // CPU (utime + stime from /proc). Bytes and ticks are counted, not time,
    // so only a program that spins or chatters fails it.
    Result StaysIdle(int idleMs = 1000);
    // JobControl only: pumps output until the program has stopped.
    Result WaitStopped(int timeoutMs = 5000);
    // JobControl only: resumes a stopped program in the foreground.
    Result Continue();
    pid_t ProgramPid() const { return program_; }

    // ---- Screen ---------------------------------------------------------
    int Columns() const { return columns_; }
    int Rows() const { return rows_; }
    CellContent Cell(int column, int row) const;
    // Length cells from (column,row) as UTF-8; cells past the row's end are left out.
    std::string Text(int column, int row, int length) const;
    std::string RowText(int row) const; // the whole row, trailing blanks kept
    // Where the text first starts within one row, reading rows top to bottom.
    std::optional<CursorPosition> Find(const std::string& text) const;
    bool Contains(const std::string& text) const { return Find(text).has_value(); }
    CursorPosition Cursor() const;
    // Every row, numbered, for failure messages.
    std::string Dump() const;
    // What, then the terminal's state and screen: a failure's message.
    std::string Describe(const std::string& what) const;

    // ---- Terminal properties --------------------------------------------
    bool AltScreen() const { return altScreen_; }
    bool AltScreenEverEntered() const { return altScreenEntered_; }
    bool CursorVisible() const { return cursorVisible_; }
    int MouseMode() const { return mouseMode_; } // VTERM_PROP_MOUSE_*: 0 none
    int BellCount() const { return bellCount_; }
    // How often the window title or icon name was set, and to what last.
    int TitleChanges() const { return titleChanges_; }
    const std::string& Title() const { return title_; }
    bool ReverseVideo() const { return reverseVideo_; }

    // ---- Raw output -----------------------------------------------------
    std::size_t BytesReceived() const { return output_.size(); }
    const std::string& Output() const { return output_; }
    // Everything written after the last switch back from the alternate screen
    // (empty while it was never left).
    std::string OutputAfterAltScreen() const;
    const std::string& StandardError() const { return stderrText_; }

    // When the program started, and when its last byte came.
    Clock::time_point StartedAt() const { return startedAt_; }
    Clock::time_point LastOutputAt() const { return lastOutputAt_; }

    // Reads what the child wrote, waiting at most waitMs for it. Returns the
    // number of bytes read.
    std::size_t Pump(int waitMs);

  private:
    friend struct SessionCallbacks;
    void Feed(const char* bytes, std::size_t length);
    void WriteToScreen(const char* bytes, std::size_t length);
    void ReadIntoLibvterm(std::string_view bytes);
    void ReapChild();
    void DrainStderr();
    Result Failure(const std::string& what) const;

    VTerm* vterm_ = nullptr;
    VTermScreen* screen_ = nullptr;
    int columns_ = 0;
    int rows_ = 0;
    int master_ = -1;
    int stderrPipe_ = -1;
    pid_t child_ = -1;
    pid_t program_ = -1; // child_, or under JobControl the child's own child
    bool exited_ = false;
    int exitStatus_ = StillRunning;
    bool outputClosed_ = false;

    bool altScreen_ = false;
    bool altScreenEntered_ = false;
    bool altScreenLeftPending_ = false;
    bool cursorVisible_ = true;
    int mouseMode_ = 0;
    int bellCount_ = 0;
    int titleChanges_ = 0;
    std::string title_;
    bool reverseVideo_ = false;
    std::string* keySink_ = nullptr; // where the terminal's key encoding goes

    std::string output_;
    bool linuxConsole_ = false;     // some sequences are read as the Linux console reads them
    std::string heldBack_;          // the start of one, until the rest comes
    std::string characterHeldBack_; // the start of a UTF-8 character, until the rest comes
    std::size_t afterAltScreenOffset_ = std::string::npos;
    QueryAnswers answers_ = QueryAnswers::None;
    int lateAnswerMs_ = 500;
    std::size_t answeredUpTo_ = 0; // where the search for the next request goes on
    std::string lateAnswer_;
    Clock::time_point lateAnswerAt_{};
    void AnswerQueries();
    std::string stderrText_;
    std::string startError_;
    Clock::time_point startedAt_{};
    Clock::time_point lastOutputAt_{};
};

// CPU time the process has used (user + system), in clock ticks; -1 when
// it cannot be read.
long CpuTicks(pid_t pid);
// VmHWM from /proc/PID/status, in KiB; -1 when it cannot be read.
long PeakResidentKiB(pid_t pid);

// An issue file of Lines lines, "line 1" to "line N", each ended by CR LF.
std::string NumberedIssueFile(int lines);

} // namespace Pty
