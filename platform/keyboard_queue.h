// The keyboard buffer: characters as DOS delivers them, an extended key as
// 0 followed by its scan code.
#pragma once

#include <cstdint>

void ClearKeyboardQueue();
void QueueKeyChar(std::uint8_t ch);
void QueueExtendedKey(std::uint8_t scan);
// Ctrl-Break: noticed when it is read, ahead of nothing.
void QueueBreak();
bool KeyboardQueueEmpty();

enum class QueuedKind : std::uint8_t { Char, Break };
struct QueuedKey {
    QueuedKind Kind;
    std::uint8_t Char;
};
// Takes the oldest entry; the queue must not be empty.
QueuedKey TakeQueuedKey();
