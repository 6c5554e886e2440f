/*
 * Folds the console's one-part or two-part key answers into a single KeyCode.
 */
#include "app/key_reader.h"

#include "platform/pc/console.h"

void ReadKeyCode()
{
    const std::uint8_t code = ReadKeyChar();
    if (code == 0)
        LastKey = static_cast<KeyCode>(256 + ReadKeyChar());
    else
        LastKey = code;
}
