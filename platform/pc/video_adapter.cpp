#include "platform/pc/video_adapter.h"

#include "platform/pc/machine_memory.h"
#include "platform/pc/registers.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

VideoState Video{DisplayAdapter::Vga, 3, 0, 0, 6, 7};

// On page boundaries: a text page (4,000 bytes) then costs one page of
// memory, not two.
alignas(4096) std::array<std::uint8_t, SegmentSize> ColourText{};
alignas(4096) std::array<std::uint8_t, SegmentSize> MonoText{};
alignas(4096) std::array<std::uint8_t, SegmentSize> VectorTable{};
alignas(4096) std::array<std::uint8_t, SegmentSize> Scratch{};
// Until a segment is handed out or a reset fills the text pages, all four
// hold the zeros they started with, and a reset need not even look at them.
bool SegmentsWritten = false;

// The status port's retrace bits change with every read, so a retrace wait
// always ends after a read or two.
std::uint8_t StatusReads = 0;

bool AnswersVgaCalls() { return Video.Adapter == DisplayAdapter::Vga; }
bool AnswersEgaCalls() { return Video.Adapter == DisplayAdapter::Vga || Video.Adapter == DisplayAdapter::Ega; }

// Zeroes a segment but leaves alone the pages that hold only zeros: memory
// never written costs the process nothing, and most of each 64 KiB segment
// never is.
void ZeroSegment(std::array<std::uint8_t, SegmentSize>& segment)
{
    constexpr std::size_t PageSize = 4096;
    for (std::size_t at = 0; at < segment.size(); at += PageSize) {
        std::uint8_t* page = segment.data() + at;
        if (page[0] == 0 && std::memcmp(page, page + 1, PageSize - 1) == 0) continue;
        std::memset(page, 0, PageSize);
    }
}

} // namespace

std::uint8_t* SegmentBytes(std::uint16_t segment)
{
    SegmentsWritten = true;
    switch (segment) {
    case ColourTextSegment: return ColourText.data();
    case MonoTextSegment: return MonoText.data();
    case VectorTableSegment: return VectorTable.data();
    default: return Scratch.data();
    }
}

std::uint8_t ReadPort(std::uint16_t port)
{
    if (port != DisplayStatusPort) return 0xFF;
    ++StatusReads;
    // Bit 0: horizontal retrace or display off; bit 3: vertical retrace.
    std::uint8_t status = (StatusReads & 1) ? 0x01 : 0x00;
    if ((StatusReads & 0x3F) == 0) status |= 0x08;
    return status;
}

void FillTextPage(std::uint8_t* page, std::uint8_t ch, std::uint8_t attribute)
{
    // One cell, then copies of what is filled, doubling: a dozen block copies.
    page[0] = ch;
    page[1] = attribute;
    for (std::size_t done = 2; done < TextPageBytes; done *= 2)
        std::memcpy(page + done, page, std::min<std::size_t>(done, TextPageBytes - done));
}

void ResetVideoAdapter(DisplayAdapter adapter)
{
    Video = VideoState{adapter, std::uint8_t(adapter == DisplayAdapter::Monochrome ? 7 : 3), 0, 0, 0, 0};
    if (adapter == DisplayAdapter::Monochrome) {
        Video.CursorStart = 12;
        Video.CursorEnd = 13;
    } else {
        Video.CursorStart = 6;
        Video.CursorEnd = 7;
    }
    if (SegmentsWritten) {
        ZeroSegment(ColourText);
        ZeroSegment(MonoText);
        ZeroSegment(VectorTable);
    }
    SegmentsWritten = true;
    FillTextPage(ColourText.data(), ' ', 0x07);
    FillTextPage(MonoText.data(), ' ', 0x07);
    StatusReads = 0;
}

const VideoState& CurrentVideoState() { return Video; }

const std::uint8_t* VisibleTextPage() { return Video.Mode == 7 ? MonoText.data() : ColourText.data(); }

bool CursorHidden() { return (Video.CursorStart & 0x20) != 0 || (Video.CursorStart & 0x1F) > (Video.CursorEnd & 0x1F); }

void SetCursorPosition(std::uint8_t column, std::uint8_t row)
{
    Video.CursorColumn = column;
    Video.CursorRow = row;
}

void VideoService(RegisterSet& r)
{
    const std::uint8_t function = HighByte(r.AX);
    switch (function) {
    case 0x01: // cursor shape
        Video.CursorStart = HighByte(r.CX);
        Video.CursorEnd = LowByte(r.CX);
        break;
    case 0x02: // cursor position, page 0 only
        Video.CursorRow = HighByte(r.DX);
        Video.CursorColumn = LowByte(r.DX);
        break;
    case 0x03: // cursor position and shape
        r.DX = MakeWord(Video.CursorRow, Video.CursorColumn);
        r.CX = MakeWord(Video.CursorStart, Video.CursorEnd);
        break;
    case 0x0F: // mode, columns, page
        r.AX = MakeWord(TextColumns, Video.Mode);
        SetHighByte(r.BX, 0);
        break;
    case 0x1C: // save/restore state: only VGA answers
        if (AnswersVgaCalls() && LowByte(r.AX) == 0x00) {
            SetLowByte(r.AX, 0x1C);
            r.BX = 0x0003;
        }
        break;
    case 0x12: // alternate select: EGA and VGA answer; video addressing (32h) is VGA's own
        if (!AnswersEgaCalls()) break;
        if (LowByte(r.BX) == 0x32 && AnswersVgaCalls()) {
            SetLowByte(r.AX, 0x12);
        } else if (LowByte(r.BX) == 0x10) {
            r.BX = 0x0003; // colour, 256 KiB
            r.CX = 0x0009; // switch settings, feature bits
        }
        break;
    case 0x11: // character generator: font information
        if (AnswersEgaCalls() && LowByte(r.AX) == 0x30) {
            r.CX = AnswersVgaCalls() ? 16 : 14; // scan lines of a character
            SetLowByte(r.DX, TextRows - 1);
        }
        break;
    default: break;
    }
}
