/*
 * Checks area filling, cursor shape and position, and the screen height found at start-up, by
 * acting on a headless PC and reading back its cells and cursor. Tests on the CursorControl
 * fixture start with a VGA; the parameterised ones start the adapter they are given. Cursor calls
 * go either to the hardware cursor or to a record in ScreenCursorTable, depending on the globals
 * TargetSegment and ActiveScreen, so a test that redirects them has to put them back.
 */
#include "toolkit/cursor_control.h"

#include "platform/pc/console.h"
#include "platform/pc/video_adapter.h"
#include "support/headless_screen.h"
#include "toolkit/screen_writing.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// InitCursorControl comes last because it works on the adapter and console that the calls before
// it set up.
void StartVirtualPc(DisplayAdapter adapter)
{
    ResetHeadless(adapter);
    StartConsole();
    InitScreenWriting();
    InitCursorControl();
}

struct CursorState {
    std::uint8_t X, Y, StartLine, EndLine;
};

// ReadCursorState returns its four values through references; gathering them in a struct lets a
// test keep a state and compare it after a later change.
CursorState CursorNow()
{
    CursorState state{};
    ReadCursorState(state.X, state.Y, state.StartLine, state.EndLine);
    return state;
}

class CursorControl : public ::testing::Test {
  protected:
    void SetUp() override { StartVirtualPc(DisplayAdapter::Vga); }
};

// ---- Area fill -------------------------------------------------------------

TEST_F(CursorControl, FillAreaWithCharCoversTheWholeScreen)
{
    FillAreaWithChar(1, 1, 80, 25, 0, 3, static_cast<char>(176));
    for (int y = 1; y <= 25; ++y) {
        for (int x = 1; x <= 80; ++x) {
            ASSERT_EQ(CellChar(x, y), 176) << x << "," << y;
            // The attribute holds the background in its high four bits: 3 * 16 + 0 = 48.
            ASSERT_EQ(CellAttr(x, y), 48) << x << "," << y;
        }
    }
}

TEST_F(CursorControl, FillAreaWithCharStaysInsideItsRectangle)
{
    FillAreaWithChar(3, 2, 5, 3, 14, 1, '#');
    // Covers the rectangle and one cell around it, so that a fill one row or column too large is
    // caught.
    for (int y = 1; y <= 4; ++y) {
        for (int x = 2; x <= 6; ++x) {
            const bool inside = x >= 3 && x <= 5 && y >= 2 && y <= 3;
            EXPECT_EQ(CellChar(x, y), inside ? '#' : ' ') << x << "," << y;
            EXPECT_EQ(CellAttr(x, y), inside ? MakeColourAttr(14, 1) : 0x07) << x << "," << y;
        }
    }
}

TEST_F(CursorControl, FillAreaWithY1BelowY2ChangesNothing)
{
    const std::uint8_t* page = VisibleTextPage();
    // A copy, because page points at live screen memory and would otherwise be compared with
    // itself.
    const std::vector<std::uint8_t> before(page, page + TextPageBytes);
    FillAreaWithChar(1, 6, 80, 5, 0, 3, static_cast<char>(176));
    EXPECT_EQ(std::vector<std::uint8_t>(page, page + TextPageBytes), before);
}

// ---- Cursor shape ------------------------------------------------------------

struct ShapeCase {
    const char* Name;
    DisplayAdapter Adapter;
    std::uint8_t StartLine, EndLine;
};

void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.Name; }

class NormalCursor : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(NormalCursor, ShowTextCursorRestoresTheAdaptersUnderlineAfterHiding)
{
    const ShapeCase& c = GetParam();
    StartVirtualPc(c.Adapter);

    HideTextCursor();
    CursorState hidden = CursorNow();
    EXPECT_EQ(hidden.StartLine, 14);
    EXPECT_EQ(hidden.EndLine, 0);
    EXPECT_TRUE(CursorHidden());

    ShowTextCursor();
    CursorState shown = CursorNow();
    EXPECT_EQ(shown.StartLine, c.StartLine);
    EXPECT_EQ(shown.EndLine, c.EndLine);
    EXPECT_FALSE(CursorHidden());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Adapters, NormalCursor, ::testing::Values(
    ShapeCase{"Vga",        DisplayAdapter::Vga,         6,  7},
    ShapeCase{"Ega",        DisplayAdapter::Ega,         6,  7},
    ShapeCase{"OldColour",  DisplayAdapter::OldColour,   6,  7},
    ShapeCase{"Monochrome", DisplayAdapter::Monochrome, 12, 13}
), [](const auto& test) { return std::string(test.param.Name); });
// clang-format on

TEST_F(CursorControl, ReadCursorStateKeepsOnlyTheLowFourBitsOfTheScanLines)
{
    // Only the low halves come back: 0x26 gives 6 and 0x17 gives 7. The 0x20 bit in the start
    // value still hides the cursor, though the lines read back look like a normal one.
    SetCursorLines(0x26, 0x17); // the "off" bit and stray high bits
    const CursorState state = CursorNow();
    EXPECT_EQ(state.StartLine, 6);
    EXPECT_EQ(state.EndLine, 7);
    EXPECT_TRUE(CursorHidden());
}

// ---- Cursor position ---------------------------------------------------------

TEST_F(CursorControl, ReadCursorStateCountsFromOne)
{
    // SetCursorPosition counts from 0, so (9, 4) is read back as column 10, row 5.
    SetCursorPosition(9, 4);
    CursorState state = CursorNow();
    EXPECT_EQ(state.X, 10);
    EXPECT_EQ(state.Y, 5);

    ClearScreen(); // homes the cursor to the BIOS's (0, 0)
    state = CursorNow();
    EXPECT_EQ(state.X, 1);
    EXPECT_EQ(state.Y, 1);
}

// ---- Off-screen pages --------------------------------------------------------

TEST_F(CursorControl, OffScreenPageHasItsOwnCursorRecord)
{
    CursorRecord record{12, 7, 3, 4};
    // The table holds a pointer to a local variable, so the entry must be cleared before the test
    // returns.
    ScreenCursorTable[2] = &record;
    ActiveScreen = 2;
    // With TargetSegment away from VideoSegment, reading and hiding the cursor use the record of
    // ActiveScreen.
    TargetSegment = 0x9000;

    CursorState state = CursorNow();
    HideTextCursor();
    const CursorState afterHide = CursorNow();

    // The globals go back before the checks, so the results were saved in state and afterHide
    // while the redirection was in force.
    TargetSegment = VideoSegment;
    ActiveScreen = 0;
    ScreenCursorTable[2] = nullptr;

    EXPECT_EQ(state.X, 12);
    EXPECT_EQ(state.Y, 7);
    EXPECT_EQ(state.StartLine, 3);
    EXPECT_EQ(state.EndLine, 4);
    EXPECT_EQ(record.StartLine, 14);
    EXPECT_EQ(record.EndLine, 0);
    EXPECT_EQ(afterHide.StartLine, 14);
    // The hardware cursor is not touched while the stores go elsewhere.
    EXPECT_FALSE(CursorHidden());
    EXPECT_EQ(CurrentVideoState().CursorStart, 6);
}

// ---- Screen height -----------------------------------------------------------

class ScreenHeight : public ::testing::TestWithParam<DisplayAdapter> {};

// The VGA and the EGA report their last row in DL; the others leave DL at 0,
// which means 25.
TEST_P(ScreenHeight, Is25RowsInTheStandardTextModes)
{
    // Spelled out instead of calling StartVirtualPc, because ScreenRows has to be cleared just
    // before InitCursorControl; the 25 can then come from that call alone.
    ResetHeadless(GetParam());
    StartConsole();
    InitScreenWriting();
    ScreenRows = 0;
    InitCursorControl();
    EXPECT_EQ(ScreenRows, 25);
}

// PrintToStringParamName names each test after its printed adapter, so a failure tells which one
// it was.
INSTANTIATE_TEST_SUITE_P(Adapters, ScreenHeight,
                         ::testing::Values(DisplayAdapter::Vga, DisplayAdapter::Ega, DisplayAdapter::OldColour,
                                           DisplayAdapter::Monochrome),
                         ::testing::PrintToStringParamName());

} // namespace
