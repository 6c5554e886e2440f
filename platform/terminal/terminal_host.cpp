// The terminal host: the virtual PC's keyboard, clock, speaker and screen on
// a real terminal. Signals are taken through a descriptor, not handlers, so
// the one wait below sees keys, resizes and requests to stop alike. System
// calls that may block for long (a slow disk) run in a helper process while
// this one waits as always: the program itself, the video memory and the
// keyboard queue stay here. A thread would not do: a thread caught in a call
// that a file system has taken on (FUSE, NFS) cannot be ended, and holds up
// the end of its whole process until the call returns.
#include "platform/pc/host.h"

#include "platform/pc/console.h"
#include "platform/pc/exit_notes.h"
#include "platform/pc/keyboard_queue.h"
#include "platform/pc/mouse_driver.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/terminal_probe.h"
#include "platform/terminal/terminal_screen.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>
#include <utility>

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
constexpr std::uint8_t CtrlCByte = 3;

// Every signal that would end the program by default ends it through the
// host, the terminal restored, with 128 + its number; SIGINT is Ctrl-Break.
constexpr int EndingSignals[] = {SIGTERM, SIGHUP,  SIGINT,    SIGQUIT, SIGPIPE, SIGUSR1,
                                 SIGUSR2, SIGALRM, SIGVTALRM, SIGXCPU, SIGXFSZ};

// What came while the terminal took no output and nothing else could be
// done: the keyboard's bytes, and the signals that do not end the program,
// for the next wait to take.
std::array<std::uint8_t, 4096> HeldBytes{};
std::size_t HeldByteCount = 0;
bool HeldResize = false, HeldContinue = false, HeldStop = false;

// The answer to the colour question that had not come when the first screen
// was drawn: watched for in what comes from the terminal, so that the way
// out can wait a moment for it rather than leave it to the shell.
// A terminal that answers at all does so within a round trip of a slow link;
// one that has not by then never will, and the way out does not wait for it.
bool ColourAnswerPending = false;
bool ColourQuestionOut = false; // asked, and what came since not read yet
ProbeReader LateAnswer;
std::int64_t QuestionAsked = 0;
constexpr std::int64_t LateAnswerWithinMs = 500;

void WatchForLateAnswer(std::uint8_t byte)
{
    if (!ColourAnswerPending) return;
    FeedProbeReader(LateAnswer, byte);
    if (LateAnswer.Finished) ColourAnswerPending = false;
}

// The helper that runs the calls that may block, one at a time. A call's
// context goes to it and comes back in messages on one socket, straight
// into the caller's value: no memory is shared, so the reader holds no
// second copy of a file's buffer. The helper's copy lives in CallContext,
// which this process never touches.
struct BlockingJob {
    void (*Call)(void*) = nullptr;
    std::size_t Size = 0; // of the context that comes back
};
constexpr std::size_t CallContextSize = 64 * 1024;
alignas(4096) std::array<std::uint8_t, CallContextSize> CallContext{};
int HelperSocket = -1;
pid_t Helper = -1;
bool HelperFailed = false;

[[noreturn]] void Refuse(const char* why)
{
    std::fprintf(stderr, "quirevale: %s\n", why);
    std::exit(1);
}

void TakeInputs(const DecodedInputs& inputs, bool& happened);

// Writes what fits now, and nothing if nothing does.
void WriteIfRoom(int descriptor, std::string_view bytes)
{
    pollfd out{descriptor, POLLOUT, 0};
    if (bytes.empty() || poll(&out, 1, 0) != 1 || !(out.revents & POLLOUT)) return;
    [[maybe_unused]] const ssize_t written = write(descriptor, bytes.data(), bytes.size());
}

// A way out while the terminal takes nothing: it cannot wait for the page.
[[noreturn]] void EndWhileStalled(int code, std::string_view message)
{
    AbandonTerminalScreen();
    WriteIfRoom(STDOUT_FILENO, message);
    WriteIfRoom(STDERR_FILENO, ClosingNotes());
    _exit(code);
}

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

void TakeSignal(int signal)
{
    switch (signal) {
    case SIGWINCH: TerminalScreenResized(); break;
    case SIGCONT: ResumeTerminalScreen(); break;
    case SIGTSTP: Suspend(); break;
    case SIGINT: CtrlBreak();
    default: HostExit(128 + signal, {});
    }
}

void TakeSignals(bool& happened)
{
    signalfd_siginfo info;
    while (read(SignalDescriptor, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        happened = true;
        TakeSignal(static_cast<int>(info.ssi_signo));
    }
}

// What was held while the terminal took nothing, in the order it would have come.
void TakeHeld(bool& happened)
{
    if (HeldStop || HeldContinue || HeldResize) happened = true;
    if (std::exchange(HeldStop, false)) Suspend();
    if (std::exchange(HeldContinue, false)) ResumeTerminalScreen();
    if (std::exchange(HeldResize, false)) TerminalScreenResized();
    if (HeldByteCount == 0) return;
    const std::size_t count = std::exchange(HeldByteCount, 0);
    const std::int64_t now = HostNowMs();
    for (std::size_t i = 0; i < count; ++i) {
        WatchForLateAnswer(HeldBytes[i]);
        TakeInputs(FeedKeyDecoder(Decoder, HeldBytes[i], now), happened);
    }
}

void TakeKeyboardBytes(std::int64_t now, bool& happened)
{
    unsigned char bytes[256];
    ssize_t got = read(STDIN_FILENO, bytes, sizeof bytes);
    if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) HostExit(ExitTerminalGone, {});
    for (ssize_t i = 0; i < got; ++i) {
        WatchForLateAnswer(bytes[i]);
        TakeInputs(FeedKeyDecoder(Decoder, bytes[i], now), happened);
    }
}

// On the way out: a moment for an answer still on its way, which the shell
// would otherwise read as typed. What else comes meanwhile goes with it.
void SwallowLateAnswer()
{
    std::int64_t deadline = QuestionAsked + LateAnswerWithinMs;
    // Asked and not yet read: no longer than the answer would have been
    // waited for.
    if (ColourQuestionOut) {
        ColourQuestionOut = false;
        ColourAnswerPending = true;
        deadline = QuestionAsked + ColourAnswerWaitMs;
    }
    while (ColourAnswerPending) {
        const std::int64_t now = HostNowMs();
        pollfd in{STDIN_FILENO, POLLIN, 0};
        if (now >= deadline || poll(&in, 1, static_cast<int>(deadline - now)) <= 0) return;
        std::array<std::uint8_t, 256> bytes{};
        const ssize_t got = read(STDIN_FILENO, bytes.data(), bytes.size());
        if (got <= 0) return;
        for (ssize_t i = 0; i < got; ++i)
            WatchForLateAnswer(bytes[static_cast<std::size_t>(i)]);
    }
}

void TakeColourAnswer();

// Waits up to TimeoutMs (0: not at all) for keys, mouse reports or signals
// and takes them; true when something came. Also watches Extra, where given,
// and tells whether it became readable.
bool TakeReadyInput(int timeoutMs, int extra = -1, bool* extraReady = nullptr)
{
    TakeColourAnswer();
    bool happened = false;
    TakeHeld(happened);
    pollfd watched[3] = {{STDIN_FILENO, POLLIN, 0}, {SignalDescriptor, POLLIN, 0}, {extra, POLLIN, 0}};
    const int ready = poll(watched, extra >= 0 ? 3 : 2, happened ? 0 : timeoutMs);
    if (ready > 0) {
        if (watched[1].revents & POLLIN) TakeSignals(happened);
        if (watched[0].revents & (POLLIN | POLLHUP | POLLERR)) TakeKeyboardBytes(HostNowMs(), happened);
    }
    if (extraReady != nullptr) *extraReady = ready > 0 && (watched[2].revents & POLLIN);
    return happened;
}

// ---- Calls that may block ------------------------------------------------------

[[noreturn]] void ServeCalls(int socket)
{
    for (;;) {
        BlockingJob job;
        iovec parts[2] = {{&job, sizeof job}, {CallContext.data(), CallContext.size()}};
        msghdr message{};
        message.msg_iov = parts;
        message.msg_iovlen = 2;
        const ssize_t got = recvmsg(socket, &message, 0);
        if (got == 0 || (got < 0 && errno != EINTR)) _exit(0);
        if (got < static_cast<ssize_t>(sizeof job) || job.Size > CallContext.size()) continue;
        job.Call(CallContext.data());
        // An answer that cannot go ends the helper: the reader then sees the
        // socket close rather than wait for it.
        ssize_t sent = 0;
        while ((sent = send(socket, CallContext.data(), job.Size, 0)) < 0 && errno == EINTR) {
        }
        if (sent != static_cast<ssize_t>(job.Size)) _exit(1);
    }
}

bool LoseHelper()
{
    close(HelperSocket);
    HelperSocket = -1;
    return false;
}

bool StartHelper()
{
    if (Helper > 0) return true;
    if (HelperFailed) return false;
    HelperFailed = true;
    int sockets[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sockets) != 0) return false;
    const pid_t parent = getpid();
    const pid_t helper = fork();
    if (helper < 0) {
        close(sockets[0]);
        close(sockets[1]);
        return false;
    }
    if (helper == 0) {
        // It ends with the reader, and holds neither the terminal nor the
        // reader's other descriptors: a helper still caught in a call keeps
        // no terminal window open. Its signals stay blocked.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(0);
        const int nothing = open("/dev/null", O_RDONLY | O_CLOEXEC);
        for (int standard : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
            dup2(nothing, standard);
        dup2(sockets[1], 3);
        close_range(4, ~0U, 0);
        ServeCalls(3);
    }
    close(sockets[1]);
    HelperSocket = sockets[0];
    Helper = helper;
    HelperFailed = false;
    return true;
}

void Hold(const ProbeStep& step)
{
    for (std::size_t i = 0; i < step.ReleasedLength && HeldByteCount < HeldBytes.size(); ++i)
        HeldBytes[HeldByteCount++] = step.Released[i];
}

// The terminal is asked which colours it takes; its answer is taken out of
// what comes from it, and what the user typed meanwhile waits for the key
// decoder. An answer that comes after the wait is a control string or a
// private sequence to the decoder, which drops it.
void AskTerminalColours()
{
    if (!TerminalWantsColourQuestion()) return;
    SendColourQuestion();
    QuestionAsked = HostNowMs();
    ColourQuestionOut = true;
}

// The answer is waited for where the terminal is first read from or
// written to after the question: the program meanwhile makes its first
// screen, in the time the answer takes to come.
void TakeColourAnswer()
{
    if (!ColourQuestionOut) return;
    ProbeReader reader;
    const std::int64_t deadline = QuestionAsked + ColourAnswerWaitMs;
    while (!reader.Finished) {
        const std::int64_t now = HostNowMs();
        if (now >= deadline) break;
        pollfd watched[2] = {{STDIN_FILENO, POLLIN, 0}, {SignalDescriptor, POLLIN, 0}};
        if (poll(watched, 2, static_cast<int>(deadline - now)) <= 0) continue;
        if (watched[1].revents & POLLIN) {
            bool happened = false;
            TakeSignals(happened);
        }
        if (!(watched[0].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        std::array<std::uint8_t, 256> bytes{};
        const ssize_t got = read(STDIN_FILENO, bytes.data(), bytes.size());
        if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) HostExit(ExitTerminalGone, {});
        for (ssize_t i = 0; i < got; ++i) {
            const std::uint8_t byte = bytes[static_cast<std::size_t>(i)];
            ProbeStep step;
            if (reader.Finished) {
                step.Released[step.ReleasedLength++] = byte;
            } else {
                step = FeedProbeReader(reader, byte);
            }
            Hold(step);
        }
    }
    // Until here a way out (a signal meanwhile) waits for the answer itself.
    ColourQuestionOut = false;
    Hold(EndProbeReader(reader));
    ColourAnswerPending = !reader.Finished;
    TerminalColoursAnswered(reader.DirectTook, reader.IndexedTook);
}

// The start-up's moment for a small window to grow takes signals as every
// other wait does; keys wait for the first key wait.
void WaitForGrowth()
{
    const std::int64_t deadline = HostNowMs() + TerminalGrowthWaitMs;
    while (TerminalGrowthPending()) {
        const std::int64_t now = HostNowMs();
        if (now >= deadline) return;
        pollfd signals{SignalDescriptor, POLLIN, 0};
        if (poll(&signals, 1, static_cast<int>(std::min<std::int64_t>(10, deadline - now))) > 0) {
            bool happened = false;
            TakeSignals(happened);
        }
    }
}

} // namespace

HostMachine HostStart(const HostOptions& options)
{
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) Refuse("standard input and output must be a terminal");
    // No locale is loaded: the glyphs go out as UTF-8, which the reader
    // encodes itself, and nothing else here depends on one.

    sigemptyset(&HandledSignals);
    for (int signal : {SIGWINCH, SIGTSTP, SIGCONT})
        sigaddset(&HandledSignals, signal);
    for (int signal : EndingSignals)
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
    AskTerminalColours();
    PrepareTerminalPage();
    WaitForGrowth();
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
    // The first screen is planned while the colours' answer is on its way.
    if (ColourQuestionOut) ComposeTerminalScreen();
    TakeColourAnswer();
    // The mouse is reported only while the program reads it, so that
    // elsewhere the terminal's own text selection works.
    const bool reporting = TakeMouseInterest();
    if (reporting != MouseReportingOn) {
        SetTerminalMouseReporting(reporting);
        MouseReportingChanged(reporting);
        MouseReportingOn = reporting;
    }
    PresentTerminalScreen();
    // The helper is forked once the first screen is out, and before the
    // process grows: every page it holds then and writes later is one the
    // helper keeps a copy of. A call made before that starts it itself.
    StartHelper();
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
    TakeColourAnswer();
    PresentTerminalScreen();
    LastWaitEnd = now;
}

bool HostBlockingCall(void (*call)(void*), void* context, std::size_t size, std::size_t asked)
{
    if (SignalDescriptor < 0 || size > CallContextSize || (!StartHelper() && Helper < 0)) {
        call(context);
        return true;
    }
    // The descriptors are the helper's: once it is gone, no call can be made.
    if (HelperSocket < 0) return false;
    BlockingJob job{call, size};
    iovec parts[2] = {{&job, sizeof job}, {context, std::min(size, asked)}};
    msghdr message{};
    message.msg_iov = parts;
    message.msg_iovlen = 2;
    if (sendmsg(HelperSocket, &message, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof job + parts[1].iov_len))
        return LoseHelper();
    // The program waits here as in a key wait: keys go to the queue, the
    // signals act, and a notice drawn before the call shows once the work has
    // gone on for a while, however long the call itself takes.
    bool shown = false;
    for (;;) {
        const std::int64_t dueIn = LastWaitEnd + BusyShowMs - HostNowMs();
        bool done = false;
        TakeReadyInput(shown ? -1 : static_cast<int>(std::max<std::int64_t>(dueIn, 0)), HelperSocket, &done);
        if (done) {
            if (recv(HelperSocket, context, size, 0) != static_cast<ssize_t>(size)) return LoseHelper();
            return true;
        }
        const std::int64_t now = HostNowMs();
        if (!shown && now - LastWaitEnd >= BusyShowMs) {
            PresentTerminalScreen();
            LastWaitEnd = now;
            shown = true;
        }
    }
}

bool WaitForTerminalRoom(int descriptor)
{
    for (;;) {
        pollfd watched[3] = {{descriptor, POLLOUT, 0}, {SignalDescriptor, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        if (poll(watched, SignalDescriptor >= 0 ? 3 : 1, -1) < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (watched[0].revents & (POLLHUP | POLLERR | POLLNVAL)) return false;
        if (watched[0].revents & POLLOUT) return true;
        // Nothing else of the program can go on here: the signals that end
        // it act at once, the others and the keys wait for the next wait.
        signalfd_siginfo info;
        while ((watched[1].revents & POLLIN) &&
               read(SignalDescriptor, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
            const int signal = static_cast<int>(info.ssi_signo);
            if (signal == SIGWINCH)
                HeldResize = true;
            else if (signal == SIGCONT)
                HeldContinue = true;
            else if (signal == SIGTSTP)
                HeldStop = true;
            else
                EndWhileStalled(signal == SIGINT ? 255 : 128 + signal, signal == SIGINT ? "^C\n" : "");
        }
        if (watched[2].revents & (POLLIN | POLLHUP | POLLERR)) {
            std::array<std::uint8_t, 256> bytes{};
            const ssize_t got = read(STDIN_FILENO, bytes.data(), bytes.size());
            if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) EndWhileStalled(ExitTerminalGone, "");
            for (ssize_t i = 0; i < got; ++i) {
                if (bytes[static_cast<std::size_t>(i)] == CtrlCByte) EndWhileStalled(255, "^C\n");
                // More than the keyboard buffer could keep is lost anyway.
                if (HeldByteCount < HeldBytes.size()) HeldBytes[HeldByteCount++] = bytes[static_cast<std::size_t>(i)];
            }
        }
    }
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
    if (code != ExitTerminalGone) SwallowLateAnswer();
    CloseTerminalScreen(code == 0 && message.empty() ? CursorAtClose::PageCursor : CursorAtClose::BelowPage);
    if (!message.empty()) {
        std::fwrite(message.data(), 1, message.size(), stdout);
        std::fflush(stdout);
    }
    const std::string_view notes = ClosingNotes();
    if (!notes.empty()) std::fwrite(notes.data(), 1, notes.size(), stderr);
    std::exit(code);
}
