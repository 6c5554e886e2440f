/*
 * Turns one command-line string into a list of key presses. ParseKeyNames cuts the string at
 * blanks and hands each piece to KeyFromToken, which tries the name table first and single
 * characters second. A table key has a character code in its first half or a number in its second,
 * the other half being zero. The first piece that is neither throws, so no partial list comes
 * back.
 */
#include "tools/qvl/key_names.h"

#include "platform/charsets/cp437.h"
#include "platform/charsets/utf8.h"
#include "tools/qvl/command_line.h"
#include "tools/qvl/text_output.h"

#include <string>
#include <strings.h>

namespace {

struct NamedKey {
    std::string_view Name;
    BatchKey Key;
};

// clang-format off
constexpr NamedKey NamedKeys[] = {
    {"Enter",    {13, 0}},
    {"Return",   {13, 0}},
    {"Esc",      {27, 0}},
    {"Escape",   {27, 0}},
    {"Space",    {32, 0}},
    {"Tab",      {9, 0}},
    {"Home",     {0, 71}},
    {"Up",       {0, 72}},
    {"PgUp",     {0, 73}},
    {"PageUp",   {0, 73}},
    {"Left",     {0, 75}},
    {"Right",    {0, 77}},
    {"End",      {0, 79}},
    {"Down",     {0, 80}},
    {"PgDn",     {0, 81}},
    {"PageDown", {0, 81}},
    {"F1",       {0, 59}},
    {"F2",       {0, 60}},
    {"F3",       {0, 61}},
    {"F4",       {0, 62}},
    {"F5",       {0, 63}},
    {"F6",       {0, 64}},
    {"F7",       {0, 65}},
    {"F8",       {0, 66}},
    {"F9",       {0, 67}},
    {"F10",      {0, 68}},
    {"F11",      {0, 133}},
    {"F12",      {0, 134}},
};
// clang-format on

// One character typed as UTF-8, or 0 when Token is not exactly one.
char32_t SingleCharacter(std::string_view token)
{
    // The decoded length must cover the whole token: "ab" decodes to a with length 1 of 2 bytes,
    // so it counts as 0.
    const Utf8Character c = DecodeUtf8At(token, 0);
    return c.Length == token.size() ? c.Value : 0;
}

BatchKey KeyFromToken(std::string_view token)
{
    // The sizes must agree as well, since strncasecmp compares only the token's length: without
    // that, "E" would match Enter instead of typing the letter.
    for (const NamedKey& named : NamedKeys)
        if (token.size() == named.Name.size() && strncasecmp(token.data(), named.Name.data(), token.size()) == 0)
            return named.Key;
    if (const char32_t c = SingleCharacter(token); c != 0) {
        if (c < 0x80 && c >= 0x20) return {static_cast<std::uint8_t>(c), 0};
        // Beyond ASCII the key is the code page 437 byte, so é types 130; 0 means there is no such
        // byte.
        if (const std::uint8_t code = UnicodeToCp437(c); code != 0) return {code, 0};
    }
    throw UsageError{"no key \"" + PrintableUtf8(token) +
                     "\": give single characters or Enter, Esc, Space, Tab, Up, Down, Left, Right, PgUp, PgDn, "
                     "Home, End, F1 to F12"};
}

} // namespace

std::vector<BatchKey> ParseKeyNames(std::string_view names)
{
    std::vector<BatchKey> keys;
    std::size_t i = 0;
    while (i < names.size()) {
        while (i < names.size() && (names[i] == ' ' || names[i] == '\t' || names[i] == '\n'))
            ++i;
        std::size_t end = i;
        while (end < names.size() && names[end] != ' ' && names[end] != '\t' && names[end] != '\n')
            ++end;
        if (end > i) keys.push_back(KeyFromToken(names.substr(i, end - i)));
        i = end;
    }
    return keys;
}
