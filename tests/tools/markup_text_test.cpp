/*
 * Checks the two ways text is made fit for an exported page: as markup and as a JavaScript string
 * literal. One table feeds both functions the same UTF-8 or broken text, so each row shows where
 * their rules part. The last two tests go through the code page 437 bytes, comparing with the
 * glyphs from GlyphsOf.
 */
#include "tools/qvl/markup_text.h"

#include "tools/qvl_fixture.h"

#include <gtest/gtest.h>

namespace {

struct EscapeCase {
    std::string Name;
    // A std::string because the Controls case has a zero byte inside, which would end a C string.
    // Its length, 7, is therefore given by hand.
    std::string Text; // UTF-8, or bytes that are not
    std::string Markup;
    std::string Script;
};

void PrintTo(const EscapeCase& c, std::ostream* os) { *os << c.Name; }

class Escaping : public ::testing::TestWithParam<EscapeCase> {};

// Markup has no way to write most control characters, so they become U+FFFD, while tab and line
// feed stay. Bytes that are not UTF-8 give one U+FFFD each: the encoded surrogate 0xED 0xA0 0x80
// gives three.
TEST_P(Escaping, MarkupText) { EXPECT_EQ(MarkupText(GetParam().Text), GetParam().Markup); }

TEST_P(Escaping, ScriptString) { EXPECT_EQ(ScriptString(GetParam().Text), GetParam().Script); }

// clang-format off
const EscapeCase EscapeCases[] = {
    {"Plain",            "Winter tea",              "Winter tea",                       "\"Winter tea\""},
    {"ScriptElement",    "<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;",
                                                    "\"\\u003Cscript\\u003Ealert(1)\\u003C/script\\u003E\""},
    {"CommentOpening",   "<!-- x",                  "&lt;!-- x",                        "\"\\u003C!-- x\""},
    {"Quotes",           "\"a\" 'b'",               "&quot;a&quot; &#39;b&#39;",        "\"\\u0022a\\u0022 'b'\""},
    {"Backslashes",      "a\\b\\\\",                "a\\b\\\\",                         "\"a\\u005Cb\\u005C\\u005C\""},
    {"Ampersand",        "&amp; &",                 "&amp;amp; &amp;",                  "\"\\u0026amp; \\u0026\""},
    {"CdataEnd",         "]]>",                     "]]&gt;",                           "\"]]\\u003E\""},
    {"LineSeparators",   "a\u2028b\u2029c",         "a\u2028b\u2029c",                  "\"a\\u2028b\\u2029c\""},
    {"Accents",          "Brontë",                  "Brontë",                           "\"Bront\\u00EB\""},
    {"BoxDrawing",       "╔═╗",                     "╔═╗",                              "\"\\u2554\\u2550\\u2557\""},
    {"BeyondTheBmp",     "\U0001F4D6",              "\U0001F4D6",                       "\"\\uD83D\\uDCD6\""},
    {"TabAndLineFeed",   "a\tb\nc",                 "a\tb\nc",                          "\"a\\u0009b\\u000Ac\""},
    {"Controls",         std::string("a\0b\x01\r\x1b\x7f", 7), "a\uFFFDb\uFFFD\uFFFD\uFFFD\uFFFD",
                                                    "\"a\\u0000b\\u0001\\u000D\\u001B\\u007F\""},
    {"C1Control",        "a\u0085b",                "a\uFFFDb",                         "\"a\\u0085b\""},
    {"Noncharacter",     "a\uFFFEb\uFDD0",          "a\uFFFDb\uFFFD",                   "\"a\\uFFFEb\\uFDD0\""},
    {"StrayByte",        "a\x80z",                  "a\uFFFDz",                         "\"a\\uFFFDz\""},
    {"OverlongSlash",    "a\xC0\xAFz",              "a\uFFFD\uFFFDz",                   "\"a\\uFFFD\\uFFFDz\""},
    {"EncodedSurrogate", "a\xED\xA0\x80z",          "a\uFFFD\uFFFD\uFFFDz",             "\"a\\uFFFD\\uFFFD\\uFFFDz\""},
    {"CutSequence",      "a\xE2\x95",               "a\uFFFD\uFFFD",                    "\"a\\uFFFD\\uFFFD\""},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Texts, Escaping, ::testing::ValuesIn(EscapeCases),
                         [](const ::testing::TestParamInfo<EscapeCase>& test) { return test.param.Name; });

// Every byte an issue file may hold comes out as the glyph the reader shows,
// escaped where markup needs it, and never as a control code.
TEST(MarkupFromCp437, ShowsEveryByteAsItsGlyph)
{
    for (int code = 0; code < 256; ++code) {
        // Built by count, so that code 0 is a string of one byte and not an empty one.
        const std::string byte(1, static_cast<char>(code));
        const std::string glyph = GlyphsOf(byte);
        // Chosen by glyph and not by code, so the expectation follows whatever character the byte
        // is shown as.
        const std::string expected = glyph == "<"    ? "&lt;"
                                     : glyph == ">"  ? "&gt;"
                                     : glyph == "&"  ? "&amp;"
                                     : glyph == "\"" ? "&quot;"
                                     : glyph == "'"  ? "&#39;"
                                                     : glyph;
        EXPECT_EQ(MarkupFromCp437(byte), expected) << "code " << code;
        // The bytes of a multi-byte UTF-8 character are all 0x80 or above, so a value below 0x20
        // can only be a control code that slipped through.
        for (unsigned char c : MarkupFromCp437(byte))
            EXPECT_GE(c, 0x20) << "code " << code;
    }
}

TEST(ScriptString, StaysPrintableAscii)
{
    std::string everything;
    for (int code = 1; code < 256; ++code)
        everything += GlyphsOf(std::string(1, static_cast<char>(code)));
    // The tail adds a line separator, which is not ASCII, and the two sequences that could end or
    // disturb a script element. Without '<' and '>' in the result, neither sequence can appear in
    // it.
    for (unsigned char c : ScriptString(everything + "\u2028</script><!--"))
        EXPECT_TRUE(c >= 0x20 && c < 0x7F && c != '<' && c != '>') << int(c);
}

} // namespace
