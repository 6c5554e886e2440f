// Every key name qvl takes, in each case, against the character or scan code
// the PC's keyboard gives for that key, written out here on their own.
#include "tools/qvl/key_names.h"

#include "tools/qvl/command_line.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

namespace {

struct NameRow {
    std::string_view Name;
    int Char; // 0 for an extended key
    // 0 for a key that gives a character, so exactly one of the two numbers is non-zero in each
    // row.
    int Scan;
};

// clang-format off
constexpr NameRow NameRows[] = {
    {"Enter", 13, 0}, {"Return", 13, 0}, {"Esc", 27, 0}, {"Escape", 27, 0}, {"Space", 32, 0}, {"Tab", 9, 0},
    {"Home", 0, 71}, {"Up", 0, 72}, {"PgUp", 0, 73}, {"PageUp", 0, 73}, {"Left", 0, 75}, {"Right", 0, 77},
    {"End", 0, 79}, {"Down", 0, 80}, {"PgDn", 0, 81}, {"PageDown", 0, 81},
    {"F1", 0, 59}, {"F2", 0, 60}, {"F3", 0, 61}, {"F4", 0, 62}, {"F5", 0, 63}, {"F6", 0, 64},
    {"F7", 0, 65}, {"F8", 0, 66}, {"F9", 0, 67}, {"F10", 0, 68}, {"F11", 0, 133}, {"F12", 0, 134},
};
// clang-format on

std::string Cased(std::string_view name, bool upper)
{
    std::string text(name);
    // toupper and tolower take an int that must fit an unsigned char, which a negative char would
    // not.
    for (char& c : text)
        c = static_cast<char>(upper ? std::toupper(static_cast<unsigned char>(c))
                                    : std::tolower(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

TEST(KeyNameMap, EveryNameGivesItsKeyInAnyCase)
{
    for (const NameRow& row : NameRows)
        for (const std::string& name : {std::string(row.Name), Cased(row.Name, false), Cased(row.Name, true)}) {
            const std::vector<BatchKey> keys = ParseKeyNames(name);
            // A fatal check, as the lines below read keys[0], which an empty list does not have.
            ASSERT_EQ(keys.size(), 1u) << name;
            EXPECT_EQ(int{keys[0].Char}, row.Char) << name;
            EXPECT_EQ(int{keys[0].Scan}, row.Scan) << name;
        }
}

TEST(KeyNameMap, EveryPrintableAsciiCharacterIsItself)
{
    // From '!' (33) to '~' (126): the blank, 32, goes by its name Space in the table above, and
    // 127 is a control code.
    for (int c = 33; c < 127; ++c) {
        const std::vector<BatchKey> keys = ParseKeyNames(std::string(1, static_cast<char>(c)));
        ASSERT_EQ(keys.size(), 1u) << c;
        EXPECT_EQ(int{keys[0].Char}, c);
        EXPECT_EQ(int{keys[0].Scan}, 0);
    }
}

TEST(KeyNameMap, NamesNearTheRealOnesAreRefused)
{
    // F0 and F13 lie just outside F1 to F12, Ret is Return cut short and Enterr has a letter too
    // many. Each name has two characters or more, since one alone stands for itself.
    for (const std::string_view name : {"F0", "F13", "Enterr", "Pg", "PgUpp", "Page", "Escp", "Ret", "Del"})
        EXPECT_THROW(ParseKeyNames(name), UsageError) << name;
}
