// Presentation of the virtual text screen on the real terminal, through
// terminfo and termios, on the terminal's alternate screen where it has one.
#pragma once

#include <string_view>

enum class TerminalOpenResult { Colour, Monochrome, Unusable };

// Where the terminal can show the PC's colours exactly, they are used; this,
// called before the terminal opens, keeps the terminal's own sixteen instead.
void UseTerminalPalette(bool use);
// Takes over the terminal. On Unusable, Reason says why in one line, and
// not a byte went out.
TerminalOpenResult OpenTerminalScreen(std::string_view& reason);
// Then makes the page's sequences from the entry (most of what reading it
// costs): a question to the terminal goes before, so that its answer comes
// meanwhile. Nothing is presented before.
void PrepareTerminalPage();
// Sends what changed on the visible page and the cursor since the last call.
void PresentTerminalScreen();
// Plans the same without sending it yet: the next present sends it, unless
// the colours' answer changed the way, which plans the page again.
void ComposeTerminalScreen();
// The terminal changed size: everything is sent again at the next present.
void TerminalScreenResized();
// Gives the terminal back while the program is stopped, and takes it again.
void SuspendTerminalScreen();
void ResumeTerminalScreen();
// Restores the terminal as it was before OpenTerminalScreen, leaving the last
// page on a terminal without an alternate screen, and the cursor at the
// page's cursor or on the line below the page.
enum class CursorAtClose { PageCursor, BelowPage };
void CloseTerminalScreen(CursorAtClose cursor);
// On the way out while the terminal takes nothing: what can be sent without
// waiting is sent, and the terminal's modes are set back as they were.
void AbandonTerminalScreen();
// Provided by the host: waits until Descriptor, the terminal, takes more
// output, while it watches for the ways out (which end the program from
// there). False when the terminal is gone.
bool WaitForTerminalRoom(int descriptor);
// After a request that a small window grow: true while the window has not
// yet the size asked for. The host waits a moment for it before the first
// update, so that the size notice does not flash before the page.
bool TerminalGrowthPending();
constexpr int TerminalGrowthWaitMs = 500;
// Whether the terminal is to be asked which colours it takes
// (platform/terminal/terminal_probe.h): not where the user's wishes or the entry
// decide already, nor inside tmux or GNU screen. The host sends the question,
// reads the answer and passes on what it says.
bool TerminalWantsColourQuestion();
void SendColourQuestion();
void TerminalColoursAnswered(bool direct, bool indexed);
// The longest the first screen waits for the answer.
constexpr int ColourAnswerWaitMs = 100;
// While the window is too small for the page, the notice stands in its place
// and the user's keys and mouse go nowhere.
bool TerminalShowsSizeNotice();
// The terminal cell, 0-based, of the page's top left cell.
void TerminalPageOrigin(int& row, int& column);
void RingTerminalBell();
// Whether the terminal can report the mouse, and switching the reports.
bool TerminalReportsMouse();
void SetTerminalMouseReporting(bool on);
