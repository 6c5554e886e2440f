// Every key the terminal decoder knows, in every shift state, against the
// PC BIOS's scan codes written out here on their own: the cursor and
// function keys in their plain, SS3, VT220 and xterm-modifier forms, and Alt
// with every key that types a character on a US keyboard.
#include "platform/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

struct KeyRow {
    const char* Name;
    std::string_view Csi; // what follows CSI 1;m (a final letter), or "n~"
    int Plain, Shifted, Control, Alternate;
};

// clang-format off
constexpr KeyRow KeyRows[] = {
    {"Up",       "A",   72,  72, 141, 152},
    {"Down",     "B",   80,  80, 145, 160},
    {"Right",    "C",   77,  77, 116, 157},
    {"Left",     "D",   75,  75, 115, 155},
    {"Home",     "H",   71,  71, 119, 151},
    {"End",      "F",   79,  79, 117, 159},
    {"F1",       "P",   59,  84,  94, 104},
    {"F2",       "Q",   60,  85,  95, 105},
    {"F3",       "R",   61,  86,  96, 106},
    {"F4",       "S",   62,  87,  97, 107},
    {"Home",     "1~",  71,  71, 119, 151},
    {"Insert",   "2~",  82,  82, 146, 162},
    {"Delete",   "3~",  83,  83, 147, 163},
    {"End",      "4~",  79,  79, 117, 159},
    {"PageUp",   "5~",  73,  73, 132, 153},
    {"PageDown", "6~",  81,  81, 118, 161},
    {"Home",     "7~",  71,  71, 119, 151},
    {"End",      "8~",  79,  79, 117, 159},
    {"F1",       "11~", 59,  84,  94, 104},
    {"F2",       "12~", 60,  85,  95, 105},
    {"F3",       "13~", 61,  86,  96, 106},
    {"F4",       "14~", 62,  87,  97, 107},
    {"F5",       "15~", 63,  88,  98, 108},
    {"F6",       "17~", 64,  89,  99, 109},
    {"F7",       "18~", 65,  90, 100, 110},
    {"F8",       "19~", 66,  91, 101, 111},
    {"F9",       "20~", 67,  92, 102, 112},
    {"F10",      "21~", 68,  93, 103, 113},
    {"F11",      "23~", 133, 135, 137, 139},
    {"F12",      "24~", 134, 136, 138, 140},
};

// Alt with each key that types a character: the characters it types plain
// and shifted on a US keyboard, and the key's scan code.
struct AltRow {
    char Plain, Shifted;
    int Scan;
};

constexpr AltRow AltRows[] = {
    {'q', 'Q', 16}, {'w', 'W', 17}, {'e', 'E', 18}, {'r', 'R', 19}, {'t', 'T', 20}, {'y', 'Y', 21},
    {'u', 'U', 22}, {'i', 'I', 23}, {'o', 'O', 24}, {'p', 'P', 25}, {'[', '{', 26}, {']', '}', 27},
    {'a', 'A', 30}, {'s', 'S', 31}, {'d', 'D', 32}, {'f', 'F', 33}, {'g', 'G', 34}, {'h', 'H', 35},
    {'j', 'J', 36}, {'k', 'K', 37}, {'l', 'L', 38}, {';', ':', 39}, {'\'', '"', 40}, {'`', '~', 41},
    {'\\', '|', 43}, {'z', 'Z', 44}, {'x', 'X', 45}, {'c', 'C', 46}, {'v', 'V', 47}, {'b', 'B', 48},
    {'n', 'N', 49}, {'m', 'M', 50}, {',', '<', 51}, {'.', '>', 52}, {'/', '?', 53},
    {'1', '!', 120}, {'2', '@', 121}, {'3', '#', 122}, {'4', '$', 123}, {'5', '%', 124}, {'6', '^', 125},
    {'7', '&', 126}, {'8', '*', 127}, {'9', '(', 128}, {'0', ')', 129}, {'-', '_', 130}, {'=', '+', 131},
};
// clang-format on

// The keys Bytes decodes to, every byte fed at once and what is pending let expire.
std::vector<TerminalInput> Decode(std::string_view bytes)
{
    KeyDecoder decoder;
    std::vector<TerminalInput> all;
    for (const char byte : bytes)
        for (const TerminalInput& input : FeedKeyDecoder(decoder, static_cast<std::uint8_t>(byte), 1000))
            all.push_back(input);
    if (const auto deadline = KeyDecoderDeadline(decoder))
        for (const TerminalInput& input : ExpireKeyDecoder(decoder, *deadline))
            all.push_back(input);
    return all;
}

::testing::AssertionResult GivesScan(const std::string& bytes, int scan)
{
    const std::vector<TerminalInput> keys = Decode(bytes);
    std::string shown;
    for (const char c : bytes)
        shown += c == '\x1b' ? std::string("ESC ") : std::string(1, c);
    if (keys.size() == 1 && keys[0].Kind == TerminalInputKind::Key && keys[0].Char == 0 && keys[0].Scan == scan)
        return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << shown << " gives";
    for (const TerminalInput& key : keys)
        failure << " (kind " << static_cast<int>(key.Kind) << " char " << int{key.Char} << " scan " << int{key.Scan}
                << ")";
    return failure << ", not scan " << scan;
}

// CSI with the key's number (1 for a letter key) and the xterm modifier
// parameter: 1 plus Shift 1, Alt 2, Ctrl 4.
std::string WithModifier(const KeyRow& row, int modifier)
{
    const std::string_view csi = row.Csi;
    if (csi.ends_with('~'))
        return "\x1b[" + std::string(csi.substr(0, csi.size() - 1)) + ";" + std::to_string(modifier) + "~";
    return "\x1b[1;" + std::to_string(modifier) + std::string(csi);
}

} // namespace

TEST(KeyDecoderMap, EveryKeyInItsPlainForms)
{
    for (const KeyRow& row : KeyRows) {
        const std::string_view csi = row.Csi;
        // Plain F1 to F4 come as SS3 only: CSI R is the terminal's report of the cursor.
        const bool functionKey = csi.size() == 1 && csi[0] >= 'P' && csi[0] <= 'S';
        if (!functionKey) {
            EXPECT_TRUE(GivesScan("\x1b[" + std::string(csi), row.Plain)) << row.Name;
        }
        if (!csi.ends_with('~')) {
            EXPECT_TRUE(GivesScan("\x1bO" + std::string(csi), row.Plain)) << row.Name;
        }
    }
}

TEST(KeyDecoderMap, EveryKeyInEveryShiftStateAltWinningThenCtrl)
{
    for (const KeyRow& row : KeyRows) {
        SCOPED_TRACE(row.Name);
        EXPECT_TRUE(GivesScan(WithModifier(row, 2), row.Shifted));
        EXPECT_TRUE(GivesScan(WithModifier(row, 5), row.Control));
        EXPECT_TRUE(GivesScan(WithModifier(row, 6), row.Control));
        for (const int modifier : {3, 4, 7, 8})
            EXPECT_TRUE(GivesScan(WithModifier(row, modifier), row.Alternate));
    }
}

TEST(KeyDecoderMap, AltWithEveryTypingKeyGivesTheKeysScanCode)
{
    for (const AltRow& row : AltRows) {
        EXPECT_TRUE(GivesScan(std::string("\x1b") + row.Plain, row.Scan));
        EXPECT_TRUE(GivesScan(std::string("\x1b") + row.Shifted, row.Scan));
    }
    EXPECT_TRUE(GivesScan("\x1b\x08", 14)); // Alt-Backspace as BS
    EXPECT_TRUE(GivesScan("\x1b\x7f", 14)); // and as DEL
    EXPECT_TRUE(GivesScan("\x1b\r", 28));   // Alt-Enter
    EXPECT_TRUE(GivesScan("\x1b[Z", 15));   // Shift-Tab
}
