/*
 * Paints the title screen from two tables of equal shape, one of characters and one of colours.
 * Both are written as runs and expanded while compiling, so a row of the wrong length stops the
 * build instead of shearing the picture. At run time the screen is painted from the back forward,
 * then held until a key is waiting.
 */
#include "app/title_screen.h"

#include "platform/pc/console.h"
#include "platform/pc/ibm_colours.h"
#include "toolkit/screen_writing.h"

#include <initializer_list>
#include <string_view>

namespace {

// A run of Count copies of Value.
struct Run {
    std::uint8_t Value;
    // Left out for a single cell: {0xDD} is one copy.
    std::uint8_t Count = 1;
};

using RunRow = std::initializer_list<Run>;

// Writes the runs of each row side by side. The first picture row has runs of 6, 25 and 8, which
// fill places 0-5, 6-30 and 31-38, 39 cells in all. The tables are constexpr, so reaching a throw
// here is a compile error, and so is a run that writes past the end of a row.
constexpr TitlePictureTable ExpandRuns(std::initializer_list<RunRow> rows)
{
    TitlePictureTable table{};
    int r = 0;
    for (const RunRow& row : rows) {
        int c = 0;
        for (const Run& run : row)
            for (int i = 0; i < run.Count; ++i)
                table[r][c++] = run.Value;
        if (c != TitlePictureColumns) throw "a picture row must hold exactly 39 cells";
        ++r;
    }
    // Without this check a forgotten row would leave zero bytes at the foot of the table.
    if (r != TitlePictureRows) throw "the picture has 14 rows";
    return table;
}

// The padding is part of the box: each line is drawn on its own background, so lines of unequal
// length would give a ragged edge.
constexpr std::string_view ProgrammerLines[] = {"   Programming   ", "       by        ", "  Tomas Ferrand  "};
constexpr std::string_view EditorLines[] = {"      Edited      ", "        by        ", "  Ruth Abernathy  "};
static_assert(ProgrammerLines[2].size() == 17 && EditorLines[2].size() == 18);

// The blue band over rows 1-3 with the name on row 2; the prompt on row 25.
constexpr std::uint8_t BandLeft = 1, BandTop = 1, BandRight = 80, BandBottom = 3;
constexpr std::uint8_t NameRow = 2;
constexpr std::uint8_t PromptRow = 25;

// With 17 characters from column 3 the left box ends at column 19; the right one, 18 wide, covers
// 60-77. The picture lies between them on columns 21-59, so a wider picture or box would overlap
// its neighbour.
constexpr std::uint8_t CreditsColumnLeft = 3;
constexpr std::uint8_t CreditsColumnRight = 60;
constexpr std::uint8_t CreditsTopRow = 10;

} // namespace

// clang-format off
constexpr TitlePictureTable TitlePictureData = ExpandRuns({
    /*  7 */ {{0x20, 6}, {0xDC, 25}, {0x20, 8}},
    /*  8 */ {{0x20, 6}, {0xDB, 2}, {0xDF, 18}, {0xDD}, {0xDB, 4}, {0x20, 8}},
    /*  9 */ {{0x20, 6}, {0xDB, 2}, {0x20}, {0x43}, {0x3E}, {0x5F}, {0x20, 14}, {0xDD}, {0xDB}, {0xDF}, {0xDB, 2}, {0x20, 8}},
    /* 10 */ {{0x20, 6}, {0xDB, 2}, {0x20, 18}, {0xDD}, {0xDB, 4}, {0x20, 8}},
    /* 11 */ {{0x20, 6}, {0xDB, 2}, {0x20, 18}, {0xDD}, {0xDB, 4}, {0x20, 8}},
    /* 12 */ {{0x20, 6}, {0xDB, 2}, {0x20, 18}, {0xDD}, {0xDB}, {0x6F}, {0xDB, 2}, {0x20, 8}},
    /* 13 */ {{0x20, 6}, {0xDB, 2}, {0x20, 18}, {0xDD}, {0xDB}, {0x6F}, {0xDB, 2}, {0x20, 8}},
    /* 14 */ {{0x20, 6}, {0xDB, 2}, {0xDC, 18}, {0xDD}, {0xDB}, {0x20}, {0xDB, 2}, {0x20, 8}},
    /* 15 */ {{0x20, 6}, {0xDF, 25}, {0x20, 8}},
    /* 16 */ {{0xDB, 13}, {0xDF, 25}, {0xDB}},
    /* 17 */ {{0xDB, 13}, {0x20}, {0xCD}, {0x2F}, {0xCD}, {0x5B}, {0xC4, 2}, {0x5D}, {0xCD, 3}, {0x20}, {0xB3}, {0x20}, {0x3D, 8}, {0x20}, {0xFE}, {0x20}, {0xDB}},
    /* 18 */ {{0xDB, 13}, {0xC4, 12}, {0xB3}, {0xC4, 12}, {0xDB}},
    /* 19 */ {{0xDB}, {0xDD, 10}, {0xDB, 2}, {0x20}, {0xCD}, {0x2F}, {0xCD}, {0x5B}, {0xC4, 2}, {0x5D}, {0xCD, 3}, {0x20}, {0xB3}, {0x20}, {0x3D, 8}, {0x20}, {0xFE}, {0x20}, {0xDB}},
    /* 20 */ {{0xDB, 13}, {0xDC, 25}, {0xDB}},
});

// Cell for cell the colours of the table above. The runs break where the colour changes, not where
// the character does, so the two need not match: the first row is 6, 25, 8 there and 32, 7 here.
// Only the sum of 39 is shared.
constexpr TitlePictureTable TitlePictureColoursData = ExpandRuns({
    /*  7 */ {{0x0F, 32}, {0x08, 7}},
    /*  8 */ {{0x0F, 7}, {0x07, 23}, {0x0F, 2}, {0x08, 7}},
    /*  9 */ {{0x0F, 7}, {0x07, 2}, {0x0A, 2}, {0x8A}, {0x0F, 14}, {0x07, 2}, {0x78}, {0x07}, {0x0F, 2}, {0x08, 7}},
    /* 10 */ {{0x0F, 7}, {0x07}, {0x0F, 18}, {0x07, 4}, {0x0F, 2}, {0x08, 7}},
    /* 11 */ {{0x0F, 7}, {0x07}, {0x0F, 18}, {0x07, 4}, {0x0F, 2}, {0x08, 7}},
    /* 12 */ {{0x0F, 7}, {0x07}, {0x0F, 18}, {0x07, 2}, {0x70}, {0x07}, {0x0F, 2}, {0x08, 7}},
    /* 13 */ {{0x0F, 7}, {0x07}, {0x0F, 18}, {0x07, 2}, {0x70}, {0x07}, {0x0F, 2}, {0x08, 7}},
    /* 14 */ {{0x0F, 7}, {0x07, 21}, {0x77}, {0x07}, {0x0F, 2}, {0x08, 7}},
    /* 15 */ {{0x0F, 8}, {0x7F, 2}, {0x0F, 17}, {0x7F, 2}, {0x0F, 3}, {0x08, 7}},
    /* 16 */ {{0x0F, 39}},
    /* 17 */ {{0x0F, 2}, {0x07, 2}, {0x0F, 10}, {0x07, 21}, {0x08}, {0x04}, {0x08}, {0x0F}},
    /* 18 */ {{0x0F, 13}, {0x07, 25}, {0x0F}},
    /* 19 */ {{0x0F, 14}, {0x07, 21}, {0x08}, {0x04}, {0x08}, {0x0F}},
    /* 20 */ {{0x0F, 39}},
});
// clang-format on

const TitlePictureTable TitlePicture = TitlePictureData;
const TitlePictureTable TitlePictureColours = TitlePictureColoursData;

void ShowTitleScreen()
{
    ClearScreen();
    // The band is blanked before the name goes on it; the other way round the name would be wiped.
    BlankArea(BandLeft, BandTop, BandRight, BandBottom, Blue, Blue);
    ShowCentred(NameRow, Yellow, Blue, " Q u i r e v a l e   # 14 ");

    for (int row = 0; row < TitlePictureRows; ++row)
        for (int place = 0; place < TitlePictureColumns; ++place) {
            const char ch = static_cast<char>(TitlePicture[row][place]);
            // Cells go out one at a time because each has its own colour byte. Place 0 of row 0
            // lands on column 21, row 7, and the last cell on column 59, row 20.
            PokeText(static_cast<std::uint8_t>(TitlePictureLeft + place),
                     static_cast<std::uint8_t>(TitlePictureTop + row), TitlePictureColours[row][place],
                     std::string_view(&ch, 1));
        }

    for (int line = 0; line < 3; ++line) {
        const std::uint8_t row = static_cast<std::uint8_t>(CreditsTopRow + line);
        ShowText(CreditsColumnLeft, row, White, Green, ProgrammerLines[line]);
        ShowText(CreditsColumnRight, row, White, Red, EditorLines[line]);
    }
    ShowCentred(PromptRow, White, Brown, " Press any key when ready ");

    while (!KeyWaiting()) {
    }
}
