// The update planner: from what the terminal shows and the page it is to
// show, the bytes that get it there, and what it shows then. A pure function
// of its arguments: the terminal's capabilities, the window's size and where
// the page stands in it come in, nothing is read from elsewhere (but for the
// delays some entries write into their sequences, which tputs turns into
// padding for the entry that is loaded).
#pragma once

#include "platform/presenter/shown_terminal.h"
#include "platform/presenter/terminal_capabilities.h"

#include <cstdint>

// The window, and the cell, 0-based, of the page's top left cell in it.
struct TerminalWindow {
    int Rows = TextRows, Columns = TextColumns;
    int OriginRow = 0, OriginColumn = 0;
};

// The page is centred in a larger window, and the surround keeps the
// terminal's own colours.
TerminalWindow WindowOfSize(int rows, int columns);

struct PageToShow {
    const std::uint8_t* Cells = nullptr; // TextPageBytes of character and attribute
    bool CursorShown = false;
    int CursorRow = 0, CursorColumn = 0; // in page cells
};

// Puts into Out what brings the terminal from Shown to Page, and leaves in
// Shown what the terminal shows then. A terminal that is not known to show
// anything (Shown.Valid false) is cleared first.
void PlanUpdate(ShownTerminal& shown, const PageToShow& page, const TerminalCapabilities& capabilities,
                const TerminalWindow& window, ByteOutput& out);

// Gives the terminal back as others expect it: the whole window as the
// scroll region, plain attributes. Nothing of Shown is known after it.
void PlanHandBack(ShownTerminal& shown, const TerminalCapabilities& capabilities, const TerminalWindow& window,
                  ByteOutput& out);
