/*
 * Runs a table of single key presses through TranslateWebKey and checks the kind and code that
 * come back for each. A case gives the physical key, the key's name or the character it typed, and
 * the modifiers held, so the rows show which of these decides: the typed character for plain text,
 * for instance, or the name for a keypad key without Num Lock. The cases do not depend on one
 * another. Each becomes a test of its own, labelled through PrintTo and PrintedParamName.
 */
#include "platform/web/web_keys.h"

#include "support/param_names.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string_view>

namespace {

struct WebKeyCase {
    std::string_view Name;
    // The physical key, which need not match what is typed: KeyQ with a typed a must give a.
    std::string_view Code;
    std::string_view NamedKey; // KeyboardEvent.key when it names no character
    // 0 when the press gives no character; a case then rests on the code, the name and the
    // modifiers.
    char32_t Typed;
    unsigned Modifiers;
    WebKeyKind Kind;
    // A code page 437 character for Char and a scan code for Extended, both within a byte; 0 for
    // None and Break.
    std::uint8_t Result;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// WebKeyCase; without it the label would be built from the raw bytes of the case.
void PrintTo(const WebKeyCase& c, std::ostream* os) { *os << c.Name; }

constexpr unsigned Shift = WebShift, Ctrl = WebControl, Alt = WebAlt;

// clang-format off
constexpr WebKeyCase Cases[] = {
    {"Letter",                  "KeyB",        "",          U'b',  0,          WebKeyKind::Char,     'b'},
    {"ShiftedLetter",           "KeyN",        "",          U'N',  Shift,      WebKeyKind::Char,     'N'},
    {"LayoutDecidesTheLetter",  "KeyQ",        "",          U'a',  0,          WebKeyKind::Char,     'a'},
    {"AccentedLetterInCp437",   "Semicolon",   "",          U'\u00e9', 0,      WebKeyKind::Char,     0x82},
    {"CharacterOutsideCp437",   "KeyE",        "",          U'\u20ac', 0,      WebKeyKind::None,     0},
    {"Space",                   "Space",       "",          U' ',  0,          WebKeyKind::Char,     ' '},
    {"Enter",                   "Enter",       "Enter",     0,     0,          WebKeyKind::Char,     13},
    {"KeypadEnter",             "NumpadEnter", "Enter",     0,     0,          WebKeyKind::Char,     13},
    {"Escape",                  "Escape",      "Escape",    0,     0,          WebKeyKind::Char,     27},
    {"Backspace",               "Backspace",   "Backspace", 0,     0,          WebKeyKind::Char,     8},
    {"Tab",                     "Tab",         "Tab",       0,     0,          WebKeyKind::Char,     9},
    {"ShiftTab",                "Tab",         "Tab",       0,     Shift,      WebKeyKind::Extended, 15},
    {"Up",                      "ArrowUp",     "ArrowUp",   0,     0,          WebKeyKind::Extended, 72},
    {"Down",                    "ArrowDown",   "ArrowDown", 0,     0,          WebKeyKind::Extended, 80},
    {"PageDown",                "PageDown",    "PageDown",  0,     0,          WebKeyKind::Extended, 81},
    {"CtrlHome",                "Home",        "Home",      0,     Ctrl,       WebKeyKind::Extended, 119},
    {"AltEnd",                  "End",         "End",       0,     Alt,        WebKeyKind::Extended, 159},
    {"F1",                      "F1",          "F1",        0,     0,          WebKeyKind::Extended, 59},
    {"F7ChoosesIssueOne",       "F7",          "F7",        0,     0,          WebKeyKind::Extended, 65},
    {"ShiftF7",                 "F7",          "F7",        0,     Shift,      WebKeyKind::Extended, 90},
    {"F12",                     "F12",         "F12",       0,     0,          WebKeyKind::Extended, 134},
    {"KeypadWithoutNumLock",    "Numpad8",     "ArrowUp",   0,     0,          WebKeyKind::Extended, 72},
    {"KeypadDigit",             "Numpad8",     "",          U'8',  0,          WebKeyKind::Char,     '8'},
    {"CtrlLetter",              "KeyA",        "",          U'a',  Ctrl,       WebKeyKind::Char,     1},
    {"CtrlC",                   "KeyC",        "",          U'c',  Ctrl,       WebKeyKind::Break,    0},
    {"CtrlShiftC",              "KeyC",        "",          U'C',  Ctrl|Shift, WebKeyKind::Break,    0},
    {"CtrlBreak",               "Pause",       "Pause",     0,     Ctrl,       WebKeyKind::Break,    0},
    {"AltLetterGivesItsScan",   "KeyB",        "",          U'b',  Alt,        WebKeyKind::Extended, 48},
    {"AltDigit",                "Digit1",      "",          U'1',  Alt,        WebKeyKind::Extended, 120},
    {"AltGraphTypes",           "KeyQ",        "",          U'@',  Ctrl|Alt,   WebKeyKind::Char,     '@'},
    {"ModifierAlone",           "ShiftLeft",   "Shift",     0,     Shift,      WebKeyKind::None,     0},
    {"DeadKey",                 "BracketLeft", "Dead",      0,     0,          WebKeyKind::None,     0},
    {"UnknownKey",              "LaunchMail",  "LaunchMail",0,     0,          WebKeyKind::None,     0},
};
// clang-format on

class WebKeys : public ::testing::TestWithParam<WebKeyCase> {};

TEST_P(WebKeys, GiveWhatThePcKeyboardGives)
{
    const WebKeyCase& c = GetParam();
    // Characters outside ASCII are translated: a typed U+00E9 must come back as byte 0x82, and
    // U+20AC, which has no place in the code page, as None with 0.
    const WebKey key = TranslateWebKey(c.Code, c.NamedKey, c.Typed, c.Modifiers);
    EXPECT_EQ(static_cast<int>(key.Kind), static_cast<int>(c.Kind));
    EXPECT_EQ(key.Code, c.Result);
}

// The names must stay distinct, since GoogleTest refuses two cases of a suite with the same label;
// letters and digits pass through NameFromText unchanged, so CtrlC is labelled CtrlC.
INSTANTIATE_TEST_SUITE_P(Table, WebKeys, ::testing::ValuesIn(Cases), PrintedParamName{});

} // namespace
