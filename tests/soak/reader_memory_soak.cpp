// The real reader under random keys, mouse reports and now and then a new
// terminal size, for a minute (QUIREVALE_SOAK_SECONDS), with its resident
// memory sampled every second. Nothing in the reader allocates as it runs,
// so once it has seen every screen its memory must stay flat. Run by make
// soak, not by the test suite.
#include "terminal/pty_terminal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

using namespace TerminalTest;

namespace {

constexpr int DefaultSeconds = 60;
// Memory is only compared from here on: the first screens and articles
// bring in what the libraries keep for good.
constexpr int WarmUpSeconds = 10;
constexpr long AllowedGrowthKb = 256;

long ResidentKb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmRSS:")) return std::atol(line.c_str() + 6);
    return -1;
}

std::string NumberedIssueFile(int lines)
{
    std::string text;
    for (int n = 1; n <= lines; ++n)
        text += "line " + std::to_string(n) + " of a long soak\r\n";
    return text;
}

TEST(ReaderMemorySoak, RandomInputForAMinuteKeepsMemoryFlat)
{
    const char* setting = std::getenv("QUIREVALE_SOAK_SECONDS");
    const int seconds = setting != nullptr && *setting != '\0' ? std::atoi(setting) : DefaultSeconds;
    ScratchDirectory directory;
    for (int issue = 1; issue <= 14; ++issue) {
        char name[16];
        std::snprintf(name, sizeof name, issue == 1 ? "QVL-%02d.ASC" : "QVL-%02d.TXT", issue);
        if (issue != 5) directory.WriteFile(name, NumberedIssueFile(4400));
    }
    LaunchOptions options;
    options.Program = QUIREVALE_BINARY;
    options.WorkingDirectory = directory.Path();
    PtyTerminal term(options);
    ASSERT_TRUE(term.WaitForText(" Press any key when ready "));

    std::mt19937 random(6);
    const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    constexpr Key keys[] = {Key::Up,  Key::Down,      Key::PageUp, Key::PageDown, Key::Home,
                            Key::End, Key::Enter,     Key::Left,   Key::Right,    Key::F1,
                            Key::Tab, Key::Backspace, Key::Insert, Key::Delete};
    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    };
    std::vector<long> samples; // one a second
    long events = 0;
    while (elapsed() < seconds * 1000L) {
        const int roll = pick(1, 100);
        if (roll <= 45) {
            term.SendKey(keys[pick(0, std::size(keys) - 1)]);
        } else if (roll <= 55) {
            term.SendBytes(std::string(1, static_cast<char>(pick(0, 1) ? pick('a', 'n') : pick('A', 'N'))));
        } else if (roll <= 60) {
            // Esc everywhere but where it would end the program. The screen
            // tells where that is only once the reader has caught up with
            // the keys sent (an error beep holds it up for a quarter of a
            // second, and keys wait meanwhile); after the Esc, a pause longer
            // than a key sequence's, or the next key would join it.
            term.WaitSettled(300, 10000);
            if (!term.Contains(" <Esc> Return to DOS ") && !term.Contains(" Press any key when ready ")) {
                term.SendKey(Key::Escape);
                term.WaitSettled(60, 2000);
            }
        } else if (roll <= 70) {
            const char printable = static_cast<char>(pick(32, 126));
            term.SendBytes(std::string(1, printable));
        } else if (roll <= 99) {
            const int code = pick(0, 3) == 0 ? pick(0, 2) : 35; // a button, or motion
            term.SendBytes("\x1b[<" + std::to_string(code) + ";" + std::to_string(pick(1, 80)) + ";" +
                           std::to_string(pick(1, 25)) + (pick(0, 1) ? "M" : "m"));
        } else {
            term.Resize(pick(0, 3) == 0 ? 60 : 80 + pick(0, 40), pick(0, 3) == 0 ? 20 : 25 + pick(0, 15));
            term.WaitSettled(20, 2000);
            term.Resize(80, 25);
        }
        ++events;
        term.WaitSettled(2, 2000);
        ASSERT_FALSE(term.Exited()) << "the reader ended with " << term.WaitExit() << " after " << events
                                    << " events: " << term.OutputAfterAltScreen();
        if (elapsed() >= static_cast<long>(samples.size() + 1) * 1000) samples.push_back(ResidentKb(term.ProgramPid()));
    }
    ASSERT_GT(static_cast<int>(samples.size()), WarmUpSeconds) << "too short a run to judge";
    long peak = 0;
    for (std::size_t i = WarmUpSeconds; i < samples.size(); ++i)
        peak = std::max(peak, samples[i]);
    const long base = samples[WarmUpSeconds - 1];
    std::printf("%ld events in %d s; resident %ld KB after %d s, %ld KB at the end, %ld KB at most\n", events, seconds,
                base, WarmUpSeconds, samples.back(), peak);
    EXPECT_LE(peak - base, AllowedGrowthKb) << "resident memory grew while the reader ran";
}

} // namespace
