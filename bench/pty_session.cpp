#include "bench/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

extern char** environ;

namespace {

int MillisecondsSince(BenchClock::time_point start)
{
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(BenchClock::now() - start).count());
}

// The terminal's answers: only key encodings are wanted.
void TerminalOutput(const char* bytes, std::size_t length, void* user)
{
    auto* session = static_cast<PtySession*>(user);
    if (session->KeySink != nullptr) session->KeySink->append(bytes, length);
}

std::vector<std::string> ChildEnvironment(const LaunchSpec& spec)
{
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry)
        env.emplace_back(*entry);
    auto set = [&env](const std::string& name, const std::string& value) {
        const std::string prefix = name + "=";
        std::erase_if(env, [&](const std::string& entry) { return entry.starts_with(prefix); });
        if (!value.empty()) env.push_back(prefix + value);
    };
    set("TERM", "xterm-256color");
    // The colours follow from TERM unless the benchmark is told otherwise.
    set("COLORTERM", "");
    set("LANG", "C.UTF-8");
    set("LC_ALL", "C.UTF-8");
    // curses and less would believe these over the pty's size.
    set("LINES", "");
    set("COLUMNS", "");
    for (const auto& [name, value] : spec.Environment)
        set(name, value);
    return env;
}

std::vector<char*> PointerList(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (auto& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

void ReapChild(PtySession& session)
{
    if (session.Child <= 0 || session.Exited) return;
    int status = 0;
    if (waitpid(session.Child, &status, WNOHANG) != session.Child) return;
    session.Exited = true;
    session.ExitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

std::string FullRowText(const PtySession& session, int row)
{
    std::string text;
    for (int column = 1; column <= SessionColumns; ++column)
        AppendUtf8(text, CellAt(session, column, row).Glyph);
    return text;
}

int ColourIndex(const VTermColor& colour, bool isDefault)
{
    if (isDefault) return DefaultColour;
    if (VTERM_COLOR_IS_INDEXED(&colour)) return colour.indexed.idx;
    return 0x1000000 | (colour.rgb.red << 16) | (colour.rgb.green << 8) | colour.rgb.blue;
}

} // namespace

void ChooseCpus(int& benchCpu, int& programCpu)
{
    benchCpu = programCpu = -1;
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
    // From the last: the first CPUs tend to take the interrupts.
    for (int cpu = CPU_SETSIZE - 1; cpu >= 0; --cpu) {
        if (!CPU_ISSET(cpu, &allowed)) continue;
        if (programCpu < 0)
            programCpu = cpu;
        else if (benchCpu < 0)
            benchCpu = cpu;
    }
    if (benchCpu < 0) programCpu = -1; // one CPU: nothing to choose
}

void PinToCpu(int cpu)
{
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    sched_setaffinity(0, sizeof one, &one);
}

bool StartSession(PtySession& session, const LaunchSpec& spec)
{
    session = PtySession{};
    session.Terminal = vterm_new(SessionRows, SessionColumns);
    vterm_set_utf8(session.Terminal, 1);
    vterm_output_set_callback(session.Terminal, &TerminalOutput, &session);
    session.Screen = vterm_obtain_screen(session.Terminal);
    vterm_screen_enable_altscreen(session.Screen, 1);
    vterm_screen_reset(session.Screen, 1);

    std::vector<std::string> argStrings = spec.Argv;
    std::vector<char*> argv = PointerList(argStrings);
    std::vector<std::string> envStrings = ChildEnvironment(spec);
    std::vector<char*> envp = PointerList(envStrings);

    winsize size{};
    size.ws_row = SessionRows;
    size.ws_col = SessionColumns;
    session.StartedAt = BenchClock::now();
    const pid_t pid = forkpty(&session.Master, nullptr, nullptr, &size);
    if (pid < 0) {
        std::fprintf(stderr, "forkpty: %s\n", std::strerror(errno));
        return false;
    }
    if (pid == 0) {
        if (spec.Cpu >= 0) PinToCpu(spec.Cpu);
        if (!spec.Directory.empty() && chdir(spec.Directory.c_str()) != 0) _exit(126);
        execvpe(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    session.Child = pid;
    session.LastByteAt = session.StartedAt;
    fcntl(session.Master, F_SETFL, fcntl(session.Master, F_GETFL) | O_NONBLOCK);
    return true;
}

void EndSession(PtySession& session)
{
    if (session.Child > 0 && !session.Exited) {
        kill(session.Child, SIGKILL);
        int status = 0;
        waitpid(session.Child, &status, 0);
        session.Exited = true;
    }
    if (session.Master >= 0) close(session.Master);
    session.Master = -1;
    if (session.Terminal != nullptr) vterm_free(session.Terminal);
    session.Terminal = nullptr;
    session.Screen = nullptr;
}

std::size_t PumpOutput(PtySession& session, int waitMs)
{
    if (session.OutputClosed) {
        ReapChild(session);
        if (!session.Exited && waitMs > 0) usleep(static_cast<useconds_t>(std::min(waitMs, 10)) * 1000);
        ReapChild(session);
        return 0;
    }
    pollfd watched = {session.Master, POLLIN, 0};
    std::size_t total = 0;
    if (poll(&watched, 1, waitMs) > 0) {
        char buffer[16384];
        for (;;) {
            const ssize_t n = read(session.Master, buffer, sizeof buffer);
            if (n > 0) {
                session.LastByteAt = BenchClock::now();
                session.BytesReceived += static_cast<std::size_t>(n);
                session.Received.append(buffer, static_cast<std::size_t>(n));
                total += static_cast<std::size_t>(n);
                vterm_input_write(session.Terminal, buffer, static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            // EIO: the program and everything it started closed the pty.
            if (n == 0 || (n < 0 && errno != EAGAIN)) session.OutputClosed = true;
            break;
        }
    }
    ReapChild(session);
    return total;
}

void SendText(PtySession& session, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = write(session.Master, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
            PumpOutput(session, 1);
            continue;
        }
        return;
    }
}

void SendKey(PtySession& session, VTermKey key)
{
    std::string bytes;
    session.KeySink = &bytes;
    vterm_keyboard_key(session.Terminal, key, VTERM_MOD_NONE);
    session.KeySink = nullptr;
    SendText(session, bytes);
}

bool WaitUntil(PtySession& session, const std::function<bool()>& condition, int timeoutMs)
{
    const auto start = BenchClock::now();
    for (;;) {
        if (condition()) return true;
        if (session.OutputClosed) return false;
        const int left = timeoutMs - MillisecondsSince(start);
        if (left <= 0) return false;
        PumpOutput(session, std::min(left, 20));
    }
}

bool WaitQuiet(PtySession& session, int quietMs, int timeoutMs)
{
    const auto start = BenchClock::now();
    auto lastOutput = start;
    for (;;) {
        const int quietLeft = quietMs - MillisecondsSince(lastOutput);
        if (quietLeft <= 0 || session.OutputClosed) return true;
        const int left = timeoutMs - MillisecondsSince(start);
        if (left <= 0) return false;
        if (PumpOutput(session, std::min(quietLeft, left)) > 0) lastOutput = BenchClock::now();
    }
}

int WaitForExit(PtySession& session, int timeoutMs)
{
    const auto start = BenchClock::now();
    while (!session.Exited && MillisecondsSince(start) < timeoutMs)
        PumpOutput(session, 20);
    return session.Exited ? session.ExitStatus : -1000;
}

ScreenCell CellAt(const PtySession& session, int column, int row)
{
    ScreenCell content;
    VTermScreenCell cell{};
    const VTermPos pos = {.row = row - 1, .col = column - 1};
    if (!vterm_screen_get_cell(session.Screen, pos, &cell)) return content;
    const uint32_t glyph = cell.chars[0];
    content.Glyph = (glyph == 0 || glyph == 0xFFFFFFFFu) ? U' ' : static_cast<char32_t>(glyph);
    content.Fore = ColourIndex(cell.fg, VTERM_COLOR_IS_DEFAULT_FG(&cell.fg));
    content.Back = ColourIndex(cell.bg, VTERM_COLOR_IS_DEFAULT_BG(&cell.bg));
    content.Bold = cell.attrs.bold;
    content.Blink = cell.attrs.blink;
    content.Reverse = cell.attrs.reverse;
    content.Underline = cell.attrs.underline != 0;
    return content;
}

ScreenImage CaptureScreen(const PtySession& session)
{
    ScreenImage image;
    for (int row = 1; row <= SessionRows; ++row)
        for (int column = 1; column <= SessionColumns; ++column)
            image[(row - 1) * SessionColumns + column - 1] = CellAt(session, column, row);
    return image;
}

std::string RowText(const PtySession& session, int row)
{
    std::string text = FullRowText(session, row);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

bool ScreenContains(const PtySession& session, std::string_view text)
{
    for (int row = 1; row <= SessionRows; ++row)
        if (FullRowText(session, row).find(text) != std::string::npos) return true;
    return false;
}

std::string ScreenDump(const PtySession& session)
{
    std::string dump;
    for (int row = 1; row <= SessionRows; ++row) {
        char number[8];
        std::snprintf(number, sizeof number, "%2d |", row);
        dump += number + RowText(session, row) + "\n";
    }
    return dump;
}

long CpuTicks(pid_t pid)
{
    std::ifstream in(std::string("/proc/") + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name may hold spaces and parentheses; the fields follow the last ')'.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int index = 3; fields >> field; ++index) {
        if (index == 14) utime = std::stol(field);
        if (index == 15) {
            stime = std::stol(field);
            return utime + stime;
        }
    }
    return -1;
}

long PeakResidentKiB(pid_t pid)
{
    std::ifstream in(std::string("/proc/") + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
    return -1;
}

void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}
