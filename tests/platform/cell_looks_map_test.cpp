// How every one of the 256 attributes looks on a terminal, for each way the
// terminal shows the PC's colours. The monochrome display's looks are drawn
// here as a chart, a row for each high nibble (blink and background) and a
// column for each low one (intensity and foreground): h hidden, u
// underlined, r reverse, n normal, capitals for the bright ones.
#include "platform/presenter/cell_looks.h"

#include <gtest/gtest.h>

#include <array>
#include <string_view>

namespace {

// clang-format off
constexpr std::array<std::string_view, 16> MonochromeChart = {
    "hunnnnnnHUNNNNNN", // background 0
    "hnnnnnnnHNNNNNNN", // 1
    "hnnnnnnnHNNNNNNN", // 2
    "hnnnnnnnHNNNNNNN", // 3
    "hnnnnnnnHNNNNNNN", // 4
    "hnnnnnnnHNNNNNNN", // 5
    "hnnnnnnnHNNNNNNN", // 6
    "rnnnnnnnRNNNNNNN", // 7
    "hunnnnnnHUNNNNNN", // blinking, background 0
    "hnnnnnnnHNNNNNNN",
    "hnnnnnnnHNNNNNNN",
    "hnnnnnnnHNNNNNNN",
    "hnnnnnnnHNNNNNNN",
    "hnnnnnnnHNNNNNNN",
    "hnnnnnnnHNNNNNNN",
    "rnnnnnnnRNNNNNNN", // blinking, background 7
};
// clang-format on

CellLook Look(CellColours colours, int attribute)
{
    const std::uint8_t cell[2] = {'A', static_cast<std::uint8_t>(attribute)};
    return LookOf(colours, cell);
}

} // namespace

TEST(CellLookMap, EveryAttributeOnTheMonochromeDisplay)
{
    for (int attribute = 0; attribute < 256; ++attribute) {
        SCOPED_TRACE(::testing::Message() << "attribute " << attribute);
        const char chart = MonochromeChart[static_cast<std::size_t>(attribute >> 4)][attribute & 15];
        const CellLook look = Look(CellColours::Monochrome, attribute);
        const char kind = static_cast<char>(chart | 0x20);
        EXPECT_EQ(look.Code, kind == 'h' ? ' ' : 'A');
        EXPECT_EQ(look.Look.Underline, kind == 'u');
        EXPECT_EQ(look.Look.Reverse, kind == 'r');
        if (kind != 'h') {
            EXPECT_EQ(look.Look.Bold, chart != kind);
        }
        EXPECT_EQ(look.Look.Blink, attribute >= 128);
        EXPECT_EQ(look.Look.Fore, -1);
        EXPECT_EQ(look.Look.Back, -1);
    }
}

TEST(CellLookMap, EveryAttributeInSixteenColoursAndInEightWithBold)
{
    for (int attribute = 0; attribute < 256; ++attribute) {
        SCOPED_TRACE(::testing::Message() << "attribute " << attribute);
        const int fore = attribute % 16, back = attribute / 16 % 8;
        const bool blink = attribute >= 128;
        EXPECT_EQ(
            Look(CellColours::Sixteen, attribute).Look,
            (Rendition{static_cast<std::int8_t>(fore), static_cast<std::int8_t>(back), false, blink, false, false}));
        EXPECT_EQ(Look(CellColours::EightAndBold, attribute).Look,
                  (Rendition{static_cast<std::int8_t>(fore % 8), static_cast<std::int8_t>(back), fore >= 8, blink,
                             false, false}));
        EXPECT_EQ(Look(CellColours::Sixteen, attribute).Code, 'A');
    }
}
