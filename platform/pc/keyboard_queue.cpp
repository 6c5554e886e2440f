#include "platform/pc/keyboard_queue.h"

#include <array>

namespace {

enum class StrokeKind : std::uint8_t { Char, Extended };
struct Keystroke {
    StrokeKind Kind;
    std::uint8_t Code; // the character, or the extended key's scan code
};

std::array<Keystroke, KeyboardBufferKeystrokes> Strokes;
unsigned Head = 0; // the oldest
unsigned Used = 0;
// The scan code still to come of an extended key whose 0 was taken: it is
// no longer waiting in the buffer and cannot be pushed out.
bool ScanPending = false;
std::uint8_t PendingScan = 0;

constexpr unsigned Capacity = KeyboardBufferKeystrokes;

Keystroke& At(unsigned index) { return Strokes[(Head + index) % Capacity]; }

void Put(Keystroke stroke)
{
    if (Used == Capacity) { // the oldest goes
        Head = (Head + 1) % Capacity;
        --Used;
    }
    At(Used) = stroke;
    ++Used;
}

} // namespace

void ClearKeyboardQueue()
{
    Head = Used = 0;
    ScanPending = false;
}

void QueueKeyChar(std::uint8_t ch) { Put({StrokeKind::Char, ch}); }

void QueueExtendedKey(std::uint8_t scan) { Put({StrokeKind::Extended, scan}); }

bool KeyboardQueueEmpty() { return Used == 0 && !ScanPending; }

std::uint8_t TakeQueuedKey()
{
    if (ScanPending) {
        ScanPending = false;
        return PendingScan;
    }
    const Keystroke stroke = At(0);
    Head = (Head + 1) % Capacity;
    --Used;
    if (stroke.Kind == StrokeKind::Char) return stroke.Code;
    ScanPending = true;
    PendingScan = stroke.Code;
    return 0;
}
