// Turns the bytes a terminal sends into what a PC keyboard and mouse driver
// would have seen: character codes in code page 437, extended keys as PC scan
// codes, and mouse reports. Fed one byte at a time with the time it arrived,
// so that the lone-Esc timeout runs on whatever clock the caller has.
#pragma once

#include "platform/charsets/utf8.h"
#include "platform/pc/host.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

// What one byte (or one expiry) completed, oldest first.
struct DecodedInputs {
    std::array<TerminalInput, 4> Items{};
    std::uint8_t Count = 0;

    const TerminalInput* begin() const { return Items.data(); }
    const TerminalInput* end() const { return Items.data() + Count; }
};

enum class KeyDecoderState : std::uint8_t {
    Ground,              // between inputs
    Utf8,                // inside a multi-byte character
    Escape,              // after ESC
    Sequence,            // after ESC [ or ESC O, reading parameters up to the final byte
    LinuxFunctionKey,    // after ESC [ [
    X10Mouse,            // after ESC [ M, reading three raw bytes
    ControlString,       // after ESC ], ESC P or ESC _, up to BEL or ESC backslash
    ControlStringEscape, // an ESC inside a control string
};

constexpr std::size_t MaxSequenceParameters = 64;

struct KeyDecoder {
    KeyDecoderState State = KeyDecoderState::Ground;
    std::uint8_t Introducer = 0; // the byte after ESC that opened the sequence
    // Parameter and intermediate bytes of the sequence read so far; for a
    // control string only their count matters, kept up to 255.
    std::array<std::uint8_t, MaxSequenceParameters> Parameters{};
    std::uint8_t ParameterLength = 0;
    bool Overlong = false;       // more parameters than fit: the sequence is dropped at its end
    Utf8Decoder Utf8;            // the character being typed, in state Utf8
    std::int64_t LastByteMs = 0; // when the pending bytes last grew
};

// Back to the state between inputs, dropping whatever was pending.
void ResetKeyDecoder(KeyDecoder& decoder);

// Takes one byte that arrived at NowMs. A pending sequence whose deadline has
// passed by then is expired first, so its inputs come ahead of the byte's.
DecodedInputs FeedKeyDecoder(KeyDecoder& decoder, std::uint8_t byte, std::int64_t nowMs);

// The time by which ExpireKeyDecoder must be called while bytes are pending
// (a lone Esc, an unfinished sequence); nothing when none are.
std::optional<std::int64_t> KeyDecoderDeadline(const KeyDecoder& decoder);

// Once the deadline has passed, gives what the pending bytes mean on their own
// (a lone ESC is Esc; an unfinished sequence is dropped) and returns to the
// state between inputs. Before the deadline it does nothing.
DecodedInputs ExpireKeyDecoder(KeyDecoder& decoder, std::int64_t nowMs);
