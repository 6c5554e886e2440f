// The colour sequences the presenter sends, for each of the PC's sixteen
// foregrounds and eight backgrounds in each way a terminal can take them,
// against the VGA's colours, the 256-colour palette's nearest entries and
// the ANSI order, all written out here by hand.
#include "platform/presenter/terminal_capabilities.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

struct ColourRow {
    int Red, Green, Blue; // as the VGA shows the colour
    int Nearest256;       // the nearest of the 256-colour palette's cube and grey ramp
    int Ansi;             // the terminal's own palette number
};

// By the PC's colour number: black, blue, green, cyan, red, magenta, brown,
// light grey, then the bright ones.
// clang-format off
constexpr ColourRow ColourRows[16] = {
    {  0,   0,   0,  16, 0}, {  0,   0, 170,  19, 4}, {  0, 170,   0,  34, 2}, {  0, 170, 170,  37, 6},
    {170,   0,   0, 124, 1}, {170,   0, 170, 127, 5}, {170,  85,   0, 130, 3}, {170, 170, 170, 248, 7},
    { 85,  85,  85, 240, 8}, { 85,  85, 255,  63, 12}, { 85, 255,  85,  83, 10}, { 85, 255, 255,  87, 14},
    {255,  85,  85, 203, 9}, {255,  85, 255, 207, 13}, {255, 255,  85, 227, 11}, {255, 255, 255, 231, 15},
};
// clang-format on

std::string TextOf(const Sequence& sequence)
{
    if (sequence.Length == INT_MAX) return "(none)";
    return std::string(sequence.Text.data(), static_cast<std::size_t>(sequence.Length));
}

TerminalCapabilities Load(const char* entry, ColourWishes wishes)
{
    TerminalCapabilities caps;
    EXPECT_TRUE(LoadTerminalCapabilities(entry, wishes, caps)) << entry;
    return caps;
}

std::string Sgr(std::string_view body) { return "\x1b[" + std::string(body) + "m"; }

} // namespace

TEST(ColourSequenceMap, DirectColourSendsTheVgaColours)
{
    ColourWishes wishes;
    wishes.DirectColour = true;
    const TerminalCapabilities caps = Load("xterm-256color", wishes);
    ASSERT_EQ(caps.Way, ColourWay::Direct);
    for (int colour = 0; colour < 16; ++colour) {
        const ColourRow& row = ColourRows[colour];
        const std::string rgb =
            std::to_string(row.Red) + ";" + std::to_string(row.Green) + ";" + std::to_string(row.Blue);
        EXPECT_EQ(TextOf(caps.Cached.Foreground[static_cast<std::size_t>(colour)]), Sgr("38;2;" + rgb)) << colour;
        if (colour < 8) {
            EXPECT_EQ(TextOf(caps.Cached.Background[static_cast<std::size_t>(colour)]), Sgr("48;2;" + rgb)) << colour;
        }
    }
}

TEST(ColourSequenceMap, A256ColourTerminalGetsTheNearestFixedEntries)
{
    const TerminalCapabilities caps = Load("xterm-256color", {});
    ASSERT_EQ(caps.Way, ColourWay::Cube);
    for (int colour = 0; colour < 16; ++colour) {
        const std::string index = std::to_string(ColourRows[colour].Nearest256);
        EXPECT_EQ(CubeIndexOf(colour), ColourRows[colour].Nearest256) << colour;
        EXPECT_EQ(TextOf(caps.Cached.Foreground[static_cast<std::size_t>(colour)]), Sgr("38;5;" + index)) << colour;
        if (colour < 8) {
            EXPECT_EQ(TextOf(caps.Cached.Background[static_cast<std::size_t>(colour)]), Sgr("48;5;" + index)) << colour;
        }
    }
}

TEST(ColourSequenceMap, TheTerminalsOwnPaletteIsNumberedInAnsiOrder)
{
    ColourWishes wishes;
    wishes.TerminalPalette = true;
    const TerminalCapabilities caps = Load("xterm-256color", wishes);
    ASSERT_EQ(caps.Way, ColourWay::TerminalPalette);
    for (int colour = 0; colour < 16; ++colour) {
        const int ansi = ColourRows[colour].Ansi;
        EXPECT_EQ(AnsiColour(colour), ansi) << colour;
        const std::string fore = ansi < 8 ? "3" + std::to_string(ansi) : "9" + std::to_string(ansi - 8);
        EXPECT_EQ(TextOf(caps.Cached.Foreground[static_cast<std::size_t>(colour)]), Sgr(fore)) << colour;
        if (colour < 8) {
            EXPECT_EQ(TextOf(caps.Cached.Background[static_cast<std::size_t>(colour)]), Sgr("4" + std::to_string(ansi)))
                << colour;
        }
    }
}

TEST(ColourSequenceMap, TheLinuxConsoleGetsItsPaletteNumbersAndBrightForegrounds)
{
    // Only where the kernel says the terminal is one of its consoles.
    const TerminalCapabilities caps = Load("linux", {.LinuxConsole = true});
    ASSERT_EQ(caps.Way, ColourWay::ConsolePalette);
    for (int colour = 0; colour < 16; ++colour) {
        const int ansi = ColourRows[colour].Ansi;
        const std::string fore = ansi < 8 ? "3" + std::to_string(ansi) : "9" + std::to_string(ansi - 8);
        EXPECT_EQ(TextOf(caps.Cached.Foreground[static_cast<std::size_t>(colour)]), Sgr(fore)) << colour;
        if (colour < 8) {
            EXPECT_EQ(TextOf(caps.Cached.Background[static_cast<std::size_t>(colour)]), Sgr("4" + std::to_string(ansi)))
                << colour;
            EXPECT_EQ(TextOf(caps.Cached.ForegroundAfterBright[static_cast<std::size_t>(colour)]),
                      Sgr("22;3" + std::to_string(ansi)))
                << colour;
        }
    }
}
