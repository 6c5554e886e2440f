// The shared pseudo-terminal session as the terminal tests use it: what it
// reports as trouble becomes a test failure, with a dump of the screen.
//
// Coordinates are 1-based everywhere, as in the program itself: column 1-80
// from the left, row 1-25 from the top, (1,1) top left.
#pragma once

#include "support/pty/pty_harness.h"
#include "support/pty/scratch_folder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

namespace TerminalTest {

using namespace Pty;

::testing::AssertionResult Checked(const Result& result);

class PtyTerminal : public Session {
  public:
    explicit PtyTerminal(const LaunchOptions& options);

    void SendBytes(std::string_view bytes);
    void SendKey(Key key);
    void Resize(int columns, int rows);
    void Signal(int signal);
    void Continue();

    ::testing::AssertionResult WaitSettled(int quietMs = 150, int timeoutMs = 5000);
    ::testing::AssertionResult WaitFor(const std::function<bool()>& predicate, const std::string& description,
                                       int timeoutMs = 5000);
    ::testing::AssertionResult WaitForText(const std::string& text, int timeoutMs = 5000);
    ::testing::AssertionResult WaitForTextGone(const std::string& text, int timeoutMs = 5000);
    ::testing::AssertionResult StaysIdle(int idleMs = 1000);
    ::testing::AssertionResult WaitStopped(int timeoutMs = 5000);
    // A test failure too when the child still runs after the timeout.
    int WaitExit(int timeoutMs = 5000);
};

// ASAN_OPTIONS for a reader with a library preloaded: a sanitizer build
// insists on its run-time coming first, which is harmless to waive here.
std::string PreloadSanitizerOptions();

// The reader's output without its question about the terminal's colours
// (sent at start, beyond what any entry declares, and answered or not).
std::string WithoutColourQuestion(std::string output);

// A fresh empty directory for the reader to run in, removed with its
// contents at scope end.
class ScratchDirectory : public ScratchFolder {
  public:
    ScratchDirectory() : ScratchFolder("quirevale-terminal") {}
    void WriteFile(const std::string& name, const std::string& content) const;
};

} // namespace TerminalTest
