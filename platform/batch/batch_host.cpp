#include "platform/batch/batch_host.h"

#include "platform/pc/exit_notes.h"
#include "platform/pc/host.h"
#include "platform/pc/keyboard_queue.h"
#include "platform/pc/mouse_driver.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Waits of no time in a row, in which the virtual clock cannot move on: a
// program that keeps polling would spin for ever, so the run stops it.
constexpr int EndlessPolls = 100'000;

std::int64_t Now = 0;
int Polls = 0;
bool MouseReporting = false;
std::string Output;
std::string Errors;

// In a run's own process: the keys, the next one to give, and the pipe the
// outcome goes back through.
bool InRun = false;
std::span<const BatchKey> Keys;
std::size_t NextKey = 0;
int OutcomePipe = -1;

// What a run's process sends back ahead of the screen and the two texts.
struct OutcomeHeader {
    BatchEnd End;
    int ExitCode;
    std::size_t OutputSize;
    std::size_t ErrorsSize;
};

void WriteAll(int descriptor, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t count = write(descriptor, bytes.data(), bytes.size());
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return; // the caller sees a short outcome
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
}

// Ends a run's process with its outcome; nothing of the caller's runs on.
[[noreturn]] void Finish(BatchEnd end, int exitCode)
{
    const OutcomeHeader header{end, exitCode, Output.size(), Errors.size()};
    WriteAll(OutcomePipe, {reinterpret_cast<const char*>(&header), sizeof header});
    WriteAll(OutcomePipe, {reinterpret_cast<const char*>(VisibleTextPage()), TextPageBytes});
    WriteAll(OutcomePipe, Output);
    WriteAll(OutcomePipe, Errors);
    close(OutcomePipe);
    _exit(0);
}

void ClearMachine()
{
    Now = 0;
    Polls = 0;
    MouseReporting = false;
    Output.clear();
    Errors.clear();
    ClearKeyboardQueue();
    ClearClosingNotes();
}

BatchRun FailedRun(std::string why)
{
    BatchRun run;
    run.End = BatchEnd::Failed;
    run.Output = std::move(why);
    return run;
}

// The outcome as the run's process sent it.
BatchRun ReadOutcome(const std::string& bytes)
{
    OutcomeHeader header{};
    if (bytes.size() < sizeof header + TextPageBytes) return FailedRun("the run sent back no outcome");
    std::memcpy(&header, bytes.data(), sizeof header);
    if (bytes.size() != sizeof header + TextPageBytes + header.OutputSize + header.ErrorsSize)
        return FailedRun("the run sent back a cut-off outcome");
    BatchRun run;
    run.End = header.End;
    run.ExitCode = header.ExitCode;
    std::memcpy(run.Screen.data(), bytes.data() + sizeof header, TextPageBytes);
    run.Output = bytes.substr(sizeof header + TextPageBytes, header.OutputSize);
    run.Errors = bytes.substr(sizeof header + TextPageBytes + header.OutputSize, header.ErrorsSize);
    return run;
}

} // namespace

BatchRun RunWithKeys(std::span<const BatchKey> keys, void (*program)())
{
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) return FailedRun(std::string("cannot make a pipe: ") + std::strerror(errno));
    const pid_t child = fork();
    if (child < 0) {
        const int error = errno;
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        return FailedRun(std::string("cannot start a process: ") + std::strerror(error));
    }
    if (child == 0) {
        close(pipeEnds[0]);
        OutcomePipe = pipeEnds[1];
        InRun = true;
        Keys = keys;
        NextKey = 0;
        ClearMachine();
        try {
            program();
        } catch (...) {
            // Whatever it was, it must not unwind into the caller's code,
            // which goes on in the other process.
            Output = "the program stopped on an exception";
            Finish(BatchEnd::Failed, 0);
        }
        Finish(BatchEnd::Returned, 0);
    }

    close(pipeEnds[1]);
    std::string bytes;
    char block[4096];
    for (;;) {
        const ssize_t count = read(pipeEnds[0], block, sizeof block);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        bytes.append(block, static_cast<std::size_t>(count));
    }
    close(pipeEnds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status)) return FailedRun("the run was ended by signal " + std::to_string(WTERMSIG(status)));
    return ReadOutcome(bytes);
}

void ResetBatchHost() { ClearMachine(); }

const std::string& BatchOutput() { return Output; }

// ---------------------------------------------------------------------------
// The host

HostMachine HostStart(const HostOptions&) { return {DisplayAdapter::Vga, false}; }

// Nobody watches a batch run, so there is nothing to bring up to date.
void HostBusy() {}

bool HostBlockingCall(void (*call)(void*), void* context, std::size_t, std::size_t)
{
    call(context);
    return true;
}

void HostWaitForInput(std::int64_t timeoutMs)
{
    const bool reporting = TakeMouseInterest();
    if (reporting != MouseReporting) MouseReportingChanged(reporting);
    MouseReporting = reporting;
    if (timeoutMs == 0 && ++Polls >= EndlessPolls && InRun) {
        Output = "the program polls for input without ever waiting";
        Finish(BatchEnd::Failed, 0);
    }
    if (timeoutMs != 0) Polls = 0;
    if (timeoutMs >= 0) {
        Now += timeoutMs; // a delay: no key comes during one
        return;
    }
    if (!InRun) {
        // Work in this process only reads files; a wait here would never end.
        std::fputs("the batch host has no keys outside a run\n", stderr);
        std::abort();
    }
    if (NextKey == Keys.size()) Finish(BatchEnd::Waiting, 0);
    const BatchKey key = Keys[NextKey++];
    if (key.Char == 0)
        QueueExtendedKey(key.Scan);
    else
        QueueKeyChar(key.Char);
}

std::int64_t HostNowMs() { return Now; }

void HostToneOn(unsigned) {}
void HostToneOff() {}

void HostExit(int code, std::string_view message)
{
    Output.append(message);
    Errors.append(ClosingNotes());
    if (InRun) Finish(BatchEnd::Exited, code);
    throw BatchExit{code, TakeRunTimeError()};
}
