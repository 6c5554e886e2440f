/*
 * Runs a program on a pseudo-terminal and keeps a libvterm screen of what it draws, so that tests
 * can press keys, wait and look at cells. The constructor forks the child; from then on nothing is
 * read in the background. Pump moves the data: it reads the terminal and hands the bytes to Feed,
 * which records them in output_, draws them and answers queries. The waiting methods loop on Pump,
 * and SendBytes calls it when the child does not take its input. Positions given to and returned
 * by the screen methods count from 1, while libvterm counts from 0.
 */
#include "support/pty/pty_harness.h"

#include "platform/charsets/utf8.h"

#include <vterm.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <utility>

extern char** environ;

namespace Pty {

namespace {

// The sequences that switch back to the main screen; xterm's rmcup
// uses the first.
constexpr std::array<std::string_view, 3> LeaveAltScreen = {
    "\x1b[?1049l",
    "\x1b[?1047l",
    "\x1b[?47l",
};

// How long WaitExit keeps reading after the child ended, for output that the
// kernel still holds.
constexpr int DrainAfterExitMs = 200;

int MillisecondsSince(Clock::time_point start)
{
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// The default flag is asked first, because a default colour in libvterm also carries an ordinary
// colour value. Palette colours come back as their index; direct ones as RgbColour with the bytes
// packed below it, so red 1, green 2, blue 3 gives RgbColour | 0x010203.
int ColourValue(const VTermColor& colour, bool isDefault)
{
    if (isDefault) return DefaultColour;
    if (VTERM_COLOR_IS_INDEXED(&colour)) return colour.indexed.idx;
    return RgbColour | (colour.rgb.red << 16) | (colour.rgb.green << 8) | colour.rgb.blue;
}

// Sets, or with a null value removes, one NAME=value entry.
void SetVariable(std::vector<std::string>& env, const std::string& name, const std::string* value)
{
    // The '=' belongs to the prefix so that changing LANG leaves LANGUAGE alone. Existing entries
    // are erased before the new one is added, so a name set twice appears once, with the later
    // value.
    const std::string prefix = name + "=";
    std::erase_if(env, [&](const std::string& entry) { return entry.starts_with(prefix); });
    if (value != nullptr) env.push_back(prefix + *value);
}

// The order decides who wins: inherited variables, then the defaults, then the caller's settings,
// and last the caller's removals. A name that is in both Environment and UnsetEnvironment is
// therefore absent.
std::vector<std::string> ChildEnvironment(const LaunchOptions& options)
{
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry)
        env.emplace_back(*entry);
    const std::pair<std::string, std::string> defaults[] = {
        {"TERM", "xterm-256color"},
        {"LANG", "C.UTF-8"},
        {"LC_ALL", "C.UTF-8"},
    };
    for (const auto& [name, value] : defaults)
        SetVariable(env, name, &value);
    // The one the tests run under may declare 24-bit colour.
    SetVariable(env, "COLORTERM", nullptr);
    // Curses programs take these two before the terminal's own size, which would hide the size
    // given to the pty and later resizes.
    SetVariable(env, "LINES", nullptr);
    SetVariable(env, "COLUMNS", nullptr);
    for (const auto& [name, value] : options.Environment)
        SetVariable(env, name, &value);
    for (const auto& name : options.UnsetEnvironment)
        SetVariable(env, name, nullptr);
    return env;
}

// A sequence the Linux console reads its own way, at the start of a text
// that starts with ESC, and what libvterm is to read in its place.
struct ConsoleSequence {
    std::size_t Length = 0; // 0: none; Partial: the text ends before that can be told
    // Empty together with a real Length means that the sequence is swallowed and draws nothing.
    std::string AsRead;
};
// Must be tested for before Length is added to a position, as the addition would wrap round.
constexpr std::size_t Partial = std::string::npos;

// The palette settings (ESC ] P and seven hex digits, ESC ] R) show nothing;
// an SGR's 90-97 are the console's bold with a colour 30-37.
ConsoleSequence ReadAsTheConsole(std::string_view text)
{
    // Needs at least the ESC in the text. A lone ESC, ESC ] or ESC [ may still become a sequence
    // of interest and has to wait; ESC with another second byte is none.
    if (text.size() < 3) return {text.size() == 1 || text[1] == ']' || text[1] == '[' ? Partial : 0, {}};
    if (text[1] == ']') {
        if (text[2] == 'R') return {3, {}};
        if (text[2] != 'P') return {};
        // The seven digits stand at offsets 3 to 9, so the whole sequence is 10 bytes long. A byte
        // that is no hex digit makes it none, while a text that ends early is Partial.
        for (std::size_t at = 3; at < 10; ++at) {
            if (at == text.size()) return {Partial, {}};
            if (!std::isxdigit(static_cast<unsigned char>(text[at]))) return {};
        }
        return {10, {}};
    }
    if (text[1] != '[') return {};
    // Only digits and semicolons are stepped over, so a sequence with a private marker such as '?'
    // or a final byte other than 'm' is reported as none and reaches libvterm unchanged.
    std::size_t end = 2;
    while (end < text.size() && (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == ';'))
        ++end;
    if (end == text.size()) return {Partial, {}};
    if (text[end] != 'm') return {};
    std::string asRead = "\x1b[";
    const std::string_view parameters = text.substr(2, end - 2);
    // Running up to and including the size keeps empty parameters: ESC [ m goes round once with an
    // empty one, and "1;" comes out as "1;" again.
    for (std::size_t from = 0; from <= parameters.size();) {
        const std::size_t to = std::min(parameters.find(';', from), parameters.size());
        const std::string_view parameter = parameters.substr(from, to - from);
        if (from > 0) asRead += ';';
        // ESC [ 0;94 m becomes ESC [ 0;1;34 m: the 9 turns into "1;3" and the last digit is kept.
        if (parameter.size() == 2 && parameter[0] == '9' && parameter[1] >= '0' && parameter[1] <= '7')
            asRead += std::string("1;3") + parameter[1];
        else
            asRead += parameter;
        from = to + 1;
    }
    // Counts the input's bytes, final 'm' included, and not those of the longer replacement: 7 for
    // ESC [ 0;94 m.
    return {end + 1, asRead + "m"};
}

// The pointers borrow the strings' buffers, so the strings must stay alive and unchanged until
// exec. The closing null is how execve finds the end of the list.
std::vector<char*> PointerList(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (auto& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Ends a forked child that could not get to exec, saying why on its stderr.
[[noreturn]] void ChildFailed(const char* what)
{
    // Fetched before the first write, which could itself change errno.
    const char* reason = strerror(errno);
    (void)!write(STDERR_FILENO, what, strlen(what));
    (void)!write(STDERR_FILENO, ": ", 2);
    (void)!write(STDERR_FILENO, reason, strlen(reason));
    (void)!write(STDERR_FILENO, "\r\n", 2);
    // Leaves without running the exit handlers or flushing the stdio buffers that the fork copied
    // from the test process. 127 is what shells report for a command they could not run.
    _exit(127);
}

// Under JobControl: the forked child becomes a small shell that runs the
// program as a job. Returns in the job; the shell part never returns.
void RunAsJob(int reportPid)
{
    // The shell hands the terminal back and forth from the background.
    std::signal(SIGTTOU, SIG_IGN);
    // From here there are three processes: the test, this shell, and the job that goes on to exec
    // the program. The test waits on the shell and learns the job's pid through reportPid.
    const pid_t job = fork();
    if (job < 0) ChildFailed("fork");
    if (job == 0) {
        close(reportPid);
        // Both sides of the fork set the group and the foreground, because either may run first;
        // the job must own the terminal before the program reads from it.
        setpgid(0, 0);
        tcsetpgrp(STDIN_FILENO, getpid());
        // An ignored signal stays ignored across exec, so the program would otherwise inherit the
        // shell's setting.
        std::signal(SIGTTOU, SIG_DFL);
        return;
    }
    // Done before the pid is reported, so once the test knows the pid, the job has its own group
    // and has been given the terminal.
    setpgid(job, job);
    tcsetpgrp(STDIN_FILENO, job);
    (void)!write(reportPid, &job, sizeof job);
    close(reportPid);
    for (;;) {
        int status = 0;
        // WUNTRACED makes a stop of the job return here as well as its end; without it a suspended
        // job would go unnoticed.
        if (waitpid(job, &status, WUNTRACED) < 0) {
            if (errno == EINTR) continue;
            _exit(127);
        }
        if (WIFSTOPPED(status)) {
            // Stop too, so the test sees it; its SIGCONT is the user's fg.
            tcsetpgrp(STDIN_FILENO, getpgrp());
            // The shell stays stopped on this line until Session::Continue sends SIGCONT. Then the
            // terminal is handed back first, and the job's whole group is woken after that, so it
            // does not run as a background group.
            raise(SIGSTOP);
            tcsetpgrp(STDIN_FILENO, job);
            kill(-job, SIGCONT);
            continue;
        }
        if (WIFEXITED(status)) _exit(WEXITSTATUS(status));
        if (WIFSIGNALED(status)) {
            // Dies of the same signal as the job, so that the test's waitpid sees what it would
            // have seen without the shell. The _exit is reached only if the signal did not end the
            // process.
            std::signal(WTERMSIG(status), SIG_DFL);
            raise(WTERMSIG(status));
            _exit(128 + WTERMSIG(status));
        }
    }
}

} // namespace

// ---- libvterm callbacks ----------------------------------------------------

struct SessionCallbacks {
    // libvterm calls this from within vterm_input_write, so the flags are up to date as soon as
    // Feed has drawn a chunk. A pending leave is noted for Feed, which can place it in the stream.
    static int SetTermProp(VTermProp prop, VTermValue* value, void* user)
    {
        auto* term = static_cast<Session*>(user);
        switch (prop) {
        case VTERM_PROP_ALTSCREEN:
            // Looks at the old altScreen_, which is why that is assigned afterwards: a switch to
            // the main screen while already there is not counted as leaving.
            if (value->boolean)
                term->altScreenEntered_ = true;
            else if (term->altScreen_)
                term->altScreenLeftPending_ = true;
            term->altScreen_ = value->boolean != 0;
            break;
        case VTERM_PROP_CURSORVISIBLE: term->cursorVisible_ = value->boolean != 0; break;
        case VTERM_PROP_MOUSE: term->mouseMode_ = value->number; break;
        case VTERM_PROP_TITLE:
        case VTERM_PROP_ICONNAME:
            // Title and icon name share one text and one count, so a sequence that sets both
            // raises the count by two.
            ++term->titleChanges_;
            term->title_ = value->string != nullptr ? value->string : "";
            break;
        case VTERM_PROP_REVERSE: term->reverseVideo_ = value->boolean != 0; break;
        default: break;
        }
        return 1;
    }

    static int Bell(void* user)
    {
        ++static_cast<Session*>(user)->bellCount_;
        return 1;
    }

    // What the terminal would send back: key encodings and answers to
    // queries. Only key encodings are wanted; the child is answered nothing.
    static void Output(const char* bytes, std::size_t length, void* user)
    {
        auto* term = static_cast<Session*>(user);
        // Null except while SendKey or SendTerminalKey is asking libvterm for an encoding, so what
        // libvterm says at other times is dropped.
        if (term->keySink_ != nullptr) term->keySink_->append(bytes, length);
    }
};

namespace {

// libvterm keeps the pointer to this table, hence its static lifetime. Damage and cursor moves
// need no callback because Cell and Cursor ask for the current state when called.
const VTermScreenCallbacks ScreenCallbacks = {
    .damage = nullptr,
    .moverect = nullptr,
    .movecursor = nullptr,
    .settermprop = &SessionCallbacks::SetTermProp,
    .bell = &SessionCallbacks::Bell,
    .resize = nullptr,
    .sb_pushline = nullptr,
    .sb_popline = nullptr,
};

} // namespace

// ---- Start and end ---------------------------------------------------------

Session::Session(const LaunchOptions& options) : columns_(options.Columns), rows_(options.Rows)
{
    // A failure to start leaves a text in startError_ rather than throwing. The vterm is set up
    // before anything that can fail, so the destructor always has one to free.
    answers_ = options.Answers;
    lateAnswerMs_ = options.LateAnswerMs;
    vterm_ = vterm_new(rows_, columns_);
    vterm_set_utf8(vterm_, 1);
    vterm_output_set_callback(vterm_, &SessionCallbacks::Output, this);
    screen_ = vterm_obtain_screen(vterm_);
    vterm_screen_set_callbacks(screen_, &ScreenCallbacks, this);
    // Without this libvterm would keep a single buffer, and leaving the alternate screen would not
    // bring back what was on the main one.
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
    // Goes straight to the screen and not through Feed: it shows up in cells but is not counted in
    // output_ and gets no query answers.
    if (!options.ShellOutput.empty()) ReadIntoLibvterm(options.ShellOutput);

    // Everything the child needs is built before the fork.
    std::vector<std::string> argStrings = {options.Program};
    argStrings.insert(argStrings.end(), options.Args.begin(), options.Args.end());
    std::vector<char*> argv = PointerList(argStrings);
    std::vector<std::string> envStrings = ChildEnvironment(options);
    std::vector<char*> envp = PointerList(envStrings);
    // Judged from the finished environment, after the caller's changes. It is a prefix test, so
    // TERM=linux-16color counts too.
    linuxConsole_ = std::any_of(envStrings.begin(), envStrings.end(),
                                [](const std::string& entry) { return entry.starts_with("TERM=linux"); });

    int stderrFds[2] = {-1, -1};
    if (options.CaptureStderr && pipe(stderrFds) != 0) {
        startError_ = std::string("pipe: ") + strerror(errno);
        return;
    }
    int jobPidFds[2] = {-1, -1};
    // Close-on-exec keeps the program from inheriting this pipe, which is meant for the job shell
    // alone.
    if (options.JobControl && pipe2(jobPidFds, O_CLOEXEC) != 0) {
        startError_ = std::string("pipe: ") + strerror(errno);
        return;
    }

    // Passed to forkpty so that the terminal has its size before the child can ask for it.
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows_);
    size.ws_col = static_cast<unsigned short>(columns_);
    startedAt_ = Clock::now();
    const pid_t pid = forkpty(&master_, nullptr, nullptr, &size);
    if (pid < 0) {
        startError_ = std::string("forkpty: ") + strerror(errno);
        return;
    }
    if (pid == 0) {
        // Comes first, so relative paths for stdin, stdout and the program are resolved from the
        // new directory.
        if (!options.WorkingDirectory.empty() && chdir(options.WorkingDirectory.c_str()) != 0) ChildFailed("chdir");
        // Must come before the redirections: the job shell sets the foreground group through
        // stdin, which has to be the terminal still. What follows runs in the job alone.
        if (options.JobControl) {
            close(jobPidFds[0]);
            RunAsJob(jobPidFds[1]);
        }
        if (options.StdinPath) {
            const int fd = open(options.StdinPath->c_str(), O_RDONLY);
            if (fd < 0 || dup2(fd, STDIN_FILENO) < 0) ChildFailed("stdin");
            close(fd);
        }
        if (options.StdoutPath) {
            const int fd = open(options.StdoutPath->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0) ChildFailed("stdout");
            close(fd);
        }
        // Once stderr is redirected, a later ChildFailed writes into the pipe and shows up in
        // stderrText_; before that its message goes to the terminal.
        if (options.CaptureStderr) {
            close(stderrFds[0]);
            if (dup2(stderrFds[1], STDERR_FILENO) < 0) ChildFailed("stderr");
            close(stderrFds[1]);
        }
        // The flag belongs to the open terminal and not to the descriptor, so the other standard
        // descriptors that forkpty duplicated from it become non-blocking as well.
        if (options.NonBlockingTerminal &&
            fcntl(STDOUT_FILENO, F_SETFL, fcntl(STDOUT_FILENO, F_GETFL) | O_NONBLOCK) != 0)
            ChildFailed("O_NONBLOCK");
        if (options.Cpu >= 0) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(options.Cpu, &one);
            sched_setaffinity(0, sizeof one, &one);
        }
        // A name without a slash is looked up in PATH.
        if (std::strchr(argv[0], '/') != nullptr)
            execve(argv[0], argv.data(), envp.data());
        else
            execvpe(argv[0], argv.data(), envp.data());
        // Exec returns only on failure, so reaching this line is the error case.
        ChildFailed(argv[0]);
    }
    // child_ is the process to wait for, program_ the one to signal and measure. They differ only
    // under JobControl, where child_ is the shell and program_ its job.
    child_ = pid;
    program_ = pid;
    if (options.JobControl) {
        // With the own write end closed, a shell that dies early shows as end of file: poll wakes
        // up, read gives 0 bytes, and the start is reported as failed without the full 5 seconds.
        close(jobPidFds[1]);
        pollfd report = {.fd = jobPidFds[0], .events = POLLIN, .revents = 0};
        pid_t job = -1;
        if (poll(&report, 1, 5000) != 1 || read(jobPidFds[0], &job, sizeof job) != sizeof job)
            startError_ = "the job shell did not say which process runs the program";
        else
            program_ = job;
        close(jobPidFds[0]);
    }
    // Pump reads until EAGAIN and SendBytes counts on it to notice a full terminal; with a
    // blocking descriptor both would hang.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    if (options.CaptureStderr) {
        // While this process held a write end, the pipe would not reach end of file after the
        // child's exit.
        close(stderrFds[1]);
        stderrPipe_ = stderrFds[0];
        fcntl(stderrPipe_, F_SETFL, fcntl(stderrPipe_, F_GETFL) | O_NONBLOCK);
    }
}

Session::~Session()
{
    // Killing the job shell does not kill its job, so the program is ended on its own first.
    if (program_ > 0 && program_ != child_ && !exited_) kill(program_, SIGKILL);
    if (child_ > 0 && !exited_) {
        // SIGKILL ends a stopped process too, so the blocking waitpid comes back. The exited_ test
        // matters because the pid of a collected child may already belong to another process.
        kill(child_, SIGKILL);
        int status = 0;
        waitpid(child_, &status, 0);
    }
    if (master_ >= 0) close(master_);
    if (stderrPipe_ >= 0) close(stderrPipe_);
    // Also frees the screen, which was obtained from this vterm.
    vterm_free(vterm_);
}

// ---- Input -----------------------------------------------------------------

Result Session::SendBytes(std::string_view bytes)
{
    // The 2 seconds run from the start of the call, not from the last progress, and are looked at
    // only when the terminal takes nothing more. The write may go in several parts; on failure the
    // message gives the number of bytes still unsent.
    const auto start = Clock::now();
    while (!bytes.empty()) {
        const ssize_t n = write(master_, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN && MillisecondsSince(start) < 2000) {
            // The child is not reading; keep its output flowing so it can.
            Pump(10);
            continue;
        }
        return Trouble("could not send " + std::to_string(bytes.size()) +
                       " bytes to the child: " + (n < 0 ? strerror(errno) : "no progress"));
    }
    return Done();
}

// libvterm makes the encoding, so it follows the modes the program has set: Up is ESC [ A normally
// and ESC O A with application cursor keys. Output already sent but not yet pumped has no say in
// that.
Result Session::SendKey(Key key)
{
    struct Encoding {
        Key Pressed;
        VTermKey TerminalKey;
    };
    // clang-format off
    static constexpr Encoding Keys[] = {
        {Key::Escape,    VTERM_KEY_ESCAPE},
        {Key::Enter,     VTERM_KEY_ENTER},
        {Key::Tab,       VTERM_KEY_TAB},
        {Key::Backspace, VTERM_KEY_BACKSPACE},
        {Key::Up,        VTERM_KEY_UP},
        {Key::Down,      VTERM_KEY_DOWN},
        {Key::Left,      VTERM_KEY_LEFT},
        {Key::Right,     VTERM_KEY_RIGHT},
        {Key::Insert,    VTERM_KEY_INS},
        {Key::Delete,    VTERM_KEY_DEL},
        {Key::Home,      VTERM_KEY_HOME},
        {Key::End,       VTERM_KEY_END},
        {Key::PageUp,    VTERM_KEY_PAGEUP},
        {Key::PageDown,  VTERM_KEY_PAGEDOWN},
    };
    // clang-format on
    if (key == Key::CtrlC) return SendBytes("\x03");
    std::string bytes;
    // Points to a local string, so it must be null again before this method returns.
    keySink_ = &bytes;
    if (key >= Key::F1 && key <= Key::F12) {
        // Relies on F1 to F12 following one another in the enum: F3 is two after F1 and gives 3.
        const int number = static_cast<int>(key) - static_cast<int>(Key::F1) + 1;
        vterm_keyboard_key(vterm_, static_cast<VTermKey>(VTERM_KEY_FUNCTION(number)), VTERM_MOD_NONE);
    } else {
        for (const Encoding& entry : Keys)
            if (entry.Pressed == key) vterm_keyboard_key(vterm_, entry.TerminalKey, VTERM_MOD_NONE);
    }
    keySink_ = nullptr;
    return SendBytes(bytes);
}

// Takes a VTermKey number directly, without the table in SendKey, and is encoded by the same
// modes.
Result Session::SendTerminalKey(int vtermKey)
{
    std::string bytes;
    keySink_ = &bytes;
    vterm_keyboard_key(vterm_, static_cast<VTermKey>(vtermKey), VTERM_MOD_NONE);
    keySink_ = nullptr;
    return SendBytes(bytes);
}

Result Session::Resize(int columns, int rows)
{
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    // The kernel tells the foreground group with SIGWINCH. If the call fails, the screen and the
    // stored size stay as they were. Output not yet pumped is drawn at the new size.
    if (ioctl(master_, TIOCSWINSZ, &size) != 0) return Trouble(std::string("TIOCSWINSZ: ") + strerror(errno));
    vterm_set_size(vterm_, rows, columns);
    columns_ = columns;
    rows_ = rows;
    return Done();
}

Result Session::Signal(int signal)
{
    // Goes to the program itself, not to the job shell. Without a process nothing is sent and the
    // result is still Done.
    if (program_ > 0 && kill(program_, signal) != 0) return Trouble(std::string("kill: ") + strerror(errno));
    return Done();
}

void Session::Hangup()
{
    // Closing this side is what a terminal window does when it goes away: the kernel hangs up the
    // child's session. Output not yet read is lost, and outputClosed_ makes the waiting methods
    // stop.
    if (master_ >= 0) close(master_);
    master_ = -1;
    outputClosed_ = true;
}

// ---- Output ----------------------------------------------------------------

void Session::Feed(const char* bytes, std::size_t length)
{
    // Recorded before drawing, because the search below needs the bytes in output_ when drawing
    // reports a leave.
    const std::size_t chunkStart = output_.size();
    output_.append(bytes, length);
    if (length > 0) lastOutputAt_ = Clock::now();
    WriteToScreen(bytes, length);
    AnswerQueries();
    if (!altScreenLeftPending_) return;
    altScreenLeftPending_ = false;
    // Where in the stream the switch back happened: after the last leave
    // sequence, which may have begun in an earlier chunk.
    std::size_t after = std::string::npos;
    // Takes the match that ends furthest on. With ESC [ ?1049l found at 100, which is 8 bytes
    // long, the offset becomes 108, the first byte for the main screen.
    for (const std::string_view leave : LeaveAltScreen) {
        const std::size_t at = output_.rfind(leave);
        if (at != std::string::npos && (after == std::string::npos || at + leave.size() > after))
            after = at + leave.size();
    }
    // The start of the chunk stands in when none of the three spellings is found, for instance
    // when the mode is switched together with others in one sequence.
    afterAltScreenOffset_ = after != std::string::npos ? after : chunkStart;
}

// The status requests since the last answer each read back what they follow
// (ESC [ 38;2;1;2;3 m reads back as 38:2::1:2:3), then the attributes.
void Session::AnswerQueries()
{
    if (answers_ == QueryAnswers::None) return;
    for (;;) {
        // A device attributes request closes a batch. One cut between two chunks is found when its
        // rest arrives, since answeredUpTo_ moves only past complete requests.
        const std::size_t request = output_.find("\x1b[c", answeredUpTo_);
        if (request == std::string::npos) return;
        std::string answer;
        for (std::size_t at = output_.find("\x1bP$qm", answeredUpTo_); at < request;
             at = output_.find("\x1bP$qm", at + 1)) {
            if (answers_ == QueryAnswers::DeviceAttributes) break;
            // Takes the last ESC [ before the request as the colour setting it follows. The length
            // drops those two bytes and the final 'm': a setting at 10 with the request at 23
            // gives 10 characters, "38;2;1;2;3".
            const std::size_t pen = output_.rfind("\x1b[", at - 1);
            std::string set = pen != std::string::npos ? output_.substr(pen + 2, at - pen - 3) : "";
            if (set.starts_with("38;2;")) set = "38:2::" + set.substr(5);
            std::replace(set.begin(), set.end(), ';', ':');
            answer += "\x1bP1$r0;" + set + "m\x1b\\";
        }
        answer += "\x1b[?64;1;22c";
        // Moved past the 3 bytes of the request before anything is sent: SendBytes may pump, and
        // so come back here, and would otherwise answer the same request again.
        answeredUpTo_ = request + 3;
        if (answers_ == QueryAnswers::LateDirectColour) {
            // Answers gather while they wait, and each new one pushes the time for all of them
            // back; Pump sends them.
            lateAnswer_ += answer;
            lateAnswerAt_ = Clock::now() + std::chrono::milliseconds(lateAnswerMs_);
        } else {
            SendBytes(answer);
        }
    }
}

namespace {

// How many bytes at the end of Text begin a UTF-8 character whose rest is
// still to come.
std::size_t UnfinishedCharacter(std::string_view text)
{
    // Steps back over continuation bytes to the lead byte and compares the length it promises with
    // what is there. E2 82 is two bytes of three and gives 2; E2 82 AC is whole and gives 0. Three
    // continuation bytes without a lead give 0 and are passed on as they are.
    for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
        const auto byte = static_cast<unsigned char>(text[text.size() - back]);
        if ((byte & 0xc0) == 0x80) continue;
        const std::size_t length = byte >= 0xf0 ? 4 : byte >= 0xe0 ? 3 : byte >= 0xc0 ? 2 : 1;
        return length > back ? back : 0;
    }
    return 0;
}

} // namespace

// libvterm 0.1 loses a UTF-8 character cut between two of its inputs where
// its start follows plain text, and shows U+FFFD for it and for the next
// thing drawn; a terminal shows the same stream whole. A read of the pty can
// end anywhere (a loaded machine, a write the terminal took in part), so the
// start waits for the rest.
void Session::ReadIntoLibvterm(std::string_view bytes)
{
    // The held bytes go in front of the new ones, and the end of the joined text is then judged
    // afresh, so a character that arrives one byte at a time is still drawn whole.
    std::string text = std::exchange(characterHeldBack_, {});
    text += bytes;
    const std::size_t unfinished = UnfinishedCharacter(text);
    characterHeldBack_ = text.substr(text.size() - unfinished);
    text.resize(text.size() - unfinished);
    if (!text.empty()) vterm_input_write(vterm_, text.data(), text.size());
}

void Session::WriteToScreen(const char* bytes, std::size_t length)
{
    if (!linuxConsole_) {
        ReadIntoLibvterm({bytes, length});
        return;
    }
    // With "ab ESC [ 9" in one read and "4mX" in the next, the first draws "ab" and holds the
    // rest; the second then starts with the complete sequence and draws X bold blue.
    const std::string text = heldBack_ + std::string(bytes, length);
    heldBack_.clear();
    std::string shown;
    for (std::size_t at = 0; at < text.size();) {
        const ConsoleSequence sequence =
            text[at] == '\x1b' ? ReadAsTheConsole(std::string_view(text).substr(at)) : ConsoleSequence{};
        if (sequence.Length == Partial) {
            heldBack_ = text.substr(at);
            break;
        }
        // Just this one byte is copied, so the rest of an ordinary sequence follows as plain text
        // and reaches libvterm in its original order.
        if (sequence.Length == 0) {
            shown += text[at++];
            continue;
        }
        shown += sequence.AsRead;
        at += sequence.Length;
    }
    ReadIntoLibvterm(shown);
}

// One round of reading: a due late answer, stderr, the terminal, then the child's end. Returns the
// number of terminal bytes, so 0 may also mean that only stderr had something.
std::size_t Session::Pump(int waitMs)
{
    if (!lateAnswer_.empty()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(lateAnswerAt_ - Clock::now()).count();
        if (left <= 0) {
            // Emptied before sending, because SendBytes may call Pump again, which would then send
            // the same answer twice.
            const std::string answer = std::exchange(lateAnswer_, {});
            SendBytes(answer);
        } else {
            // Shortens the wait so that this call returns when the answer falls due; the next call
            // sends it.
            waitMs = std::min(waitMs, static_cast<int>(left));
        }
    }
    // poll skips an entry whose descriptor is negative, so a closed side needs no case of its own.
    pollfd fds[2] = {
        {.fd = outputClosed_ ? -1 : master_, .events = POLLIN, .revents = 0},
        {.fd = stderrPipe_, .events = POLLIN, .revents = 0},
    };
    if (fds[0].fd < 0 && fds[1].fd < 0) {
        // Nothing left to read; only the child's end may still be due.
        ReapChild();
        // Sleeps 10 ms at most, which keeps the callers' loops from spinning when there is nothing
        // left to poll.
        if (!exited_) usleep(static_cast<useconds_t>(std::min(waitMs, 10)) * 1000);
        ReapChild();
        return 0;
    }
    const int ready = poll(fds, 2, waitMs);
    std::size_t total = 0;
    if (ready > 0 && fds[1].revents != 0) DrainStderr();
    // A hang-up sets revents without POLLIN, so any event leads to a read, which then tells output
    // from the end.
    if (ready > 0 && fds[0].revents != 0) {
        char buffer[8192];
        while (true) {
            const ssize_t n = read(master_, buffer, sizeof buffer);
            if (n > 0) {
                Feed(buffer, static_cast<std::size_t>(n));
                total += static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            // EIO: every holder of the pty's other side has closed it.
            if (n == 0 || (n < 0 && errno != EAGAIN)) outputClosed_ = true;
            break;
        }
    }
    ReapChild();
    return total;
}

void Session::DrainStderr()
{
    char buffer[4096];
    while (stderrPipe_ >= 0) {
        const ssize_t n = read(stderrPipe_, buffer, sizeof buffer);
        if (n > 0) {
            stderrText_.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return;
        // End of file and errors both end up here. The -1 stops the loop and takes the pipe out of
        // the poll in Pump.
        close(stderrPipe_);
        stderrPipe_ = -1;
    }
}

void Session::ReapChild()
{
    // A child can be collected once only, so its result is kept and later calls do nothing.
    if (child_ <= 0 || exited_) return;
    int status = 0;
    if (waitpid(child_, &status, WNOHANG) != child_) return;
    exited_ = true;
    // An exit code stays as it is, a signal becomes negative: SIGKILL gives -9.
    exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

std::string Session::OutputAfterAltScreen() const
{
    // npos means that the alternate screen was never left.
    if (afterAltScreenOffset_ == std::string::npos) return {};
    return output_.substr(afterAltScreenOffset_);
}

// ---- Waiting ---------------------------------------------------------------

Result Session::Failure(const std::string& what) const { return Trouble(Describe(what)); }

std::string Session::Describe(const std::string& what) const
{
    const CursorPosition cursor = Cursor();
    std::ostringstream text;
    text << what << "\n"
         << (altScreen_ ? "alternate" : "main") << " screen " << columns_ << "x" << rows_ << ", cursor at " << cursor
         << (cursorVisible_ ? " (visible)" : " (hidden)") << ", " << output_.size() << " bytes received"
         << (exited_ ? ", child ended with " + std::to_string(exitStatus_) : std::string()) << ":\n"
         << Dump();
    if (!stderrText_.empty()) text << "stderr:\n" << stderrText_;
    return text.str();
}

Result Session::WaitSettled(int quietMs, int timeoutMs)
{
    const auto start = Clock::now();
    auto lastOutput = start;
    while (true) {
        // Silence is judged before the time limit, and closed output counts as silence. With 100
        // ms of quiet asked and a limit of 1000, output at 950 leads to a failure at 1000, since
        // 50 ms are still missing.
        const int quietLeft = quietMs - MillisecondsSince(lastOutput);
        const int timeLeft = timeoutMs - MillisecondsSince(start);
        if (quietLeft <= 0 || outputClosed_) return Done();
        if (timeLeft <= 0) {
            return Failure("output did not pause for " + std::to_string(quietMs) + " ms within " +
                           std::to_string(timeoutMs) + " ms");
        }
        if (Pump(std::min(quietLeft, timeLeft)) > 0) lastOutput = Clock::now();
    }
}

Result Session::WaitFor(const std::function<bool()>& predicate, const std::string& description, int timeoutMs)
{
    const auto start = Clock::now();
    while (true) {
        // Asked before the test for closed output, so that what the child drew last still counts,
        // and at least once even with a timeout of 0.
        if (predicate()) return Done();
        if (outputClosed_) return Failure("the child ended before: " + description);
        const int timeLeft = timeoutMs - MillisecondsSince(start);
        if (timeLeft <= 0)
            return Failure("timed out after " + std::to_string(timeoutMs) + " ms waiting for: " + description);
        // The 50 ms limit has the predicate asked again even when no output comes, for conditions
        // that do not depend on the screen.
        Pump(std::min(50, timeLeft));
    }
}

Result Session::StaysIdle(int idleMs)
{
    // One tick may fall to whatever the kernel charges a sleeping process.
    constexpr long AllowedTicks = 1;
    if (exited_ || outputClosed_) return Failure("the program ended before it could idle");
    const std::size_t bytesBefore = output_.size();
    const long ticksBefore = CpuTicks(program_);
    const auto start = Clock::now();
    // Keeps reading through the whole time, so that output is counted and drawn; Pump returns
    // early on output, hence the loop on what is left.
    for (int left = idleMs; left > 0 && !outputClosed_; left = idleMs - MillisecondsSince(start))
        Pump(left);
    const long ticksAfter = CpuTicks(program_);
    const std::size_t bytes = output_.size() - bytesBefore;
    if (ticksBefore < 0 || ticksAfter < 0) return Failure("cannot read the program's CPU time from /proc");
    const long ticks = ticksAfter - ticksBefore;
    if (bytes == 0 && ticks <= AllowedTicks) return Done();
    return Failure("left alone for " + std::to_string(idleMs) + " ms on a settled screen, the program wrote " +
                   std::to_string(bytes) + " bytes and used " + std::to_string(ticks) +
                   " clock ticks of CPU (allowed: 0 bytes, " + std::to_string(AllowedTicks) +
                   " tick); it polls or redraws instead of waiting");
}

Result Session::WaitForText(const std::string& text, int timeoutMs)
{
    return WaitFor([&] { return Contains(text); }, "\"" + text + "\" on screen", timeoutMs);
}

Result Session::WaitForTextGone(const std::string& text, int timeoutMs)
{
    return WaitFor([&] { return !Contains(text); }, "\"" + text + "\" gone from the screen", timeoutMs);
}

int Session::WaitExit(int timeoutMs)
{
    if (child_ <= 0) return StillRunning;
    const auto start = Clock::now();
    while (!exited_) {
        if (MillisecondsSince(start) >= timeoutMs) {
            return StillRunning;
        }
        // Reads while it waits, because a child blocked on a full terminal could not get to its
        // exit.
        Pump(20);
    }
    auto lastOutput = Clock::now();
    // Goes on until both streams are closed or no terminal output came for DrainAfterExitMs; the
    // limit is needed when another process still holds the terminal open.
    while ((!outputClosed_ || stderrPipe_ >= 0) && MillisecondsSince(lastOutput) < DrainAfterExitMs)
        if (Pump(20) > 0) lastOutput = Clock::now();
    if (stderrPipe_ >= 0) DrainStderr();
    return exitStatus_;
}

int Session::WaitExitUnread(int timeoutMs)
{
    const auto start = Clock::now();
    while (child_ > 0 && !exited_) {
        if (MillisecondsSince(start) >= timeoutMs) return StillRunning;
        // Sleeps instead of pumping, so the child's output stays in the kernel, where UnreadBytes
        // can count it.
        usleep(2000);
        ReapChild();
    }
    return exitStatus_;
}

int Session::UnreadBytes() const
{
    int unread = 0;
    // 0 stands for nothing waiting, for a closed terminal and for a failed call alike.
    return master_ >= 0 && ioctl(master_, FIONREAD, &unread) == 0 ? unread : 0;
}

// Both ends of a pty share one set of modes, so asking this side shows what the program has set.
// On false the modes are left unfilled.
bool Session::Modes(termios& modes) const { return master_ >= 0 && tcgetattr(master_, &modes) == 0; }

Result Session::WaitStopped(int timeoutMs)
{
    const auto start = Clock::now();
    while (!exited_) {
        int status = 0;
        // Watches child_, which under JobControl is the shell: it stops itself once its job has
        // stopped. ReapChild does not ask for stops, so Pump cannot take this report away.
        if (waitpid(child_, &status, WUNTRACED | WNOHANG) == child_) {
            if (WIFSTOPPED(status)) {
                // What it wrote before it stopped may still be on its way.
                while (Pump(50) > 0) {
                }
                return Done();
            }
            // This waitpid also collects an ended child, so the result must be kept here;
            // ReapChild would not get it again.
            exited_ = true;
            exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
            break;
        }
        if (MillisecondsSince(start) >= timeoutMs)
            return Failure("the program did not stop within " + std::to_string(timeoutMs) + " ms");
        Pump(20);
    }
    return Failure("the program ended instead of stopping");
}

Result Session::Continue()
{
    // Under JobControl this wakes the shell, which gives the job the terminal and continues its
    // group; without it the program is woken directly.
    if (child_ > 0 && kill(child_, SIGCONT) != 0) return Trouble(std::string("kill: ") + strerror(errno));
    return Done();
}

// ---- Screen ----------------------------------------------------------------

CellContent Session::Cell(int column, int row) const
{
    CellContent content;
    VTermScreenCell cell{};
    const VTermPos pos = {.row = row - 1, .col = column - 1};
    // A position outside the screen gives a default CellContent.
    if (!vterm_screen_get_cell(screen_, pos, &cell)) return content;
    // The first code point of the cell; combining marks that follow it are left out.
    const uint32_t glyph = cell.chars[0];
    // 0: never written; (uint32_t)-1: right half of a double-width glyph.
    content.Glyph = (glyph == 0 || glyph == 0xFFFFFFFFu) ? U' ' : static_cast<char32_t>(glyph);
    content.Fore = ColourValue(cell.fg, VTERM_COLOR_IS_DEFAULT_FG(&cell.fg));
    content.BackIsDefault = VTERM_COLOR_IS_DEFAULT_BG(&cell.bg);
    // Back is 0 for the default background as well as for palette colour 0, so BackIsDefault has
    // to be looked at to tell them apart.
    content.Back = content.BackIsDefault ? 0 : ColourValue(cell.bg, false);
    content.Bold = cell.attrs.bold;
    content.Blink = cell.attrs.blink;
    content.Reverse = cell.attrs.reverse;
    content.Underline = cell.attrs.underline != 0;
    return content;
}

std::string Session::Text(int column, int row, int length) const
{
    std::string text;
    if (row < 1 || row > rows_) return text;
    // Clipped to the screen without moving the end: column 0 with length 5 reads columns 1 to 4.
    for (int x = std::max(column, 1); x < column + length && x <= columns_; ++x)
        AppendUtf8(text, Cell(x, row).Glyph);
    return text;
}

std::string Session::RowText(int row) const { return Text(1, row, columns_); }

std::optional<CursorPosition> Session::Find(const std::string& text) const
{
    // Goes row by row and gives the topmost, then leftmost match; text that wraps to the next row
    // is not found. The right half of a double-width glyph counts as a blank in the line.
    for (int row = 1; row <= rows_; ++row) {
        // Byte offset of each column's glyph, to turn a match into a column.
        std::string line;
        std::vector<std::size_t> starts;
        for (int column = 1; column <= columns_; ++column) {
            starts.push_back(line.size());
            AppendUtf8(line, Cell(column, row).Glyph);
        }
        const std::size_t at = line.find(text);
        if (at == std::string::npos) continue;
        // Counts the columns that start at or before the match. For "éab" the starts are 0, 2 and
        // 3; "ab" matches at byte 2, two starts are not beyond it, so the column is 2.
        const auto column = std::upper_bound(starts.begin(), starts.end(), at) - starts.begin();
        return CursorPosition{.Column = static_cast<int>(column), .Row = row};
    }
    return std::nullopt;
}

CursorPosition Session::Cursor() const
{
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &pos);
    return {.Column = pos.col + 1, .Row = pos.row + 1};
}

std::string Session::Dump() const
{
    std::ostringstream text;
    for (int row = 1; row <= rows_; ++row)
        text << (row < 10 ? " " : "") << row << "|" << RowText(row) << "|\n";
    return text.str();
}

// ---- Scratch directory -----------------------------------------------------

long CpuTicks(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name may hold spaces and parentheses; the fields follow the last ')'.
    const std::size_t close = text.rfind(')');
    // A process that is gone has no file, which leaves the text empty and ends here with -1.
    if (close == std::string::npos) return -1;
    std::istringstream fields(text.substr(close + 1));
    std::string field;
    long utime = -1;
    // The first field after the name is number 3, the state. Fields 14 and 15 are user and system
    // time in clock ticks, and their sum is returned.
    for (int index = 3; fields >> field; ++index) {
        if (index == 14) utime = std::stol(field);
        if (index == 15) return utime + std::stol(field);
    }
    return -1;
}

long PeakResidentKiB(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
    // Without a VmHWM line or without the file the result is -1; otherwise the number after the 6
    // characters of the label, in KiB.
    return -1;
}

std::string NumberedIssueFile(int lines)
{
    std::string text;
    for (int n = 1; n <= lines; ++n)
        text += "line " + std::to_string(n) + "\r\n";
    return text;
}

std::string DescribeCell(const CellContent& cell)
{
    // Colours are written as ColourValue packs them, and an attribute is named only when it is
    // set.
    return "U+" + std::to_string(static_cast<unsigned>(cell.Glyph)) + " fore " + std::to_string(cell.Fore) + " back " +
           (cell.BackIsDefault ? std::string("default") : std::to_string(cell.Back)) + (cell.Bold ? " bold" : "") +
           (cell.Blink ? " blink" : "") + (cell.Reverse ? " reverse" : "") + (cell.Underline ? " underline" : "");
}

} // namespace Pty
