// Test helpers over the headless platform: run the reader's code on a
// script, then read the 80x25 cells back.
#pragma once

#include "platform/headless/headless_host.h"
#include "toolkit/command_keys.h"

#include "support/pty/scratch_folder.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

// How a scripted run ended.
struct RunOutcome {
    bool Exited = false; // the program ended (EndProgram, a run-time error, Ctrl-Break)
    int ExitCode = -1;
    bool WaitingForInput = false; // the script ran out while the program waited for a key
};

// Runs Body (by default the whole reader) until it ends or waits with the
// script used up. A run that needs more keys than the script has fails the
// test unless AllowWaiting says the test means to stop there.
RunOutcome RunScripted(const std::function<void()>& body, bool allowWaiting);
RunOutcome RunReaderScripted(bool allowWaiting = false);

// The character and attribute of cell (X, Y), 1-based, on the visible page.
std::uint8_t CellChar(int x, int y);
std::uint8_t CellAttr(int x, int y);
// Characters of row Y from column X, Count cells long, as code page 437 bytes.
std::string RowText(int y, int x = 1, int count = 80);
// The whole screen as 25 lines, for failure messages.
std::string ScreenDump();

// An adapter by its name (Vga, OldColour, Monochrome), for test names and
// failure messages.
void PrintTo(DisplayAdapter adapter, std::ostream* os);

// A fresh empty directory that is the current directory while it lives.
class ScratchDirectory {
  public:
    ScratchDirectory();
    ~ScratchDirectory();
    std::filesystem::path Path() const { return folder_.Path(); }
    void WriteFile(const std::string& name, const std::string& bytes) const;

  private:
    ScratchFolder folder_;
    std::filesystem::path previous_;
};

// Scripts a command key Times over: Up, Down, PgUp, PgDn, Home and End as
// extended keys; everything else, the mouse's codes 128-133 included, typed
// as its character.
void ScriptCommand(CommandKey key, int times = 1);

// Scan codes of the keys the reader's screens use.
namespace Scan {
constexpr std::uint8_t Home = 71, Up = 72, PgUp = 73, Left = 75, Right = 77, End = 79, Down = 80, PgDn = 81, F1 = 59,
                       F7 = 65;
}
