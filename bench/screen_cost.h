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

// Where the cursor stood, 0-based.
struct CursorCell {
    int Row = 0, Column = 0;
};

// The rows that may scroll, 0-based and inclusive, and how far the text in
// them moved up (down when negative); 0: no scroll is weighed.
struct ScrolledBand {
    int Top = 0, Bottom = SessionRows - 1, Shift = 0;
};

// The least a program can send for the change from Before to After in
// ECMA-48 sequences (the rule is in bench/README.md): one scroll where the
// band's rows moved, then per row that shows otherwise the cheapest cursor
// move to its first visibly changed cell and the glyphs up to its last one
// (an unchanged run inside at the cost of a move past it, where less), with
// a rendition change only where the visible rendition changes. A blank's
// foreground counts only under reverse video or an underline.
long FloorCost(const ScreenImage& before, const ScreenImage& after, CursorCell cursor, const ScrolledBand& band);
