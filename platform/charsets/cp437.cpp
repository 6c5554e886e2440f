#include "platform/charsets/cp437.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace {

// ---------------------------------------------------------------------------
// Tables
// ---------------------------------------------------------------------------

// The glyph of every code, eight codes a line; the comment shows them (_ for
// the codes that show as a space).
// clang-format off
constexpr std::array<char32_t, 256> Cp437Glyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, // 00  _ ☺ ☻ ♥ ♦ ♣ ♠ •
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C, // 08  ◘ ○ ◙ ♂ ♀ ♪ ♫ ☼
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, // 10  ► ◄ ↕ ‼ ¶ § ▬ ↨
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, // 18  ↑ ↓ → ← ∟ ↔ ▲ ▼
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027, // 20  _ ! " # $ % & '
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F, // 28  ( ) * + , - . /
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, // 30  0 1 2 3 4 5 6 7
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, // 38  8 9 : ; < = > ?
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, // 40  @ A B C D E F G
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, // 48  H I J K L M N O
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, // 50  P Q R S T U V W
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F, // 58  X Y Z [ \ ] ^ _
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, // 60  ` a b c d e f g
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F, // 68  h i j k l m n o
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077, // 70  p q r s t u v w
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, // 78  x y z { | } ~ ⌂
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, // 80  Ç ü é â ä à å ç
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, // 88  ê ë è ï î ì Ä Å
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, // 90  É æ Æ ô ö ò û ù
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, // 98  ÿ Ö Ü ¢ £ ¥ ₧ ƒ
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, // A0  á í ó ú ñ Ñ ª º
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, // A8  ¿ ⌐ ¬ ½ ¼ ¡ « »
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, // B0  ░ ▒ ▓ │ ┤ ╡ ╢ ╖
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, // B8  ╕ ╣ ║ ╗ ╝ ╜ ╛ ┐
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, // C0  └ ┴ ┬ ├ ─ ┼ ╞ ╟
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, // C8  ╚ ╔ ╩ ╦ ╠ ═ ╬ ╧
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, // D0  ╨ ╤ ╥ ╙ ╘ ╒ ╓ ╫
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, // D8  ╪ ┘ ┌ █ ▄ ▌ ▐ ▀
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, // E0  α ß Γ π Σ σ µ τ
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, // E8  Φ Θ Ω δ ∞ φ ε ∩
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, // F0  ≡ ± ≥ ≤ ⌠ ⌡ ÷ ≈
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x0020, // F8  ° ∙ · √ ⁿ ² ■ _
};
// clang-format on

struct TypedCharacter {
    char32_t Unicode;
    std::uint8_t Code;
};

// Characters that a keyboard may type for a CP437 glyph that reads the same
// but is not the glyph's own code point.
// clang-format off
constexpr TypedCharacter TypedAliases[] = {
    {0x00A0, 255},  // no-break space: the PC's blank 255
    {0x03B2, 225},  // Greek beta, drawn by the sharp s
    {0x03BC, 230},  // Greek mu, drawn by the micro sign
    {0x2126, 234},  // ohm sign, drawn by the Greek omega
};
// clang-format on

constexpr char32_t FirstTableCode = 128;
constexpr char32_t LastTableCode = 254;

// What a typed character is in CP437, sorted by code point for the search:
// the reverse of the glyph table for 128-254, then the aliases.
constexpr auto TypedCharacters = [] {
    std::array<TypedCharacter, LastTableCode - FirstTableCode + 1 + std::size(TypedAliases)> table{};
    std::size_t next = 0;
    for (char32_t code = FirstTableCode; code <= LastTableCode; ++code)
        table[next++] = {Cp437Glyphs[code], static_cast<std::uint8_t>(code)};
    for (const TypedCharacter& alias : TypedAliases)
        table[next++] = alias;
    std::sort(table.begin(), table.end(),
              [](const TypedCharacter& a, const TypedCharacter& b) { return a.Unicode < b.Unicode; });
    return table;
}();

constexpr bool EachTypedCharacterHasOneCode()
{
    for (std::size_t i = 1; i < TypedCharacters.size(); ++i)
        if (TypedCharacters[i - 1].Unicode == TypedCharacters[i].Unicode) return false;
    return true;
}
static_assert(EachTypedCharacterHasOneCode());
static_assert(TypedCharacters.front().Unicode >= 0x80, "ASCII is handled before the search");

} // namespace

// ---------------------------------------------------------------------------
// Conversions
// ---------------------------------------------------------------------------

char32_t Cp437ToUnicode(std::uint8_t code) { return Cp437Glyphs[code]; }

std::uint8_t UnicodeToCp437(char32_t c)
{
    if (c >= 0x20 && c < 0x7F) return static_cast<std::uint8_t>(c);
    if (c < 0x80) return 0;
    const auto found =
        std::lower_bound(TypedCharacters.begin(), TypedCharacters.end(), c,
                         [](const TypedCharacter& entry, char32_t wanted) { return entry.Unicode < wanted; });
    if (found == TypedCharacters.end() || found->Unicode != c) return 0;
    return found->Code;
}

std::string Utf8FromCp437(std::string_view cp437)
{
    std::string text;
    text.reserve(cp437.size() + cp437.size() / 2);
    const auto printable = [](char byte) { return byte >= 0x20 && byte < 0x7F; };
    for (std::size_t at = 0; at < cp437.size();) {
        // Printable ASCII is its own glyph, and by far the most of any text: each run goes in at once.
        std::size_t end = at;
        while (end < cp437.size() && printable(cp437[end]))
            ++end;
        text.append(cp437.data() + at, end - at);
        if (end == cp437.size()) break;
        AppendUtf8(text, Cp437ToUnicode(static_cast<std::uint8_t>(cp437[end])));
        at = end + 1;
    }
    return text;
}
