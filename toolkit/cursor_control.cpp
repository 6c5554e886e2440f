/*
 * Reads and sets the text cursor and fills screen areas, on the real screen or on an off-screen
 * page. When TargetSegment is VideoSegment the cursor goes through BIOS interrupt 0x10; otherwise
 * it is the record ActiveScreen selects in ScreenCursorTable. InitCursorControl clears that table,
 * so records must be entered after it.
 */
#include "toolkit/cursor_control.h"

#include "platform/pc/console.h"
#include "platform/pc/machine_memory.h"
#include "platform/pc/registers.h"
#include "toolkit/screen_writing.h"

std::uint8_t ScreenRows = 25;
// Indexed from 1; ActiveScreen 0 means no record.
CursorRecord* ScreenCursorTable[ScreenCursorEntries + 1] = {};
std::uint8_t ActiveScreen = 0;

namespace {

bool OnRealScreen() { return TargetSegment == VideoSegment; }

// An off-screen page with no record behind it has no cursor to read or set.
CursorRecord* ActiveRecord()
{
    if (ActiveScreen < 1 || ActiveScreen > ScreenCursorEntries) return nullptr;
    return ScreenCursorTable[ActiveScreen];
}

} // namespace

void InitCursorControl()
{
    for (CursorRecord*& entry : ScreenCursorTable)
        entry = nullptr;
    ScreenRows = ConsoleScreenRows();
}

// The width must fit the 80-character line: columns 1 to 80 give 80. The row counter is wider than
// y2, so a y2 of 255 cannot wrap it into an endless loop.
void FillAreaWithChar(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2, std::uint8_t fore,
                      std::uint8_t back, char ch)
{
    RecolourArea(x1, y1, x2, y2, fore, back);
    const FixedString<80> line = RepeatedChar(static_cast<std::uint8_t>(x2 - x1 + 1), ch);
    if (y1 > y2) return;
    for (unsigned y = y1; y <= y2; ++y)
        PokeChars(x1, static_cast<std::uint8_t>(y), line.View());
}

void ReadCursorState(std::uint8_t& x, std::uint8_t& y, std::uint8_t& startLine, std::uint8_t& endLine)
{
    if (!OnRealScreen()) {
        const CursorRecord* record = ActiveRecord();
        const CursorRecord none{1, 1, 0, 0};
        const CursorRecord& from = record ? *record : none;
        x = from.Column;
        y = from.Row;
        startLine = from.StartLine;
        endLine = from.EndLine;
        return;
    }
    RegisterSet r{};
    // Function 0x0F returns the active page in BH, which function 0x03 takes as input, so both
    // calls share r.
    SetHighByte(r.AX, 0x0F);
    SoftwareInterrupt(0x10, r);
    SetHighByte(r.AX, 0x03); // BH keeps the active page
    SoftwareInterrupt(0x10, r);
    // The BIOS counts from 0 and callers from 1: DL 39 becomes column 40.
    x = static_cast<std::uint8_t>(LowByte(r.DX) + 1);
    y = static_cast<std::uint8_t>(HighByte(r.DX) + 1);
    startLine = HighByte(r.CX) & 0x0F;
    endLine = LowByte(r.CX) & 0x0F;
}

void SetCursorLines(std::uint8_t startLine, std::uint8_t endLine)
{
    if (!OnRealScreen()) {
        if (CursorRecord* record = ActiveRecord()) {
            record->StartLine = startLine;
            record->EndLine = endLine;
        }
        return;
    }
    RegisterSet r{};
    SetHighByte(r.AX, 0x01);
    r.CX = MakeWord(startLine, endLine);
    SoftwareInterrupt(0x10, r);
}

void ShowTextCursor()
{
    if (VideoSegment == MonoTextSegment)
        SetCursorLines(12, 13);
    else
        SetCursorLines(6, 7);
}

// Off screen this only stores 14 and 0 in the record, for ReadCursorState to return.
void HideTextCursor() { SetCursorLines(14, 0); }
