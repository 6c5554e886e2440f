// The update planner driven into the strict terminal model of one terminfo
// entry, in scenarios of random pages, line moves, edits, the reader's own
// screens and window resizes. After every update the model must show exactly
// the page, as far as the entry can show it. Shared by the property test and
// the fuzz target, which differ only in where their choices come from.
#pragma once

#include "platform/presenter/update_planner.h"
#include "support/strict_terminal.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using PageCells = std::array<std::uint8_t, TextPageBytes>;

// A number from 0 to Count - 1.
using Chooser = std::function<int(int count)>;

struct PresenterCheck {
    TerminalCapabilities Caps;
    ShownTerminal Shown;
    TerminalWindow Window;
    StrictTerminal::Model Terminal;
    std::vector<char> Buffer; // the planner's output, never drained: one update at most
    std::string Sent;         // the last update's bytes
};

// The entry's capabilities and quirks and a window of Rows x Columns; false,
// with Error saying why, when the system does not know the entry.
bool StartCheck(PresenterCheck& check, const char* entry, const ColourWishes& wishes, int rows, int columns,
                std::string& error);
// Back to a blank terminal of Rows x Columns that the presenter knows nothing of.
void RestartCheck(PresenterCheck& check, int rows, int columns);
// The window changes size: the terminal keeps what fits, the presenter forgets what it showed.
void ResizeCheck(PresenterCheck& check, int rows, int columns);
// Plans the page, feeds the bytes to the terminal and compares the two;
// empty when the terminal shows the page, else what is wrong.
std::string PresentAndCompare(PresenterCheck& check, const PageToShow& page);
// The comparison alone: empty when the terminal shows the page as far as
// anything shows of it (a blank's foreground only through reverse video, an
// underline or the cursor), else the first cell that is wrong.
std::string CompareWithPage(const PresenterCheck& check, const PageToShow& page);

// The scenario's state between steps.
struct Scenario {
    PageCells Page{};
    bool CursorShown = false;
    int CursorRow = 0, CursorColumn = 0;
    const std::vector<PageCells>* Screens = nullptr; // the reader's own, in the order it showed them
    std::size_t NextScreen = 0;
};

// One step: a change of the page or the window, chosen by Choose, then the
// update and its check. Empty when right, else the step and what is wrong.
std::string RunStep(PresenterCheck& check, Scenario& scenario, const Chooser& choose);
