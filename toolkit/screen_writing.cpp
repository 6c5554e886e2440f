/*
 * Writes characters and attribute bytes directly into display memory, two bytes a cell.
 * InitScreenWriting has to run before the drawing: it asks the BIOS about the adapter and from
 * that sets the segment and whether stores wait for a retrace. The area, frame and text routines
 * turn foreground and background into one attribute and go through PokeText or PokeAttrs, which
 * get the cell's place from CellAddress and write to TargetSegment. Changing TargetSegment and
 * TargetOffset therefore sends the same calls to another page.
 */
#include "toolkit/screen_writing.h"

#include "platform/pc/machine_memory.h"
#include "platform/pc/registers.h"

#include <array>

std::uint16_t VideoSegment = ColourTextSegment;
std::uint16_t TargetSegment = ColourTextSegment;
std::uint16_t TargetOffset = 0;
bool SnowCheck = false;

namespace {

constexpr unsigned RowBytes = 160;

struct FrameChars {
    std::uint8_t TopLeft, TopRight, BottomLeft, BottomRight, Horizontal, Vertical;
};

// clang-format off
constexpr std::array<FrameChars, 5> FrameStyles = {{
    { 32,  32,  32,  32,  32,  32},  // 0 blanks
    {218, 191, 192, 217, 196, 179},  // 1 single
    {201, 187, 200, 188, 205, 186},  // 2 double
    {214, 183, 211, 189, 196, 186},  // 3 double sides, single top and bottom
    {213, 184, 212, 190, 205, 179},  // 4 single sides, double top and bottom
}};

// Vertical lines have their own table: for styles 3 and 4 it differs from
// the sides that DrawFrame draws.
constexpr std::array<std::uint8_t, 10> VerticalLineChars = {
    32, 179, 186, 179, 186, 5, 179, 186, 179, 186,
};
// clang-format on

FrameChars FrameCharsFor(FrameStyle style)
{
    if (style < FrameStyles.size()) return FrameStyles[style];
    // A style from 5 up is its own character: 35 draws the whole frame out of #.
    return {style, style, style, style, style, style};
}

// Waits for a moment when the old colour adapter does not show snow: a
// vertical retrace, or the start of a horizontal one.
void WaitForRetrace()
{
    for (;;) {
        const std::uint8_t status = ReadPort(DisplayStatusPort);
        if (status & 0x08) return;
        if (status & 0x01) continue; // a retrace already under way may end mid-store
        // Waits for the bit to go from 0 to 1, which leaves the full length of the horizontal
        // retrace for the store.
        while ((ReadPort(DisplayStatusPort) & 0x01) == 0) {
        }
        return;
    }
}

void StoreByte(std::uint16_t offset, std::uint8_t value)
{
    std::uint8_t* memory = SegmentBytes(TargetSegment);
    if (SnowCheck) {
        // An interrupt between the wait and the store could use up the retrace, so interrupts stay
        // off until the byte is written.
        DisableInterrupts();
        WaitForRetrace();
        memory[offset] = value;
        EnableInterrupts();
    } else {
        memory[offset] = value;
    }
}

// One wait covers both bytes of the cell. The second offset is wrapped to 16 bits, so a pair at
// FFFFh puts its attribute at offset 0.
void StorePair(std::uint16_t offset, std::uint8_t ch, std::uint8_t attribute)
{
    std::uint8_t* memory = SegmentBytes(TargetSegment);
    if (SnowCheck) {
        DisableInterrupts();
        WaitForRetrace();
    }
    memory[offset] = ch;
    memory[static_cast<std::uint16_t>(offset + 1)] = attribute;
    if (SnowCheck) EnableInterrupts();
}

std::string_view CutTo80(std::string_view text) { return text.substr(0, text.size() < 80 ? text.size() : 80); }

// Takes a reference because the view points at the caller's byte; a by-value parameter would be
// gone by the time PokeText read it.
std::string_view OneChar(const std::uint8_t& ch) { return std::string_view(reinterpret_cast<const char*>(&ch), 1); }

} // namespace

void InitScreenWriting()
{
    RegisterSet r{};
    SetHighByte(r.AX, 0x0F);
    SoftwareInterrupt(0x10, r);
    // The BIOS returns the video mode in AL; in mode 7 the colour adapter probes are skipped.
    if (LowByte(r.AX) == 7) {
        VideoSegment = MonoTextSegment;
        SnowCheck = false;
    } else {
        VideoSegment = ColourTextSegment;
        bool egaOrVga = false;
        // One register set serves all three probes: the third keeps what the second left.
        r.AX = 0x1C00;
        r.CX = 0x0007;
        SoftwareInterrupt(0x10, r);
        // A BIOS that knows this call answers with its function number in AL, and the second probe
        // is judged the same way. The third is recognised by CX no longer holding the FFFFh put
        // there.
        egaOrVga = LowByte(r.AX) == 0x1C;
        if (!egaOrVga) {
            r.AX = 0x1200;
            SetLowByte(r.BX, 0x32);
            SoftwareInterrupt(0x10, r);
            egaOrVga = LowByte(r.AX) == 0x12;
        }
        if (!egaOrVga) {
            SetHighByte(r.AX, 0x12);
            SetLowByte(r.BX, 0x10);
            r.CX = 0xFFFF;
            SoftwareInterrupt(0x10, r);
            egaOrVga = r.CX != 0xFFFF;
        }
        SnowCheck = !egaOrVga;
    }
    TargetSegment = VideoSegment;
    TargetOffset = 0;
}

std::uint16_t CellAddress(std::uint8_t x, std::uint8_t y)
{
    // Column 80 of row 25 gives 24 * 160 + 79 * 2 = 3998, plus TargetOffset. Column 81 of a row
    // gives the same cell as column 1 of the next.
    return static_cast<std::uint16_t>((y - 1) * RowBytes + (x - 1) * 2 + TargetOffset);
}

FixedString<80> RepeatedChar(std::uint8_t count, char ch)
{
    // Widths computed in a byte wrap when they fall below zero, and such a count, 255 for
    // instance, ends here as one character.
    if (count > 80) count = 1;
    FixedString<80> result;
    for (std::uint8_t i = 0; i < count; ++i)
        result.Append(ch);
    return result;
}

// Without the snow check the segment is looked up once a run and the cells
// stored in a plain loop: a page of text is two thousand stores.
void PokeText(std::uint8_t x, std::uint8_t y, ColourAttr attribute, std::string_view text)
{
    std::uint16_t offset = CellAddress(x, y);
    if (text.empty()) return;
    if (SnowCheck) {
        for (char c : text) {
            StorePair(offset, static_cast<std::uint8_t>(c), attribute);
            offset = static_cast<std::uint16_t>(offset + 2);
        }
        return;
    }
    std::uint8_t* const memory = SegmentBytes(TargetSegment);
    // When the run ends inside the 64 KB segment, no offset can wrap and plain indexing is enough.
    // A run may end exactly at the segment's end, hence <=.
    if (offset + 2 * text.size() <= 0x10000) {
        std::uint8_t* const cells = memory + offset;
        for (std::size_t i = 0; i < text.size(); ++i) {
            cells[2 * i] = static_cast<std::uint8_t>(text[i]);
            cells[2 * i + 1] = attribute;
        }
        return;
    }
    for (char c : text) { // past the segment's end it wraps to its start
        memory[offset] = static_cast<std::uint8_t>(c);
        memory[static_cast<std::uint16_t>(offset + 1)] = attribute;
        offset = static_cast<std::uint16_t>(offset + 2);
    }
}

void PokeChars(std::uint8_t x, std::uint8_t y, std::string_view text)
{
    // The step of two bytes skips the attributes. The 16-bit offset wraps at the segment's end by
    // itself, without the separate case that PokeText has.
    std::uint16_t offset = CellAddress(x, y);
    if (text.empty()) return;
    if (SnowCheck) {
        for (char c : text) {
            StoreByte(offset, static_cast<std::uint8_t>(c));
            offset = static_cast<std::uint16_t>(offset + 2);
        }
        return;
    }
    std::uint8_t* const memory = SegmentBytes(TargetSegment);
    for (char c : text) {
        memory[offset] = static_cast<std::uint8_t>(c);
        offset = static_cast<std::uint16_t>(offset + 2);
    }
}

void PokeAttrs(std::uint8_t x, std::uint8_t y, ColourAttr attribute, std::uint8_t count)
{
    std::uint16_t offset = static_cast<std::uint16_t>(CellAddress(x, y) + 1);
    if (count == 0) return;
    if (SnowCheck) {
        for (std::uint8_t i = 0; i < count; ++i) {
            StoreByte(offset, attribute);
            offset = static_cast<std::uint16_t>(offset + 2);
        }
        return;
    }
    std::uint8_t* const memory = SegmentBytes(TargetSegment);
    for (std::uint8_t i = 0; i < count; ++i) {
        memory[offset] = attribute;
        offset = static_cast<std::uint16_t>(offset + 2);
    }
}

void ShowText(std::uint8_t x, std::uint8_t y, std::uint8_t fore, std::uint8_t back, std::string_view text)
{
    PokeText(x, y, MakeColourAttr(fore, back), CutTo80(text));
}

void ShowCentred(std::uint8_t y, std::uint8_t fore, std::uint8_t back, std::string_view text)
{
    text = CutTo80(text);
    // Ten characters start at column 35 and end at 44; five start at 38 and end at 42.
    const std::uint8_t column = static_cast<std::uint8_t>(40 - text.size() / 2);
    PokeText(column, y, MakeColourAttr(fore, back), text);
}

void BlankArea(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2, std::uint8_t fore, std::uint8_t back)
{
    if (x2 > 80) x2 = 80;
    const ColourAttr attribute = MakeColourAttr(fore, back);
    if (y1 > y2) return;
    // Columns 10 to 20 give 11 blanks. The string is built once before the loop and serves for
    // every row.
    const FixedString<80> blanks = RepeatedChar(static_cast<std::uint8_t>(x2 - x1 + 1), ' ');
    for (unsigned y = y1; y <= y2; ++y)
        PokeText(x1, static_cast<std::uint8_t>(y), attribute, blanks.View());
}

void RecolourArea(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2, std::uint8_t fore,
                  std::uint8_t back)
{
    const ColourAttr attribute = MakeColourAttr(fore, back);
    // Unlike in BlankArea, x2 is not lowered to 80: a longer run recolours cells at the start of
    // the next row.
    const std::uint8_t run = static_cast<std::uint8_t>(x2 - x1 + 1);
    if (y1 > y2) return;
    for (unsigned y = y1; y <= y2; ++y)
        PokeAttrs(x1, static_cast<std::uint8_t>(y), attribute, run);
}

void DrawFrame(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2, std::uint8_t fore, std::uint8_t back,
               FrameStyle style)
{
    const FrameChars chars = FrameCharsFor(style);
    const ColourAttr attribute = MakeColourAttr(fore, back);
    // The corners are drawn separately, so columns 10 to 20 need 9 characters between them.
    const FixedString<80> horizontal =
        RepeatedChar(static_cast<std::uint8_t>(x2 - x1 - 1), static_cast<char>(chars.Horizontal));

    PokeText(x1, y1, attribute, OneChar(chars.TopLeft));
    PokeText(static_cast<std::uint8_t>(x1 + 1), y1, attribute, horizontal.View());
    PokeText(x2, y1, attribute, OneChar(chars.TopRight));
    for (int y = y1 + 1; y <= y2 - 1; ++y) {
        PokeText(x1, static_cast<std::uint8_t>(y), attribute, OneChar(chars.Vertical));
        PokeText(x2, static_cast<std::uint8_t>(y), attribute, OneChar(chars.Vertical));
    }
    PokeText(x1, y2, attribute, OneChar(chars.BottomLeft));
    PokeText(static_cast<std::uint8_t>(x1 + 1), y2, attribute, horizontal.View());
    PokeText(x2, y2, attribute, OneChar(chars.BottomRight));
}

void DrawFilledFrame(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2, std::uint8_t fore,
                     std::uint8_t back, FrameStyle style)
{
    DrawFrame(x1, y1, x2, y2, fore, back, style);
    BlankArea(static_cast<std::uint8_t>(x1 + 1), static_cast<std::uint8_t>(y1 + 1), static_cast<std::uint8_t>(x2 - 1),
              static_cast<std::uint8_t>(y2 - 1), fore, back);
}

void DrawVerticalLine(std::uint8_t x, std::uint8_t y1, std::uint8_t y2, std::uint8_t fore, std::uint8_t back,
                      FrameStyle style)
{
    const std::uint8_t ch = style < VerticalLineChars.size() ? VerticalLineChars[style] : style;
    const ColourAttr attribute = MakeColourAttr(fore, back);
    // The rows may come in either order. Equal rows draw one cell, which is how the pick list puts
    // a piece of its frame back.
    const std::uint8_t top = y1 < y2 ? y1 : y2;
    const std::uint8_t bottom = y1 < y2 ? y2 : y1;
    for (unsigned y = top; y <= bottom; ++y)
        PokeText(x, static_cast<std::uint8_t>(y), attribute, OneChar(ch));
}
