// The hardware text cursor, the screen height and filling an area with one
// character.
#pragma once

#include <cstdint>

// Text rows of the screen, set at start-up.
extern std::uint8_t ScreenRows;

// The cursor record of an off-screen page: column, row, start and end line.
struct CursorRecord {
    std::uint8_t Column, Row, StartLine, EndLine;
};
static_assert(sizeof(CursorRecord) == 4);

constexpr int ScreenCursorEntries = 10;
// Entries 1-10: the cursor record of each off-screen page, or empty.
extern CursorRecord* ScreenCursorTable[ScreenCursorEntries + 1];
// Entry of ScreenCursorTable used while the stores go to an off-screen page.
extern std::uint8_t ActiveScreen;

void InitCursorControl();
// Every cell of the rectangle gets Ch in Fore on Back.
void FillAreaWithChar(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2, std::uint8_t fore,
                      std::uint8_t back, char ch);
// The cursor's 1-based column and row and its scan lines.
void ReadCursorState(std::uint8_t& x, std::uint8_t& y, std::uint8_t& startLine, std::uint8_t& endLine);
void SetCursorLines(std::uint8_t startLine, std::uint8_t endLine);
// The adapter's normal underline cursor.
void ShowTextCursor();
void HideTextCursor();
