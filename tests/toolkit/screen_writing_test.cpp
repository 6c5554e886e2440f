/*
 * Runs the screen-writing routines against a headless PC screen and checks the character and
 * colour bytes they leave in video memory. Most tests start from a page filled with one known
 * cell, call a routine, then read back the cells it should have changed as well as neighbours that
 * must have kept the fill. The adapter tests instead start the machine once per display type and
 * look at the segment and retrace settings that result. Writes are placed by the globals
 * TargetSegment and TargetOffset, so a test that moves the offset affects whatever is written
 * afterwards until it is put back to 0.
 */
#include "toolkit/screen_writing.h"

#include "platform/pc/console.h"
#include "platform/pc/machine_memory.h"
#include "platform/pc/video_adapter.h"
#include "support/headless_screen.h"
#include "toolkit/cursor_control.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The adapter is set up before the console and the toolkit start, because the adapter tests expect
// the segments and the SnowCheck value found afterwards to match it.
void StartVirtualPc(DisplayAdapter adapter)
{
    ResetHeadless(adapter);
    StartConsole();
    InitScreenWriting();
    InitCursorControl();
}

// Returns a copy, not a pointer into video memory, so a snapshot taken before a call keeps the old
// bytes and can be compared with the page afterwards.
std::vector<std::uint8_t> VisiblePageCopy()
{
    const std::uint8_t* page = VisibleTextPage();
    return std::vector<std::uint8_t>(page, page + TextPageBytes);
}

// Every cell 'x' in yellow on blue, so that any cell a test did not mean to
// touch still shows both its character and its colour.
constexpr ColourAttr Background = MakeColourAttr(14, 1);

// Rows and columns count from 1, so 25 rows of 80 characters cover the screen. The fill goes
// through PokeText and therefore lands on the visible page while TargetOffset is 0, as it is after
// start-up.
void FillWithBackground()
{
    const std::string row(80, 'x');
    for (std::uint8_t y = 1; y <= 25; ++y)
        PokeText(1, y, Background, row);
}

// Both halves of the cell must match, so a write that changes just the character or just the
// colour is noticed too.
bool CellIsBackground(int x, int y) { return CellChar(x, y) == 'x' && CellAttr(x, y) == Background; }

// Gives each test a freshly started VGA machine with the background fill already on the page.
class ScreenWriting : public ::testing::Test {
  protected:
    void SetUp() override
    {
        StartVirtualPc(DisplayAdapter::Vga);
        FillWithBackground();
    }
    // Some tests move TargetOffset, which is a global and outlives the fixture object. Resetting
    // it here also covers a test that stops early.
    void TearDown() override { TargetOffset = 0; }
};

// ---- Adapter detection -----------------------------------------------------

struct AdapterCase {
    // Doubles as the suffix of the generated test name, so it must be unique and made of letters,
    // digits or underscores, as googletest requires.
    const char* Name;
    DisplayAdapter Adapter;
    // Expected in both VideoSegment and TargetSegment after start-up.
    std::uint16_t Segment;
    // Expected SnowCheck value, which decides whether the stores wait for retrace.
    bool Snow;
};

// googletest finds this overload by argument-dependent lookup and prints the case name in failure
// messages instead of a byte dump of the struct.
void PrintTo(const AdapterCase& c, std::ostream* os) { *os << c.Name; }

// Does not fill the page, so untouched cells here are blanks in colour 0x07 and not the yellow on
// blue 'x'.
class AdapterDetection : public ::testing::TestWithParam<AdapterCase> {};

TEST_P(AdapterDetection, PicksTheBufferAndRetraceWaitsAndStoresLandOnTheVisiblePage)
{
    const AdapterCase& c = GetParam();
    StartVirtualPc(c.Adapter);
    EXPECT_EQ(VideoSegment, c.Segment);
    EXPECT_EQ(TargetSegment, c.Segment);
    EXPECT_EQ(TargetOffset, 0);
    EXPECT_EQ(SnowCheck, c.Snow);

    // Each of the three store routines, with and without the retrace wait.
    ShowText(3, 2, 14, 1, "Snow");
    PokeChars(3, 4, "ab");
    PokeAttrs(3, 5, MakeColourAttr(0, 7), 2);
    EXPECT_EQ(RowText(2, 3, 4), "Snow");
    for (int x = 3; x <= 6; ++x)
        EXPECT_EQ(CellAttr(x, 2), MakeColourAttr(14, 1)) << x;
    EXPECT_EQ(RowText(4, 3, 2), "ab");
    // PokeChars leaves the colour byte alone, so the start-up colour 0x07 is still there.
    EXPECT_EQ(CellAttr(3, 4), 0x07);
    // Black on light grey: 0 + 7 * 16 = 0x70. The count of 2 covers columns 3 and 4, and column 5
    // must keep 0x07.
    EXPECT_EQ(CellAttr(3, 5), 0x70);
    EXPECT_EQ(CellAttr(4, 5), 0x70);
    EXPECT_EQ(CellAttr(5, 5), 0x07);
    EXPECT_EQ(CellChar(3, 5), ' ');
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Adapters, AdapterDetection, ::testing::Values(
    AdapterCase{"Vga",        DisplayAdapter::Vga,        0xB800, false},
    AdapterCase{"Ega",        DisplayAdapter::Ega,        0xB800, false}, // answers only the third probe
    AdapterCase{"OldColour",  DisplayAdapter::OldColour,  0xB800, true},  // answers none of the probes
    AdapterCase{"Monochrome", DisplayAdapter::Monochrome, 0xB000, false}  // mode 7
), [](const auto& test) { return std::string(test.param.Name); });
// clang-format on

// ---- Colours and repeated characters ------------------------------------

TEST(MakeColourAttr, CombinesForegroundBackgroundAndBlink)
{
    // The background is worth 16 per step and is added to the foreground: 15 + 1 * 16 = 31. A
    // foreground of 143 is 128 + 15, where 128 is the blink bit, so 143 + 4 * 16 = 207.
    struct Case {
        std::uint8_t Fore, Back, Expected;
    };
    // clang-format off
    constexpr Case cases[] = {
        { 15, 1,  31},
        {143, 4, 207}, // blinking bright white on red
        { 14, 0,  14},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(MakeColourAttr(c.Fore, c.Back), c.Expected) << int(c.Fore) << "," << int(c.Back);
}

// A count above 80 is not cut to 80 but falls back to a single character, so 81 gives a shorter
// text than 80 does.
TEST(RepeatedChar, GivesCountCopiesUpTo80AndOneCopyAbove)
{
    struct Case {
        std::uint8_t Count;
        std::size_t ExpectedLength;
    };
    // clang-format off
    constexpr Case cases[] = {
        {  0,  0},
        {  1,  1},
        { 80, 80},
        { 81,  1},
        {255,  1},
    };
    // clang-format on
    for (const Case& c : cases) {
        const FixedString<80> text = RepeatedChar(c.Count, 'A');
        EXPECT_EQ(std::string(text.View()), std::string(c.ExpectedLength, 'A')) << int(c.Count);
    }
}

// ---- Areas -------------------------------------------------------------------

TEST_F(ScreenWriting, BlankAreaLowersX2To80AndStaysOnItsRow)
{
    // Without the limit, the 90 columns would carry on into columns 1 to 10 of row 2, which is why
    // row 2 is checked below.
    BlankArea(1, 1, 90, 1, 7, 0);
    EXPECT_EQ(RowText(1), std::string(80, ' '));
    for (int x = 1; x <= 80; ++x)
        EXPECT_EQ(CellAttr(x, 1), 0x07) << x;
    for (int x = 1; x <= 80; ++x)
        EXPECT_TRUE(CellIsBackground(x, 2)) << x;
}

TEST_F(ScreenWriting, AreasWithY1BelowY2ChangeNothing)
{
    // Y1 = 6 and Y2 = 5 make an empty area: the rows are not swapped, unlike in DrawVerticalLine.
    const std::vector<std::uint8_t> before = VisiblePageCopy();
    BlankArea(1, 6, 80, 5, 7, 0);
    RecolourArea(1, 6, 80, 5, 7, 0);
    EXPECT_EQ(VisiblePageCopy(), before);
}

TEST_F(ScreenWriting, RecolourAreaIsNotClippedAtTheRightEdge)
{
    // Columns 78 to 82 are five cells. Three fit on row 1 and the other two run on into columns 1
    // and 2 of row 2, whereas BlankArea would stop at column 80.
    RecolourArea(78, 1, 82, 1, 0, 7);
    for (int x = 78; x <= 80; ++x)
        EXPECT_EQ(CellAttr(x, 1), 0x70) << x;
    EXPECT_EQ(CellAttr(1, 2), 0x70);
    EXPECT_EQ(CellAttr(2, 2), 0x70);
    EXPECT_TRUE(CellIsBackground(3, 2));
    EXPECT_TRUE(CellIsBackground(77, 1));
    EXPECT_EQ(RowText(1, 78, 3), "xxx");
}

TEST_F(ScreenWriting, PokeCharsKeepsColoursAndPokeAttrsKeepsCharacters)
{
    // Gives these ten cells a colour different from the background, so that a PokeChars call that
    // wrote colours would show up.
    RecolourArea(5, 3, 14, 3, 15, 4);
    PokeChars(5, 3, "hello");
    EXPECT_EQ(RowText(3, 5, 10), "helloxxxxx");
    for (int x = 5; x <= 14; ++x)
        EXPECT_EQ(CellAttr(x, 3), MakeColourAttr(15, 4)) << x;

    PokeAttrs(5, 3, MakeColourAttr(1, 7), 3);
    EXPECT_EQ(RowText(3, 5, 10), "helloxxxxx");
    for (int x = 5; x <= 7; ++x)
        EXPECT_EQ(CellAttr(x, 3), MakeColourAttr(1, 7)) << x;
    EXPECT_EQ(CellAttr(8, 3), MakeColourAttr(15, 4));

    // A zero count and an empty text must write nothing at all. The colour 0 passed here differs
    // from the colours on the page, so a stray store would alter the snapshot.
    const std::vector<std::uint8_t> before = VisiblePageCopy();
    PokeAttrs(5, 3, 0, 0);
    PokeText(5, 3, 0, "");
    EXPECT_EQ(VisiblePageCopy(), before);
}

// ---- Frames and lines --------------------------------------------------------

TEST_F(ScreenWriting, DoubleFrameRoundTheWholeScreen)
{
    DrawFrame(1, 1, 80, 25, 3, 0, 2);
    EXPECT_EQ(CellChar(1, 1), 201);
    // 0xCD is 205, the double horizontal line. The 78 columns from 2 to 79 lie between the two
    // corners.
    EXPECT_EQ(RowText(1, 2, 78), std::string(78, '\xCD'));
    EXPECT_EQ(CellChar(80, 1), 187);
    for (int y = 2; y <= 24; ++y) {
        EXPECT_EQ(CellChar(1, y), 186) << y;
        EXPECT_EQ(CellChar(80, y), 186) << y;
        EXPECT_EQ(RowText(y, 2, 78), std::string(78, 'x')) << "interior untouched, row " << y;
    }
    EXPECT_EQ(CellChar(1, 25), 200);
    EXPECT_EQ(RowText(25, 2, 78), std::string(78, '\xCD'));
    EXPECT_EQ(CellChar(80, 25), 188);
    for (int x = 1; x <= 80; ++x) {
        EXPECT_EQ(CellAttr(x, 1), 3) << x;
        EXPECT_EQ(CellAttr(x, 25), 3) << x;
    }
    EXPECT_EQ(CellAttr(1, 12), 3);
    EXPECT_EQ(CellAttr(80, 12), 3);
    // DrawFrame leaves the inside alone, colour included; DrawFilledFrame is the one that blanks
    // it.
    EXPECT_EQ(CellAttr(2, 12), Background);
}

// Styles 0 to 4 select a set of line characters, with 0 drawing spaces. The other values tried, 5
// and 65, are used as the character itself for corners and sides alike.
TEST_F(ScreenWriting, FrameStylesUseTheirLineCharacters)
{
    struct Case {
        FrameStyle Style;
        std::uint8_t TopLeft, TopRight, BottomLeft, BottomRight, Horizontal, Vertical;
    };
    // clang-format off
    constexpr Case cases[] = {
        { 0,  32,  32,  32,  32,  32,  32},
        { 1, 218, 191, 192, 217, 196, 179},
        { 2, 201, 187, 200, 188, 205, 186},
        { 3, 214, 183, 211, 189, 196, 186},
        { 4, 213, 184, 212, 190, 205, 179},
        { 5,   5,   5,   5,   5,   5,   5},
        {65, 'A', 'A', 'A', 'A', 'A', 'A'},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.Style));
        // The frames are all drawn at the same place, so the fill is renewed to keep one style's
        // characters from being taken for the next one's.
        FillWithBackground();
        DrawFrame(10, 5, 20, 9, 7, 0, c.Style);
        EXPECT_EQ(CellChar(10, 5), c.TopLeft);
        EXPECT_EQ(CellChar(20, 5), c.TopRight);
        EXPECT_EQ(CellChar(10, 9), c.BottomLeft);
        EXPECT_EQ(CellChar(20, 9), c.BottomRight);
        // Columns 11 to 19 between the corners at 10 and 20: nine characters.
        EXPECT_EQ(RowText(5, 11, 9), std::string(9, static_cast<char>(c.Horizontal)));
        EXPECT_EQ(RowText(9, 11, 9), std::string(9, static_cast<char>(c.Horizontal)));
        for (int y = 6; y <= 8; ++y) {
            EXPECT_EQ(CellChar(10, y), c.Vertical) << y;
            EXPECT_EQ(CellChar(20, y), c.Vertical) << y;
            EXPECT_EQ(RowText(y, 11, 9), std::string(9, 'x')) << y;
        }
        EXPECT_TRUE(CellIsBackground(9, 5));
        EXPECT_TRUE(CellIsBackground(21, 9));
        EXPECT_EQ(RowText(4, 10, 11), std::string(11, 'x'));
        EXPECT_EQ(RowText(10, 10, 11), std::string(11, 'x'));
    }
}

TEST_F(ScreenWriting, FrameTwoColumnsWideHasOnlyCornersAndSides)
{
    // With corners in columns 10 and 11, the horizontal run between them has length 0. Column 12
    // is checked because a run that still wrote something could spill there.
    DrawFrame(10, 5, 11, 8, 7, 0, 1);
    EXPECT_EQ(CellChar(10, 5), 218);
    EXPECT_EQ(CellChar(11, 5), 191);
    for (int y = 6; y <= 7; ++y) {
        EXPECT_EQ(CellChar(10, y), 179) << y;
        EXPECT_EQ(CellChar(11, y), 179) << y;
    }
    EXPECT_EQ(CellChar(10, 8), 192);
    EXPECT_EQ(CellChar(11, 8), 217);
    for (int y = 5; y <= 8; ++y)
        EXPECT_TRUE(CellIsBackground(12, y)) << y;
}

TEST_F(ScreenWriting, FrameTwoRowsHighHasNoSideRows)
{
    // Rows 5 and 6 hold the two horizontal edges, leaving no row for sides. Rows 4 and 7 must keep
    // the fill.
    DrawFrame(10, 5, 20, 6, 7, 0, 1);
    EXPECT_EQ(RowText(5, 10, 11), "\xDA" + std::string(9, '\xC4') + "\xBF");
    EXPECT_EQ(RowText(6, 10, 11), "\xC0" + std::string(9, '\xC4') + "\xD9");
    EXPECT_EQ(RowText(4, 10, 11), std::string(11, 'x'));
    EXPECT_EQ(RowText(7, 10, 11), std::string(11, 'x'));
}

TEST_F(ScreenWriting, FilledFrameBlanksItsInteriorInTheFrameColours)
{
    // The blanked part is columns 11 to 19 of rows 6 to 8, inside the border. Column 21 and row 10
    // show that it does not reach past the frame.
    DrawFilledFrame(10, 5, 20, 9, 14, 1, 1);
    EXPECT_EQ(CellChar(10, 5), 218);
    for (int y = 6; y <= 8; ++y) {
        EXPECT_EQ(RowText(y, 11, 9), std::string(9, ' ')) << y;
        for (int x = 11; x <= 19; ++x)
            EXPECT_EQ(CellAttr(x, y), MakeColourAttr(14, 1)) << x << "," << y;
        EXPECT_TRUE(CellIsBackground(21, y)) << y;
    }
    EXPECT_EQ(RowText(10, 10, 11), std::string(11, 'x'));
}

TEST_F(ScreenWriting, VerticalLineRunsFromTheSmallerToTheLargerRow)
{
    // The rows are given in reverse, 8 then 3, and the line still covers rows 3 to 8 with both
    // ends included.
    DrawVerticalLine(10, 8, 3, 7, 0, 1);
    for (int y = 3; y <= 8; ++y) {
        EXPECT_EQ(CellChar(10, y), 179) << y;
        EXPECT_EQ(CellAttr(10, y), 0x07) << y;
        EXPECT_TRUE(CellIsBackground(9, y)) << y;
        EXPECT_TRUE(CellIsBackground(11, y)) << y;
    }
    EXPECT_TRUE(CellIsBackground(10, 2));
    EXPECT_TRUE(CellIsBackground(10, 9));
}

TEST_F(ScreenWriting, VerticalLineStylesHaveTheirOwnTable)
{
    // Styles 0 to 4 and 6 to 9 map to a space or a line character, and the other values tried are
    // drawn as themselves. Because 3 and 4 are the reverse of DrawFrame's sides, the two tables
    // cannot be merged.
    struct Case {
        FrameStyle Style;
        std::uint8_t Expected;
    };
    // clang-format off
    constexpr Case cases[] = {
        {  0,  32},
        {  1, 179},
        {  2, 186},
        {  3, 179}, // DrawFrame's sides for 3 are 186
        {  4, 186}, // and for 4 are 179
        {  5,   5}, // not a line style: the character itself
        {  6, 179},
        {  7, 186},
        {  8, 179},
        {  9, 186},
        { 10,  10},
        {200, 200},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Equal start and end rows still draw one cell. Each style overwrites that same cell, so
        // no refill is needed between cases.
        DrawVerticalLine(30, 4, 4, 7, 0, c.Style);
        EXPECT_EQ(CellChar(30, 4), c.Expected) << int(c.Style);
    }
}

// ---- Text -------------------------------------------------------------------

TEST_F(ScreenWriting, TextPastColumn80RunsOnAtColumn1OfTheNextRow)
{
    // Six characters fit in columns 75 to 80, and the remaining four follow in the next cells of
    // memory, which are columns 1 to 4 of row 2.
    ShowText(75, 1, 15, 1, "0123456789");
    EXPECT_EQ(RowText(1, 75, 6), "012345");
    EXPECT_EQ(RowText(2, 1, 4), "6789");
    for (int x = 1; x <= 4; ++x)
        EXPECT_EQ(CellAttr(x, 2), 31) << x;
    EXPECT_TRUE(CellIsBackground(5, 2));
    EXPECT_TRUE(CellIsBackground(74, 1));
}

TEST_F(ScreenWriting, ShowTextCutsTextTo80Characters)
{
    // Since text does not stop at the right edge, the ten characters beyond 80 would show up on
    // row 4 if they were not cut.
    ShowText(1, 3, 7, 0, std::string(90, 'y'));
    EXPECT_EQ(RowText(3), std::string(80, 'y'));
    EXPECT_EQ(RowText(4), std::string(80, 'x'));
}

// The halving drops the remainder: lengths 10 and 11 both give 40 - 5 = 35, so an odd length puts
// its extra character on the right. Length 2 gives 40 - 1 = 39.
TEST_F(ScreenWriting, ShowCentredStartsAtColumn40LessHalfTheLength)
{
    struct Case {
        const char* Text;
        int FirstColumn;
    };
    // clang-format off
    constexpr Case cases[] = {
        {"0123456789",  35}, // columns 35-44
        {"0123456789A", 35}, // columns 35-45
        {"ab",          39},
    };
    // clang-format on
    for (const Case& c : cases) {
        FillWithBackground();
        const std::string text = c.Text;
        ShowCentred(12, 15, 1, text);
        // Last column the text covers, for example 35 + 10 - 1 = 44, so that the cells on either
        // side can be checked for the fill.
        const int last = c.FirstColumn + static_cast<int>(text.size()) - 1;
        EXPECT_EQ(RowText(12, c.FirstColumn, static_cast<int>(text.size())), text);
        EXPECT_EQ(CellAttr(c.FirstColumn, 12), 31) << text;
        EXPECT_TRUE(CellIsBackground(c.FirstColumn - 1, 12)) << text;
        EXPECT_TRUE(CellIsBackground(last + 1, 12)) << text;
    }
}

TEST_F(ScreenWriting, ShowCentredOfAnEmptyTextWritesNothing)
{
    const std::vector<std::uint8_t> before = VisiblePageCopy();
    ShowCentred(12, 15, 1, "");
    EXPECT_EQ(VisiblePageCopy(), before);
}

// ---- Cell addresses -----------------------------------------------------------

TEST_F(ScreenWriting, CellAddressWrapsIn16Bits)
{
    // The expected address is (Y - 1) * 160 + (X - 1) * 2 + Offset, kept to 16 bits. For X 80, Y 1
    // and offset 0xFFA0 that is 0xFFA0 + 0x9E = 0x1003E, which wraps to 0x003E.
    struct Case {
        std::uint8_t X, Y;
        std::uint16_t Offset, Expected;
    };
    // clang-format off
    constexpr Case cases[] = {
        {  1,   1, 0x0000, 0x0000},
        { 80,   1, 0x0000,    158},
        {  1,   2, 0x0000,    160},
        {  0,   2, 0x0000,    158}, // X 0: the last cell of the row above
        {  0,   1, 0x0000, 0xFFFE}, // ... which for row 1 wraps to the segment's end
        { 80,  25, 0x0000,   3998},
        {  1, 255, 0x0000,  40640},
        {  1,   1, 0xFFFF, 0xFFFF},
        {  2,   1, 0xFFFF, 0x0001},
        { 80,   1, 0xFFA0, 0x003E},
    };
    // clang-format on
    for (const Case& c : cases) {
        TargetOffset = c.Offset;
        EXPECT_EQ(CellAddress(c.X, c.Y), c.Expected) << int(c.X) << "," << int(c.Y) << " + " << c.Offset;
    }
}

TEST_F(ScreenWriting, ColumnZeroWritesTheLastCellOfTheRowAbove)
{
    // Column 0 of row 2 is address 160 - 2 = 158, the cell at column 80 of row 1. It is not
    // rejected or moved to column 1.
    ShowText(0, 2, 15, 1, "Z");
    EXPECT_EQ(CellChar(80, 1), 'Z');
    EXPECT_EQ(CellAttr(80, 1), 31);
    EXPECT_TRUE(CellIsBackground(1, 2));
}

TEST_F(ScreenWriting, StoresAtWrappedOffsetsStayInsideTheSegment)
{
    const std::vector<std::uint8_t> before = VisiblePageCopy();
    // Gives access to the whole segment by offset, since the writes below land outside the visible
    // page or across the segment's end.
    std::uint8_t* segment = SegmentBytes(TargetSegment);

    // Past the visible page: written like any other cell, nobody sees it.
    PokeText(255, 255, 0x1E, "Q");
    // Row 255 starts at 254 * 160 = 40640 and column 255 adds 254 * 2, far beyond the last visible
    // cell at 3998.
    EXPECT_EQ(segment[40640 + 254 * 2], 'Q');
    EXPECT_EQ(segment[40640 + 254 * 2 + 1], 0x1E);
    EXPECT_EQ(VisiblePageCopy(), before);

    // A pair that straddles the end of the segment wraps to its start.
    TargetOffset = 0xFFFF;
    // The offset wraps for each byte, not just for each cell: 'A' goes to 0xFFFF and its own
    // colour to 0x0000, then 'B' and its colour follow at 0x0001 and 0x0002.
    PokeText(1, 1, 0x4F, "AB");
    EXPECT_EQ(segment[0xFFFF], 'A');
    EXPECT_EQ(segment[0x0000], 0x4F);
    EXPECT_EQ(segment[0x0001], 'B');
    EXPECT_EQ(segment[0x0002], 0x4F);

    // Colour bytes sit one above their characters, so from 0xFFFE the two colours go to 0xFFFF and
    // 0x0001, while the two characters written next go to 0xFFFE and 0x0000.
    TargetOffset = 0xFFFE;
    PokeAttrs(1, 1, 0x2A, 2);
    EXPECT_EQ(segment[0xFFFF], 0x2A);
    EXPECT_EQ(segment[0x0001], 0x2A);
    PokeChars(1, 1, "CD");
    EXPECT_EQ(segment[0xFFFE], 'C');
    EXPECT_EQ(segment[0x0000], 'D');
}

} // namespace
