// qvl's batch host: a program given its keys beforehand, run in a process of
// its own and stopped at the wait after the last key.
#include "platform/batch/batch_host.h"

#include "platform/pc/host.h"
#include "platform/pc/keyboard_queue.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

int ProgramSteps = 0;

// Waits for three keys and ends, naming them ("a" for a character, "#72"
// for an extended key) and the time on the clock.
void NameThreeKeys()
{
    std::string names;
    for (int k = 0; k < 3; ++k) {
        ++ProgramSteps;
        HostWaitForInput(-1);
        HostWaitForInput(250); // a delay takes no key
        const std::uint8_t c = TakeQueuedKey();
        names += c != 0 ? std::string(1, static_cast<char>(c)) : "#" + std::to_string(TakeQueuedKey());
        names += " ";
    }
    HostExit(7, names + std::to_string(HostNowMs()) + " ms");
}

void Throws() { throw std::runtime_error("lost"); }

[[noreturn]] void PollsForEver()
{
    for (;;)
        HostWaitForInput(0);
}

} // namespace

TEST(BatchHost, GivesOneKeyAtEachWaitAndEndsWithTheProgram)
{
    const std::vector<BatchKey> keys = {{'a', 0}, {0, 72}, {'c', 0}, {'d', 0}};
    const BatchRun run = RunWithKeys(keys, NameThreeKeys);
    EXPECT_EQ(run.End, BatchEnd::Exited);
    EXPECT_EQ(run.ExitCode, 7);
    EXPECT_EQ(run.Output, "a #72 c 750 ms");
}

TEST(BatchHost, StopsAtTheWaitAfterTheLastKeyAndLeavesTheCallerAsItWas)
{
    ProgramSteps = 0;
    const std::vector<BatchKey> keys = {{'a', 0}};
    const BatchRun run = RunWithKeys(keys, NameThreeKeys);
    EXPECT_EQ(run.End, BatchEnd::Waiting);
    EXPECT_EQ(run.Output, "");
    EXPECT_EQ(ProgramSteps, 0); // the program ran in a process of its own

    const BatchRun none = RunWithKeys({}, NameThreeKeys);
    EXPECT_EQ(none.End, BatchEnd::Waiting);
}

TEST(BatchHost, AnExceptionStaysInTheRun)
{
    const BatchRun run = RunWithKeys({}, Throws);
    EXPECT_EQ(run.End, BatchEnd::Failed);
    EXPECT_NE(run.Output.find("exception"), std::string::npos) << run.Output;
}

TEST(BatchHost, StopsAProgramThatPollsWithoutEverWaiting)
{
    const BatchRun run = RunWithKeys({}, PollsForEver);
    EXPECT_EQ(run.End, BatchEnd::Failed);
    EXPECT_NE(run.Output.find("polls"), std::string::npos) << run.Output;
}

TEST(BatchHost, AnEndInThisProcessIsThrownWithWhatTheProgramWrote)
{
    ResetBatchHost();
    try {
        HostExit(3, "Runtime error 002\n");
        ADD_FAILURE() << "HostExit returned";
    } catch (const BatchExit& exit) {
        EXPECT_EQ(exit.Code, 3);
    }
    EXPECT_EQ(BatchOutput(), "Runtime error 002\n");
    ResetBatchHost();
    EXPECT_EQ(BatchOutput(), "");
}

TEST(BatchHost, HandsOnARunTimeErrorAsAValueAndAPlainEndWithout)
{
    ResetBatchHost();
    try {
        RunTimeErrorStop(5, FailPlace{PlaceRead, 0x01F4});
    } catch (const BatchExit& exit) {
        EXPECT_EQ(exit.Code, 5);
        ASSERT_TRUE(exit.Error.has_value());
        EXPECT_EQ(exit.Error->Number, 5);
        EXPECT_EQ(exit.Error->Place.Segment, PlaceRead);
        EXPECT_EQ(exit.Error->Place.Offset, 0x01F4);
    }
    EXPECT_EQ(BatchOutput(), "Runtime error 005 at 0002:01F4.\n");
    // The error was taken: the next end, a plain one, carries none.
    try {
        EndProgram(0);
    } catch (const BatchExit& exit) {
        EXPECT_FALSE(exit.Error.has_value());
    }
    ResetBatchHost();
}
