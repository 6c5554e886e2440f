// The keyboard buffer holds what the PC's does: 15 keystrokes. A held key's
// repeats push out the oldest waiting ones, so the key after it survives.
#include "platform/pc/keyboard_queue.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// What the program reads until the buffer is empty: characters as DOS gives
// them, an extended key as 0 and its scan code.
std::string Drain()
{
    std::string read;
    while (!KeyboardQueueEmpty())
        read += static_cast<char>(TakeQueuedKey());
    return read;
}

TEST(KeyboardQueue, HoldsFifteenKeystrokesAndPushesOutTheOldest)
{
    ClearKeyboardQueue();
    for (char c = 'a'; c <= 't'; ++c)
        QueueKeyChar(static_cast<std::uint8_t>(c)); // 20 keys
    EXPECT_EQ(Drain(), "fghijklmnopqrst");
}

TEST(KeyboardQueue, AnExtendedKeyIsOneKeystrokeAndGoesOrStaysWhole)
{
    ClearKeyboardQueue();
    for (int i = 0; i < 20; ++i)
        QueueExtendedKey(80); // Down held
    QueueKeyChar(27);
    std::string expected;
    for (int i = 0; i < 14; ++i)
        expected += std::string("\0P", 2);
    EXPECT_EQ(Drain(), expected + "\x1b");
}

TEST(KeyboardQueue, TheSecondHalfOfAnExtendedKeyBeingReadIsNeverLost)
{
    ClearKeyboardQueue();
    QueueExtendedKey(72);
    ASSERT_EQ(TakeQueuedKey(), 0);
    for (char c = 'a'; c <= 'z'; ++c)
        QueueKeyChar(static_cast<std::uint8_t>(c));
    EXPECT_FALSE(KeyboardQueueEmpty());
    EXPECT_EQ(Drain(), "Hlmnopqrstuvwxyz");
}

} // namespace
