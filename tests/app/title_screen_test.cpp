/*
 * Draws the title screen on the headless screen and reads the cells back to compare characters and
 * colour bytes with what is written out here. Picture and colours are parallel tables: one
 * character in a picture row goes with two hexadecimal digits in the colour row of the same index.
 * ShowTitleScreen waits for a key, so a key must be scripted before the run, and the cells are
 * checked once it has returned. The last test does its own setup, because it needs an extended key
 * and reads it back while the script is still running.
 */
#include "app/reader.h"
#include "app/title_screen.h"
#include "platform/charsets/cp437.h"
#include "platform/pc/console.h"
#include "support/headless_screen.h"
#include "toolkit/cursor_control.h"
#include "toolkit/screen_writing.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// The picture as it must look, written out cell by cell.
// clang-format off
const std::u32string ExpectedPicture[14] = {
    U"      ▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄        ",  // row 7
    U"      ██▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▌████        ",  // row 8
    U"      ██ C>_              ▌█▀██        ",  // row 9
    U"      ██                  ▌████        ",  // row 10
    U"      ██                  ▌████        ",  // row 11
    U"      ██                  ▌█o██        ",  // row 12
    U"      ██                  ▌█o██        ",  // row 13
    U"      ██▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▌█ ██        ",  // row 14
    U"      ▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀        ",  // row 15
    U"█████████████▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀█",  // row 16
    U"█████████████ ═/═[──]═══ │ ======== ■ █",  // row 17
    U"█████████████────────────│────────────█",  // row 18
    U"█▌▌▌▌▌▌▌▌▌▌██ ═/═[──]═══ │ ======== ■ █",  // row 19
    U"█████████████▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄█",  // row 20
};
// Colour bytes in hexadecimal, two digits a cell.
const std::string ExpectedColours[14] = {
    "0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F08080808080808",  // row 7
    "0F0F0F0F0F0F0F07070707070707070707070707070707070707070707070F0F08080808080808",  // row 8
    "0F0F0F0F0F0F0F07070A0A8A0F0F0F0F0F0F0F0F0F0F0F0F0F0F070778070F0F08080808080808",  // row 9
    "0F0F0F0F0F0F0F070F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F070707070F0F08080808080808",  // row 10
    "0F0F0F0F0F0F0F070F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F070707070F0F08080808080808",  // row 11
    "0F0F0F0F0F0F0F070F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F070770070F0F08080808080808",  // row 12
    "0F0F0F0F0F0F0F070F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F070770070F0F08080808080808",  // row 13
    "0F0F0F0F0F0F0F07070707070707070707070707070707070707070777070F0F08080808080808",  // row 14
    "0F0F0F0F0F0F0F0F7F7F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F7F7F0F0F0F08080808080808",  // row 15
    "0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F",  // row 16
    "0F0F07070F0F0F0F0F0F0F0F0F0F0707070707070707070707070707070707070707070804080F",  // row 17
    "0F0F0F0F0F0F0F0F0F0F0F0F0F070707070707070707070707070707070707070707070707070F",  // row 18
    "0F0F0F0F0F0F0F0F0F0F0F0F0F0F0707070707070707070707070707070707070707070804080F",  // row 19
    "0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F0F",  // row 20
};
// clang-format on

void StartTitleScreen()
{
    ResetHeadless();
    StartServices();
    // Scripted before the run, so that the title screen finds a key and returns.
    ScriptKey(' ');
    RunScripted([] { ShowTitleScreen(); }, false);
}

unsigned HexByte(const std::string& text, std::size_t at)
{
    // The position counts digits, not cells, so callers pass twice the cell index. The underscore
    // after "C>" is cell 11 of its row: digits 22 and 23 hold 8A, which gives 138. A colour row
    // that is too short throws instead of passing.
    return static_cast<unsigned>(std::stoul(text.substr(at, 2), nullptr, 16));
}

TEST(TitleScreen, PictureMatchesEveryCellAndColour)
{
    StartTitleScreen();
    for (int row = 0; row < 14; ++row)
        for (int place = 0; place < 39; ++place) {
            // Screen coordinates count from 1, and the picture's top left cell is column 21, row
            // 7; its 39 by 14 cells end at column 59, row 20.
            const int x = 21 + place, y = 7 + row;
            // The screen holds CP437 bytes, the table whole code points, so the cell is converted
            // before the two are compared.
            EXPECT_EQ(Cp437ToUnicode(CellChar(x, y)), ExpectedPicture[row][place])
                << "at column " << x << ", row " << y;
            EXPECT_EQ(CellAttr(x, y), HexByte(ExpectedColours[row], 2 * place)) << "at column " << x << ", row " << y;
        }
}

TEST(TitleScreen, BandCreditsAndPromptStandWhereTheyBelong)
{
    StartTitleScreen();
    for (int y = 1; y <= 3; ++y)
        for (int x = 1; x <= 80; ++x)
            EXPECT_EQ(CellAttr(x, y) >> 4, 1) << x << "," << y;
    // RowText takes the row first, then the starting column and the width, while CellAttr takes
    // the column first: both lines here look at column 27 of row 2.
    EXPECT_EQ(RowText(2, 27, 26), " Q u i r e v a l e   # 14 ");
    EXPECT_EQ(CellAttr(27, 2), MakeColourAttr(14, 1));

    EXPECT_EQ(RowText(10, 3, 17), "   Programming   ");
    EXPECT_EQ(RowText(11, 3, 17), "       by        ");
    EXPECT_EQ(CellAttr(3, 12), MakeColourAttr(15, 2));
    EXPECT_EQ(RowText(10, 60, 18), "      Edited      ");
    EXPECT_EQ(RowText(11, 60, 18), "        by        ");
    // Column 77 is the last of the right panel, 60 + 18 - 1, so the colour is seen to reach its
    // edge.
    EXPECT_EQ(CellAttr(77, 12), MakeColourAttr(15, 4));

    // The names are centred: as many blanks on the left as on the right, give or take one.
    for (auto [x, width] : {std::pair{3, 17}, std::pair{60, 18}}) {
        const std::string line = RowText(12, x, width);
        const auto left = line.find_first_not_of(' ');
        // Blanks after the last character: a 10-letter name in 17 columns with 3 blanks before it
        // ends at index 12 and leaves 16 - 12 = 4, which still passes.
        const auto right = width - 1 - line.find_last_not_of(' ');
        // Both counts are unsigned, so the smaller is taken from the larger; a plain difference
        // could wrap round. A line with no name at all fails, as find_first_not_of then gives
        // npos.
        EXPECT_LE(left > right ? left - right : right - left, 1u) << line;
    }

    EXPECT_EQ(RowText(25, 27, 26), " Press any key when ready ");
    EXPECT_EQ(CellAttr(27, 25), MakeColourAttr(15, 6));
    // Black everywhere else, e.g. between the panels and the picture.
    EXPECT_EQ(CellAttr(1, 5), 0);
    // Column 20 is the gap between the left panel, which ends at 19, and the picture, which starts
    // at 21.
    EXPECT_EQ(CellAttr(20, 12), 0);
    EXPECT_EQ(CellAttr(80, 24), 0);
}

TEST(TitleScreen, ReturnsWithTheKeyStillWaiting)
{
    ResetHeadless();
    StartConsole();
    InitScreenWriting();
    // An extended key reads as two characters, a 0 and then the scan code, so it shows whether the
    // title screen took just one half.
    ScriptExtendedKey(Scan::F1);
    RunOutcome outcome = RunScripted(
        [] {
            ShowTitleScreen();
            // Both halves of the extended key are still there for the next reader.
            EXPECT_TRUE(KeyWaiting());
            EXPECT_EQ(ReadKeyChar(), 0);
            EXPECT_EQ(ReadKeyChar(), Scan::F1);
        },
        false);
    // Had the title screen used up either half, the second read above would have run out of
    // scripted input and been left waiting.
    EXPECT_FALSE(outcome.WaitingForInput);
    EXPECT_EQ(RowText(25, 27, 26), " Press any key when ready ") << "drawn in full before the wait";
}

} // namespace
