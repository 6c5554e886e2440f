// Presentation of the virtual text screen on the real terminal, through
// ncursesw on the terminal's alternate screen.
#pragma once

#include <string_view>

enum class TerminalOpenResult { Colour, Monochrome, Unusable };

// Takes over the terminal. On Unusable, Reason says why in one line.
TerminalOpenResult OpenTerminalScreen(std::string_view& reason);
// Sends what changed on the visible page and the cursor since the last call.
void PresentTerminalScreen();
// The terminal changed size: everything is sent again at the next present.
void TerminalScreenResized();
// Gives the terminal back while the program is stopped, and takes it again.
void SuspendTerminalScreen();
void ResumeTerminalScreen();
// Restores the terminal as it was before OpenTerminalScreen.
void CloseTerminalScreen();
void RingTerminalBell();
// Whether the terminal can report the mouse, and switching the reports.
bool TerminalReportsMouse();
void SetTerminalMouseReporting(bool on);
