// The keyboard buffer: characters as DOS delivers them, an extended key as
// 0 followed by its scan code.
#pragma once

#include <cstdint>

// As many keystrokes as the PC's buffer holds; an extended key is one.
constexpr unsigned KeyboardBufferKeystrokes = 15;

void ClearKeyboardQueue();
// When the buffer is full, a new keystroke pushes out the oldest one still
// waiting: a held key's repeats fill it, and the key pressed after it must
// not be the one lost. Ctrl-Break never waits here (CtrlBreak).
void QueueKeyChar(std::uint8_t ch);
void QueueExtendedKey(std::uint8_t scan);
bool KeyboardQueueEmpty();

// Takes the oldest character; the queue must not be empty.
std::uint8_t TakeQueuedKey();
