// The reader of the terminal's answer to the colour question: answers are
// taken out of the bytes, every key typed around them goes on in its order,
// and what the reader lets through or leaves behind is nothing the key
// decoder would take for a key.
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/terminal_probe.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

struct Read {
    std::string Released;
    ProbeReader Reader;
};

Read Feed(std::string_view bytes, bool end)
{
    Read read;
    for (const char c : bytes) {
        const ProbeStep step = FeedProbeReader(read.Reader, static_cast<std::uint8_t>(c));
        read.Released.append(reinterpret_cast<const char*>(step.Released.data()), step.ReleasedLength);
    }
    if (end) {
        const ProbeStep step = EndProbeReader(read.Reader);
        read.Released.append(reinterpret_cast<const char*>(step.Released.data()), step.ReleasedLength);
    }
    return read;
}

// What the key decoder makes of bytes: the keys' characters and scan codes.
std::string KeysOf(std::string_view bytes)
{
    KeyDecoder decoder;
    ResetKeyDecoder(decoder);
    std::string keys;
    const auto take = [&](const DecodedInputs& inputs) {
        for (const TerminalInput& input : inputs)
            keys += input.Char != 0 ? std::string(1, static_cast<char>(input.Char))
                                    : "<" + std::to_string(input.Scan) + ">";
    };
    for (const char c : bytes)
        take(FeedKeyDecoder(decoder, static_cast<std::uint8_t>(c), 0));
    take(ExpireKeyDecoder(decoder, 1000));
    return keys;
}

const std::string Direct = "\x1bP1$r0;38:2::1:2:3m\x1b\\";
const std::string Indexed = "\x1bP1$r0;38:5:123m\x1b\\";
const std::string NearestInstead = "\x1bP1$r0;38:5:16m\x1b\\";
const std::string NotKnown = "\x1bP0$r\x1b\\";
const std::string Attributes = "\x1b[?64;1;22c";

struct ProbeCase {
    const char* Name;
    std::string Bytes;
    bool End; // the wait ran out after the bytes
    bool Finished, DirectTook, IndexedTook;
    std::string Keys; // what the key decoder gets from what is let through
};

void PrintTo(const ProbeCase& c, std::ostream* os) { *os << c.Name; }

class ProbeAnswers : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(ProbeAnswers, AreTakenOutAndKeysGoOn)
{
    const ProbeCase& c = GetParam();
    const Read read = Feed(c.Bytes, c.End);
    EXPECT_EQ(read.Reader.Finished, c.Finished);
    EXPECT_EQ(read.Reader.DirectTook, c.DirectTook);
    EXPECT_EQ(read.Reader.IndexedTook, c.IndexedTook);
    EXPECT_EQ(KeysOf(read.Released), c.Keys);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Terminals, ProbeAnswers, ::testing::Values(
    ProbeCase{"DirectColour",          Direct + Indexed + Attributes,          false, true,  true,  true,  ""},
    ProbeCase{"PaletteOnly",           NearestInstead + Indexed + Attributes,  false, true,  false, true,  ""},
    ProbeCase{"RequestNotKnown",       NotKnown + NotKnown + Attributes,       false, true,  false, false, ""},
    ProbeCase{"AttributesOnly",        Attributes,                             false, true,  false, false, ""},
    ProbeCase{"Nothing",               "",                                     true,  false, false, false, ""},
    ProbeCase{"KeysAround",            "b" + Direct + "\x1b[A" + Indexed + "c" + Attributes, false, true, true, true, "b<72>c"},
    ProbeCase{"KeysAfterTheAnswer",    Attributes + "q",                       false, true,  false, false, "q"},
    ProbeCase{"LoneEscAndArrows",      std::string("\x1b") + "\x1bOB\x1b[1;5C", true, false, false, false, "\x1b<80><116>"},
    ProbeCase{"ShiftRightIsAKey",      "\x1b[c",                               true,  false, false, false, "<77>"},
    ProbeCase{"CutShort",              "\x1bP1$r0;38:2",                       true,  false, false, false, ""},
    ProbeCase{"CutAtItsEnd",           "\x1bP1$r0;38:2::1:2:3m\x1b",           true,  false, false, false, ""}
), [](const auto& test) { return std::string(test.param.Name); });
// clang-format on

// An answer that comes after the wait reaches the key decoder, which drops it.
TEST(LateProbeAnswers, AreNoKeys)
{
    EXPECT_EQ(KeysOf(Direct + Indexed + Attributes), "");
    EXPECT_EQ(KeysOf("x" + Attributes + "y"), "xy");
}

} // namespace
