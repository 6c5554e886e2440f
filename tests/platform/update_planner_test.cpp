// The update planner against a strict terminal of each type it meets:
// scenarios of random pages, line moves, edits, the reader's own screens and
// window resizes, from fixed seeds. After every update the terminal must show
// exactly the page, in the colours the entry can show, and an unchanged page
// must send nothing.
#include "app/issues/issue_catalogue.h"
#include "support/headless_screen.h"
#include "support/param_names.h"
#include "support/presenter_check.h"
#include "tools/magazine_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

// The reader's own screens, as it showed them: through the title screen, the
// issue selection, an article menu, the viewer's every kind of move and the
// pick list, on the colour display and on the monochrome one.
std::vector<PageCells> CaptureReaderScreens()
{
    std::vector<PageCells> screens;
    ScratchDirectory magazine;
    if (!WriteSampleMagazine(magazine.Path())) {
        ADD_FAILURE() << "the sample magazine could not be written";
        return screens;
    }
    const auto capture = [&screens] {
        PageCells page;
        std::memcpy(page.data(), VisibleTextPage(), page.size());
        if (screens.empty() || screens.back() != page) screens.push_back(page);
    };
    const auto key = [&capture](std::uint8_t ch, int times = 1) {
        for (int i = 0; i < times; ++i) {
            ScriptKey(ch);
            ScriptCall(capture);
        }
    };
    const auto extended = [&capture](std::uint8_t scan, int times = 1) {
        for (int i = 0; i < times; ++i) {
            ScriptExtendedKey(scan);
            ScriptCall(capture);
        }
    };
    for (const DisplayAdapter adapter : {DisplayAdapter::Vga, DisplayAdapter::Monochrome}) {
        ResetHeadless(adapter);
        ScriptCall(capture);
        key(' ');
        key('b');
        extended(Scan::Down, 6);
        key('\r');
        extended(Scan::Down, 3);
        extended(Scan::PgDn, 3);
        extended(Scan::Up, 2);
        extended(Scan::PgUp, 2);
        extended(Scan::End);
        extended(Scan::Home);
        key(27, 2);
        key('h');
        extended(Scan::Down, 15);
        key(27, 2);
        key('n');
        extended(Scan::Down, 20);
        extended(Scan::PgDn);
        RunReaderScripted(true);
    }
    return screens;
}

struct EntryCase {
    const char* Entry;
    ColourWishes Wishes;
    const char* Label; // how the colours are asked for, when not as the entry says
};

void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.Entry << (*c.Label ? " " : "") << c.Label; }

constexpr int Seeds = 10;
constexpr int StepsPerSeed = 200;

class PlannerOnTerminal : public ::testing::TestWithParam<EntryCase> {
  protected:
    static void SetUpTestSuite() { Screens = new std::vector<PageCells>(CaptureReaderScreens()); }
    static void TearDownTestSuite()
    {
        delete Screens;
        Screens = nullptr;
    }
    static std::vector<PageCells>* Screens;
};
std::vector<PageCells>* PlannerOnTerminal::Screens = nullptr;

TEST_P(PlannerOnTerminal, ShowsEveryPageExactly)
{
    const EntryCase& c = GetParam();
    ASSERT_GT(Screens->size(), 40u) << "the reader's screens were not captured";
    for (unsigned seed = 1; seed <= Seeds; ++seed) {
        PresenterCheck check;
        std::string error;
        ASSERT_TRUE(StartCheck(check, c.Entry, c.Wishes, 25, 80, error)) << error;
        std::mt19937 random(seed);
        const Chooser choose = [&random](int count) {
            return static_cast<int>(std::uniform_int_distribution<int>(0, count - 1)(random));
        };
        Scenario scenario;
        scenario.Screens = Screens;
        for (int step = 0; step < StepsPerSeed; ++step) {
            const std::string wrong = RunStep(check, scenario, choose);
            ASSERT_TRUE(wrong.empty()) << "seed " << seed << ", step " << step << ", " << wrong;
        }
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Entries, PlannerOnTerminal, ::testing::Values(
    EntryCase{"xterm",                 {},                  ""},
    EntryCase{"xterm-256color",        {},                  ""},
    EntryCase{"xterm-256color",        {false, false, true}, "24-bit"},
    EntryCase{"xterm-256color",        {true, false, false}, "own palette"},
    EntryCase{"xterm-256color",        {false, true, false}, "NO_COLOR"},
    EntryCase{"screen",                {},                  ""},
    EntryCase{"tmux-256color",         {},                  ""},
    EntryCase{"linux",                 {},                  ""},
    EntryCase{"linux",                 {false, false, false, true}, "on the console"},
    EntryCase{"vt100",                 {},                  ""},
    EntryCase{"vt220",                 {},                  ""},
    EntryCase{"ansi",                  {},                  ""},
    EntryCase{"rxvt-unicode-256color", {},                  ""}
), PrintedParamName());
// clang-format on

} // namespace
