/*
 * Passes each call on to the Pty session underneath and turns the outcome into something
 * GoogleTest understands. Actions such as sending keys record a non-fatal failure on the spot and
 * let the test go on, while waits hand back an AssertionResult, so the calling test chooses
 * between ASSERT and EXPECT. Small helpers for scratch files, sanitizer options and captured
 * output follow.
 */
#include "terminal/pty_terminal.h"

#include "platform/terminal/terminal_probe.h"

#include <cstdlib>

namespace TerminalTest {

::testing::AssertionResult Checked(const Result& result)
{
    if (result) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << result.Message;
}

PtyTerminal::PtyTerminal(const LaunchOptions& options) : Session(options)
{
    // A constructor has no result to return, so a failed start is recorded here and the object
    // still exists afterwards.
    if (!StartError().empty()) ADD_FAILURE() << StartError();
}

void PtyTerminal::SendBytes(std::string_view bytes) { EXPECT_TRUE(Checked(Session::SendBytes(bytes))); }
void PtyTerminal::SendKey(Key key) { EXPECT_TRUE(Checked(Session::SendKey(key))); }
void PtyTerminal::Resize(int columns, int rows) { EXPECT_TRUE(Checked(Session::Resize(columns, rows))); }
void PtyTerminal::Signal(int signal) { EXPECT_TRUE(Checked(Session::Signal(signal))); }
void PtyTerminal::Continue() { EXPECT_TRUE(Checked(Session::Continue())); }

::testing::AssertionResult PtyTerminal::WaitSettled(int quietMs, int timeoutMs)
{
    return Checked(Session::WaitSettled(quietMs, timeoutMs));
}

::testing::AssertionResult PtyTerminal::WaitFor(const std::function<bool()>& predicate, const std::string& description,
                                                int timeoutMs)
{
    return Checked(Session::WaitFor(predicate, description, timeoutMs));
}

::testing::AssertionResult PtyTerminal::WaitForText(const std::string& text, int timeoutMs)
{
    return Checked(Session::WaitForText(text, timeoutMs));
}

::testing::AssertionResult PtyTerminal::WaitForTextGone(const std::string& text, int timeoutMs)
{
    return Checked(Session::WaitForTextGone(text, timeoutMs));
}

::testing::AssertionResult PtyTerminal::StaysIdle(int idleMs) { return Checked(Session::StaysIdle(idleMs)); }

::testing::AssertionResult PtyTerminal::WaitStopped(int timeoutMs) { return Checked(Session::WaitStopped(timeoutMs)); }

int PtyTerminal::WaitExit(int timeoutMs)
{
    const int status = Session::WaitExit(timeoutMs);
    // Started() keeps a child that did not start from being reported as one that still runs.
    if (status == StillRunning && Started())
        ADD_FAILURE() << Describe("the child still runs after " + std::to_string(timeoutMs) + " ms");
    return status;
}

void ScratchDirectory::WriteFile(const std::string& name, const std::string& content) const
{
    if (!ScratchFolder::WriteFile(name, content)) ADD_FAILURE() << "could not write " << Path() << "/" << name;
}

std::string PreloadSanitizerOptions()
{
    const char* given = std::getenv("ASAN_OPTIONS");
    // The caller's own options stay in front: "a=1" becomes "a=1:verify_asan_link_order=0", while
    // an unset or empty variable gives the last part alone, without a colon.
    return (given != nullptr && *given != '\0' ? std::string(given) + ":" : "") + "verify_asan_link_order=0";
}

std::string WithoutColourQuestion(std::string output)
{
    const std::size_t at = output.find(ColourQuestion);
    // Removes the first occurrence; output without the question comes back unchanged.
    if (at != std::string::npos) output.erase(at, ColourQuestion.size());
    return output;
}

} // namespace TerminalTest
