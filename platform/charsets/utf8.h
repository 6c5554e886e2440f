// UTF-8, strictly: characters as bytes, and bytes back, whole or one at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// Writes C as UTF-8 into Out and returns the byte count, 1 to 4. A value that
// is no character (a surrogate, or above U+10FFFF) is written as U+FFFD.
int EncodeUtf8(char32_t c, char out[4]);
// The same, appended to Out.
void AppendUtf8(std::string& out, char32_t c);

// A decoder fed one byte at a time, for bytes that arrive as they come.
// Overlong forms, surrogates and values past U+10FFFF are refused at the
// first byte that shows them, so nothing malformed is ever completed.
struct Utf8Decoder {
    char32_t Value = 0;         // the bits of the character gathered so far
    std::uint8_t Remaining = 0; // continuation bytes still to come; 0 between characters
    std::uint8_t Low = 0x80;    // the range the next continuation byte must lie in
    std::uint8_t High = 0xBF;
};

enum class Utf8Status : std::uint8_t {
    Pending,   // the byte began or continued a character
    Complete,  // the byte ended one, which is Character
    Invalid,   // between characters, a byte that begins none: taken and dropped
    BrokenOff, // the byte cannot go on with the pending character, which is
               // dropped; the byte is not taken, so feed it again
};

struct Utf8Step {
    Utf8Status Status = Utf8Status::Pending;
    char32_t Character = 0; // when Complete
};

// Takes one byte. After anything but Pending the decoder is between characters.
Utf8Step FeedUtf8(Utf8Decoder& decoder, std::uint8_t byte);

// The character that starts at Pos of Text, and its length in bytes; a length
// of 0 when the bytes there are not a well-formed character (or are cut off).
struct Utf8Character {
    char32_t Value = 0;
    std::uint8_t Length = 0;
};
Utf8Character DecodeUtf8At(std::string_view text, std::size_t pos);

// Decodes the whole of Text into Out and gives the number of characters;
// nothing when Text is not well-formed UTF-8 or Out has too little room (its
// size in characters never needs to exceed Text's in bytes).
std::optional<std::size_t> DecodeUtf8(std::string_view text, std::span<char32_t> out);
