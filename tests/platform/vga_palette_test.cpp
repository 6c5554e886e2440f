#include "platform/pc/vga_palette.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The PC's colour number is intensity, red, green, blue from the top bit
// down: each colour bit gives 170 of its channel, intensity 85 of all three.
// Brown alone has its green halved, as the VGA shows it.
struct Entry {
    int Number;
    const char* Name;
};

constexpr Entry Entries[] = {
    {0, "Black"},     {1, "Blue"},          {2, "Green"},    {3, "Cyan"},      {4, "Red"},         {5, "Magenta"},
    {6, "Brown"},     {7, "LightGrey"},     {8, "DarkGrey"}, {9, "LightBlue"}, {10, "LightGreen"}, {11, "LightCyan"},
    {12, "LightRed"}, {13, "LightMagenta"}, {14, "Yellow"},  {15, "White"},
};

class VgaPaletteEntry : public ::testing::TestWithParam<Entry> {};

TEST_P(VgaPaletteEntry, FollowsTheColourBits)
{
    const int number = GetParam().Number;
    const auto channel = [number](int bit) { return (number & bit ? 170 : 0) + (number & 8 ? 85 : 0); };
    const PaletteColour wanted = {static_cast<std::uint8_t>(channel(4)),
                                  static_cast<std::uint8_t>(number == 6 ? 85 : channel(2)),
                                  static_cast<std::uint8_t>(channel(1))};
    const PaletteColour& entry = VgaPalette[static_cast<std::size_t>(number)];
    EXPECT_EQ(entry, wanted) << "rgb(" << int{entry.Red} << "," << int{entry.Green} << "," << int{entry.Blue} << ")";
}

INSTANTIATE_TEST_SUITE_P(Colours, VgaPaletteEntry, ::testing::ValuesIn(Entries),
                         [](const ::testing::TestParamInfo<Entry>& test) { return std::string(test.param.Name); });

} // namespace
