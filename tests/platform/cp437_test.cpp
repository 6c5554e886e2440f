/*
 * Checks the code page map in both directions with rules that can be stated apart from the full
 * chart. Cp437ToUnicode is run over code ranges for the glyph a code shows, and UnicodeToCp437
 * over typed characters for the code they give, with 0 meaning that the character types nothing.
 * The two are inverses only in part: control glyphs and the blanks show but do not type back to
 * their own codes.
 */
#include "platform/charsets/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// The second range takes in DEL and the C1 controls 0x80 to 0x9F, some of which terminals obey as
// they do escape sequences: 0x9B alone can open one.
bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

} // namespace

TEST(Cp437, NoGlyphIsATerminalControl)
{
    for (int code = 0; code < 256; ++code) {
        SCOPED_TRACE(code);
        EXPECT_FALSE(IsControl(Cp437ToUnicode(static_cast<std::uint8_t>(code))));
    }
}

TEST(Cp437, NullAndByte255ShowAsPlainSpaces)
{
    EXPECT_EQ(Cp437ToUnicode(0), U' ');
    EXPECT_EQ(Cp437ToUnicode(255), U' ');
}

TEST(Cp437, ControlCodesShowTheirPcGlyphs)
{
    struct Case {
        std::uint8_t Code;
        char32_t Glyph;
    };
    const Case cases[] = {
        {1, U'☺'},  {2, U'☻'},  {3, U'♥'},  {7, U'•'},  {8, U'◘'},  {10, U'◙'},  {13, U'♪'},
        {20, U'¶'}, {21, U'§'}, {26, U'→'}, {27, U'←'}, {31, U'▼'}, {127, U'⌂'},
    };
    // The trace widens the code to int, since a std::uint8_t would print as a character.
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.Code});
        EXPECT_EQ(Cp437ToUnicode(c.Code), c.Glyph);
    }
}

// Codes 0, 32 and 255 all show a space, so the loop leaves out both ends and meets the space once,
// at 32.
TEST(Cp437, EveryCodeButTheBlanksHasItsOwnGlyph)
{
    std::set<char32_t> seen;
    for (int code = 1; code < 255; ++code) {
        SCOPED_TRACE(code);
        EXPECT_TRUE(seen.insert(Cp437ToUnicode(static_cast<std::uint8_t>(code))).second);
    }
}

// Stops at 254 because 255 shows a plain space, which types 32 and so would not come back as 255.
TEST(Cp437, UpperHalfRoundTrips)
{
    for (int code = 128; code <= 254; ++code) {
        SCOPED_TRACE(code);
        EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<std::uint8_t>(code))), code);
    }
}

TEST(Cp437, PrintableAsciiTypesAsItself)
{
    for (char32_t c = 0x20; c < 0x7F; ++c)
        EXPECT_EQ(UnicodeToCp437(c), c);
}

TEST(Cp437, TypedCharacters)
{
    struct Case {
        char32_t Typed;
        std::uint8_t Code;
    };
    const Case cases[] = {
        {U'é', 130}, {U'Ç', 128}, {U'ÿ', 152},      {U'₧', 158}, {U'½', 171}, {U'║', 186},
        {U'█', 219}, {U'■', 254}, {U'\u00A0', 255},                                      // no-break space
        {U'β', 225}, {U'μ', 230}, {U'Ω', 234},                                           // look-alikes
        {U'€', 0},   {U'ő', 0},   {U'😀', 0},                                             // not in the code page
        {0x00, 0},   {0x0D, 0},   {0x1B, 0},        {0x7F, 0},   {0x85, 0},   {0x9B, 0}, // C1 controls
        {U'☺', 0},   {U'♪', 0},   {U'⌂', 0},                                             // glyphs of the control codes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<unsigned>(c.Typed));
        EXPECT_EQ(UnicodeToCp437(c.Typed), c.Code);
    }
}
