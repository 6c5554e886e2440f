// The screen operations with arbitrary coordinates, colours, styles and
// texts, on any target segment and offset, with and without the retrace
// wait. Stores may only land in the target segment: every other text buffer
// and the interrupt vector table must stay as they were (and AddressSanitizer
// sees any store outside the video memory itself).
#include "fuzz_support.h"

#include "platform/console.h"
#include "platform/headless_host.h"
#include "platform/machine_memory.h"
#include "platform/video_adapter.h"
#include "toolkit/cursor_control.h"
#include "toolkit/screen_writing.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstring>
#include <string>

namespace {

constexpr int MaxOperations = 64;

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

struct Memory {
    std::uint16_t Segment;
    std::array<std::uint8_t, SegmentSize> Before;
};

// The memories a store must never reach unless it targets them.
std::array<Memory, 3> Watched = {{{ColourTextSegment, {}}, {MonoTextSegment, {}}, {VectorTableSegment, {}}}};

void TakeSnapshots()
{
    for (Memory& memory : Watched)
        std::memcpy(memory.Before.data(), SegmentBytes(memory.Segment), SegmentSize);
}

void CheckOnlyChanged(std::uint16_t written)
{
    for (const Memory& memory : Watched)
        if (memory.Segment != written)
            FUZZ_CHECK(std::memcmp(memory.Before.data(), SegmentBytes(memory.Segment), SegmentSize) == 0);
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

// Runs one operation; returns the segment it may write to.
std::uint16_t RunOne(FuzzedDataProvider& input)
{
    const auto operation =
        static_cast<Operation>(input.ConsumeIntegralInRange<int>(0, static_cast<int>(LastOperation)));
    const std::uint8_t x1 = input.ConsumeIntegral<std::uint8_t>();
    const std::uint8_t y1 = input.ConsumeIntegral<std::uint8_t>();
    const std::uint8_t x2 = input.ConsumeIntegral<std::uint8_t>();
    const std::uint8_t y2 = input.ConsumeIntegral<std::uint8_t>();
    const std::uint8_t fore = input.ConsumeIntegral<std::uint8_t>();
    const std::uint8_t back = input.ConsumeIntegral<std::uint8_t>();
    const std::string text = input.ConsumeRandomLengthString(300);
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
    case Operation::ClearScreen:
        // The console clears the page on display, wherever the toolkit's stores go.
        ClearScreen();
        return CurrentVideoState().Mode == 7 ? MonoTextSegment : ColourTextSegment;
    case Operation::Cursor: CursorOperation(input); break;
    case Operation::Retarget:
        TargetSegment = AnySegment(input);
        TargetOffset = input.ConsumeBool() ? 0 : input.ConsumeIntegral<std::uint16_t>();
        SnowCheck = input.ConsumeBool();
        break;
    }
    return TargetSegment;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    ResetHeadless(input.ConsumeBool() ? DisplayAdapter::Monochrome : DisplayAdapter::Vga);
    StartConsole();
    InitScreenWriting();
    InitCursorControl();
    ActiveScreen = 0;
    for (int i = 0; i < MaxOperations && input.remaining_bytes() > 0; ++i) {
        TakeSnapshots();
        CheckOnlyChanged(RunOne(input));
    }
    return 0;
}
