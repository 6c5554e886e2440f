#include "platform/pc/mouse_driver.h"

#include <gtest/gtest.h>

namespace {

RegisterSet Call(std::uint16_t function, std::uint16_t bx = 0)
{
    RegisterSet r{};
    r.AX = function;
    r.BX = bx;
    MouseService(r);
    return r;
}

constexpr std::uint8_t Right = 2; // the terminal's number for the right button

class MouseDriver : public ::testing::Test {
  protected:
    void SetUp() override
    {
        InstallMouseDriver();
        Call(0);
    }
};

TEST_F(MouseDriver, ButtonsArriveWhileTheTerminalReports)
{
    MouseReportingChanged(true);
    TakeMouseReport(MouseReport(MouseAction::Press, Right, 10, 5));
    EXPECT_EQ(Call(3).BX, 2) << "the right button is down";
    EXPECT_EQ(Call(5, 1).BX, 1) << "one press of it";
}

// A report can still be on its way when the terminal is told to stop: its
// release would never come, and a press from it would wait in the driver
// until the next screen that reads the mouse took it as a click.
TEST_F(MouseDriver, ButtonsReportedAfterReportingStoppedAreNotTaken)
{
    MouseReportingChanged(true);
    MouseReportingChanged(false);
    TakeMouseReport(MouseReport(MouseAction::Press, Right, 10, 5));
    MouseReportingChanged(true);
    EXPECT_EQ(Call(3).BX, 0) << "no button is down";
    EXPECT_EQ(Call(5, 1).BX, 0) << "no press is pending";
}

TEST_F(MouseDriver, PositionSeenWhileStoppedIsWhereTheNextMoveCountsFrom)
{
    MouseReportingChanged(false);
    TakeMouseReport(MouseReport(MouseAction::Motion, NoMouseButton, 10, 5));
    TakeMouseReport(MouseReport(MouseAction::Press, 0, 20, 5));
    const RegisterSet before = Call(3);
    MouseReportingChanged(true);
    TakeMouseReport(MouseReport(MouseAction::Motion, NoMouseButton, 22, 5));
    const RegisterSet after = Call(3);
    EXPECT_EQ(before.CX, 320) << "nothing moved the pointer while the terminal was not reporting";
    EXPECT_EQ(after.CX, 320 + 2 * 8) << "two cells right of the last position seen";
    EXPECT_EQ(after.DX, before.DX);
}

} // namespace
