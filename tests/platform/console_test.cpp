/*
 * Runs the PC console layer on a simulated machine with a virtual clock: screen, colour, keyboard,
 * delays, tones, program end and BIOS video calls. A test resets the machine for one adapter,
 * starts the console, scripts keys or a break with optional arrival times, and then runs a lambda
 * through RunScripted. That lambda may be cut short by a break or a program end, so what it found
 * is kept in outer variables or read back from the run's outcome, the captured output, the
 * recorded tones and the clock. Those belong to the machine as a whole, so a test that runs twice
 * resets in between.
 */
#include "platform/pc/console.h"

#include "platform/pc/keyboard_queue.h"
#include "platform/pc/machine_memory.h"
#include "platform/pc/program.h"
#include "platform/pc/registers.h"
#include "platform/pc/speaker.h"
#include "platform/pc/video_adapter.h"
#include "support/headless_screen.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

// Gives each test its own freshly reset VGA machine, so times can be checked as absolute values
// counted from 0.
class Console : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // The adapter must be chosen before the console starts, because the video mode and text
        // segment depend on it.
        ResetHeadless(DisplayAdapter::Vga);
        StartConsole();
    }
};

// ---- Screen and colour -------------------------------------------------------

class ClearScreenOn : public ::testing::TestWithParam<DisplayAdapter> {};

// Runs once for each adapter, because the colour and monochrome pages lie in different segments
// and the clear must reach the right one.
TEST_P(ClearScreenOn, FillsWithTheConsoleColourAndHomesTheCursor)
{
    ResetHeadless(GetParam());
    StartConsole();
    // Mode 7 is the monochrome text mode, with its own segment.
    const std::uint16_t segment = CurrentVideoState().Mode == 7 ? MonoTextSegment : ColourTextSegment;
    std::uint8_t* page = SegmentBytes(segment);
    // A cell is two bytes, the character and then its attribute. Filling the page with 'x' in
    // 0x4F, unlike the expected result in both bytes, makes any cell the clear misses show up.
    for (int i = 0; i < TextColumns * TextRows; ++i) {
        page[2 * i] = 'x';
        page[2 * i + 1] = 0x4F;
    }
    // The cursor is moved away from the corner first, otherwise the homing check below would prove
    // nothing.
    SetCursorPosition(20, 10);

    // Background 1 goes to bits 4-6 and foreground 14 to bits 0-3: 1 * 16 + 14 = 0x1E, the
    // attribute expected in every cell.
    SetConsoleBackground(1);
    SetConsoleForeground(14);
    ClearScreen();

    // RowText and CellAttr count rows and columns from 1, while the cursor position in the video
    // state counts from 0.
    for (int y = 1; y <= 25; ++y) {
        EXPECT_EQ(RowText(y), std::string(80, ' ')) << y;
        for (int x = 1; x <= 80; ++x)
            ASSERT_EQ(CellAttr(x, y), 0x1E) << x << "," << y;
    }
    EXPECT_EQ(CurrentVideoState().CursorColumn, 0);
    EXPECT_EQ(CurrentVideoState().CursorRow, 0);
}

INSTANTIATE_TEST_SUITE_P(Adapters, ClearScreenOn, ::testing::Values(DisplayAdapter::Vga, DisplayAdapter::Monochrome),
                         ::testing::PrintToStringParamName());

TEST_F(Console, ForegroundAndBackgroundSetTheirOwnBits)
{
    enum class Set { Fore, Back };
    struct Step {
        Set Which;
        std::uint8_t Value;
        std::uint8_t Expected;
    };
    // clang-format off
    constexpr Step steps[] = {
        {Set::Back,   4, 0x47}, // starts as light grey on black
        {Set::Fore, 143, 0xCF}, // above 15: 143 mod 16 = 15, plus blink
        {Set::Back,   9, 0x9F}, // bits 4-6 only: 9 gives 1, blink kept
        {Set::Fore,  20, 0x94}, // 20 mod 16 = 4, plus blink
        {Set::Fore,   2, 0x12}, // 0-15: no blink
        {Set::Back,   0, 0x02},
    };
    // clang-format on
    EXPECT_EQ(ConsoleColour(), 0x07);
    // The steps build on each other, so their order matters: 0x47 with foreground 143 keeps
    // background 4 and becomes 0xCF, and background 9 then turns that into 0x9F. The foreground
    // call also owns the blink bit, which is why foreground 2 clears it.
    for (const Step& step : steps) {
        if (step.Which == Set::Fore)
            SetConsoleForeground(step.Value);
        else
            SetConsoleBackground(step.Value);
        // The cast prints the value as a number; a std::uint8_t would be streamed as a character.
        EXPECT_EQ(ConsoleColour(), step.Expected) << (step.Which == Set::Fore ? "fore " : "back ") << int(step.Value);
    }
}

// ---- Keyboard ----------------------------------------------------------------

TEST_F(Console, KeyWaitingLeavesTheKeyQueued)
{
    // The key arrives at 100 ms, inside the 200 ms wait below.
    ScriptKey('a', 100);
    RunScripted(
        [] {
            WaitMilliseconds(200); // the key is typed meanwhile
            // Asked twice, because a first call that took the key out of the queue would make the
            // second one fail.
            EXPECT_TRUE(KeyWaiting());
            EXPECT_TRUE(KeyWaiting());
            EXPECT_EQ(ReadKeyChar(), 'a');
            EXPECT_TRUE(KeyboardQueueEmpty());
        },
        false);
}

TEST_F(Console, PollingLoopSeesAKeyTypedWhileItIdles)
{
    ScriptKey('a');
    RunScripted(
        [] {
            // The key has no arrival time, so it comes when the program idles, and the host must
            // recognise this polling as idling. The limit of 10 turns a host that never delivers
            // the key into a failure instead of an endless loop.
            int polls = 1;
            while (!KeyWaiting() && polls < 10)
                ++polls;
            EXPECT_LT(polls, 10) << "a loop that changes nothing must end up waiting for the key";
            EXPECT_EQ(ReadKeyChar(), 'a');
        },
        false);
}

TEST_F(Console, ExtendedKeyReadsAsZeroThenItsScanCode)
{
    ScriptExtendedKey(Scan::PgDn);
    ScriptKey('z');
    RunScripted(
        [] {
            // One extended key takes two reads. The 'z' behind it shows that the scan code comes
            // before the next key and that nothing further is left over from the first.
            EXPECT_EQ(ReadKeyChar(), 0);
            EXPECT_TRUE(KeyWaiting()); // the second half waits
            EXPECT_EQ(ReadKeyChar(), Scan::PgDn);
            EXPECT_EQ(ReadKeyChar(), 'z');
        },
        false);
}

TEST_F(Console, CtrlBreakEndsTheProgramWithCaretCAndCode255)
{
    ScriptKey('a');
    ScriptBreak();
    std::uint8_t first = 0;
    bool readPastBreak = false;
    RunOutcome outcome = RunScripted(
        [&] {
            // The break ends the run inside the second read, so the flag after it must stay false.
            // Both results live outside the lambda because its end is never reached.
            first = ReadKeyChar();
            ReadKeyChar();
            readPastBreak = true;
        },
        false);
    EXPECT_EQ(first, 'a');
    EXPECT_FALSE(readPastBreak);
    EXPECT_TRUE(outcome.Exited);
    EXPECT_EQ(outcome.ExitCode, 255);
    EXPECT_EQ(CapturedOutput(), "^C\n");
}

// Ctrl-Break does not wait behind the keys typed before it, nor for a beep.
TEST_F(Console, CtrlBreakActsAtOnceWhateverIsQueuedOrSounding)
{
    // Forty keys and the break all fall due at 1000 ms, with the break scripted last. It must
    // still overtake them all.
    for (int i = 0; i < 40; ++i)
        ScriptKey('x', 1000);
    ScriptBreak(1000);
    int keysRead = 0;
    RunOutcome outcome = RunScripted(
        [&] {
            // The loop has no exit of its own; the break is what ends the run.
            for (;;) {
                ReadKeyChar();
                ++keysRead;
                ToneOn(800); // a refused move's beep for each
                WaitMilliseconds(250);
                ToneOff();
            }
        },
        false);
    EXPECT_EQ(outcome.ExitCode, 255);
    EXPECT_EQ(CapturedOutput(), "^C\n");
    // Had even one key been handled first, keysRead would be 1 and its beep would have moved the
    // clock on to 1250.
    EXPECT_EQ(VirtualNowMs(), 1000);
    EXPECT_EQ(keysRead, 0);

    // The second run needs a new machine: the clock goes back to 0, so the break at 100 ms falls
    // inside the 3000 ms delay and must cut it short there.
    ResetHeadless(DisplayAdapter::Vga);
    StartConsole();
    ScriptBreak(100);
    outcome = RunScripted([] { WaitMilliseconds(3000); }, false);
    EXPECT_EQ(outcome.ExitCode, 255);
    EXPECT_EQ(VirtualNowMs(), 100) << "during a delay";
}

// ---- Delay and speaker ---------------------------------------------------------

struct WaitCase {
    const char* Name;
    std::int64_t KeyAtMs; // WhenIdle: untimed
    // Whether the key is already in the keyboard queue when the wait returns.
    bool QueuedByTheWait;
};

// GoogleTest finds this by argument type and prints the case's name in place of its raw bytes.
void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.Name; }

// A parameterised test needs a fixture derived from TestWithParam, so the set-up of Console is
// repeated here.
class WaitWithKey : public ::testing::TestWithParam<WaitCase> {
  protected:
    void SetUp() override
    {
        ResetHeadless(DisplayAdapter::Vga);
        StartConsole();
    }
};

TEST_P(WaitWithKey, AdvancesTheClockExactlyAndQueuesOnlyKeysTypedMeanwhile)
{
    const WaitCase& c = GetParam();
    ScriptKey('k', c.KeyAtMs);
    const int presentsBefore = PresentCount();
    std::uint8_t key = 0;
    RunScripted(
        [&] {
            // A key at 1200 ms must be queued without ending the wait early, so the clock reads
            // 3000 in every case. A key due at 5000 ms, or one with no time, must not be in the
            // queue yet.
            WaitMilliseconds(3000);
            EXPECT_EQ(VirtualNowMs(), 3000);
            EXPECT_GT(PresentCount(), presentsBefore) << "the screen is brought up to date before the wait";
            EXPECT_EQ(!KeyboardQueueEmpty(), c.QueuedByTheWait);
            if (c.QueuedByTheWait) {
                EXPECT_TRUE(KeyWaiting());
            }
            key = ReadKeyChar(); // a key still in the script arrives now
        },
        false);
    EXPECT_EQ(key, 'k');
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Keys, WaitWithKey, ::testing::Values(
    WaitCase{"TypedDuringTheWait", 1200,     true},
    WaitCase{"TypedAfterTheWait",  5000,     false},
    WaitCase{"Untimed",            WhenIdle, false}
), [](const auto& test) { return std::string(test.param.Name); });
// clang-format on

TEST_F(Console, TonesAreRecordedWithFrequencyStartAndDuration)
{
    RunScripted(
        [] {
            ToneOn(800);
            WaitMilliseconds(150);
            // Starting a tone while another sounds ends the first one: 800 Hz lasts from 0 to 150
            // ms and 600 Hz from 150 to 250 ms, with no ToneOff between them.
            ToneOn(600);
            WaitMilliseconds(100);
            ToneOff();
        },
        false);
    const auto& tones = RecordedTones();
    ASSERT_EQ(tones.size(), 2u);
    EXPECT_EQ(tones[0].Hertz, 800u);
    EXPECT_EQ(tones[0].StartMs, 0);
    EXPECT_EQ(tones[0].DurationMs, 150);
    EXPECT_EQ(tones[1].Hertz, 600u);
    EXPECT_EQ(tones[1].StartMs, 150);
    EXPECT_EQ(tones[1].DurationMs, 100);
}

TEST_F(Console, ToneOf18HertzOrLessIsIgnored)
{
    RunScripted(
        [] {
            // 18 Hz leaves no record at all, so the single tone expected below is the 19 Hz one.
            // It starts at 50 ms and sounds through the ignored ToneOn(0) until 150 ms, a duration
            // of 100 ms.
            ToneOn(18);
            WaitMilliseconds(50);
            ToneOff();
            ToneOn(19);
            WaitMilliseconds(50);
            ToneOn(0); // leaves the tone that sounds alone
            WaitMilliseconds(50);
            ToneOff();
        },
        false);
    const auto& tones = RecordedTones();
    ASSERT_EQ(tones.size(), 1u);
    EXPECT_EQ(tones[0].Hertz, 19u);
    EXPECT_EQ(tones[0].StartMs, 50);
    EXPECT_EQ(tones[0].DurationMs, 100);
}

// ---- Ending the program ----------------------------------------------------------

TEST_F(Console, RunTimeErrorTextHasThreeDigitsAndUpperCaseHexPlace)
{
    // The error number is printed in decimal, padded to three digits, and the place as two groups
    // of four hex digits. The last case takes the largest error number and a place beyond the
    // named ones.
    struct Case {
        std::uint8_t Error;
        FailPlace Place;
        const char* Expected;
    };
    // clang-format off
    const Case cases[] = {
        {  2, {PlaceOpen,  0x0000}, "Runtime error 002 at 0001:0000.\n"},
        { 18, {PlaceRead,  0x00AB}, "Runtime error 018 at 0002:00AB.\n"},
        {152, {PlaceClose, 0x1234}, "Runtime error 152 at 0003:1234.\n"},
        {255, {0xFFFF,     0xBEEF}, "Runtime error 255 at FFFF:BEEF.\n"},
    };
    // clang-format on
    for (const Case& c : cases) {
        // The reset empties the captured output, which is compared whole for each case.
        ResetHeadless();
        RunOutcome outcome = RunScripted([&] { RunTimeErrorStop(c.Error, c.Place); }, false);
        EXPECT_TRUE(outcome.Exited);
        EXPECT_EQ(outcome.ExitCode, c.Error);
        EXPECT_EQ(CapturedOutput(), c.Expected);
    }
}

TEST_F(Console, EndProgramExitsWithItsCodeAndNoMessage)
{
    RunOutcome outcome = RunScripted([] { EndProgram(3); }, false);
    EXPECT_TRUE(outcome.Exited);
    EXPECT_EQ(outcome.ExitCode, 3);
    // Unlike a run-time error or Ctrl-Break, a plain end writes nothing.
    EXPECT_EQ(CapturedOutput(), "");
}

// ---- The virtual BIOS video service ------------------------------------------------

struct ProbeCase {
    const char* Name;
    DisplayAdapter Adapter;
    std::uint8_t Mode;
    bool AnswersVgaCalls; // state save (1Ch) and video addressing (12h, BL 32h)
    bool AnswersEgaCalls; // EGA information (12h, BL 10h) and font information (11h)
    // 0 where the adapter does not answer the font call, as CX then keeps the 0 it was given.
    std::uint16_t CharacterHeight;
};

void PrintTo(const ProbeCase& c, std::ostream* os) { *os << c.Name; }

class VideoProbes : public ::testing::TestWithParam<ProbeCase> {};

// Every probe starts from registers set to known values, so a call the adapter does not answer is
// recognised by the register it leaves unchanged.
TEST_P(VideoProbes, AnswerAsTheAdapterWould)
{
    const ProbeCase& c = GetParam();
    ResetHeadless(c.Adapter);
    StartConsole();

    RegisterSet r{};
    r.AX = 0x0F00;
    // BH starts as 5, so the active page of 0 checked below must have been written by the service.
    r.BX = 0x0500;
    SoftwareInterrupt(0x10, r);
    EXPECT_EQ(LowByte(r.AX), c.Mode);
    EXPECT_EQ(HighByte(r.AX), 80);
    EXPECT_EQ(HighByte(r.BX), 0) << "active page";

    r = RegisterSet{};
    r.AX = 0x1C00;
    r.CX = 0x0007;
    SoftwareInterrupt(0x10, r);
    // An answered call returns its own function number in AL; otherwise AL stays 0. The 12h call
    // below works the same way.
    EXPECT_EQ(LowByte(r.AX) == 0x1C, c.AnswersVgaCalls);

    r = RegisterSet{};
    r.AX = 0x1200;
    r.BX = 0x0032;
    SoftwareInterrupt(0x10, r);
    EXPECT_EQ(LowByte(r.AX) == 0x12, c.AnswersVgaCalls);

    r = RegisterSet{};
    r.AX = 0x1200;
    r.BX = 0x0010;
    // The EGA information comes back in BX and CX, so CX is preset to FFFFh to show whether it was
    // overwritten.
    r.CX = 0xFFFF;
    SoftwareInterrupt(0x10, r);
    EXPECT_EQ(r.CX != 0xFFFF, c.AnswersEgaCalls);

    r = RegisterSet{};
    r.AX = 0x1130;
    SoftwareInterrupt(0x10, r);
    EXPECT_EQ(LowByte(r.DX), c.AnswersEgaCalls ? 24 : 0) << "last row, counted from 0";
    EXPECT_EQ(r.CX, c.CharacterHeight);
    // The console must report 25 rows even on adapters whose font call gives no row count.
    EXPECT_EQ(ConsoleScreenRows(), 25);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Adapters, VideoProbes, ::testing::Values(
    ProbeCase{"Vga",        DisplayAdapter::Vga,        3, true,  true,  16},
    ProbeCase{"Ega",        DisplayAdapter::Ega,        3, false, true,  14},
    ProbeCase{"OldColour",  DisplayAdapter::OldColour,  3, false, false, 0},
    ProbeCase{"Monochrome", DisplayAdapter::Monochrome, 7, false, false, 0}
), [](const auto& test) { return std::string(test.param.Name); });
// clang-format on

TEST_F(Console, CursorCallsSetAndReportPositionAndShape)
{
    RegisterSet r{};
    r.AX = 0x0200;
    // MakeWord takes the high byte first: the row goes to DH and the column to DL. For the shape
    // below, the start line goes to CH and the end line to CL.
    r.DX = MakeWord(12, 34); // row 12, column 34
    SoftwareInterrupt(0x10, r);
    r = RegisterSet{};
    r.AX = 0x0100;
    r.CX = MakeWord(2, 9);
    SoftwareInterrupt(0x10, r);

    // The registers are cleared before function 03h, so the values checked can only come from the
    // service and not from the calls that set them.
    r = RegisterSet{};
    r.AX = 0x0300;
    SoftwareInterrupt(0x10, r);
    EXPECT_EQ(HighByte(r.DX), 12);
    EXPECT_EQ(LowByte(r.DX), 34);
    EXPECT_EQ(HighByte(r.CX), 2);
    EXPECT_EQ(LowByte(r.CX), 9);
    EXPECT_EQ(CurrentVideoState().CursorColumn, 34);
    EXPECT_EQ(CurrentVideoState().CursorRow, 12);
}

// Below means lower on the screen, a larger line number: 14 to 0 is hidden, while 7 to 7 still
// shows one line. The off bit is 20h in the start byte.
TEST(CursorHidden, WhenStartIsBelowEndOrTheOffBitIsSet)
{
    struct Case {
        std::uint8_t Start, End;
        bool Hidden;
    };
    // clang-format off
    constexpr Case cases[] = {
        { 6,  7, false},
        {12, 13, false},
        { 7,  7, false},
        {14,  0, true},
        {0x20, 7, true}, // the "off" bit
    };
    // clang-format on
    ResetHeadless();
    StartConsole();
    // One machine serves all cases, since each call replaces the whole cursor shape.
    for (const Case& c : cases) {
        RegisterSet r{};
        r.AX = 0x0100;
        r.CX = MakeWord(c.Start, c.End);
        SoftwareInterrupt(0x10, r);
        EXPECT_EQ(CursorHidden(), c.Hidden) << int(c.Start) << "-" << int(c.End);
    }
}

TEST(SoftwareInterrupt, WithoutAServiceLeavesTheRegistersAlone)
{
    // Ten different values, so that a swapped register shows as well as a changed one.
    RegisterSet r{0x1111, 0x2222, 0x3333, 0x4444, 0x5555, 0x6666, 0x7777, 0x8888, 0x9999, 0x0202};
    const RegisterSet before = r;
    SoftwareInterrupt(0x60, r);
    EXPECT_EQ(std::memcmp(&r, &before, sizeof r), 0);
}

} // namespace
