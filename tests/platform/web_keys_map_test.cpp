// Every key of the browser's map, in every shift state, against the scan
// codes and characters of the PC's keyboard as its BIOS gives them, written
// out here on their own rather than taken from the program's table.
#include "platform/web/web_keys.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

namespace {

// Modifier bits, joined with | in the calls below; a modifier argument of 0 is the bare key.
constexpr unsigned Shift = WebShift, Ctrl = WebControl, Alt = WebAlt;

// Keys that type nothing: the scan code plain, with Shift, with Ctrl, with Alt.
struct ExtendedRow {
    // Passed twice by the test, as the key's code and as the key it names, since these keys type
    // no character and the two strings agree.
    std::string_view Code;
    // Scan codes expected without a modifier and with one. The cursor keys keep their code under
    // Shift (Home is 71 both times), while the function keys change it (F1 goes from 59 to 84).
    int Plain, Shifted, Control, Alternate;
};

// clang-format off
constexpr ExtendedRow ExtendedRows[] = {
    {"Home",       71,  71, 119, 151},
    {"ArrowUp",    72,  72, 141, 152},
    {"PageUp",     73,  73, 132, 153},
    {"ArrowLeft",  75,  75, 115, 155},
    {"ArrowRight", 77,  77, 116, 157},
    {"End",        79,  79, 117, 159},
    {"ArrowDown",  80,  80, 145, 160},
    {"PageDown",   81,  81, 118, 161},
    {"Insert",     82,  82, 146, 162},
    {"Delete",     83,  83, 147, 163},
    {"F1",         59,  84,  94, 104},
    {"F2",         60,  85,  95, 105},
    {"F3",         61,  86,  96, 106},
    {"F4",         62,  87,  97, 107},
    {"F5",         63,  88,  98, 108},
    {"F6",         64,  89,  99, 109},
    {"F7",         65,  90, 100, 110},
    {"F8",         66,  91, 101, 111},
    {"F9",         67,  92, 102, 112},
    {"F10",        68,  93, 103, 113},
    {"F11",       133, 135, 137, 139},
    {"F12",       134, 136, 138, 140},
};

// Keys that type a character: the character they stand for on a US layout,
// the scan code Alt gives (0: none), and what Ctrl gives (0: nothing).
struct TypingRow {
    std::string_view Code;
    char32_t Typed;
    int AltScan;
    int ControlChar;
};

// For a letter the Ctrl code is its place in the alphabet: q is the 17th letter, so Ctrl gives 17,
// while its Alt scan code is 16. The 0 for KeyC does not mean that Ctrl gives nothing; the loop
// skips that row's Ctrl check, and the break test covers it. IntlBackslash and the keypad rows
// have 0 twice, so both Alt and Ctrl must give no key.
constexpr TypingRow TypingRows[] = {
    {"Digit1", U'1', 120, 0}, {"Digit2", U'2', 121, 0}, {"Digit3", U'3', 122, 0}, {"Digit4", U'4', 123, 0},
    {"Digit5", U'5', 124, 0}, {"Digit6", U'6', 125, 0}, {"Digit7", U'7', 126, 0}, {"Digit8", U'8', 127, 0},
    {"Digit9", U'9', 128, 0}, {"Digit0", U'0', 129, 0}, {"Minus",  U'-', 130, 31}, {"Equal", U'=', 131, 0},
    {"KeyQ", U'q', 16, 17}, {"KeyW", U'w', 17, 23}, {"KeyE", U'e', 18,  5}, {"KeyR", U'r', 19, 18},
    {"KeyT", U't', 20, 20}, {"KeyY", U'y', 21, 25}, {"KeyU", U'u', 22, 21}, {"KeyI", U'i', 23,  9},
    {"KeyO", U'o', 24, 15}, {"KeyP", U'p', 25, 16}, {"BracketLeft", U'[', 26, 27}, {"BracketRight", U']', 27, 29},
    {"KeyA", U'a', 30,  1}, {"KeyS", U's', 31, 19}, {"KeyD", U'd', 32,  4}, {"KeyF", U'f', 33,  6},
    {"KeyG", U'g', 34,  7}, {"KeyH", U'h', 35,  8}, {"KeyJ", U'j', 36, 10}, {"KeyK", U'k', 37, 11},
    {"KeyL", U'l', 38, 12}, {"Semicolon", U';', 39, 0}, {"Quote", U'\'', 40, 0}, {"Backquote", U'`', 41, 0},
    {"Backslash", U'\\', 43, 28},
    {"KeyZ", U'z', 44, 26}, {"KeyX", U'x', 45, 24}, {"KeyC", U'c', 46, 0 /* Ctrl-C breaks */},
    {"KeyV", U'v', 47, 22}, {"KeyB", U'b', 48,  2}, {"KeyN", U'n', 49, 14}, {"KeyM", U'm', 50, 13},
    {"Comma", U',', 51, 0}, {"Period", U'.', 52, 0}, {"Slash", U'/', 53, 0},
    {"IntlBackslash", U'<', 0, 0},
    {"Numpad0", U'0', 0, 0}, {"Numpad1", U'1', 0, 0}, {"Numpad2", U'2', 0, 0}, {"Numpad3", U'3', 0, 0},
    {"Numpad4", U'4', 0, 0}, {"Numpad5", U'5', 0, 0}, {"Numpad6", U'6', 0, 0}, {"Numpad7", U'7', 0, 0},
    {"Numpad8", U'8', 0, 0}, {"Numpad9", U'9', 0, 0}, {"NumpadDecimal", U'.', 0, 0},
    {"NumpadMultiply", U'*', 0, 0}, {"NumpadSubtract", U'-', 0, 0}, {"NumpadAdd", U'+', 0, 0},
    {"NumpadDivide", U'/', 0, 0},
};

// Keys whose character is their own whatever the layout.
struct FixedRow {
    std::string_view Code;
    // Enter and NumpadEnter differ in Code but share this name, and must give the same results.
    std::string_view NamedKey;
    int Char;
    // 0 means that Alt gives no key, as for Space; the test then expects the kind None as well as
    // the code 0.
    int AltScan;
    int ControlChar;
};

constexpr FixedRow FixedRows[] = {
    {"Escape",      "Escape",    27,  1,  27},
    {"Backspace",   "Backspace",  8, 14, 127},
    {"Enter",       "Enter",     13, 28,  10},
    {"NumpadEnter", "Enter",     13, 28,  10},
    {"Space",       " ",         32,  0,  32},
};

// The keypad without Num Lock: the key it names, and the scan codes of that key.
struct KeypadRow {
    std::string_view Code;
    std::string_view NamedKey;
    int Plain, Control, Alternate;
};

// The numbers match those of the named key in ExtendedRows, so a keypad key must follow its name
// here and not its digit: Numpad7 named Home gives 71, whereas in TypingRows it types 7.
constexpr KeypadRow KeypadRows[] = {
    {"Numpad7", "Home",       71, 119, 151},
    {"Numpad8", "ArrowUp",    72, 141, 152},
    {"Numpad9", "PageUp",     73, 132, 153},
    {"Numpad4", "ArrowLeft",  75, 115, 155},
    {"Numpad6", "ArrowRight", 77, 116, 157},
    {"Numpad1", "End",        79, 117, 159},
    {"Numpad2", "ArrowDown",  80, 145, 160},
    {"Numpad3", "PageDown",   81, 118, 161},
    {"Numpad0", "Insert",     82, 146, 162},
    {"NumpadDecimal", "Delete", 83, 147, 163},
};
// clang-format on

::testing::AssertionResult Gives(std::string_view code, std::string_view named, char32_t typed, unsigned modifiers,
                                 WebKeyKind kind, int result)
{
    // The result is returned and not asserted here, so that the EXPECT_TRUE around each call
    // reports the failure at its own line, with the key, the modifiers and both outcomes in the
    // message.
    const WebKey key = TranslateWebKey(code, named, typed, modifiers);
    if (key.Kind == kind && key.Code == result) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << code << " with modifiers " << modifiers << " gives kind "
                                         << static_cast<int>(key.Kind) << " code " << int{key.Code} << ", not kind "
                                         << static_cast<int>(kind) << " code " << result;
}

constexpr WebKeyKind Ext = WebKeyKind::Extended, Chr = WebKeyKind::Char, None = WebKeyKind::None;

} // namespace

TEST(WebKeyMap, EveryExtendedKeyGivesItsScanCodeInEachShiftState)
{
    for (const ExtendedRow& row : ExtendedRows) {
        EXPECT_TRUE(Gives(row.Code, row.Code, 0, 0, Ext, row.Plain));
        EXPECT_TRUE(Gives(row.Code, row.Code, 0, Shift, Ext, row.Shifted));
        EXPECT_TRUE(Gives(row.Code, row.Code, 0, Ctrl, Ext, row.Control));
        EXPECT_TRUE(Gives(row.Code, row.Code, 0, Alt, Ext, row.Alternate));
        // Alt wins over Ctrl, Ctrl over Shift.
        EXPECT_TRUE(Gives(row.Code, row.Code, 0, Ctrl | Alt, Ext, row.Alternate));
        EXPECT_TRUE(Gives(row.Code, row.Code, 0, Ctrl | Shift, Ext, row.Control));
    }
}

TEST(WebKeyMap, EveryTypingKeyTypesTheLayoutsCharacterAndGivesItsAltScanAndCtrlCode)
{
    for (const TypingRow& row : TypingRows) {
        // The typed character is handed in as the layout produced it, with no named key; each one
        // in the table is ASCII, so the expected code is the character's own value.
        EXPECT_TRUE(Gives(row.Code, "", row.Typed, 0, Chr, static_cast<int>(row.Typed)));
        // One column supplies both expectations: KeyB has 48 and must be Extended 48, Numpad5 has
        // 0 and must be None with 0.
        EXPECT_TRUE(Gives(row.Code, "", row.Typed, Alt, row.AltScan != 0 ? Ext : None, row.AltScan));
        if (row.Code == "KeyC") continue; // Ctrl-C is the break, below
        EXPECT_TRUE(Gives(row.Code, "", row.Typed, Ctrl, row.ControlChar != 0 ? Chr : None, row.ControlChar));
    }
}

TEST(WebKeyMap, KeysOfTheirOwnCharacterTypeItOnAnyLayout)
{
    for (const FixedRow& row : FixedRows) {
        // Space is the one row here that comes with a character, as well as the name of a single
        // blank; the others pass no character and must do without one.
        const char32_t typed = row.Code == "Space" ? U' ' : 0;
        EXPECT_TRUE(Gives(row.Code, row.NamedKey, typed, 0, Chr, row.Char));
        EXPECT_TRUE(Gives(row.Code, row.NamedKey, typed, Shift, Chr, row.Char));
        EXPECT_TRUE(Gives(row.Code, row.NamedKey, typed, Alt, row.AltScan != 0 ? Ext : None, row.AltScan));
        EXPECT_TRUE(Gives(row.Code, row.NamedKey, typed, Ctrl, Chr, row.ControlChar));
    }
}

TEST(WebKeyMap, TheKeypadWithoutNumLockGivesTheCursorKeysItNames)
{
    for (const KeypadRow& row : KeypadRows) {
        EXPECT_TRUE(Gives(row.Code, row.NamedKey, 0, 0, Ext, row.Plain));
        EXPECT_TRUE(Gives(row.Code, row.NamedKey, 0, Ctrl, Ext, row.Control));
        EXPECT_TRUE(Gives(row.Code, row.NamedKey, 0, Alt, Ext, row.Alternate));
    }
}

TEST(WebKeyMap, TabAndTheBreakKeys)
{
    EXPECT_TRUE(Gives("Tab", "Tab", 0, 0, Chr, 9));
    // Tab is a character only when bare; each modifier turns it into an extended key with a code
    // of its own.
    EXPECT_TRUE(Gives("Tab", "Tab", 0, Shift, Ext, 15));
    EXPECT_TRUE(Gives("Tab", "Tab", 0, Ctrl, Ext, 148));
    EXPECT_TRUE(Gives("Tab", "Tab", 0, Alt, Ext, 165));
    for (const std::string_view code : {"KeyC", "Pause", "Cancel"}) {
        // Break carries code 0, so Ctrl with KeyC must not come out as character 3, which the
        // pattern of the other letters would give.
        EXPECT_TRUE(Gives(code, "", U'c', Ctrl, WebKeyKind::Break, 0));
        EXPECT_TRUE(Gives(code, "", U'C', Ctrl | Shift, WebKeyKind::Break, 0));
    }
    // No character is typed here, which matters: Ctrl and Alt together with one count as typing,
    // as the @ case in web_keys_test.cpp expects.
    EXPECT_TRUE(Gives("KeyC", "", 0, Ctrl | Alt, Ext, 46)); // Alt wins: not a break
}
