/*
 * Converts between characters and UTF-8 bytes. Encoding picks a length by the size of the value;
 * all decoding goes through FeedUtf8, which the two whole-text functions drive byte by byte, so
 * the rules on malformed input stand in one place. Remaining alone tells the decoder whether the
 * next byte is a lead or a continuation.
 */
#include "platform/charsets/utf8.h"

void AppendUtf8(std::string& out, char32_t c)
{
    // Four bytes fit the longest form. EncodeUtf8 writes no terminating zero, so the count it
    // returns bounds the append.
    char bytes[4];
    out.append(bytes, static_cast<std::size_t>(EncodeUtf8(c, bytes)));
}

int EncodeUtf8(char32_t c, char out[4])
{
    // Must come before the length is chosen: the replacement then takes the three-byte branch and
    // comes out as EF BF BD.
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = 0xFFFD;
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        // U+00E9, for example: 0xE9 >> 6 is 3, giving C3, and the low six bits 0x29 give A9.
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (c >> 12));
        out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (c >> 18));
    out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (c & 0x3F));
    return 4;
}

namespace {

// A lead byte and the range of the byte after it; the narrowed ranges rule
// out overlong forms (after E0 and F0), surrogates (after ED) and values past
// U+10FFFF (after F4). C0, C1 and F5-FF lead nothing.
Utf8Step Start(Utf8Decoder& decoder, std::uint8_t lead)
{
    // ASCII is complete at once and leaves the decoder between characters.
    if (lead < 0x80) return {Utf8Status::Complete, lead};
    decoder.Low = 0x80;
    decoder.High = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        decoder.Remaining = 1;
        decoder.Value = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        decoder.Remaining = 2;
        decoder.Value = lead & 0x0Fu;
        if (lead == 0xE0) decoder.Low = 0xA0;
        if (lead == 0xED) decoder.High = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        decoder.Remaining = 3;
        decoder.Value = lead & 0x07u;
        if (lead == 0xF0) decoder.Low = 0x90;
        if (lead == 0xF4) decoder.High = 0x8F;
    } else {
        return {Utf8Status::Invalid, 0}; // a stray continuation byte or no lead at all
    }
    return {Utf8Status::Pending, 0};
}

} // namespace

Utf8Step FeedUtf8(Utf8Decoder& decoder, std::uint8_t byte)
{
    if (decoder.Remaining == 0) return Start(decoder, byte);
    if (byte < decoder.Low || byte > decoder.High) {
        // Back to Remaining 0, so the same byte fed again is judged as a lead. E2 then 41 gives
        // BrokenOff, and 41 once more gives a complete 'A'.
        decoder = Utf8Decoder{};
        return {Utf8Status::BrokenOff, 0};
    }
    decoder.Value = (decoder.Value << 6) | (byte & 0x3Fu);
    // The narrowed range applies to the second byte alone; later ones may be anything from 80 to
    // BF.
    decoder.Low = 0x80;
    decoder.High = 0xBF;
    if (--decoder.Remaining > 0) return {Utf8Status::Pending, 0};
    return {Utf8Status::Complete, decoder.Value};
}

Utf8Character DecodeUtf8At(std::string_view text, std::size_t pos)
{
    // A fresh decoder for each call, so nothing carries over between positions. A position at or
    // past the end skips the loop and gives length 0.
    Utf8Decoder decoder;
    for (std::size_t end = pos; end < text.size(); ++end) {
        const Utf8Step step = FeedUtf8(decoder, static_cast<std::uint8_t>(text[end]));
        if (step.Status == Utf8Status::Complete) return {step.Character, static_cast<std::uint8_t>(end - pos + 1)};
        if (step.Status != Utf8Status::Pending) break;
    }
    return {};
}

std::optional<std::size_t> DecodeUtf8(std::string_view text, std::span<char32_t> out)
{
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const Utf8Character c = DecodeUtf8At(text, pos);
        // A length of 0 would leave pos where it is and loop forever. Room is checked only once
        // another character is found, so text that exactly fills Out succeeds; on failure Out
        // keeps what was decoded before.
        if (c.Length == 0 || count == out.size()) return std::nullopt;
        out[count++] = c.Value;
        pos += c.Length;
    }
    return count;
}
