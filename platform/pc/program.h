// Ending the program.
#pragma once

#include <cstdint>
#include <optional>

// Where a run-time error happened, shown as SSSS:OOOO. Segment names the
// failing operation, Offset the line of the file it was at.
struct FailPlace {
    std::uint16_t Segment;
    std::uint16_t Offset;
};

// The operations a run-time error can name.
constexpr std::uint16_t PlaceOpen = 0x0001;
constexpr std::uint16_t PlaceRead = 0x0002;
constexpr std::uint16_t PlaceClose = 0x0003;

// A run-time error: the DOS error number and where it happened.
struct RunTimeError {
    std::uint8_t Number;
    FailPlace Place;
};

// Restores the terminal and exits with Code.
[[noreturn]] void EndProgram(std::uint8_t code);

// Restores the terminal, writes "Runtime error NNN at SSSS:OOOO." and a line
// end to standard output and exits with the error number.
[[noreturn]] void RunTimeErrorStop(std::uint8_t errorNumber, FailPlace place);

// The run-time error RunTimeErrorStop is ending the program with, taken once:
// a host whose end returns to its caller (qvl's) hands it on as a value.
std::optional<RunTimeError> TakeRunTimeError();
