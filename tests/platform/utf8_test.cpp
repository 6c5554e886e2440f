/*
 * Checks UTF-8 encoding and decoding from several sides, so that a mistake in one direction is not
 * hidden by the same mistake in the other. One table of byte strings goes through the whole-string
 * decoder and through the byte-wise one, which must agree, while a separate table pins the encoder
 * to bytes written out by hand. Wide sweeps then decode every encoded character and try short byte
 * sequences, using the encoder as the judge. The last tests cover how the byte-wise decoder
 * recovers after a broken character and how the whole-string decoder treats a full output.
 */
#include "platform/charsets/utf8.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

std::string Utf8(char32_t c)
{
    char bytes[4];
    const int count = EncodeUtf8(c, bytes);
    // The count is passed on because U+0000 encodes to a NUL byte, at which a constructor without
    // a length would stop.
    return std::string(bytes, static_cast<std::size_t>(count));
}

std::optional<std::u32string> WholeString(const std::string& bytes)
{
    // A character takes at least one byte, so this is always room enough; "\xC3\xA9" gets two
    // places and is cut to one below.
    std::u32string out(bytes.size(), U'\0');
    const std::optional<std::size_t> count = DecodeUtf8(bytes, out);
    if (!count) return std::nullopt;
    out.resize(*count);
    return out;
}

// The bytes fed one at a time, as a terminal sends them; nothing when any
// byte is refused or a character is left unfinished.
std::optional<std::u32string> ByteAtATime(const std::string& bytes)
{
    Utf8Decoder decoder;
    std::u32string out;
    for (char byte : bytes) {
        const Utf8Step step = FeedUtf8(decoder, static_cast<std::uint8_t>(byte));
        if (step.Status == Utf8Status::Complete) out += step.Character;
        // A byte that breaks a character off is not fed again here, since one fault already makes
        // the whole string malformed.
        if (step.Status == Utf8Status::Invalid || step.Status == Utf8Status::BrokenOff) return std::nullopt;
    }
    // A cut-off end such as "\xE2\x82" has no byte that could be refused; only the count of bytes
    // still awaited shows it.
    if (decoder.Remaining != 0) return std::nullopt;
    return out;
}

struct DecodeCase {
    const char* Name;
    std::string Bytes;
    std::optional<std::u32string> Characters; // nothing: malformed
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DecodeCase.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.Name; }

// An empty optional, which differs from U"": the case "Empty" must succeed with no characters, not
// fail.
const std::optional<std::u32string> Malformed;

// clang-format off
const DecodeCase DecodeCases[] = {
    {"Empty",                   "",                         U""},
    {"Ascii",                   "Az~",                      U"Az~"},
    {"NulAndDel",               std::string("\0\x7F", 2),   std::u32string(U"\0\x7F", 2)},
    {"TwoBytesLowest",          "\xC2\x80",                 U"\u0080"},
    {"TwoBytesHighest",         "\xDF\xBF",                 U"\u07FF"},
    {"ThreeBytesLowest",        "\xE0\xA0\x80",             U"\u0800"},
    {"JustBelowSurrogates",     "\xED\x9F\xBF",             U"\uD7FF"},
    {"JustAboveSurrogates",     "\xEE\x80\x80",             U"\uE000"},
    {"ThreeBytesHighest",       "\xEF\xBF\xBF",             U"\uFFFF"},
    {"FourBytesLowest",         "\xF0\x90\x80\x80",         U"\U00010000"},
    {"FourBytesHighest",        "\xF4\x8F\xBF\xBF",         U"\U0010FFFF"},
    {"Mixed",                   "a\xC3\xA9\xE2\x98\xBA\xF0\x9F\x98\x80z", U"aé☺😀z"},
    {"OverlongTwoBytesSlash",   "\xC0\xAF",                 Malformed},
    {"OverlongTwoBytesHighest", "\xC1\xBF",                 Malformed},
    {"OverlongThreeBytes",      "\xE0\x80\xAF",             Malformed},
    {"OverlongThreeBytesHigh",  "\xE0\x9F\xBF",             Malformed},
    {"OverlongFourBytes",       "\xF0\x80\x80\xAF",         Malformed},
    {"OverlongFourBytesHigh",   "\xF0\x8F\xBF\xBF",         Malformed},
    {"HighSurrogate",           "\xED\xA0\x80",             Malformed},
    {"LowSurrogate",            "\xED\xBF\xBF",             Malformed},
    {"SurrogatePair",           "\xED\xA0\xBD\xED\xB8\x80", Malformed},
    {"PastTheLastCharacter",    "\xF4\x90\x80\x80",         Malformed},
    {"LeadF5",                  "\xF5\x80\x80\x80",         Malformed},
    {"LeadF7",                  "\xF7\xBF\xBF\xBF",         Malformed},
    {"FiveByteForm",            "\xF8\x88\x80\x80\x80",     Malformed},
    {"ByteFF",                  "\xFF",                     Malformed},
    {"TruncatedTwoBytes",       "\xC3",                     Malformed},
    {"TruncatedThreeBytes",     "\xE2\x82",                 Malformed},
    {"TruncatedFourBytes",      "\xF0\x9F\x98",             Malformed},
    {"TruncatedThenAscii",      "\xE2\x82" "a",             Malformed},
    {"TruncatedAtTheEnd",       "ab\xC3",                   Malformed},
    {"StrayContinuation",       "\x80",                     Malformed},
    {"StrayContinuationInside", "a\xBF" "b",                Malformed},
    {"OneContinuationTooMany",  "\xC3\xA9\xA9",             Malformed},
    {"Latin1",                  "bront\xEB",                Malformed},
};
// clang-format on

class Utf8Decoding : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Utf8Decoding, WholeStringIsStrict) { EXPECT_EQ(WholeString(GetParam().Bytes), GetParam().Characters); }

TEST_P(Utf8Decoding, ByteAtATimeGivesTheSameAsTheWholeString)
{
    // This compares only the two decoders with each other; that the shared result is right rests
    // on WholeStringIsStrict.
    EXPECT_EQ(ByteAtATime(GetParam().Bytes), WholeString(GetParam().Bytes));
}

INSTANTIATE_TEST_SUITE_P(Cases, Utf8Decoding, ::testing::ValuesIn(DecodeCases),
                         [](const auto& test) { return std::string(test.param.Name); });

} // namespace

TEST(Utf8, Encodes)
{
    struct Case {
        char32_t Character;
        std::string Bytes;
    };
    // Mostly the first and last character of each encoded length, where a wrong limit shows: 0x7FF
    // still takes two bytes, 0x800 takes three. The last two rows expect the bytes of U+FFFD in
    // place of what cannot be encoded.
    const Case cases[] = {
        {U' ', " "},
        {U'~', "~"},
        {0x80, "\xC2\x80"},
        {U'é', "\xC3\xA9"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {U'☺', "\xE2\x98\xBA"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {U'😀', "\xF0\x9F\x98\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {0xD800, "\xEF\xBF\xBD"},   // a surrogate is no character
        {0x110000, "\xEF\xBF\xBD"}, // past the last one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<unsigned>(c.Character));
        EXPECT_EQ(Utf8(c.Character), c.Bytes);
    }
}

TEST(Utf8, EveryCharacterDecodesAsItWasEncoded)
{
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        // Surrogates are skipped because they encode as U+FFFD and could not come back as
        // themselves.
        if (c == 0xD800) c = 0xE000;
        const std::string bytes = Utf8(c);
        const Utf8Character decoded = DecodeUtf8At(bytes, 0);
        if (decoded.Value != c || decoded.Length != bytes.size()) {
            ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(c);
            // Stops at the first failure, as a general fault would otherwise report over a million
            // characters.
            return;
        }
    }
}

// Every sequence of two bytes, and every three with a three-byte lead, is
// one character exactly when it is the encoding of one: no overlong form
// and no surrogate gets through.
TEST(Utf8, ShortSequencesDecodeOnlyWhenTheyAreTheirCharactersOwnForm)
{
    auto check = [](const std::string& bytes) {
        const Utf8Character decoded = DecodeUtf8At(bytes, 0);
        const bool whole = decoded.Length == bytes.size();
        // Encoding the value again exposes an overlong form: were C0 AF taken as '/', it would
        // come back as the single byte 2F.
        const bool own = whole && decoded.Value < 0x110000 && !(decoded.Value >= 0xD800 && decoded.Value <= 0xDFFF) &&
                         Utf8(decoded.Value) == bytes;
        // As own implies whole, this fails only for a sequence taken in full that is not its
        // character's own form. "ab" passes with both false, as only 'a' is decoded. That valid
        // forms are not refused is for the test before this one to show.
        if (whole == own) return true;
        ADD_FAILURE() << "the bytes " << ::testing::PrintToString(bytes);
        return false;
    };
    // The braces build the string from a list of characters, so zero bytes count towards its
    // length.
    for (int lead = 0; lead < 256; ++lead)
        for (int next = 0; next < 256; ++next)
            if (!check({static_cast<char>(lead), static_cast<char>(next)})) return;
    for (int lead = 0xE0; lead <= 0xEF; ++lead)
        for (int second = 0; second < 256; ++second)
            for (int third = 0; third < 256; ++third)
                if (!check({static_cast<char>(lead), static_cast<char>(second), static_cast<char>(third)})) return;
}

// A byte that cannot go on with a character is not taken, so that it can
// start the next one; the broken character is dropped.
TEST(Utf8, ByteThatBreaksACharacterStartsAfresh)
{
    using enum Utf8Status;
    struct Case {
        std::string Bytes;
        // Can be longer than Bytes: "\xC3(" is two bytes but three steps, as '(' first breaks the
        // character off and is then taken itself.
        std::vector<Utf8Status> Steps; // as fed, a broken-off byte fed again
        std::u32string Characters;
    };
    // After E0 the second byte must be at least A0, and after ED at most 9F, so 80 and A0 break
    // off here although both are continuation bytes; fed again with nothing pending, they are
    // invalid.
    const Case cases[] = {
        {"\xE2\x82\xC3\xA9", {Pending, Pending, BrokenOff, Pending, Complete}, U"é"},
        {"\xC3(", {Pending, BrokenOff, Complete}, U"("},
        {"\xE0\x80", {Pending, BrokenOff, Invalid}, U""},
        {"\xED\xA0", {Pending, BrokenOff, Invalid}, U""},
        {"\x80"
         "a",
         {Invalid, Complete},
         U"a"},
        {"\xF0\x9F\x98\x80", {Pending, Pending, Pending, Complete}, U"😀"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Bytes));
        Utf8Decoder decoder;
        std::vector<Utf8Status> steps;
        std::u32string characters;
        for (std::size_t i = 0; i < c.Bytes.size(); ++i) {
            const Utf8Step step = FeedUtf8(decoder, static_cast<std::uint8_t>(c.Bytes[i]));
            steps.push_back(step.Status);
            if (step.Status == Complete) characters += step.Character;
            // The loop's increment brings the same byte round again. This ends only because
            // BrokenOff leaves no character pending, so the byte cannot break one off twice.
            if (step.Status == BrokenOff) --i;
        }
        EXPECT_EQ(steps, c.Steps);
        EXPECT_EQ(characters, c.Characters);
        EXPECT_EQ(decoder.Remaining, 0);
    }
}

TEST(Utf8, WholeStringNeedsRoomForEveryCharacter)
{
    char32_t one[1];
    // Room is counted in characters, not bytes: two bytes fit in one place, while "ab" below needs
    // two and gives the same empty result as malformed input.
    EXPECT_EQ(DecodeUtf8("\xC3\xA9", one), 1u);
    EXPECT_EQ(one[0], U'é');
    EXPECT_EQ(DecodeUtf8("ab", one), std::nullopt);
}
