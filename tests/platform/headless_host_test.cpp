// The scripted host's guard against a wait loop that never waits: on a real
// terminal such a loop spins a CPU while the tests would only hang.
#include "platform/headless/headless_host.h"
#include "platform/pc/console.h"
#include "platform/pc/host.h"
#include "platform/pc/machine_memory.h"
#include "platform/pc/video_adapter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

enum class Pass { ChangesNothing, ChangesTheScreen, MovesTheCursor, LetsTimePass, WaitsForInput };

struct PollCase {
    const char* Name;
    Pass Each;
    bool Spins;
};

// clang-format off
constexpr PollCase PollCases[] = {
    {"ChangesNothing",   Pass::ChangesNothing,   true},
    {"ChangesTheScreen", Pass::ChangesTheScreen, false}, // a list filling in, an animation
    {"MovesTheCursor",   Pass::MovesTheCursor,   false},
    {"LetsTimePass",     Pass::LetsTimePass,     false}, // the clock moves, as slow work moves it
    {"WaitsForInput",    Pass::WaitsForInput,    false},
};
// clang-format on

class PollingLoop : public ::testing::TestWithParam<PollCase> {};

TEST_P(PollingLoop, FailsAtOnceOnlyWhenItChangesNothing)
{
    ResetHeadless(DisplayAdapter::Vga);
    StartConsole();
    constexpr int Passes = 5 * SpinningPollLimit;
    std::uint8_t* page = SegmentBytes(ColourTextSegment);
    for (int i = 0; i < Passes; ++i)
        ScriptKey('k');
    int passes = 0;
    try {
        for (; passes < Passes; ++passes) {
            switch (GetParam().Each) {
            case Pass::ChangesNothing: break;
            case Pass::ChangesTheScreen: page[0] = static_cast<std::uint8_t>('0' + passes % 10); break;
            case Pass::MovesTheCursor: SetCursorPosition(static_cast<std::uint8_t>(passes % 80), 0); break;
            case Pass::LetsTimePass: ElapseVirtualTime(1); break;
            case Pass::WaitsForInput: ReadKeyChar(); break;
            }
            HostWaitForInput(0);
        }
    } catch (const PollsWithoutWaiting& spin) {
        EXPECT_TRUE(GetParam().Spins) << spin.what();
        EXPECT_LE(passes, SpinningPollLimit) << "caught at once";
        EXPECT_NE(std::string(spin.what()).find("polls for input without waiting"), std::string::npos);
        return;
    }
    EXPECT_FALSE(GetParam().Spins) << "a loop of " << Passes << " waits of no time that change nothing went unnoticed";
}

INSTANTIATE_TEST_SUITE_P(Passes, PollingLoop, ::testing::ValuesIn(PollCases),
                         [](const ::testing::TestParamInfo<PollCase>& test) { return std::string(test.param.Name); });

} // namespace
