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

#include <algorithm>
#include <climits>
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

// The exactness check compares what shows: planted into the terminal after a
// right update, a blank's other foreground passes where nothing shows it,
// and fails where reverse video, an underline or the cursor shows it.
enum class Plant { Foreground, Bold, Background, Glyph };

struct PlantCase {
    const char* Name;
    ColourWishes Wishes;
    std::uint8_t Character, Attribute;
    bool CursorOnIt;
    Plant What;
    bool Passes;
};

void PrintTo(const PlantCase& c, std::ostream* os) { *os << c.Name; }

class PlantedCell : public ::testing::TestWithParam<PlantCase> {};

TEST_P(PlantedCell, ChecksWhatShows)
{
    const PlantCase& c = GetParam();
    PresenterCheck check;
    std::string error;
    ASSERT_TRUE(StartCheck(check, "xterm-256color", c.Wishes, 25, 80, error)) << error;
    PageCells page;
    for (std::size_t i = 0; i < page.size(); i += 2) {
        page[i] = ' ';
        page[i + 1] = 0x07;
    }
    constexpr int Row = 5, Column = 10;
    page[(Row * TextColumns + Column) * 2] = c.Character;
    page[(Row * TextColumns + Column) * 2 + 1] = c.Attribute;
    const PageToShow shown{page.data(), c.CursorOnIt, Row, Column};
    ASSERT_EQ(PresentAndCompare(check, shown), "");

    StrictTerminal::Cell& cell = check.Terminal.Cells[static_cast<std::size_t>(Row * 80 + Column)];
    switch (c.What) {
    case Plant::Foreground: cell.Look.Fore = StrictTerminal::IndexedColour(1); break;
    case Plant::Bold: cell.Look.Bold = !cell.Look.Bold; break;
    case Plant::Background: cell.Look.Back = StrictTerminal::IndexedColour(4); break;
    case Plant::Glyph: cell.Glyph = U'x'; break;
    }
    EXPECT_EQ(CompareWithPage(check, shown).empty(), c.Passes);
}

constexpr ColourWishes Colours{};
constexpr ColourWishes Monochrome{false, true, false};

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, PlantedCell, ::testing::Values(
    PlantCase{"BlanksForegroundShowsNothing",       Colours,    ' ', 0x07, false, Plant::Foreground, true},
    PlantCase{"BlanksBoldShowsNothing",             Colours,    0,   0x0F, false, Plant::Bold,       true},
    PlantCase{"BlanksBackgroundShows",              Colours,    ' ', 0x07, false, Plant::Background, false},
    PlantCase{"WrongGlyphShows",                    Colours,    'a', 0x07, false, Plant::Glyph,      false},
    PlantCase{"GlyphsForegroundShows",              Colours,    'a', 0x07, false, Plant::Foreground, false},
    PlantCase{"ReversedBlanksForegroundShows",      Monochrome, ' ', 0x70, false, Plant::Foreground, false},
    PlantCase{"UnderlinedBlanksForegroundShows",    Monochrome, ' ', 0x01, false, Plant::Foreground, false},
    PlantCase{"PlainMonochromeBlankShowsNothing",   Monochrome, ' ', 0x07, false, Plant::Foreground, true},
    PlantCase{"ForegroundUnderTheCursorShows",      Colours,    ' ', 0x07, true,  Plant::Foreground, false}
), PrintedParamName());
// clang-format on

// Blanks after text of the same background take the text's pen: their own
// foreground, which nothing shows, is never set.
TEST(PlannerBlanks, KeepThePenOfTheTextBeforeThem)
{
    PresenterCheck check;
    std::string error;
    ASSERT_TRUE(StartCheck(check, "xterm-256color", {}, 25, 80, error)) << error;
    PageCells page;
    for (int row = 0; row < TextRows; ++row)
        for (int column = 0; column < TextColumns; ++column) {
            const bool text = row % 3 == 1 && column >= 5 && column < 40 && column % 7 != 0;
            page[static_cast<std::size_t>((row * TextColumns + column) * 2)] =
                static_cast<std::uint8_t>(text ? 'a' + column % 26 : ' ');
            page[static_cast<std::size_t>((row * TextColumns + column) * 2 + 1)] = text ? 0x1E : 0x10;
        }
    ASSERT_EQ(PresentAndCompare(check, {page.data(), false, 0, 0}), "");
    // The page moved a line on, as the viewer moves it.
    std::rotate(page.begin(), page.begin() + 2 * TextColumns, page.end());
    ASSERT_EQ(PresentAndCompare(check, {page.data(), false, 0, 0}), "");
    const Sequence& black = check.Caps.Cached.Foreground[0];
    ASSERT_NE(black.Length, INT_MAX);
    EXPECT_EQ(check.Sent.find(std::string(black.Text.data(), static_cast<std::size_t>(black.Length))),
              std::string::npos)
        << check.Sent;
}

} // namespace
