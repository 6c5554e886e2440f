// The screen operations with arbitrary coordinates, colours, styles and
// texts, on any target segment and offset, with and without the retrace
// wait. Stores may only land in the target segment: every other text buffer
// and the interrupt vector table must stay as they were (and AddressSanitizer
// sees any store outside the video memory itself). They are compared once the
// target changes (or the console clears its page) and at the end, not after
// every operation, and against what the start-up left rather than a copy made
// each run: a stray store is found as surely, at a fraction of the cost.
#include "fuzz_support.h"

#include "platform/headless/headless_host.h"
#include "platform/pc/console.h"
#include "platform/pc/machine_memory.h"
#include "platform/pc/video_adapter.h"
#include "toolkit/cursor_control.h"
#include "toolkit/screen_writing.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace {

constexpr int MaxOperations = 64;
// The cells a run may ask its operations to write, two screens' worth: any
// coordinate can still be reached, but not 64 areas of 256 x 256 cells, each
// a repeat of the same stores that only made every run slow.
constexpr long CellBudget = 2 * TextColumns * TextRows;

enum class Operation : std::uint8_t {
    ShowText,
    ShowCentred,
    BlankArea,
    RecolourArea,
    DrawFrame,
    DrawFilledFrame,
    DrawVerticalLine,
    FillAreaWithChar,
    PokeText,
    PokeChars,
    PokeAttrs,
    RepeatedChar,
    ClearScreen,
    Cursor,
    Retarget,
};
constexpr auto LastOperation = Operation::Retarget;

using SegmentCopy = std::array<std::uint8_t, SegmentSize>;

// The memories a store must never reach unless it targets them. Each must
// hold what it held when the run started (as the start-up leaves it, kept
// once for each adapter), or, once written to, what it held when that ended.
struct Memory {
    std::uint16_t Segment;
    std::array<SegmentCopy, 2> AtStart; // by adapter
    SegmentCopy Later;
    bool Written;
};
std::array<Memory, 3> Watched = {
    {{ColourTextSegment, {}, {}, false}, {MonoTextSegment, {}, {}, false}, {VectorTableSegment, {}, {}, false}}};
std::size_t AdapterIndex = 0;

void StartRun(DisplayAdapter adapter)
{
    ResetHeadless(adapter);
    StartConsole();
    InitScreenWriting();
    InitCursorControl();
    ActiveScreen = 0;
    AdapterIndex = adapter == DisplayAdapter::Monochrome ? 1 : 0;
    for (Memory& memory : Watched)
        memory.Written = false;
}

void KeepStartingMemory(DisplayAdapter adapter)
{
    StartRun(adapter);
    for (Memory& memory : Watched)
        std::memcpy(memory.AtStart[AdapterIndex].data(), SegmentBytes(memory.Segment), SegmentSize);
}

// Every watched memory but Written and Also is as it must be.
void CheckOnlyChanged(std::uint16_t written, std::uint16_t also = VectorTableSegment + 1)
{
    for (const Memory& memory : Watched) {
        if (memory.Segment == written || memory.Segment == also) continue;
        const SegmentCopy& expected = memory.Written ? memory.Later : memory.AtStart[AdapterIndex];
        FUZZ_CHECK(std::memcmp(expected.data(), SegmentBytes(memory.Segment), SegmentSize) == 0);
    }
}

// Writes to Segment have ended: from now on it must keep what it holds.
void WritingEnded(std::uint16_t segment)
{
    for (Memory& memory : Watched) {
        if (memory.Segment != segment) continue;
        std::memcpy(memory.Later.data(), SegmentBytes(segment), SegmentSize);
        memory.Written = true;
    }
}

std::uint16_t AnySegment(FuzzedDataProvider& input)
{
    switch (input.ConsumeIntegralInRange<int>(0, 3)) {
    case 0: return ColourTextSegment;
    case 1: return MonoTextSegment;
    case 2: return VideoSegment;
    default: return input.ConsumeIntegral<std::uint16_t>();
    }
}

std::array<CursorRecord, ScreenCursorEntries + 1> Records;

void CursorOperation(FuzzedDataProvider& input)
{
    ActiveScreen = input.ConsumeIntegral<std::uint8_t>();
    const std::uint8_t entry = input.ConsumeIntegralInRange<std::uint8_t>(1, ScreenCursorEntries);
    ScreenCursorTable[entry] = input.ConsumeBool() ? &Records[entry] : nullptr;
    std::uint8_t x = 0, y = 0, start = 0, end = 0;
    switch (input.ConsumeIntegralInRange<int>(0, 3)) {
    case 0: ReadCursorState(x, y, start, end); break;
    case 1: SetCursorLines(input.ConsumeIntegral<std::uint8_t>(), input.ConsumeIntegral<std::uint8_t>()); break;
    case 2: ShowTextCursor(); break;
    default: HideTextCursor(); break;
    }
}

// At most the cells the operation can write, its 8-bit coordinates wrapping
// as the toolkit's do.
long CellsAtMost(Operation operation, std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2,
                 std::size_t textLength)
{
    const long columns = ((x2 - x1) & 0xFF) + 1, rows = ((y2 - y1) & 0xFF) + 1;
    switch (operation) {
    case Operation::BlankArea:
    case Operation::RecolourArea:
    case Operation::DrawFrame:
    case Operation::DrawFilledFrame:
    case Operation::FillAreaWithChar: return columns * rows;
    case Operation::DrawVerticalLine: return std::max(rows, ((y1 - y2) & 0xFF) + 1L);
    case Operation::PokeAttrs: return x2;
    case Operation::ClearScreen: return TextColumns * TextRows;
    default: return static_cast<long>(textLength);
    }
}

// Runs one operation, which may write only to the segment Written; a
// change of the segment checks the others and starts over. False, with
// nothing run, once the run's cells are spent.
bool RunOne(FuzzedDataProvider& input, std::uint16_t& written, long& cellsLeft)
{
    const auto operation =
        static_cast<Operation>(input.ConsumeIntegralInRange<int>(0, static_cast<int>(LastOperation)));
    const std::uint8_t x1 = input.ConsumeIntegral<std::uint8_t>();
    const std::uint8_t y1 = input.ConsumeIntegral<std::uint8_t>();
    const std::uint8_t x2 = input.ConsumeIntegral<std::uint8_t>();
    const std::uint8_t y2 = input.ConsumeIntegral<std::uint8_t>();
    const std::uint8_t fore = input.ConsumeIntegral<std::uint8_t>();
    const std::uint8_t back = input.ConsumeIntegral<std::uint8_t>();
    static std::string text;
    text = input.ConsumeRandomLengthString(300);
    // A store that waits for the retrace first costs about twice as much.
    cellsLeft -= CellsAtMost(operation, x1, y1, x2, y2, text.size()) * (SnowCheck ? 2 : 1);
    if (cellsLeft < 0) return false;
    if (operation == Operation::ClearScreen || operation == Operation::Retarget) CheckOnlyChanged(written);
    switch (operation) {
    case Operation::ShowText: ShowText(x1, y1, fore, back, text); break;
    case Operation::ShowCentred: ShowCentred(y1, fore, back, text); break;
    case Operation::BlankArea: BlankArea(x1, y1, x2, y2, fore, back); break;
    case Operation::RecolourArea: RecolourArea(x1, y1, x2, y2, fore, back); break;
    case Operation::DrawFrame: DrawFrame(x1, y1, x2, y2, fore, back, input.ConsumeIntegral<FrameStyle>()); break;
    case Operation::DrawFilledFrame:
        DrawFilledFrame(x1, y1, x2, y2, fore, back, input.ConsumeIntegral<FrameStyle>());
        break;
    case Operation::DrawVerticalLine:
        DrawVerticalLine(x1, y1, y2, fore, back, input.ConsumeIntegral<FrameStyle>());
        break;
    case Operation::FillAreaWithChar:
        FillAreaWithChar(x1, y1, x2, y2, fore, back, input.ConsumeIntegral<char>());
        break;
    case Operation::PokeText: PokeText(x1, y1, MakeColourAttr(fore, back), text); break;
    case Operation::PokeChars: PokeChars(x1, y1, text); break;
    case Operation::PokeAttrs: PokeAttrs(x1, y1, MakeColourAttr(fore, back), x2); break;
    case Operation::RepeatedChar: {
        const FixedString<80> repeated = RepeatedChar(x1, static_cast<char>(fore));
        FUZZ_CHECK(repeated.Size() == (x1 <= 80 ? x1 : 1));
        break;
    }
    case Operation::ClearScreen: {
        // The console clears the page on display, wherever the toolkit's stores go.
        const std::uint16_t shown = CurrentVideoState().Mode == 7 ? MonoTextSegment : ColourTextSegment;
        ClearScreen();
        CheckOnlyChanged(written, shown);
        if (shown != written) WritingEnded(shown);
        return true;
    }
    case Operation::Cursor: CursorOperation(input); break;
    case Operation::Retarget:
        WritingEnded(written);
        TargetSegment = AnySegment(input);
        TargetOffset = input.ConsumeBool() ? 0 : input.ConsumeIntegral<std::uint16_t>();
        SnowCheck = input.ConsumeBool();
        break;
    }
    written = TargetSegment;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    KeepStartingMemory(DisplayAdapter::Vga);
    KeepStartingMemory(DisplayAdapter::Monochrome);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    StartRun(input.ConsumeBool() ? DisplayAdapter::Monochrome : DisplayAdapter::Vga);
    std::uint16_t written = TargetSegment;
    long cellsLeft = CellBudget;
    for (int i = 0; i < MaxOperations && input.remaining_bytes() > 0; ++i)
        if (!RunOne(input, written, cellsLeft)) break;
    CheckOnlyChanged(written);
    return 0;
}
