// What a change of the screen needs, in bytes, when a plain painter sends it:
// per changed row one cursor move to its first changed cell, then every cell
// up to its last changed one, with a full SGR sequence wherever the
// rendition differs from the cell before. This is the yardstick for the marks
// that the issue states in rows ("the two changed rows").
#pragma once

#include "bench/pty_session.h"

struct ChangeCost {
    int ChangedRows = 0;
    long Bytes = 0;
};

// Only the rows where After differs from Before, each from its first to its last changed cell.
ChangeCost ChangedRowsCost(const ScreenImage& before, const ScreenImage& after);
// Every cell of every row, as a painter that starts from nothing sends it.
long FullScreenCost(const ScreenImage& screen);
