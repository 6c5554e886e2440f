#include "platform/keyboard_queue.h"

#include <array>

namespace {

// Far more than the BIOS's 15 keys, so a paste is not lost; still bounded.
constexpr unsigned QueueSize = 1024;
std::array<QueuedKey, QueueSize> Queue;
unsigned Head = 0; // next to take
unsigned Used = 0;

void Put(QueuedKey key)
{
    if (Used == QueueSize) return; // full: the key is lost, as on a PC
    Queue[(Head + Used) % QueueSize] = key;
    ++Used;
}

} // namespace

void ClearKeyboardQueue() { Head = Used = 0; }

void QueueKeyChar(std::uint8_t ch) { Put({QueuedKind::Char, ch}); }

void QueueExtendedKey(std::uint8_t scan)
{
    if (Used + 2 > QueueSize) return; // both halves or neither
    Put({QueuedKind::Char, 0});
    Put({QueuedKind::Char, scan});
}

void QueueBreak() { Put({QueuedKind::Break, 0}); }

bool KeyboardQueueEmpty() { return Used == 0; }

QueuedKey TakeQueuedKey()
{
    QueuedKey key = Queue[Head];
    Head = (Head + 1) % QueueSize;
    --Used;
    return key;
}
