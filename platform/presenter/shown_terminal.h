// What the terminal shows, as far as the presenter knows: each row's cells,
// the pen, the cursor, the scroll region, and what is not known. One value,
// copied for a dry run of an update.
#pragma once

#include "platform/pc/video_adapter.h"
#include "platform/presenter/cell_looks.h"

#include <array>
#include <bitset>
#include <climits>
#include <cstdint>

// What a row of the terminal holds. Looks are compared as they show: a
// blank's foreground, which nothing shows, may differ from the page's.
enum class RowState : std::uint8_t {
    Unknown, // anything: every cell is written
    Blank,   // blanks in RowBlank's colours, after a clear or a scroll
    Painted, // exactly the cells of the row in Cells
};

struct CursorPlace {
    bool Known = false;
    int Row = 0, Column = 0; // in page cells
};

// The scroll region's rows are page rows: the whole terminal reaches past the page.
constexpr int RegionUnknown = INT_MIN;

struct ShownTerminal {
    std::array<std::uint8_t, TextPageBytes> Cells{}; // the page bytes each painted row shows
    std::array<RowState, TextRows> Rows{};
    std::array<Rendition, TextRows> RowBlank{};
    std::array<std::uint64_t, TextRows> Hash{}; // of Cells' rows
    // Painted cells that show as Cells does but may hold another foreground:
    // blanks left or written with the pen as it was.
    std::array<std::bitset<TextColumns>, TextRows> Loose{};
    bool Valid = false; // false: clear and paint everything
    Rendition Pen;
    bool PenKnown = false;
    CursorPlace At;
    int RegionTop = RegionUnknown, RegionBottom = RegionUnknown;
    int Visibility = -1; // of the cursor, as last sent; -1: not known
};

// Everything becomes unknown: the next update clears the terminal and paints it all.
void ForgetShownTerminal(ShownTerminal& shown);
