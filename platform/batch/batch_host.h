// The batch host, for qvl: the program on a virtual clock with its keys given
// beforehand, no terminal and no real waiting. A run with keys takes place in
// a process of its own, which ends when the keys are used up, so that the
// caller's state stays as it was and the program needs no way to stop.
#pragma once

#include "platform/pc/program.h"
#include "platform/pc/video_adapter.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>

struct BatchKey {
    std::uint8_t Char; // the character code, 0 for an extended key
    std::uint8_t Scan; // the scan code of an extended key
};

enum class BatchEnd : std::uint8_t {
    Waiting,  // the program waited for a key after the last: Screen holds its page
    Exited,   // it ended before that, with ExitCode
    Returned, // Program returned, which a program never does
    Failed,   // the run's process could not be started or died: Output says why
};

struct BatchRun {
    BatchEnd End = BatchEnd::Failed;
    int ExitCode = 0;
    std::string Output; // what the program wrote to standard output on its way out
    std::string Errors; // and to standard error
    std::array<std::uint8_t, TextPageBytes> Screen{};
};

// Starts Program on a colour adapter without a mouse, gives it Keys one at a
// time whenever it waits for input, and stops it at its first wait for input
// after the last.
BatchRun RunWithKeys(std::span<const BatchKey> keys, void (*program)());

// For work done in this process with the machine's services (reading issue
// files as the reader does): the clock back at 0 and nothing captured.
void ResetBatchHost();
// Thrown when the program ends in this process, as it does on a run-time error
// while reading a file: the error, when it was one; what the program wrote on
// its way out is in BatchOutput.
struct BatchExit {
    int Code;
    std::optional<RunTimeError> Error;
};
const std::string& BatchOutput();
