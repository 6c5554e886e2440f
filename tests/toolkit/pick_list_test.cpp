/*
 * Runs PickFromList on a headless screen and checks the box it draws, how commands move the bar
 * and the view, tagging, and what is left in PickChoice, PickLastKey, PickTags and LastKey. A test
 * starts with StartPickList, changes PickListSettings, scripts commands mixed with ScriptCall
 * checks, and then calls RunPickList, which plays the script. The checks run while the list is
 * open; the result globals are read after it has ended. FindBox locates the frame from its corner
 * characters, and ExpectView compares its rows, bar and scroll arrows with the expected state.
 */
#include "toolkit/pick_list.h"

#include "platform/pc/console.h"
#include "platform/pc/fixed_string.h"
#include "support/headless_screen.h"
#include "toolkit/cursor_control.h"
#include "toolkit/last_key.h"
#include "toolkit/screen_writing.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace {

// An odd capacity, so that a wrong element size shows at once.
constexpr std::uint8_t ItemCapacity = 75;
using Item = FixedString<ItemCapacity>;

constexpr std::uint8_t Right = 16, Left = 17; // the bar's markers
constexpr std::uint8_t Tick = 251;
constexpr std::uint8_t ArrowUp = 24, ArrowDown = 25;

// F1 is an extended key, read as its scan code 59 + 128 = 187.
constexpr CommandKey Enter = 13, Esc = 27, Space = 32, F1 = 187;

// Colour defaults, as cell attributes.
constexpr ColourAttr FrameAttr = MakeColourAttr(14, 1);
constexpr ColourAttr NormalAttr = MakeColourAttr(7, 1);
// Shares the background of NormalAttr, so a hot letter differs from its row in the foreground
// alone.
constexpr ColourAttr HotAttr = MakeColourAttr(15, 1);
constexpr ColourAttr BarAttr = MakeColourAttr(15, 4);

// Every cell 'x' in grey on black, so that the box stands out.
constexpr ColourAttr Background = MakeColourAttr(8, 0);

// The longest entry has 12 characters. The default field is one wider, 13, and the frame takes six
// more columns, 19 in all, so the centred box covers columns 30 to 48.
std::vector<std::string> FiveItems() { return {"Apple", "Banana bread", "Cherry", "Date", "Elderberry"}; }

// Numbers below ten get a leading zero, so the texts up to 99 have the same length and no two are
// alike.
std::vector<std::string> NumberedItems(int count)
{
    std::vector<std::string> items;
    for (int k = 1; k <= count; ++k)
        items.push_back((k < 10 ? "Item 0" : "Item ") + std::to_string(k));
    return items;
}

// No capitals but three, far apart.
std::vector<std::string> SparseCapitals()
{
    std::vector<std::string> items;
    for (int k = 1; k <= 25; ++k)
        items.push_back("item " + std::to_string(k));
    // Index 11 is entry 12, since the list counts from 1; the other two become entries 14 and 24.
    items[11] = "Zebra";
    items[13] = "Yak";
    items[23] = "Quail";
    return items;
}

std::vector<std::string> HotLetterItems()
{
    // Entries 1, 3 and 5 share the hot letter D although it stands at the start, after digits or
    // after a small word. Entry 4 has none, so a letter key cannot reach it.
    return {"Delta", "Apple", "1984 Diaries", "no capitals here", "the Daily", "Echo"};
}

// PickFromList walks the items as raw memory with a fixed step, so they must lie next to each
// other. The vector has to outlive the run, which is why callers hold it in a local variable.
std::vector<Item> ItemBlock(const std::vector<std::string>& texts)
{
    std::vector<Item> block;
    for (const std::string& text : texts)
        block.emplace_back(text);
    return block;
}

void StartPickList(DisplayAdapter adapter = DisplayAdapter::Vga, bool mouse = false)
{
    ResetHeadless(adapter, mouse);
    StartConsole();
    InitScreenWriting();
    InitCursorControl();
    InitInput();
    // After the adapter has been chosen, because the default colours depend on it.
    ResetPickListSettings();
    const std::string row(80, 'x');
    for (std::uint8_t y = 1; y <= 25; ++y)
        PokeText(1, y, Background, row);
}

RunOutcome RunPickList(const std::vector<Item>& block)
{
    // The count is passed as one byte, so a block may hold 255 entries at most.
    return RunScripted([&] { PickFromList(block.data(), ItemCapacity, static_cast<std::uint8_t>(block.size())); },
                       false);
}

// The box as found on the screen, by its top left corner.
struct Box {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Rows() const { return Bottom - Top - 1; }
    // Between the sides stand the left marker, the tag, a blank, the field and the right marker.
    // For a frame from 30 to 48 that leaves 48 - 30 - 5 = 13 columns.
    int FieldWidth() const { return Right - Left - 5; }
};

// Takes the first top left corner found, row by row from the top, then follows the top edge and
// the left side to the other two corners. The defaults are the single-line corners; other box
// styles must pass their own. Without a box the result is all zeros.
Box FindBox(std::uint8_t topLeft = 218, std::uint8_t topRight = 191, std::uint8_t bottomLeft = 192)
{
    Box box;
    // The break below leaves the inner loop only; the test on box.Top ends the outer one.
    for (int y = 1; y <= 25 && box.Top == 0; ++y)
        for (int x = 1; x <= 80; ++x)
            if (CellChar(x, y) == topLeft) {
                box.Left = x;
                box.Top = y;
                break;
            }
    if (box.Top == 0) return box;
    for (int x = box.Left + 1; x <= 80; ++x)
        if (CellChar(x, box.Top) == topRight) {
            box.Right = x;
            break;
        }
    for (int y = box.Top + 1; y <= 25; ++y)
        if (CellChar(box.Left, y) == bottomLeft) {
            box.Bottom = y;
            break;
        }
    return box;
}

// Fields are padded with blanks, which must go before a row is compared with an entry. A row of
// nothing but blanks becomes the empty string.
std::string Trimmed(const std::string& text)
{
    const auto end = text.find_last_not_of(' ');
    return end == std::string::npos ? "" : text.substr(0, end + 1);
}

// The number of the entry whose text row Y shows, 0 for none.
int EntryOnRow(const Box& box, const std::vector<std::string>& items, int y)
{
    // Column Left + 4 is the first of the field. The whole text must match, so an entry cut by a
    // narrow field gives 0, and of two equal entries the first is reported.
    const std::string shown = Trimmed(RowText(y, box.Left + 4, box.FieldWidth()));
    for (std::size_t k = 0; k < items.size(); ++k)
        if (items[k] == shown) return static_cast<int>(k + 1);
    return 0;
}

// The box shows entries FirstShown.. on its rows with the bar on Current,
// and the arrows say whether there is more above and below.
void ExpectView(const Box& box, const std::vector<std::string>& items, int current, int firstShown,
                std::uint8_t side = 179)
{
    const int count = static_cast<int>(items.size());
    for (int y = box.Top + 1; y < box.Bottom; ++y) {
        // Adds the row and a picture of the screen to a failure, since the checks in this loop do
        // not say where they stand.
        SCOPED_TRACE(testing::Message() << "row " << y << "\n" << ScreenDump());
        // The first row, Top + 1, gives firstShown itself, and the entries then rise by one with
        // the rows.
        const int entry = firstShown + y - box.Top - 1;
        // A failing ASSERT leaves this helper but not the scripted run that called it.
        ASSERT_EQ(EntryOnRow(box, items, y), entry);
        ASSERT_EQ(CellChar(box.Left + 1, y), entry == current ? Right : ' ');
        ASSERT_EQ(CellAttr(box.Left + 1, y), entry == current ? BarAttr : NormalAttr);
    }
    // A list that fits has nothing to scroll, so its arrows are not looked at.
    if (box.Rows() >= count) return;
    EXPECT_EQ(CellChar(box.Right, box.Top + 1), firstShown > 1 ? ArrowUp : side);
    // The last entry shown is firstShown + rows - 1. With 25 entries on 17 rows and 9 at the top
    // it is 9 + 17 - 1 = 25, so the plain side is expected instead of the down arrow.
    EXPECT_EQ(CellChar(box.Right, box.Bottom - 1), firstShown + box.Rows() - 1 < count ? ArrowDown : side);
}

class PickList : public ::testing::Test {
  protected:
    void SetUp() override { StartPickList(); }
};

// ---------------------------------------------------------------------------
// Layout

struct LayoutCase {
    // A 0 in Column, TopRow, VisibleRows or ItemWidth asks for the default: centred, frame top on
    // row 7, up to ten rows, and a field one wider than the longest entry. Left, Top, Right and
    // Bottom are the expected frame, counted from 1.
    const char* Name;
    int Count;
    int Longest; // length of entry 2
    std::uint8_t Column, TopRow, VisibleRows, ItemWidth;
    bool AlignLeft;
    int Left, Top, Right, Bottom;
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.Name; }

class PickListLayout : public ::testing::TestWithParam<LayoutCase> {
  protected:
    void SetUp() override { StartPickList(); }
};

// A given ItemWidth is the field itself, without the extra column: 20 makes a frame of 20 + 6 =
// 26, centred from (80 - 26) / 2 = 27 to 52. Column names the left side of the frame, or the right
// side when AlignLeft is false.
TEST_P(PickListLayout, PlacesTheFrameAndTheEntryRows)
{
    const LayoutCase& c = GetParam();
    std::vector<std::string> items = NumberedItems(c.Count);
    // Sets the longest entry, so a case needs a Count of at least 2 and a Longest of at least 1.
    items[1] = "L" + std::string(static_cast<std::size_t>(c.Longest - 1), 'o');
    PickListSettings.Column = c.Column;
    PickListSettings.TopRow = c.TopRow;
    PickListSettings.VisibleRows = c.VisibleRows;
    PickListSettings.ItemWidth = c.ItemWidth;
    PickListSettings.AlignLeft = c.AlignLeft;
    const std::vector<Item> block = ItemBlock(items);
    // Runs while the list waits for a command, when the box has been drawn. Capturing by reference
    // works because RunPickList plays the script before these locals go out of scope.
    ScriptCall([&] {
        const Box box = FindBox();
        EXPECT_EQ(box.Left, c.Left) << ScreenDump();
        EXPECT_EQ(box.Top, c.Top);
        EXPECT_EQ(box.Right, c.Right);
        EXPECT_EQ(box.Bottom, c.Bottom);
        EXPECT_EQ(CellChar(c.Right, c.Bottom), 217);
        EXPECT_EQ(CellAttr(c.Left, c.Top), FrameAttr);
        EXPECT_EQ(CellAttr(c.Right, c.Bottom), FrameAttr);
        for (int y = c.Top; y <= c.Bottom; ++y) {
            // The cells just outside the frame must keep the background. The guards here and below
            // are needed because some boxes touch the edge of the screen, where there is no
            // neighbouring cell.
            if (c.Left > 1) {
                EXPECT_EQ(CellAttr(c.Left - 1, y), Background) << y;
            }
            if (c.Right < 80) {
                EXPECT_EQ(CellAttr(c.Right + 1, y), Background) << y;
            }
        }
        if (c.Top > 1) {
            EXPECT_EQ(CellAttr(c.Left, c.Top - 1), Background);
        }
        if (c.Bottom < 25) {
            EXPECT_EQ(CellAttr(c.Left, c.Bottom + 1), Background);
        }
        ExpectView(box, items, 1, 1);
    });
    ScriptCommand(Enter);
    RunPickList(block);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Layouts, PickListLayout, ::testing::Values(
    //         name                      count longest col top rows width left   L   T   R   B
    LayoutCase{"FiveCentredByDefault",       5, 12,    0,  0,  0,   0,   true,  30, 7,  48, 13},
    LayoutCase{"LongListWithFixedRows",     25, 36,    0,  4,  17,  0,   true,  18, 4,  60, 22},
    LayoutCase{"DefaultTenRows",            25, 12,    0,  0,  0,   0,   true,  30, 7,  48, 18},
    LayoutCase{"RowsCutToTheCount",          5, 12,    0,  4,  17,  0,   true,  30, 4,  48, 10},
    LayoutCase{"CutAtTheScreenBottom",      25, 12,    0,  20, 10,  0,   true,  30, 20, 48, 25},
    LayoutCase{"ColumnIsTheLeftSide",        5, 12,    5,  0,  0,   0,   true,  5,  7,  23, 13},
    LayoutCase{"ColumnIsTheRightSide",       5, 12,    70, 0,  0,   0,   false, 52, 7,  70, 13},
    LayoutCase{"FixedWidthOverTheLongest",   5, 12,    0,  0,  0,   20,  true,  27, 7,  52, 13},
    LayoutCase{"WidestCentredBox",           3, 71,    0,  0,  0,   0,   true,  1,  7,  78, 11},
    LayoutCase{"FullWidthFromColumnOne",     3, 73,    1,  0,  0,   0,   true,  1,  7,  80, 11}),
    [](const auto& test) { return std::string(test.param.Name); });
// clang-format on

TEST_F(PickList, LongListScrollArrowsFollowTheView)
{
    const std::vector<std::string> items = NumberedItems(25);
    const std::vector<Item> block = ItemBlock(items);
    // The frame's top is on row 4, so the 17 entries stand on rows 5 to 21, and those two rows
    // hold the scroll arrows.
    PickListSettings.TopRow = 4;
    PickListSettings.VisibleRows = 17;
    ScriptCall([&] {
        const Box box = FindBox();
        EXPECT_EQ(CellChar(box.Right, 21), ArrowDown);
        EXPECT_EQ(CellAttr(box.Right, 21), FrameAttr);
        EXPECT_EQ(CellChar(box.Right, 5), 179);
        ExpectView(box, items, 1, 1);
    });
    ScriptCommand(CommandEnd);
    ScriptCall([&] {
        const Box box = FindBox();
        EXPECT_EQ(CellChar(box.Right, 5), ArrowUp);
        EXPECT_EQ(CellAttr(box.Right, 5), FrameAttr);
        EXPECT_EQ(CellChar(box.Right, 21), 179);
        EXPECT_EQ(CellAttr(box.Right, 21), FrameAttr);
        // The last full view starts at 25 - 17 + 1 = 9.
        ExpectView(box, items, 25, 9);
    });
    ScriptCommand(CommandHome);
    // From entry 1, 17 presses reach entry 18, one past the first view of 1 to 17, so the view
    // moves down by one and there is more both above and below.
    ScriptCommand(CommandDown, 17);
    ScriptCall([&] {
        const Box box = FindBox();
        EXPECT_EQ(CellChar(box.Right, 5), ArrowUp);
        EXPECT_EQ(CellChar(box.Right, 21), ArrowDown);
        ExpectView(box, items, 18, 2);
    });
    ScriptCommand(Enter);
    RunPickList(block);
}

TEST_F(PickList, BoxStyle3RepairsAVanishedArrowWithTheLineTableCharacter)
{
    const std::vector<std::string> items = NumberedItems(25);
    const std::vector<Item> block = ItemBlock(items);
    PickListSettings.TopRow = 4;
    PickListSettings.VisibleRows = 17;
    PickListSettings.BoxStyle = 3;
    ScriptCommand(CommandEnd);
    ScriptCall([&] {
        // Style 3 has its own corner characters, so FindBox cannot use its defaults here.
        const Box box = FindBox(214, 183, 211);
        // The entries have 7 characters, so the frame is 7 + 7 = 14 wide, from column 33 to 46.
        // Column 46 is used again as a plain number further down.
        ASSERT_EQ(box.Right, 46) << ScreenDump();
        EXPECT_EQ(CellChar(box.Right, 5), ArrowUp);
        EXPECT_EQ(CellChar(box.Right, 21), 179) << "DrawVerticalLine's own table for style 3";
        // Leaves out rows 5 and 21 on the right, which hold an arrow or its repair; the left side
        // has no arrows and is checked in full.
        for (int y = 6; y <= 20; ++y)
            EXPECT_EQ(CellChar(box.Right, y), 186) << y;
        for (int y = 5; y <= 21; ++y)
            EXPECT_EQ(CellChar(box.Left, y), 186) << y;
    });
    ScriptCommand(CommandHome);
    ScriptCall([&] {
        // Back at the top the up arrow is gone, and its cell is repaired with the same character
        // as the lower one was.
        EXPECT_EQ(CellChar(46, 5), 179);
        EXPECT_EQ(CellChar(46, 21), ArrowDown);
    });
    ScriptCommand(Enter);
    RunPickList(block);
}

// ---------------------------------------------------------------------------
// Rows

TEST_F(PickList, BarShowsMarkersAndFieldAndOtherRowsTheirHotLetter)
{
    const std::vector<std::string> items = {"Apple", "Banana bread", "1984 Diaries", "no capitals", "Elderberry"};
    const std::vector<Item> block = ItemBlock(items);
    ScriptCall([] {
        // Frame 30-48: row text from column 31, the field of 13 from column 34.
        const std::string bar = std::string(1, '\x10') + "  " + "Apple        " + '\x11';
        EXPECT_EQ(RowText(8, 31, 17), bar);
        for (int x = 31; x <= 47; ++x)
            EXPECT_EQ(CellAttr(x, 8), BarAttr) << x;

        EXPECT_EQ(RowText(9, 31, 17), "   Banana bread  ");
        EXPECT_EQ(CellAttr(34, 9), HotAttr);
        for (int x = 35; x <= 47; ++x)
            EXPECT_EQ(CellAttr(x, 9), NormalAttr) << x;

        EXPECT_EQ(RowText(10, 31, 17), "   1984 Diaries  ");
        // The D is the sixth character of its text, so it stands in column 34 + 5 = 39; the digits
        // and the blank before it stay normal.
        for (int x = 31; x <= 47; ++x)
            EXPECT_EQ(CellAttr(x, 10), x == 39 ? HotAttr : NormalAttr) << x;
        for (int x = 31; x <= 47; ++x)
            EXPECT_EQ(CellAttr(x, 11), NormalAttr) << "no capital: " << x;
    });
    ScriptCommand(CommandDown);
    ScriptCall([] {
        // When the bar leaves, its markers are wiped and the hot letter comes back.
        EXPECT_EQ(RowText(8, 31, 17), "   Apple         ");
        EXPECT_EQ(CellAttr(34, 8), HotAttr);
        EXPECT_EQ(CellAttr(31, 9), BarAttr);
        EXPECT_EQ(CellAttr(34, 9), BarAttr) << "the bar has no hot letter";
    });
    ScriptCommand(Enter);
    RunPickList(block);
}

// The step from item to item is 5 + 1 = 6 bytes. The Z and Q fillers lie beyond the stored lengths
// and must not show on the screen or be taken for hot letters.
TEST_F(PickList, ItemsAreReadCapacityPlusOneBytesApartAndOnlyToTheirLength)
{
    // Capacity 5: each element is a length byte and five characters.
    const std::uint8_t block[] = {
        3, 'A', 'b', 'c', 'Z', 'Z', //
        5, 'D', 'e', 'f', 'g', 'h', //
        0, 'Q', 'Q', 'Q', 'Q', 'Q', //
    };
    ScriptCall([] {
        const Box box = FindBox();
        // The longest entry has 5 characters, and the default field is one wider.
        EXPECT_EQ(box.FieldWidth(), 6) << ScreenDump();
        EXPECT_EQ(RowText(8, box.Left + 4, 6), "Abc   ");
        EXPECT_EQ(RowText(9, box.Left + 4, 6), "Defgh ");
        EXPECT_EQ(RowText(10, box.Left + 4, 6), "      ");
        // Three rows below the top at 7 put the bottom at 7 + 3 + 1 = 11.
        EXPECT_EQ(box.Bottom, 11);
    });
    // If the filler of the empty third entry were read, 'q' would jump there and PickChoice would
    // be 3.
    ScriptCommand('q');
    ScriptCommand(Enter);
    // Calls PickFromList directly because RunPickList passes ItemCapacity, which does not fit this
    // block.
    RunScripted([&] { PickFromList(block, 5, 3); }, false);
    EXPECT_EQ(PickChoice, 1) << "the empty entry has no hot letter";
}

TEST_F(PickList, NarrowFieldCutsEntriesAndKeepsTheirHotLetterOffTheFrame)
{
    const std::vector<std::string> items = {"Alpha", "abcdEfg", "Gamma"};
    const std::vector<Item> block = ItemBlock(items);
    PickListSettings.ItemWidth = 3; // frame 9 wide: columns 35-43
    ScriptCall([] {
        EXPECT_EQ(RowText(9, 35, 9), std::string(1, '\xB3') + "   abc " + '\xB3') << ScreenDump();
        for (int x = 36; x <= 42; ++x)
            EXPECT_EQ(CellAttr(x, 9), NormalAttr) << x;
        // The field starts in column 39 and the capital E is the fifth character, so uncut its
        // colour would land in column 43, on the frame.
        EXPECT_EQ(CellAttr(43, 9), FrameAttr);
    });
    ScriptCommand('e'); // the capital past the field still counts
    ScriptCommand(Enter);
    RunPickList(block);
    EXPECT_EQ(PickChoice, 2);
}

// ---------------------------------------------------------------------------
// The key table

struct Step {
    // Key is pressed Times times, and then the bar must be on entry Current with entry FirstShown
    // on the top row.
    CommandKey Key;
    int Times;
    int Current; // after the last press
    int FirstShown;
};

// Shares its name with the struct in command_keys_test.cpp; the unnamed namespace around each
// keeps the two apart.
struct KeyCase {
    const char* Name;
    // A function without arguments instead of a ready list, so the table stays short and the texts
    // are built when the test runs.
    std::vector<std::string> (*Items)();
    std::uint8_t TopRow, VisibleRows;
    std::vector<Step> Steps;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.Name; }

// Takes the parameter through WithParamInterface so that it can still inherit the start-up from
// PickList.
class PickListKeys : public PickList, public ::testing::WithParamInterface<KeyCase> {};

// A page moves the bar by the number of rows and stops at the ends. With 25 entries on 17 rows,
// End gives entry 25 with 9 on top, PgUp gives 25 - 17 = 8 with 1 on top, and another PgUp stops
// at 1. A letter jump that leaves the view puts its entry on the top row unless that would pass
// the last full view, so entry 24 on 5 rows shows from 25 - 5 + 1 = 21.
TEST_P(PickListKeys, MoveTheBarAndTheViewAsTheKeyTableSays)
{
    const KeyCase& c = GetParam();
    const std::vector<std::string> items = c.Items();
    const std::vector<Item> block = ItemBlock(items);
    PickListSettings.TopRow = c.TopRow;
    PickListSettings.VisibleRows = c.VisibleRows;
    int current = 1;
    // The loop only writes the script; nothing moves until RunPickList plays it. Each check
    // therefore copies its step, while items can be captured by reference because it lives until
    // the run is over.
    for (const Step& step : c.Steps) {
        ScriptCommand(step.Key, step.Times);
        current = step.Current;
        ScriptCall([&items, step] {
            SCOPED_TRACE(testing::Message() << "key " << int(step.Key) << " x" << step.Times);
            ExpectView(FindBox(), items, step.Current, step.FirstShown);
        });
    }
    ScriptCommand(Enter);
    RunPickList(block);
    // current holds the Current of the last step, since Enter must choose the entry the bar was
    // left on.
    EXPECT_EQ(PickChoice, current);
    EXPECT_EQ(PickLastKey, Enter);
}

// Gives NumberedItems the argument-free form that the Items column of the table needs.
std::vector<std::string> TwentyFive() { return NumberedItems(25); }

// clang-format off
INSTANTIATE_TEST_SUITE_P(Keys, PickListKeys, ::testing::Values(
    KeyCase{"KeyboardWrapsWhenTheListFits", FiveItems, 0, 0, {
        {CommandDown, 4, 5, 1},
        {CommandDown, 1, 1, 1},
        {CommandUp,   1, 5, 1},
        {CommandUp,   1, 4, 1}}},
    KeyCase{"MouseStopsAtTheEnds", FiveItems, 0, 0, {
        {MouseDown,   4, 5, 1},
        {MouseDown,   1, 5, 1},
        {MouseUp,     4, 1, 1},
        {MouseUp,     1, 1, 1}}},
    KeyCase{"PagesJumpToTheEndsWhenTheListFits", FiveItems, 0, 0, {
        {CommandPgDn, 1, 5, 1},
        {CommandPgDn, 1, 5, 1},
        {CommandPgUp, 1, 1, 1},
        {CommandEnd,  1, 5, 1},
        {CommandHome, 1, 1, 1}}},
    KeyCase{"EndThenPgUpTwice", TwentyFive, 4, 17, {
        {CommandEnd,  1, 25, 9},
        {CommandPgUp, 1, 8,  1},
        {CommandPgUp, 1, 1,  1}}},
    KeyCase{"PgDnStopsAtTheLastFullView", TwentyFive, 4, 17, {
        {CommandPgDn, 1, 18, 9},
        {CommandPgDn, 1, 25, 9},
        {CommandPgDn, 1, 25, 9}}},
    KeyCase{"DownScrollsByOneAndNeverWrapsWhenScrolling", TwentyFive, 4, 17, {
        {CommandDown, 16, 17, 1},
        {CommandDown, 1,  18, 2},
        {CommandDown, 7,  25, 9},
        {CommandDown, 1,  25, 9},
        {MouseDown,   1,  25, 9}}},
    KeyCase{"UpScrollsByOneAndNeverWrapsWhenScrolling", TwentyFive, 4, 17, {
        {CommandUp,   1,  1,  1},
        {MouseUp,     1,  1,  1},
        {CommandEnd,  1,  25, 9},
        {CommandUp,   16, 9,  9},
        {CommandUp,   1,  8,  8},
        {CommandHome, 1,  1,  1}}},
    KeyCase{"ShortViewPagesByItsHeight", TwentyFive, 0, 5, {
        {CommandPgDn, 1, 6,  6},
        {CommandPgDn, 3, 21, 21},
        {CommandPgDn, 1, 25, 21},
        {CommandPgUp, 1, 20, 16},
        {CommandPgUp, 3, 5,  1},
        {CommandPgUp, 1, 1,  1}}},
    KeyCase{"LettersJumpToTheNextFirstCapital", HotLetterItems, 0, 0, {
        {'d', 1, 3, 1},   // "1984 Diaries"
        {'D', 1, 5, 1},   // "the Daily"
        {'d', 1, 1, 1},   // round to "Delta"
        {'e', 1, 6, 1},
        {'E', 1, 6, 1},   // the current entry itself is never a match
        {'n', 1, 6, 1},   // "no capitals here" has no hot letter
        {'a', 1, 2, 1},
        {'x', 1, 2, 1}}},
    KeyCase{"LetterOffTheViewScrollsToIt", SparseCapitals, 0, 5, {
        {'z', 1, 12, 12},
        {'y', 1, 14, 12}, // on the view: the view stays
        {'q', 1, 24, 21}, // near the end: the last full view
        {'Z', 1, 12, 12},
        {'z', 1, 12, 12}}},
    KeyCase{"OtherKeysDoNothing", FiveItems, 0, 0, {
        {CommandDown,  1, 2, 1},
        {MouseLeft,    1, 2, 1},
        {MouseRight,   1, 2, 1},
        {F1,           1, 2, 1},
        {CommandLeft,  1, 2, 1},
        {CommandRight, 1, 2, 1},
        {'5',          1, 2, 1},
        {'[',          1, 2, 1}}}),
    [](const auto& test) { return std::string(test.param.Name); });
// clang-format on

// ---------------------------------------------------------------------------
// Tags

TEST_F(PickList, SpaceTogglesTheTagShownInTheSecondColumn)
{
    const std::vector<Item> block = ItemBlock(FiveItems());
    ScriptCommand(Space);
    ScriptCall([] {
        // Entry 1 is on row 8, just below the frame's top at 7; column 31 holds the bar's marker
        // and column 32 the tag.
        EXPECT_EQ(CellChar(32, 8), Tick);
        EXPECT_EQ(CellAttr(32, 8), BarAttr);
        EXPECT_EQ(CellChar(31, 8), Right) << "still highlighted";
    });
    ScriptCommand(CommandDown);
    ScriptCall([] {
        EXPECT_EQ(CellChar(32, 8), Tick);
        // The tick stays when the bar moves on, but takes the colour of a normal row.
        EXPECT_EQ(CellAttr(32, 8), NormalAttr);
        EXPECT_EQ(CellChar(32, 9), ' ');
    });
    ScriptCommand(CommandDown);
    // The second press takes the tag off again, so entry 3 must not appear among the tags below.
    ScriptCommand(Space);
    ScriptCommand(Space);
    ScriptCall([] { EXPECT_EQ(CellChar(32, 10), ' '); });
    ScriptCommand(CommandDown);
    ScriptCommand(Space);
    ScriptCommand(Enter);
    RunPickList(block);
    EXPECT_EQ(PickChoice, 4);
    // PickTags is indexed by entry number from 1, and the slots past the five entries must stay 0
    // as well.
    for (int k = 1; k <= 255; ++k)
        EXPECT_EQ(PickTags[k] != 0, k == 1 || k == 4) << k;

    // A second run on the same block: tags from the first call must not carry over, neither on the
    // screen nor in PickTags.
    ScriptCall([] {
        for (int y = 8; y <= 12; ++y)
            EXPECT_EQ(CellChar(32, y), ' ') << y;
    });
    ScriptCommand(Enter);
    RunPickList(block);
    EXPECT_EQ(PickChoice, 1) << "a new call starts on entry 1";
    for (int k = 1; k <= 255; ++k)
        EXPECT_EQ(PickTags[k], 0) << k;
}

TEST_F(PickList, SpaceDoesNothingWithTaggingOff)
{
    const std::vector<Item> block = ItemBlock(FiveItems());
    PickListSettings.AllowTagging = false;
    ScriptCommand(Space);
    // With tagging off the key is simply ignored: the list stays open and no mark appears.
    ScriptCall([] { EXPECT_EQ(CellChar(32, 8), ' '); });
    ScriptCommand(Enter);
    RunPickList(block);
    EXPECT_EQ(PickTags[1], 0);
}

TEST_F(PickList, TagKeysAndTagMarkComeFromTheSettings)
{
    const std::vector<Item> block = ItemBlock(FiveItems());
    // Replaces the set, so Space is no longer a tag key. If it still were, the '+' after it would
    // take the tag off again and both checks would fail.
    PickListSettings.TagKeys = {'+'};
    PickListSettings.TagMark = '*';
    ScriptCommand(Space);
    ScriptCommand('+');
    ScriptCall([] { EXPECT_EQ(CellChar(32, 8), '*'); });
    ScriptCommand(Enter);
    RunPickList(block);
    EXPECT_NE(PickTags[1], 0);
}

// ---------------------------------------------------------------------------
// Ending

struct EndCase {
    // LastKey is set to 99 before the run, so a LastKeyAfter of 99 means the list left it alone
    // and 27 means it reported a cancel. Esc and the right button cancel, while choosing or an
    // added end key does not touch LastKey.
    const char* Name;
    std::vector<CommandKey> Keys;
    bool AllowEscape;
    CommandKey ExtraEndKey; // 0: none
    CommandKey LastCommand;
    KeyCode LastKeyAfter;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.Name; }

class PickListEnds : public PickList, public ::testing::WithParamInterface<EndCase> {};

// With AllowEscape false, Esc and the right button are passed over and the list goes on until
// Enter. An end key is looked at before the moves, so CommandDown as an end key ends the list on
// entry 3 without moving the bar.
TEST_P(PickListEnds, ReportTheEndingCommandAndTheHighlightedEntry)
{
    const EndCase& c = GetParam();
    const std::vector<Item> block = ItemBlock(FiveItems());
    PickListSettings.AllowEscape = c.AllowEscape;
    // Add extends the existing end keys instead of replacing them.
    if (c.ExtraEndKey != 0) PickListSettings.EndKeys.Add(c.ExtraEndKey);
    LastKey = 99;
    ScriptCommand(MouseDown, 2); // Down itself may be an end key here
    for (CommandKey key : c.Keys)
        ScriptCommand(key);
    const RunOutcome outcome = RunPickList(block);
    // Shows that the list returned by itself and was not still waiting when the script ran out.
    EXPECT_FALSE(outcome.WaitingForInput);
    EXPECT_EQ(PickLastKey, c.LastCommand);
    EXPECT_EQ(PickChoice, 3);
    EXPECT_EQ(LastKey, c.LastKeyAfter);
    // The two moves put the bar on entry 3, which is on row 8 + 2 = 10.
    EXPECT_EQ(CellChar(31, 10), Right) << "the box stays on the screen";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Ends, PickListEnds, ::testing::Values(
    EndCase{"Enter",                    {Enter},                   true,  0,           Enter,            99},
    EndCase{"LeftButton",               {MouseLeftButton},         true,  0,           MouseLeftButton,  99},
    EndCase{"EscCancels",               {Esc},                     true,  0,           Esc,              27},
    EndCase{"RightButtonCancels",       {MouseRightButton},        true,  0,           MouseRightButton, 27},
    EndCase{"EscIgnoredWhenNotAllowed", {Esc, MouseRightButton, Enter}, false, 0,      Enter,            99},
    EndCase{"AddedEndKey",              {'q'},                     true,  'q',         'q',              99},
    EndCase{"EndKeysComeBeforeMoves",   {CommandDown},             true,  CommandDown, CommandDown,      99}),
    [](const auto& test) { return std::string(test.param.Name); });
// clang-format on

struct ButtonCase {
    const char* Name;
    std::uint8_t Button; // as the terminal reports it: 0 left, 2 right
    CommandKey LastCommand;
    KeyCode LastKeyAfter;
};

void PrintTo(const ButtonCase& c, std::ostream* os) { *os << c.Name; }

// Does not build on PickList, whose SetUp starts without a mouse; the test calls StartPickList
// itself with the mouse switched on.
class PickListMouse : public ::testing::TestWithParam<ButtonCase> {};

// Five notches down on five entries: four reach entry 5 and the fifth stays there instead of
// wrapping to 1. One notch up then leaves entry 4 for the button to end on.
TEST_P(PickListMouse, WheelMovesTheBarWithoutWrappingAndAButtonEndsTheList)
{
    const ButtonCase& c = GetParam();
    StartPickList(DisplayAdapter::Vga, true);
    const std::vector<Item> block = ItemBlock(FiveItems());
    // Starts at 0, so the left button must leave it at 0 and the right one must set 27.
    LastKey = 0;
    for (int i = 0; i < 5; ++i)
        ScriptMouseWheel(false);
    ScriptCall([] { ExpectView(FindBox(), FiveItems(), 5, 1); });
    ScriptMouseWheel(true);
    ScriptMouseButton(c.Button, true, 40, 13);
    ScriptMouseButton(c.Button, false, 40, 13, 100); // let go during the button's pause
    RunPickList(block);
    EXPECT_EQ(PickLastKey, c.LastCommand);
    EXPECT_EQ(PickChoice, 4);
    EXPECT_EQ(LastKey, c.LastKeyAfter);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Buttons, PickListMouse, ::testing::Values(
    ButtonCase{"LeftChooses", 0, MouseLeftButton,  0},
    ButtonCase{"RightCancels", 2, MouseRightButton, 27}),
    [](const auto& test) { return std::string(test.param.Name); });
// clang-format on

TEST_F(PickList, NothingToChooseFromReturnsAtOnceWithoutDrawing)
{
    const std::vector<Item> block = ItemBlock({"Apple"});
    // The block is valid but the count passed is 0. The call has to return without reading a
    // command, so no script is needed, and it sets both results to 0.
    const RunOutcome outcome = RunScripted([&] { PickFromList(block.data(), ItemCapacity, 0); }, false);
    EXPECT_FALSE(outcome.WaitingForInput);
    EXPECT_EQ(PickChoice, 0);
    EXPECT_EQ(PickLastKey, 0);
    // Every cell still has the 'x' that StartPickList wrote, so neither a box nor a frame was
    // drawn.
    for (int y = 1; y <= 25; ++y)
        ASSERT_EQ(RowText(y), std::string(80, 'x')) << y;
}

// ---------------------------------------------------------------------------
// The key hook

std::vector<std::pair<int, int>> HookCalls;

// Records the command as it came in, together with the highlighted entry, before changing it.
// Setting key to 0 cancels the command, and what is left in key is what the list acts on.
void UpOffXIsEnter(CommandKey& key, std::uint8_t current)
{
    HookCalls.emplace_back(key, current);
    if (key == CommandUp) key = 0;
    if (key == 'x') key = Enter;
}

TEST_F(PickList, HookSeesEveryCommandAndWhatItLeavesIsActedOn)
{
    const std::vector<Item> block = ItemBlock(FiveItems());
    // The record is a global and may hold calls from another test that installed the same hook.
    HookCalls.clear();
    PickListSettings.PickKeyHook = UpOffXIsEnter;
    ScriptCommand(CommandDown, 2);
    ScriptCommand(CommandUp);
    ScriptCall([] { ExpectView(FindBox(), FiveItems(), 3, 1); });
    ScriptCommand('x');
    RunPickList(block);
    EXPECT_EQ(PickChoice, 3);
    // The command reported is the one the hook left, not the 'x' that was typed.
    EXPECT_EQ(PickLastKey, Enter);
    // The hook runs before the bar moves: the first Down is seen on entry 1 and the second on
    // entry 2. Up is recorded on entry 3 but has no effect, so 'x' is seen on entry 3 too.
    const std::vector<std::pair<int, int>> expected = {{CommandDown, 1}, {CommandDown, 2}, {CommandUp, 3}, {'x', 3}};
    EXPECT_EQ(HookCalls, expected);
}

// ---------------------------------------------------------------------------
// Defaults

struct PaletteCase {
    const char* Name;
    DisplayAdapter Adapter;
    std::uint8_t BoxFore, BoxBack, NormalBack, BarBack;
};

void PrintTo(const PaletteCase& c, std::ostream* os) { *os << c.Name; }

class PickListPalette : public ::testing::TestWithParam<PaletteCase> {};

// Several settings are changed on purpose, and ResetPickListSettings must undo them all. The
// colours are then read from the screen, and the remaining defaults are shown by how the list
// behaves.
TEST_P(PickListPalette, DefaultsFollowTheDisplay)
{
    const PaletteCase& c = GetParam();
    StartPickList(c.Adapter);
    PickListSettings.TopRow = 4;
    PickListSettings.NormalFore = 15;
    PickListSettings.AllowTagging = false;
    PickListSettings.EndKeys.Add('q');
    PickListSettings.PickKeyHook = UpOffXIsEnter;
    ResetPickListSettings();

    const std::vector<Item> block = ItemBlock(FiveItems());
    ScriptCall([&c] {
        // The frame's top is back on row 7; with TopRow still at 4 this cell would not be a
        // corner.
        EXPECT_EQ(CellChar(30, 7), 218) << ScreenDump();
        EXPECT_EQ(CellAttr(30, 7), MakeColourAttr(c.BoxFore, c.BoxBack));
        // On the monochrome display the bar's background is 0 like that of the other rows, so
        // there the bright foreground and the markers set the bar apart.
        EXPECT_EQ(CellAttr(31, 8), MakeColourAttr(15, c.BarBack));
        EXPECT_EQ(CellAttr(31, 9), MakeColourAttr(7, c.NormalBack));
        EXPECT_EQ(CellAttr(34, 9), MakeColourAttr(15, c.NormalBack));
        EXPECT_EQ(CellChar(31, 8), Right);
        EXPECT_EQ(CellChar(47, 8), Left);
    });
    // No entry has Q as its hot letter either, so the key leaves the bar on entry 1 for the tag
    // that follows.
    ScriptCommand('q');       // no longer an end key
    ScriptCommand(Space);     // tags again
    ScriptCommand(CommandUp); // wraps again: the hook is gone
    ScriptCommand(Enter);
    RunPickList(block);
    // Up from entry 1 wraps to 5. With the hook still in place Up would have been cancelled and
    // the choice would be 1.
    EXPECT_EQ(PickChoice, 5);
    EXPECT_NE(PickTags[1], 0);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Palettes, PickListPalette, ::testing::Values(
    PaletteCase{"Colour",     DisplayAdapter::Vga,        14, 1, 1, 4},
    PaletteCase{"Ega",        DisplayAdapter::Ega,        14, 1, 1, 4},
    PaletteCase{"OldColour",  DisplayAdapter::OldColour,  14, 1, 1, 4},
    PaletteCase{"Monochrome", DisplayAdapter::Monochrome, 15, 0, 0, 0}),
    [](const auto& test) { return std::string(test.param.Name); });
// clang-format on

} // namespace
