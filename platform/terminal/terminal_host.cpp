// The terminal host: the virtual PC's keyboard, clock, speaker and screen on
// a real terminal. Signals are taken through a descriptor, not handlers, so
// the one wait below sees keys, resizes and requests to stop alike.
#include "platform/pc/host.h"

#include "platform/pc/console.h"
#include "platform/pc/exit_notes.h"
#include "platform/pc/keyboard_queue.h"
#include "platform/pc/mouse_driver.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/terminal_screen.h"

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <poll.h>
#include <sys/signalfd.h>
#include <time.h>
#include <unistd.h>

namespace {

KeyDecoder Decoder;
int SignalDescriptor = -1;
sigset_t HandledSignals;
bool ToneSounding = false;
bool MouseReportingOn = false;
std::int64_t LastWaitEnd = 0; // when the program last got control back from a wait
std::int64_t LastInputCheck = 0;
constexpr std::int64_t BusyInputCheckMs = 20;

constexpr int ExitTerminalGone = 128 + SIGHUP;

[[noreturn]] void Refuse(const char* why)
{
    std::fprintf(stderr, "quirevale: %s\n", why);
    std::exit(1);
}

void EnsureUtf8Locale()
{
    std::setlocale(LC_ALL, "");
    const char* codeset = nl_langinfo(CODESET);
    if (codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0) return;
    // The glyphs need UTF-8; most terminals speak it whatever the locale says.
    std::setlocale(LC_CTYPE, "C.UTF-8");
}

void TakeInputs(const DecodedInputs& inputs, bool& happened);

void Suspend()
{
    SuspendTerminalScreen();
    // Stop for real, with the default action, then take the terminal back.
    std::signal(SIGTSTP, SIG_DFL);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    std::raise(SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    sigprocmask(SIG_BLOCK, &stop, nullptr);
    ResumeTerminalScreen();
    // The mouse reports went off with the terminal; the next wait that wants
    // them turns them on again, and the pointer may be anywhere by now.
    MouseReportingOn = false;
    MouseReportingChanged(false);
}

// A mouse report in page cells: the page may stand anywhere in the window.
TerminalInput RelativeToPage(TerminalInput report)
{
    int row = 0, column = 0;
    TerminalPageOrigin(row, column);
    report.Column = static_cast<std::uint16_t>(report.Column > column ? report.Column - column : 1);
    report.Row = static_cast<std::uint16_t>(report.Row > row ? report.Row - row : 1);
    return report;
}

void TakeInputs(const DecodedInputs& inputs, bool& happened)
{
    for (std::size_t i = 0; i < inputs.Count; ++i) {
        const TerminalInput& input = inputs.Items[i];
        // Behind the size notice the user sees nothing to act on.
        const bool unseen = TerminalShowsSizeNotice();
        switch (input.Kind) {
        case TerminalInputKind::Key:
            if (unseen) break;
            if (input.Char != 0)
                QueueKeyChar(input.Char);
            else
                QueueExtendedKey(input.Scan);
            happened = true;
            break;
        case TerminalInputKind::Break: CtrlBreak();
        case TerminalInputKind::Suspend:
            Suspend();
            happened = true;
            break;
        case TerminalInputKind::Mouse:
            if (unseen) break;
            TakeMouseReport(RelativeToPage(input));
            happened = true;
            break;
        }
    }
}

void TakeSignals(bool& happened)
{
    signalfd_siginfo info;
    while (read(SignalDescriptor, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        happened = true;
        switch (info.ssi_signo) {
        case SIGWINCH: TerminalScreenResized(); break;
        case SIGCONT: ResumeTerminalScreen(); break;
        case SIGTSTP: Suspend(); break;
        case SIGINT: CtrlBreak();
        default: HostExit(128 + static_cast<int>(info.ssi_signo), {}); // SIGTERM, SIGHUP, SIGQUIT
        }
    }
}

void TakeKeyboardBytes(std::int64_t now, bool& happened)
{
    unsigned char bytes[256];
    ssize_t got = read(STDIN_FILENO, bytes, sizeof bytes);
    if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) HostExit(ExitTerminalGone, {});
    for (ssize_t i = 0; i < got; ++i)
        TakeInputs(FeedKeyDecoder(Decoder, bytes[i], now), happened);
}

// Waits up to TimeoutMs (0: not at all) for keys, mouse reports or signals
// and takes them; true when something came.
bool TakeReadyInput(int timeoutMs)
{
    pollfd watched[2] = {{STDIN_FILENO, POLLIN, 0}, {SignalDescriptor, POLLIN, 0}};
    const int ready = poll(watched, 2, timeoutMs);
    bool happened = false;
    if (ready > 0) {
        if (watched[1].revents & POLLIN) TakeSignals(happened);
        if (watched[0].revents & (POLLIN | POLLHUP | POLLERR)) TakeKeyboardBytes(HostNowMs(), happened);
    }
    return happened;
}

} // namespace

HostMachine HostStart(const HostOptions& options)
{
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) Refuse("standard input and output must be a terminal");
    EnsureUtf8Locale();

    sigemptyset(&HandledSignals);
    for (int signal : {SIGWINCH, SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGTSTP, SIGCONT})
        sigaddset(&HandledSignals, signal);
    sigprocmask(SIG_BLOCK, &HandledSignals, nullptr);
    SignalDescriptor = signalfd(-1, &HandledSignals, SFD_NONBLOCK | SFD_CLOEXEC);
    if (SignalDescriptor < 0) Refuse("cannot watch for signals");

    UseTerminalPalette(options.TerminalPalette);
    std::string_view reason;
    TerminalOpenResult opened = OpenTerminalScreen(reason);
    if (opened == TerminalOpenResult::Unusable) {
        std::fprintf(stderr, "quirevale: %.*s\n", static_cast<int>(reason.size()), reason.data());
        std::exit(1);
    }
    ResetKeyDecoder(Decoder);
    LastWaitEnd = HostNowMs();
    return {opened == TerminalOpenResult::Colour ? DisplayAdapter::Vga : DisplayAdapter::Monochrome,
            TerminalReportsMouse()};
}

std::int64_t HostNowMs()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void HostWaitForInput(std::int64_t timeoutMs)
{
    // The mouse is reported only while the program reads it, so that
    // elsewhere the terminal's own text selection works.
    const bool reporting = TakeMouseInterest();
    if (reporting != MouseReportingOn) {
        SetTerminalMouseReporting(reporting);
        MouseReportingChanged(reporting);
        MouseReportingOn = reporting;
    }
    PresentTerminalScreen();
    const std::int64_t deadline = timeoutMs < 0 ? -1 : HostNowMs() + timeoutMs;
    for (;;) {
        std::int64_t now = HostNowMs();
        std::int64_t wait = deadline < 0 ? -1 : (deadline > now ? deadline - now : 0);
        if (std::optional<std::int64_t> pending = KeyDecoderDeadline(Decoder)) {
            std::int64_t untilPending = *pending > now ? *pending - now : 0;
            if (wait < 0 || untilPending < wait) wait = untilPending;
        }
        bool happened = TakeReadyInput(wait > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(wait));
        now = HostNowMs();
        if (std::optional<std::int64_t> pending = KeyDecoderDeadline(Decoder); pending && now >= *pending) {
            TakeInputs(ExpireKeyDecoder(Decoder, now), happened);
            happened = true;
        }
        if (happened || (deadline >= 0 && now >= deadline)) {
            LastWaitEnd = now;
            return;
        }
    }
}

void HostBusy()
{
    // A load of a huge or slow file never reaches a key wait: Ctrl-C, the
    // signals and a closed terminal are looked for here too, and what is
    // typed meanwhile is kept, as the PC's keyboard would.
    const std::int64_t now = HostNowMs();
    if (now - LastInputCheck >= BusyInputCheckMs) {
        LastInputCheck = now;
        TakeReadyInput(0);
    }
    if (now - LastWaitEnd < BusyShowMs) return;
    PresentTerminalScreen();
    LastWaitEnd = now;
}

void HostToneOn(unsigned)
{
    // A terminal has no tones: a tone that starts rings the bell once.
    if (!ToneSounding) RingTerminalBell();
    ToneSounding = true;
}

void HostToneOff() { ToneSounding = false; }

void HostExit(int code, std::string_view message)
{
    CloseTerminalScreen(code == 0 && message.empty() ? CursorAtClose::PageCursor : CursorAtClose::BelowPage);
    if (!message.empty()) {
        std::fwrite(message.data(), 1, message.size(), stdout);
        std::fflush(stdout);
    }
    const std::string_view notes = ClosingNotes();
    if (!notes.empty()) std::fwrite(notes.data(), 1, notes.size(), stderr);
    std::exit(code);
}
