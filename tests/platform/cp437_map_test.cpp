// The whole code page, glyph by glyph, drawn here as the PC's character
// chart shows it, sixteen codes a row (code 0, 32 and 255 show as spaces),
// both ways: the glyph each code shows, and the code each glyph types.
#include "platform/charsets/cp437.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

constexpr std::u32string_view CharacterChart = U" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼"
                                               U"►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
                                               U" !\"#$%&'()*+,-./"
                                               U"0123456789:;<=>?"
                                               U"@ABCDEFGHIJKLMNO"
                                               U"PQRSTUVWXYZ[\\]^_"
                                               U"`abcdefghijklmno"
                                               U"pqrstuvwxyz{|}~⌂"
                                               U"ÇüéâäàåçêëèïîìÄÅ"
                                               U"ÉæÆôöòûùÿÖÜ¢£¥₧ƒ"
                                               U"áíóúñÑªº¿⌐¬½¼¡«»"
                                               U"░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
                                               U"└┴┬├─┼╞╟╚╔╩╦╠═╬╧"
                                               U"╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
                                               U"αßΓπΣσµτΦΘΩδ∞φε∩"
                                               U"≡±≥≤⌠⌡÷≈°∙·√ⁿ²■ ";

static_assert(CharacterChart.size() == 256);

} // namespace

TEST(Cp437Map, EveryCodeShowsTheGlyphOfTheCharacterChart)
{
    for (int code = 0; code < 256; ++code)
        EXPECT_EQ(static_cast<unsigned>(Cp437ToUnicode(static_cast<std::uint8_t>(code))),
                  static_cast<unsigned>(CharacterChart[static_cast<std::size_t>(code)]))
            << "code " << code;
}

TEST(Cp437Map, EveryGlyphOfTheUpperHalfAndAsciiTypesItsCode)
{
    for (int code = 32; code < 255; ++code) {
        if (code == 127) continue; // the house glyph stands for a control code
        EXPECT_EQ(int{UnicodeToCp437(CharacterChart[static_cast<std::size_t>(code)])}, code) << "code " << code;
    }
    // The glyphs of the control codes type nothing, nor does code 0's blank
    // stand for anything but the space.
    for (int code = 1; code < 32; ++code)
        EXPECT_EQ(int{UnicodeToCp437(CharacterChart[static_cast<std::size_t>(code)])}, 0) << "code " << code;
    EXPECT_EQ(int{UnicodeToCp437(U'⌂')}, 0);
}
