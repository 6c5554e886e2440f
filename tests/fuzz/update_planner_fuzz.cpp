// The update planner into the strict terminal, with the scenario's every
// choice (the terminal type, the pages, line moves, edits, resizes and the
// cursor) taken from the input. After every update the terminal must show
// exactly the page, and an unchanged page must send nothing.
#include "fuzz_support.h"

#include "support/presenter_check.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <optional>

namespace {

struct Entry {
    const char* Name;
    ColourWishes Wishes;
};

constexpr std::array<Entry, 13> Entries = {{
    {"xterm", {}},
    {"xterm-256color", {}},
    {"xterm-256color", {false, false, true}},
    {"xterm-256color", {true, false, false}},
    {"xterm-256color", {false, true, false}},
    {"screen", {}},
    {"tmux-256color", {}},
    {"linux", {}},
    {"linux", {false, false, false, true}},
    {"vt100", {}},
    {"vt220", {}},
    {"ansi", {}},
    {"rxvt-unicode-256color", {}},
}};

constexpr int MaxSteps = 48;

// Loading an entry costs more than a whole scenario: once each.
std::array<std::optional<PresenterCheck>, Entries.size()> Loaded;

PresenterCheck& CheckFor(std::size_t index)
{
    std::optional<PresenterCheck>& check = Loaded[index];
    if (!check) {
        check.emplace();
        std::string error;
        if (!StartCheck(*check, Entries[index].Name, Entries[index].Wishes, TextRows, TextColumns, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::abort();
        }
    }
    return *check;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const std::size_t entry = input.ConsumeIntegralInRange<std::size_t>(0, Entries.size() - 1);
    PresenterCheck& check = CheckFor(entry);
    RestartCheck(check, TextRows, TextColumns);
    const Chooser choose = [&input](int count) { return input.ConsumeIntegralInRange<int>(0, count - 1); };
    Scenario scenario;
    for (int step = 0; step < MaxSteps && input.remaining_bytes() > 0; ++step) {
        const std::string wrong = RunStep(check, scenario, choose);
        if (!wrong.empty()) {
            std::fprintf(stderr, "%s%s, step %d: %s\n", Entries[entry].Name,
                         Entries[entry].Wishes.DirectColour ? " (24-bit)" : "", step, wrong.c_str());
        }
        FUZZ_CHECK(wrong.empty());
    }
    return 0;
}
