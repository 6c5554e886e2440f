#include "platform/keyboard_queue.h"

#include <array>

namespace {

enum class StrokeKind : std::uint8_t { Char, Extended, Break };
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

Keystroke& At(unsigned index) { return Strokes[(Head + index) % Strokes.size()]; }

// Drops the oldest keystroke that is not a Ctrl-Break; false when all are.
bool PushOutOldest()
{
    for (unsigned i = 0; i < Used; ++i) {
        if (At(i).Kind == StrokeKind::Break) continue;
        for (unsigned j = i; j > 0; --j) At(j) = At(j - 1);
        Head = (Head + 1) % Strokes.size();
        --Used;
        return true;
    }
    return false;
}

void Put(Keystroke stroke)
{
    if (Used == Strokes.size() && !PushOutOldest()) return; // all Ctrl-Breaks: one more adds nothing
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

void QueueBreak() { Put({StrokeKind::Break, 0}); }

bool KeyboardQueueEmpty() { return Used == 0 && !ScanPending; }

QueuedKey TakeQueuedKey()
{
    if (ScanPending) {
        ScanPending = false;
        return {QueuedKind::Char, PendingScan};
    }
    const Keystroke stroke = At(0);
    Head = (Head + 1) % Strokes.size();
    --Used;
    switch (stroke.Kind) {
    case StrokeKind::Char: return {QueuedKind::Char, stroke.Code};
    case StrokeKind::Extended:
        ScanPending = true;
        PendingScan = stroke.Code;
        return {QueuedKind::Char, 0};
    case StrokeKind::Break: break;
    }
    return {QueuedKind::Break, 0};
}
