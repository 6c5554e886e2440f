/*
 * Checks how ReadCommandKey turns typed keys, pointer movement, the wheel and the mouse buttons
 * into one stream of command codes. A test starts a headless machine with StartMachine, scripts
 * its input in order, and then reads through RunScripted, which plays the script to the real loop
 * in virtual time. Hooks, mouse sensitivity and the key click are globals, so tests change them
 * after StartMachine has run, and InitInput is what puts the hooks back.
 */
#include "toolkit/command_keys.h"

#include "platform/pc/console.h"
#include "platform/pc/machine_memory.h"
#include "support/headless_screen.h"
#include "toolkit/screen_writing.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// The reset comes first because it decides whether a mouse driver is there. InitInput comes last:
// the tests below expect MousePresent and the hooks to be settled once it has run.
void StartMachine(bool mouse)
{
    ResetHeadless(DisplayAdapter::Vga, mouse);
    StartConsole();
    InitScreenWriting();
    InitInput();
}

// Reads Count commands through the real loop on what has been scripted.
std::vector<int> ReadCommands(int count)
{
    std::vector<int> keys;
    // The lambda fills keys by reference, so the caller can compare the number and the order of
    // the commands in one go.
    RunScripted(
        [&] {
            for (int i = 0; i < count; ++i)
                keys.push_back(ReadCommandKey());
        },
        false);
    return keys;
}

// A non-zero Char is scripted as a plain key and comes back unchanged; with Char 0 the Scan is
// scripted instead. Mapped scans up to 127 give scan + 128, so F1 is 59 + 128 = 187. From 128 to
// 140 they give scan + 6, so 140 becomes 146.
struct KeyCase {
    const char* Name;
    std::uint8_t Char; // 0: extended, with Scan
    std::uint8_t Scan;
    int Expected; // -1: dropped, the next key ('x') comes instead
};

// GoogleTest finds PrintTo by argument-dependent lookup and shows the case's name in failures
// instead of the struct's raw bytes.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.Name; }

class CommandKeyTable : public ::testing::TestWithParam<KeyCase> {};

TEST_P(CommandKeyTable, MapsEachKeyClass)
{
    const KeyCase& c = GetParam();
    StartMachine(false);
    if (c.Char != 0)
        ScriptKey(c.Char);
    else
        ScriptExtendedKey(c.Scan);
    // Follows the key in each case, so that a dropped key still lets the read end, with 'x' as its
    // result.
    ScriptKey('x');
    const std::vector<int> keys = ReadCommands(1);
    // Must be an ASSERT: the next line indexes the vector, which would be undefined on an empty
    // one.
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0], c.Expected == -1 ? 'x' : c.Expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Keys, CommandKeyTable, ::testing::Values(
    KeyCase{"Letter",        'a', 0,   'a'},
    KeyCase{"Enter",         13,  0,   13},
    KeyCase{"Esc",           27,  0,   27},
    KeyCase{"TypedHighChar", 200, 0,   200},   // a typed 200 reads as Up: callers see only the code
    KeyCase{"ShiftTab",      0,   15,  143},
    KeyCase{"AltQ",          0,   16,  144},
    KeyCase{"AltL",          0,   38,  166},
    KeyCase{"AltM",          0,   50,  178},
    KeyCase{"F1",            0,   59,  187},
    KeyCase{"F10",           0,   68,  196},
    KeyCase{"Home",          0,   71,  199},
    KeyCase{"Up",            0,   72,  200},
    KeyCase{"PgUp",          0,   73,  201},
    KeyCase{"Left",          0,   75,  203},
    KeyCase{"Right",         0,   77,  205},
    KeyCase{"End",           0,   79,  207},
    KeyCase{"Down",          0,   80,  208},
    KeyCase{"PgDn",          0,   81,  209},
    KeyCase{"Del",           0,   83,  211},
    KeyCase{"Alt8",          0,   127, 255},
    KeyCase{"Alt9",          0,   128, 134},   // s + 6
    KeyCase{"F11",           0,   133, 139},
    KeyCase{"AltF12",        0,   140, 146},
    KeyCase{"CtrlUp",        0,   141, -1},    // dropped, the next key counts
    KeyCase{"CtrlSpace",     0,   3,   -1},
    KeyCase{"AltEnter",      0,   28,  -1},
    KeyCase{"KeypadFive",    0,   76,  -1},
    KeyCase{"Scan255",       0,   255, -1}),
    [](const auto& test) { return std::string(test.param.Name); });
// clang-format on

// The first and last scan code of each mapped range, and the codes just
// outside it.
// clang-format off
INSTANTIATE_TEST_SUITE_P(ScanBoundaries, CommandKeyTable, ::testing::Values(
    KeyCase{"Scan14",  0, 14,  -1},
    KeyCase{"Scan15",  0, 15,  143},
    KeyCase{"Scan16",  0, 16,  144},
    KeyCase{"Scan25",  0, 25,  153},
    KeyCase{"Scan26",  0, 26,  -1},
    KeyCase{"Scan29",  0, 29,  -1},
    KeyCase{"Scan30",  0, 30,  158},
    KeyCase{"Scan38",  0, 38,  166},
    KeyCase{"Scan39",  0, 39,  -1},
    KeyCase{"Scan43",  0, 43,  -1},
    KeyCase{"Scan44",  0, 44,  172},
    KeyCase{"Scan50",  0, 50,  178},
    KeyCase{"Scan51",  0, 51,  -1},
    KeyCase{"Scan58",  0, 58,  -1},
    KeyCase{"Scan59",  0, 59,  187},
    KeyCase{"Scan68",  0, 68,  196},
    KeyCase{"Scan69",  0, 69,  -1},
    KeyCase{"Scan70",  0, 70,  -1},
    KeyCase{"Scan71",  0, 71,  199},
    KeyCase{"Scan73",  0, 73,  201},
    KeyCase{"Scan74",  0, 74,  -1},
    KeyCase{"Scan75",  0, 75,  203},
    KeyCase{"Scan76",  0, 76,  -1},
    KeyCase{"Scan77",  0, 77,  205},
    KeyCase{"Scan78",  0, 78,  -1},
    KeyCase{"Scan79",  0, 79,  207},
    KeyCase{"Scan127", 0, 127, 255},
    KeyCase{"Scan128", 0, 128, 134},
    KeyCase{"Scan140", 0, 140, 146},
    KeyCase{"Scan141", 0, 141, -1}),
    [](const auto& test) { return std::string(test.param.Name); });
// clang-format on

TEST(CommandKeys, WithoutAMouseDriverNothingIsAsked)
{
    StartMachine(false);
    EXPECT_FALSE(MousePresent);
    // Interrupt vectors are four bytes long, so offset 0xCC is the entry of interrupt 0x33, the
    // mouse driver's. Its low byte is 0 when no driver is installed.
    EXPECT_EQ(SegmentBytes(VectorTableSegment)[0xCC], 0);
    ScriptMouseMove(10, 10);
    ScriptMouseMove(10, 20); // a terminal's report goes nowhere
    ScriptKey('k');
    // Ten rows down would be far past the dead zone with a mouse; here the typed key is the first
    // command.
    EXPECT_EQ(ReadCommands(1), std::vector<int>{'k'});
}

TEST(CommandKeys, MouseDriverIsFoundThroughItsVector)
{
    StartMachine(true);
    EXPECT_TRUE(MousePresent);
    EXPECT_EQ(MouseSensitivity, 1);
    // The start values differ from the expected ones, so the checks below show that ReadMouseState
    // wrote all three.
    std::uint8_t buttons = 9, column = 0, row = 0;
    // PlaceMouse counts from 1 and ReadMouseState from 0, so (40, 13) is read back as column 39,
    // row 12.
    PlaceMouse(40, 13);
    ReadMouseState(buttons, column, row);
    EXPECT_EQ(buttons, 0);
    EXPECT_EQ(column, 39);
    EXPECT_EQ(row, 12);
}

// Movement is measured from the rest position, row 12 and column 39 counted from 0. Rows 13 and 14
// give nothing and row 15 gives MouseDown, while row 11 already gives MouseUp, so the dead zone is
// lopsided.
struct MoveCase {
    const char* Name;
    int Columns, Rows; // terminal pointer movement in cells
    int Expected;      // -1: no command; the key 'k' comes instead
};

void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.Name; }

class MouseMoves : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MouseMoves, GiveArrowsPastTheDeadZone)
{
    const MoveCase& c = GetParam();
    StartMachine(true);
    ScriptMouseMove(30, 10); // where the terminal's pointer happens to be
    // Given relative to the first report, which sets the starting point and is not itself a
    // movement. ThreeRight thus goes from 30 to 33 and counts as three cells.
    ScriptMouseMove(30 + c.Columns, 10 + c.Rows);
    ScriptKey('k');
    EXPECT_EQ(ReadCommands(1), std::vector<int>{c.Expected == -1 ? 'k' : c.Expected});
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Moves, MouseMoves, ::testing::Values(
    MoveCase{"ThreeRowsDown", 0,  3,  MouseDown},
    MoveCase{"TwoRowsDown",   0,  2,  -1},
    MoveCase{"OneRowDown",    0,  1,  -1},
    MoveCase{"OneRowUp",      0,  -1, MouseUp},
    MoveCase{"ThreeRight",    3,  0,  MouseRight},
    MoveCase{"TwoRight",      2,  0,  -1},
    MoveCase{"OneLeft",       -1, 0,  MouseLeft},   // the rest column is 39: 38 is past 40 - 1
    MoveCase{"DownBeatsSide", 5,  3,  MouseDown}),
    [](const auto& test) { return std::string(test.param.Name); });
// clang-format on

TEST(CommandKeys, SensitivityWidensTheSidewaysDeadZone)
{
    StartMachine(true);
    // Set after StartMachine, which leaves it at 1. With 3 the limit on the right is 40 + 3 = 43;
    // four cells from the rest column make 39 + 4 = 43 and the fifth makes 44.
    MouseSensitivity = 3;
    ScriptMouseMove(30, 10);
    ScriptMouseMove(34, 10); // column 43: 3 past the middle, not more
    ScriptMouseMove(35, 10); // column 44
    EXPECT_EQ(ReadCommands(1), std::vector<int>{MouseRight});
}

TEST(CommandKeys, WheelNotchReadsAsUpOrDown)
{
    StartMachine(true);
    ScriptMouseWheel(false);
    ScriptMouseWheel(true);
    // One notch gives one command, in the order turned; the flag passed to ScriptMouseWheel is
    // true for up.
    EXPECT_EQ(ReadCommands(2), (std::vector<int>{MouseDown, MouseUp}));
}

TEST(CommandKeys, ButtonsGiveTheirCodesAfterTheWait)
{
    StartMachine(true);
    ScriptMouseButton(0, true, 30, 10);
    ScriptMouseButton(0, false, 30, 10, 150); // released during the wait
    ScriptMouseButton(2, true, 30, 10);
    ScriptMouseButton(2, false, 30, 10, 300);
    std::vector<std::int64_t> times;
    // Calls RunScripted directly instead of ReadCommands because the clock has to be read between
    // the two commands, inside the run.
    RunScripted(
        [&] {
            EXPECT_EQ(ReadCommandKey(), MouseLeftButton);
            times.push_back(VirtualNowMs());
            EXPECT_EQ(ReadCommandKey(), MouseRightButton);
            times.push_back(VirtualNowMs());
        },
        false);
    // A button command returns after a wait of 200 ms, so the second one ends at 200 + 200 = 400.
    EXPECT_EQ(times, (std::vector<std::int64_t>{200, 400}));
}

TEST(CommandKeys, ButtonStillHeldGivesItsCodeAgain)
{
    StartMachine(true);
    ScriptMouseButton(0, true, 30, 10);
    // The release at 300 ms falls inside the second wait: the button is still down when the first
    // command returns at 200, so a second one starts and ends at 400.
    ScriptMouseButton(0, false, 30, 10, 300);
    EXPECT_EQ(ReadCommands(2), (std::vector<int>{MouseLeftButton, MouseLeftButton}));
    EXPECT_EQ(VirtualNowMs(), 400);
}

TEST(CommandKeys, QuickClickBetweenTwoPollsStillCounts)
{
    StartMachine(true);
    ScriptMouseButton(2, true, 30, 10, 10);
    ScriptMouseButton(2, false, 30, 10, 10); // both in one terminal read
    ScriptKey('k');
    // The 'k' as second command shows that the click was remembered once and not repeated.
    EXPECT_EQ(ReadCommands(2), (std::vector<int>{MouseRightButton, 'k'}));
}

TEST(CommandKeys, BothButtonsTogetherGiveNothing)
{
    StartMachine(true);
    ScriptMouseButton(0, true, 30, 10, 10);
    ScriptMouseButton(2, true, 30, 10, 10); // at the same moment
    ScriptKey('k');
    EXPECT_EQ(ReadCommands(1), std::vector<int>{'k'});
}

TEST(CommandKeys, DisplacementBeatsAButtonInTheSamePass)
{
    StartMachine(true);
    ScriptMouseMove(30, 10);
    // The press carries its own position, so a single report brings both a button and a movement
    // of three rows, enough to leave the dead zone.
    ScriptMouseButton(0, true, 30, 13); // pressed three rows lower
    EXPECT_EQ(ReadCommands(1), std::vector<int>{MouseDown});
    EXPECT_EQ(VirtualNowMs(), 200) << "the button's wait still ran";
}

TEST(CommandKeys, KeyTypedDuringAMouseCommandWaitsForTheNextCall)
{
    StartMachine(true);
    ScriptMouseButton(0, true, 30, 10);
    ScriptKey('q', 100); // typed during the button's wait
    ScriptMouseButton(0, false, 30, 10, 150);
    // The key stays queued: it neither cuts the button command short nor gets lost.
    EXPECT_EQ(ReadCommands(2), (std::vector<int>{MouseLeftButton, 'q'}));
}

TEST(CommandKeys, KeyHookMayReplaceTheCommand)
{
    StartMachine(false);
    // The hook changes the command through its reference. Scan 72 arrives as 72 + 128 = 200, which
    // is CommandUp.
    InputKeyHook = [](CommandKey& key) {
        if (key == CommandUp) key = 0;
    };
    ScriptExtendedKey(72);
    ScriptKey('z');
    // A command set to 0 by the hook is handed to the caller as 0 and not skipped, so it uses up
    // one read.
    EXPECT_EQ(ReadCommands(2), (std::vector<int>{0, 'z'}));
    InitInput();
    // InitInput installs a hook that does nothing rather than a null pointer.
    EXPECT_EQ(InputKeyHook != nullptr, true);
}

// Lives outside the test so that the hook's lambda can count without capturing.
int IdleCalls = 0;

TEST(CommandKeys, IdleHookRunsOnEveryPassOfTheWait)
{
    StartMachine(true);
    IdleCalls = 0;
    InputIdleHook = [] { ++IdleCalls; };
    ScriptMouseMove(30, 10);
    // One row is within the dead zone, so no command comes of it and the wait goes on until the
    // key.
    ScriptMouseMove(30, 11);
    ScriptKey('k');
    EXPECT_EQ(ReadCommands(1), std::vector<int>{'k'});
    // A lower bound, because the exact number of passes depends on how the loop and the script
    // interleave.
    EXPECT_GE(IdleCalls, 3);
    InitInput();
    ScriptKey('k');
    IdleCalls = 0;
    ReadCommands(1);
    EXPECT_EQ(IdleCalls, 0) << "start-up puts the do-nothing hooks back";
}

TEST(CommandKeys, MouseIsReportedOnlyWhileCommandsAreRead)
{
    StartMachine(true);
    // ScriptCall runs its check at this point of the script, before 'k' is delivered and while
    // ReadCommandKey is waiting.
    ScriptCall([] { EXPECT_TRUE(MouseReportingAtLastWait()); });
    ScriptKey('k');
    ScriptCall([] { EXPECT_FALSE(MouseReportingAtLastWait()); });
    ScriptKey('j');
    RunScripted(
        [] {
            EXPECT_EQ(ReadCommandKey(), 'k');
            // Polls with the plain console call until 'j' arrives, so that the second scripted
            // check looks at a wait outside ReadCommandKey.
            while (!KeyWaiting()) {
            }
            EXPECT_EQ(ReadKeyChar(), 'j');
        },
        false);
}

TEST(CommandKeys, KeyClickSoundsOnlyWhenSwitchedOn)
{
    StartMachine(false);
    ScriptKey('a');
    ReadCommands(1);
    EXPECT_TRUE(RecordedTones().empty());
    KeyClickOn = true;
    ScriptKey('b');
    ReadCommands(1);
    EXPECT_FALSE(RecordedTones().empty());
    // The switch is a global, so it is put back for whatever runs next in the same process.
    KeyClickOn = false;
}

} // namespace
