/*
 * Maps one key press to a character, a scan code or a break. TranslateWebKey tries the cases in a
 * fixed order: break, keys that type nothing, Tab, then keys that type, where the modifiers choose
 * between scan code, control character and plain character. Both tables are constant and nothing
 * is kept between calls. A press with no counterpart comes back as a default WebKey, of kind None.
 */
#include "platform/web/web_keys.h"

#include "platform/charsets/cp437.h"

namespace {

// ---------------------------------------------------------------------------
// Tables
// ---------------------------------------------------------------------------

// Keys that type no character: the BIOS's scan code in each shift state, as
// the terminal's decoder gives them. With several modifiers Alt wins, then Ctrl.
struct ExtendedKey {
    std::string_view Code;
    // The order must match the table's columns: F1 gives 59 alone, 84 with Shift, 94 with Ctrl and
    // 104 with Alt.
    std::uint8_t Plain, Shifted, Control, Alternate;
};

// clang-format off
constexpr ExtendedKey ExtendedKeys[] = {
    //                  plain shift ctrl  alt
    {"ArrowUp",           72,   72,  141,  152},
    {"ArrowDown",         80,   80,  145,  160},
    {"ArrowLeft",         75,   75,  115,  155},
    {"ArrowRight",        77,   77,  116,  157},
    {"Home",              71,   71,  119,  151},
    {"End",               79,   79,  117,  159},
    {"PageUp",            73,   73,  132,  153},
    {"PageDown",          81,   81,  118,  161},
    {"Insert",            82,   82,  146,  162},
    {"Delete",            83,   83,  147,  163},
    {"F1",                59,   84,   94,  104},
    {"F2",                60,   85,   95,  105},
    {"F3",                61,   86,   96,  106},
    {"F4",                62,   87,   97,  107},
    {"F5",                63,   88,   98,  108},
    {"F6",                64,   89,   99,  109},
    {"F7",                65,   90,  100,  110},
    {"F8",                66,   91,  101,  111},
    {"F9",                67,   92,  102,  112},
    {"F10",               68,   93,  103,  113},
    {"F11",              133,  135,  137,  139},
    {"F12",              134,  136,  138,  140},
};
// clang-format on

// Keys that type a character. The character comes from the user's layout;
// the table gives the key's scan code, which Alt with the key reports
// instead, and the character of the keys whose character is fixed.
struct TypingKey {
    std::string_view Code;
    std::uint8_t AltScan; // 0: Alt gives the character
    std::uint8_t Char;    // 0: the layout's
    // 0 means that Ctrl with the key gives nothing, as for Digit1; KeyA gives 1 and Backspace 127.
    std::uint8_t ControlChar;
};

// clang-format off
constexpr TypingKey TypingKeys[] = {
    {"Escape",        1,  27,  27},
    {"Backspace",    14,   8, 127},
    {"Enter",        28,  13,  10},
    {"NumpadEnter",  28,  13,  10},
    {"Space",         0, ' ', ' '},
    {"Digit1",      120,   0,   0},
    {"Digit2",      121,   0,   0},
    {"Digit3",      122,   0,   0},
    {"Digit4",      123,   0,   0},
    {"Digit5",      124,   0,   0},
    {"Digit6",      125,   0,   0},
    {"Digit7",      126,   0,   0},
    {"Digit8",      127,   0,   0},
    {"Digit9",      128,   0,   0},
    {"Digit0",      129,   0,   0},
    {"Minus",       130,   0,  31},
    {"Equal",       131,   0,   0},
    {"KeyQ",         16,   0,  17},
    {"KeyW",         17,   0,  23},
    {"KeyE",         18,   0,   5},
    {"KeyR",         19,   0,  18},
    {"KeyT",         20,   0,  20},
    {"KeyY",         21,   0,  25},
    {"KeyU",         22,   0,  21},
    {"KeyI",         23,   0,   9},
    {"KeyO",         24,   0,  15},
    {"KeyP",         25,   0,  16},
    {"BracketLeft",  26,   0,  27},
    {"BracketRight", 27,   0,  29},
    {"KeyA",         30,   0,   1},
    {"KeyS",         31,   0,  19},
    {"KeyD",         32,   0,   4},
    {"KeyF",         33,   0,   6},
    {"KeyG",         34,   0,   7},
    {"KeyH",         35,   0,   8},
    {"KeyJ",         36,   0,  10},
    {"KeyK",         37,   0,  11},
    {"KeyL",         38,   0,  12},
    {"Semicolon",    39,   0,   0},
    {"Quote",        40,   0,   0},
    {"Backquote",    41,   0,   0},
    {"Backslash",    43,   0,  28},
    {"KeyZ",         44,   0,  26},
    {"KeyX",         45,   0,  24},
    {"KeyC",         46,   0,   3},
    {"KeyV",         47,   0,  22},
    {"KeyB",         48,   0,   2},
    {"KeyN",         49,   0,  14},
    {"KeyM",         50,   0,  13},
    {"Comma",        51,   0,   0},
    {"Period",       52,   0,   0},
    {"Slash",        53,   0,   0},
    {"IntlBackslash", 0,   0,   0},
    {"NumpadMultiply", 0,  0,   0},
    {"NumpadSubtract", 0,  0,   0},
    {"NumpadAdd",     0,   0,   0},
    {"NumpadDivide",  0,   0,   0},
    {"NumpadDecimal", 0,   0,   0},
    {"Numpad0",       0,   0,   0},
    {"Numpad1",       0,   0,   0},
    {"Numpad2",       0,   0,   0},
    {"Numpad3",       0,   0,   0},
    {"Numpad4",       0,   0,   0},
    {"Numpad5",       0,   0,   0},
    {"Numpad6",       0,   0,   0},
    {"Numpad7",       0,   0,   0},
    {"Numpad8",       0,   0,   0},
    {"Numpad9",       0,   0,   0},
};
// clang-format on

constexpr std::uint8_t BackTabScan = 15, ControlTabScan = 148, AltTabScan = 165;

// A table row with too few numbers would still compile, its missing fields being zero; the
// static_assert on this function turns such a row into a build error.
constexpr bool ExtendedScansNeverZero()
{
    for (const ExtendedKey& key : ExtendedKeys)
        if (key.Plain == 0 || key.Shifted == 0 || key.Control == 0 || key.Alternate == 0) return false;
    return true;
}
static_assert(ExtendedScansNeverZero());

// Compares whole names, case included, and returns a pointer into the constant table, or null.
// TranslateWebKey looks up both physical codes and, for the keypad, key names with it.
const ExtendedKey* FindExtended(std::string_view code)
{
    for (const ExtendedKey& key : ExtendedKeys)
        if (key.Code == code) return &key;
    return nullptr;
}

const TypingKey* FindTyping(std::string_view code)
{
    for (const TypingKey& key : TypingKeys)
        if (key.Code == code) return &key;
    return nullptr;
}

constexpr WebKey Extended(std::uint8_t scan) { return {WebKeyKind::Extended, scan}; }
constexpr WebKey Char(std::uint8_t ch) { return {WebKeyKind::Char, ch}; }

} // namespace

WebKey TranslateWebKey(std::string_view code, std::string_view namedKey, char32_t typed, unsigned modifiers)
{
    const bool shift = (modifiers & WebShift) != 0;
    const bool control = (modifiers & WebControl) != 0;
    const bool alt = (modifiers & WebAlt) != 0;
    // AltGr arrives as Ctrl and Alt together, with the character it types.
    const bool altGraph = control && alt && typed >= ' ';

    // Tested before the tables, as KeyC also has a typing row and would otherwise come out as
    // character 3. Shift makes no difference; with Alt held the press goes on to the tables.
    if (control && !alt && (code == "KeyC" || code == "Pause" || code == "Cancel")) return {WebKeyKind::Break, 0};

    // The keypad without Num Lock names the cursor key it stands for.
    const ExtendedKey* extended = FindExtended(code);
    // Numpad7 named "Home" with no character gives scan 71; with Num Lock it types '7' and is left
    // to the typing table. NumpadEnter goes there too, since "Enter" has no extended row.
    if (extended == nullptr && code.starts_with("Numpad") && typed == 0) extended = FindExtended(namedKey);
    if (extended != nullptr) {
        if (alt) return Extended(extended->Alternate);
        if (control) return Extended(extended->Control);
        return Extended(shift ? extended->Shifted : extended->Plain);
    }

    // Tab stands in neither table because it is a character alone, 9, but a scan code with a
    // modifier: 15 with Shift, 148 with Ctrl, 165 with Alt.
    if (code == "Tab") {
        if (alt) return Extended(AltTabScan);
        if (control) return Extended(ControlTabScan);
        return shift ? Extended(BackTabScan) : Char(9);
    }

    const TypingKey* key = FindTyping(code);
    if (key == nullptr) return {};
    // AltGr passes by this test and the next: Ctrl+Alt+KeyQ typing '@' gives that character, while
    // the same keys with no character give scan 16, Alt winning over Ctrl.
    if (alt && !altGraph) return key->AltScan != 0 ? Extended(key->AltScan) : WebKey{};
    if (control && !altGraph) return key->ControlChar != 0 ? Char(key->ControlChar) : WebKey{};
    // The fixed character goes before the layout's, since keys such as Enter and Escape arrive
    // with a name and typed 0.
    if (key->Char != 0) return Char(key->Char);
    // A result of 0 is taken as having no CP437 counterpart, and the press is dropped rather than
    // passed on as character 0.
    const std::uint8_t ch = UnicodeToCp437(typed);
    return ch != 0 ? Char(ch) : WebKey{};
}
