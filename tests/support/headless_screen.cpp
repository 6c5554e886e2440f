/*
 * Runs code on scripted keys against the headless screen and reads the 80x25 text page back for
 * tests. The Script functions queue keys first; RunScripted then runs the body and turns the
 * exception that ends it into a RunOutcome; the cell and row functions read the visible page
 * afterwards. StartHeadlessScreen resets the headless host before it starts the services.
 */
#include "support/headless_screen.h"

#include "app/reader.h"
#include "platform/pc/video_adapter.h"
#include "support/issue_fixture.h"

#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

RunOutcome RunScripted(const std::function<void()>& body, bool allowWaiting)
{
    RunOutcome outcome;
    try {
        // A body that simply returns leaves the outcome at its defaults, with Exited false and
        // ExitCode -1. An exception of another type than the two below passes through to the test.
        body();
    } catch (const ProgramExit& exit) {
        outcome.Exited = true;
        outcome.ExitCode = exit.Code;
    } catch (const ScriptExhausted&) {
        outcome.WaitingForInput = true;
        if (!allowWaiting)
            ADD_FAILURE() << "the script ran out of keys while the program waited for input; screen:\n" << ScreenDump();
    }
    return outcome;
}

RunOutcome RunReaderScripted(bool allowWaiting)
{
    return RunScripted([] { RunReader(); }, allowWaiting);
}

// Each cell is two bytes, character then attribute, and the coordinates count from 1: cell (6, 2)
// starts at ((2 - 1) * 80 + 5) * 2 = 170, its attribute at 171.
std::uint8_t CellChar(int x, int y) { return VisibleTextPage()[((y - 1) * 80 + (x - 1)) * 2]; }
std::uint8_t CellAttr(int x, int y) { return VisibleTextPage()[((y - 1) * 80 + (x - 1)) * 2 + 1]; }

std::string RowText(int y, int x, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text.push_back(static_cast<char>(CellChar(x + i, y)));
    return text;
}

std::string ScreenDump()
{
    std::string dump;
    for (int y = 1; y <= 25; ++y) {
        for (int x = 1; x <= 80; ++x) {
            std::uint8_t c = CellChar(x, y);
            dump.push_back(c >= 32 && c < 127 ? static_cast<char>(c) : '.');
        }
        dump.push_back('\n');
    }
    return dump;
}

void PrintTo(DisplayAdapter adapter, std::ostream* os)
{
    switch (adapter) {
    case DisplayAdapter::Vga: *os << "Vga"; return;
    case DisplayAdapter::OldColour: *os << "OldColour"; return;
    case DisplayAdapter::Ega: *os << "Ega"; return;
    case DisplayAdapter::Monochrome: *os << "Monochrome"; return;
    }
    *os << "Adapter" << static_cast<int>(adapter);
}

ScratchDirectory::ScratchDirectory() : folder_("quirevale-test"), previous_(std::filesystem::current_path())
{
    std::filesystem::current_path(folder_.Path());
}

// The body runs before folder_ is destroyed, so the process has left the folder by then.
ScratchDirectory::~ScratchDirectory() { std::filesystem::current_path(previous_); }

void ScratchDirectory::WriteFile(const std::string& name, const std::string& bytes) const
{
    folder_.WriteFile(name, bytes);
}

void ScriptCommand(CommandKey key, int times)
{
    for (int i = 0; i < times; ++i) {
        if (key >= CommandHome)
            ScriptExtendedKey(static_cast<std::uint8_t>(key - 128));
        else
            ScriptKey(key);
    }
}

// The parts of support/issue_fixture.h that need the scripted host, kept out
// of its own file so that tests on the batch host can share the rest.

void StartHeadlessScreen()
{
    ResetHeadless();
    StartServices();
}

void ScriptKeyCode(KeyCode key, int times)
{
    for (int i = 0; i < times; ++i) {
        // An extended key is 256 plus its scan code, so 328 scripts scan code 72, Up.
        if (key >= 256)
            ScriptExtendedKey(static_cast<std::uint8_t>(key - 256));
        else
            ScriptKey(static_cast<std::uint8_t>(key));
    }
}

int LineNumberOnRow(int y)
{
    const std::string text = RowText(y, 6, 70);
    const auto end = text.find_last_not_of(' ');
    if (end == std::string::npos) return 0;
    const std::string shown = text.substr(0, end + 1);
    if (!shown.starts_with("line ") || shown.size() == 5) return -1;
    for (std::size_t i = 5; i < shown.size(); ++i)
        if (shown[i] < '0' || shown[i] > '9') return -1;
    return std::stoi(shown.substr(5));
}
