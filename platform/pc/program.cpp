/*
 * Ends the program through HostExit; a run-time error is recorded as a value and formatted in a
 * fixed buffer before the host takes over.
 */
#include "platform/pc/program.h"

#include "platform/pc/host.h"

#include <array>
#include <utility>

namespace {

constexpr char HexDigits[] = "0123456789ABCDEF";

std::optional<RunTimeError> Stopping; // from RunTimeErrorStop until a host takes it

} // namespace

void EndProgram(std::uint8_t code) { HostExit(code, {}); }

void RunTimeErrorStop(std::uint8_t errorNumber, FailPlace place)
{
    // "Runtime error NNN at SSSS:OOOO.\n"
    std::array<char, 32> text{};
    // The message is always 14 + 3 + 4 + 4 + 1 + 4 + 2 = 32 characters and fills the array
    // exactly: put checks no bound, so longer wording needs a larger array.
    std::size_t n = 0;
    auto put = [&](char c) { text[n++] = c; };
    for (char c : std::string_view("Runtime error "))
        put(c);
    put(static_cast<char>('0' + errorNumber / 100));
    put(static_cast<char>('0' + errorNumber / 10 % 10));
    put(static_cast<char>('0' + errorNumber % 10));
    for (char c : std::string_view(" at "))
        put(c);
    for (int shift = 12; shift >= 0; shift -= 4)
        put(HexDigits[(place.Segment >> shift) & 0xF]);
    put(':');
    for (int shift = 12; shift >= 0; shift -= 4)
        put(HexDigits[(place.Offset >> shift) & 0xF]);
    put('.');
    put('\n');
    // Recorded first, because HostExit does not come back here.
    Stopping = RunTimeError{errorNumber, place};
    HostExit(errorNumber, std::string_view(text.data(), n));
}

std::optional<RunTimeError> TakeRunTimeError() { return std::exchange(Stopping, std::nullopt); }
