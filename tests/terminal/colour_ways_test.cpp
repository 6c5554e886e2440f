// The PC's colours on terminals of every kind: 24-bit colour, 256 colours,
// the Linux console with its palette loaded, and the terminal's own sixteen
// or eight. Each cell of the title screen and of issue 2's article menu is
// read back, turned into the RGB the terminal shows, and compared with the
// same screen drawn in the terminal's own sixteen colours, taken as the PC
// meant them; a few cells are checked against the VGA palette outright. The
// Linux console gets its own palette back on every way out and around a
// suspend.
#include "terminal/pty_terminal.h"

#include "platform/pc/vga_palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using namespace TerminalTest;

namespace {

const std::string TitlePrompt = " Press any key when ready ";
const std::string SelectionFooter = " <Esc> Return to DOS ";
const std::string IssueTwoMenu = " Article Selection: 1 of 18 ";

// The terminal's ANSI colour numbers as the PC numbers them: ANSI 1 is red, PC 1 blue.
constexpr std::array<int, 8> AnsiToPc = {0, 4, 2, 6, 1, 5, 3, 7};

// The PC's colour numbers the checks name.
enum PcColour { Black = 0, Blue = 1, Green = 2, Red = 4, Brown = 6, LightGreen = 10, Yellow = 14, White = 15 };

std::string Describe(const PaletteColour& colour)
{
    return "rgb(" + std::to_string(colour.Red) + "," + std::to_string(colour.Green) + "," +
           std::to_string(colour.Blue) + ")";
}

std::string Describe(const std::optional<PaletteColour>& colour)
{
    return colour ? Describe(*colour) : std::string("default");
}

// Entries 16-255 of a 256-colour palette: a 6x6x6 cube, then 24 greys.
PaletteColour Of256(int index)
{
    if (index >= 232) {
        const auto grey = static_cast<std::uint8_t>(8 + 10 * (index - 232));
        return {grey, grey, grey};
    }
    const auto level = [](int step) { return static_cast<std::uint8_t>(step == 0 ? 0 : 55 + 40 * step); };
    const int n = index - 16;
    return {level(n / 36), level(n / 6 % 6), level(n % 6)};
}

// ---- The Linux console's palette, from what the reader sent -------------------

struct PaletteEvent {
    bool Reset = false; // ESC ] R; otherwise ESC ] P: entry Index set to Colour
    int Index = 0;
    PaletteColour Colour;
    std::size_t At = 0; // in the output
};

std::vector<PaletteEvent> PaletteEvents(const std::string& output)
{
    std::vector<PaletteEvent> events;
    for (std::size_t at = output.find("\x1b]"); at != std::string::npos; at = output.find("\x1b]", at + 1)) {
        if (output.compare(at + 2, 1, "R") == 0) {
            events.push_back({true, 0, {}, at});
            continue;
        }
        const std::string digits = output.substr(at + 3, 7);
        if (output.compare(at + 2, 1, "P") != 0 || digits.size() < 7) continue;
        bool hex = true;
        for (const char c : digits)
            hex = hex && std::isxdigit(static_cast<unsigned char>(c));
        if (!hex) continue;
        const auto channel = [&](int from) {
            return static_cast<std::uint8_t>(std::stoi(digits.substr(static_cast<std::size_t>(from), 2), nullptr, 16));
        };
        events.push_back(
            {false, std::stoi(digits.substr(0, 1), nullptr, 16), {channel(1), channel(3), channel(5)}, at});
    }
    return events;
}

// The PC's palette in the console's numbering, which is ANSI's.
PaletteColour ConsoleEntryWanted(int index) { return VgaPalette[AnsiToPc[index & 7] + (index & 8)]; }

// The events in words: "load" for all sixteen entries set to the PC's
// colours in a row, "reset", and "set N" for any other setting.
std::string PaletteHistory(const std::vector<PaletteEvent>& events)
{
    std::string history;
    for (std::size_t i = 0; i < events.size();) {
        std::string word;
        bool load = i + 16 <= events.size();
        for (int index = 0; load && index < 16; ++index) {
            const PaletteEvent& event = events[i + static_cast<std::size_t>(index)];
            load = !event.Reset && event.Index == index && event.Colour == ConsoleEntryWanted(index);
        }
        if (load) {
            word = "load";
            i += 16;
        } else {
            word = events[i].Reset ? "reset" : "set " + std::to_string(events[i].Index);
            ++i;
        }
        history += (history.empty() ? "" : ", ") + word;
    }
    return history;
}

// What the console's sixteen entries hold after the events: entries never
// set stand for the console's own colours, which no cell should be left in.
constexpr PaletteColour ConsoleOwnColour = {0x12, 0x34, 0x56};

std::array<PaletteColour, 16> ConsolePaletteAfter(const std::vector<PaletteEvent>& events)
{
    std::array<PaletteColour, 16> palette;
    palette.fill(ConsoleOwnColour);
    for (const PaletteEvent& event : events) {
        if (event.Reset)
            palette.fill(ConsoleOwnColour);
        else
            palette[static_cast<std::size_t>(event.Index)] = event.Colour;
    }
    return palette;
}

// Where the first SGR that sets one of the sixteen colours starts.
std::size_t FirstColourSetting(const std::string& output)
{
    for (std::size_t at = output.find("\x1b["); at != std::string::npos; at = output.find("\x1b[", at + 1)) {
        std::size_t end = at + 2;
        bool colour = false;
        while (end < output.size() && std::isdigit(static_cast<unsigned char>(output[end]))) {
            std::size_t next = end;
            while (next < output.size() && std::isdigit(static_cast<unsigned char>(output[next])))
                ++next;
            const int parameter = std::stoi(output.substr(end, next - end));
            const int tens = parameter / 10;
            colour = colour || (parameter % 10 <= 7 && (tens == 3 || tens == 4 || tens == 9));
            end = next < output.size() && output[next] == ';' ? next + 1 : next;
        }
        if (colour && end < output.size() && output[end] == 'm') return at;
    }
    return std::string::npos;
}

// ---- The screens as shown -----------------------------------------------------

// How colours come back from the terminal in each way.
enum class ColourForm {
    Rgb,          // 24-bit values
    Cube,         // indices 16-255
    Console,      // indices 0-7 into the palette the reader loaded, 8-15 by the console's bold
    Sixteen,      // indices 0-15 of the terminal's own palette
    EightAndBold, // indices 0-7, bold for the bright foregrounds
    None,         // the terminal's default colours only
};

struct ShownCell {
    char32_t Glyph = U' ';
    std::optional<PaletteColour> Fore, Back; // nullopt: the terminal's default
    bool Blink = false;
};

using ShownScreen = std::vector<ShownCell>; // row by row, 80x25

struct Shown {
    ShownScreen Title, ArticleMenu;
    std::string Output;
    std::string Faults; // colours that came in another form than the way's
};

// The colour a cell shows, as RGB. The terminal's own palette is taken as
// the PC meant it: there is no knowing how the user's theme draws it.
std::optional<PaletteColour> ShownColour(int value, bool brightByBold, ColourForm form,
                                         const std::array<PaletteColour, 16>& console)
{
    if (value == DefaultColour) return std::nullopt;
    if ((value & RgbColour) != 0)
        return PaletteColour{static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
                             static_cast<std::uint8_t>(value)};
    if (value >= 16) return Of256(value);
    const int bright = (value & 8) != 0 || brightByBold ? 8 : 0;
    if (form == ColourForm::Console) return console[static_cast<std::size_t>((value & 7) + bright)];
    return VgaPalette[AnsiToPc[value & 7] + bright];
}

// Whether a colour read back has the form the way sends.
bool InForm(int value, ColourForm form)
{
    if (value == DefaultColour) return true;
    switch (form) {
    case ColourForm::Rgb: return (value & RgbColour) != 0;
    case ColourForm::Cube: return value >= 16 && value < 256;
    case ColourForm::Sixteen: return value >= 0 && value < 16;
    case ColourForm::Console:
    case ColourForm::EightAndBold: return value >= 0 && value < 8;
    case ColourForm::None: return false;
    }
    return false;
}

ShownScreen ReadScreen(const PtyTerminal& term, ColourForm form, const std::string& name, std::string& faults)
{
    const std::array<PaletteColour, 16> console = ConsolePaletteAfter(PaletteEvents(term.Output()));
    ShownScreen screen;
    int reported = 0;
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            const CellContent cell = term.Cell(column, row);
            const bool boldIsBright = form == ColourForm::EightAndBold || form == ColourForm::Console;
            const bool bright = boldIsBright && cell.Bold;
            ShownCell shown{cell.Glyph, ShownColour(cell.Fore, bright, form, console),
                            cell.BackIsDefault ? std::nullopt : ShownColour(cell.Back, false, form, console),
                            cell.Blink};
            screen.push_back(shown);
            const bool inForm = InForm(cell.Fore, form) && (cell.BackIsDefault || InForm(cell.Back, form)) &&
                                (boldIsBright || form == ColourForm::None || !cell.Bold);
            if (!inForm && ++reported <= 3)
                faults += name + " column " + std::to_string(column) + " row " + std::to_string(row) + ": fore " +
                          std::to_string(cell.Fore) + ", back " +
                          (cell.BackIsDefault ? std::string("default") : std::to_string(cell.Back)) +
                          (cell.Bold ? ", bold" : "") + "\n";
        }
    }
    return screen;
}

struct Launch {
    std::string Term;
    std::vector<std::pair<std::string, std::string>> Environment; // besides TERM
    std::vector<std::string> Before, After;                       // arguments around the folder
    ColourForm Form = ColourForm::Sixteen;
};

class Magazine {
  public:
    Magazine()
    {
        const std::string command = std::string(MAKE_MAGAZINE_BINARY) + " " + folder_.Path() + " >/dev/null";
        written_ = std::system(command.c_str()) == 0;
    }
    bool Written() const { return written_; }
    const std::string& Path() const { return folder_.Path(); }

  private:
    ScratchDirectory folder_;
    bool written_ = false;
};

// Terminal entries of the tests' own, named and flagged as direct-colour ones are.
constexpr const char* TestEntries = "qvltest-direct|entry named as direct-colour ones are,\n"
                                    "\tuse=xterm-256color,\n"
                                    "qvltest-rgb|entry declaring RGB,\n"
                                    "\tRGB, use=xterm-256color,\n";

// The title screen and issue 2's article menu, then Esc twice to the shell.
Shown ShowScreens(const Magazine& magazine, const ScratchDirectory& entries, const Launch& run)
{
    Shown shown;
    LaunchOptions options;
    options.Program = QUIREVALE_BINARY;
    options.Args = run.Before;
    options.Args.push_back(magazine.Path());
    options.Args.insert(options.Args.end(), run.After.begin(), run.After.end());
    options.Environment = run.Environment;
    options.Environment.emplace_back("TERM", run.Term);
    if (run.Term.starts_with("qvltest")) options.Environment.emplace_back("TERMINFO", entries.Path());
    PtyTerminal term(options);
    EXPECT_TRUE(term.WaitForText(TitlePrompt));
    EXPECT_TRUE(term.WaitSettled());
    shown.Title = ReadScreen(term, run.Form, "title screen", shown.Faults);
    term.SendBytes("b");
    EXPECT_TRUE(term.WaitForText(IssueTwoMenu));
    EXPECT_TRUE(term.WaitSettled());
    shown.ArticleMenu = ReadScreen(term, run.Form, "article menu", shown.Faults);
    term.SendKey(Key::Escape);
    EXPECT_TRUE(term.WaitForText(SelectionFooter));
    term.SendKey(Key::Escape);
    EXPECT_EQ(term.WaitExit(), 0);
    shown.Output = term.Output();
    return shown;
}

// How far a shown colour may be from the one wanted, in each channel.
int Difference(const PaletteColour& a, const PaletteColour& b)
{
    return std::max({std::abs(a.Red - b.Red), std::abs(a.Green - b.Green), std::abs(a.Blue - b.Blue)});
}

bool Near(const std::optional<PaletteColour>& shown, const std::optional<PaletteColour>& wanted, int tolerance)
{
    if (!shown || !wanted) return shown.has_value() == wanted.has_value();
    return Difference(*shown, *wanted) <= tolerance;
}

// Each cell against the same cell in the reference: the background always,
// the foreground where a glyph shows it, and blinking.
::testing::AssertionResult SameColours(const ShownScreen& shown, const ShownScreen& wanted, int tolerance)
{
    std::ostringstream faults;
    int count = 0;
    for (std::size_t i = 0; i < shown.size() && i < wanted.size(); ++i) {
        const ShownCell& s = shown[i];
        const ShownCell& w = wanted[i];
        const bool foreSeen = w.Glyph != U' ' && w.Glyph != U'\u00A0';
        if (s.Glyph == w.Glyph && Near(s.Back, w.Back, tolerance) && (!foreSeen || Near(s.Fore, w.Fore, tolerance)) &&
            s.Blink == w.Blink)
            continue;
        if (++count > 5) continue;
        faults << "column " << i % 80 + 1 << " row " << i / 80 + 1 << ": " << Describe(s.Fore) << " on "
               << Describe(s.Back) << (s.Blink ? " blinking" : "") << ", wanted " << Describe(w.Fore) << " on "
               << Describe(w.Back) << (w.Blink ? " blinking" : "") << "\n";
    }
    if (shown.size() != wanted.size()) return ::testing::AssertionFailure() << "the screens differ in size";
    if (count == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << count << " cells differ:\n" << faults.str();
}

// Cells whose colours are known from the PC's screens.
struct KnownCell {
    bool ArticleMenu; // else the title screen
    int Column, Row;
    char32_t Glyph;
    int Fore, Back;
    bool Blink;
};

// clang-format off
constexpr KnownCell KnownCells[] = {
    {false, 28,  2, U'Q', Yellow,     Blue,  false}, // the magazine's name
    {false, 28, 25, U'P', White,      Brown, false}, // the prompt
    {false,  6, 10, U'P', White,      Green, false}, // "Programming"
    {false, 57, 17, U'■', Red,        Black, false}, // a disk drive's light
    {false, 32,  9, U'_', LightGreen, Black, true},  // the cursor on the little PC's screen
    {true,  15,  6, U'╔', White,      Brown, false}, // the article window's frame
    {true,  18,  8, U'E', White,      Brown, false}, // "Editorial" in it
    {true,  25,  2, U'Q', White,      Red,   false}, // the issue's name
};
// clang-format on

::testing::AssertionResult ShowsKnownCells(const Shown& shown, int tolerance)
{
    for (const KnownCell& known : KnownCells) {
        const ShownScreen& screen = known.ArticleMenu ? shown.ArticleMenu : shown.Title;
        const ShownCell& cell = screen[static_cast<std::size_t>((known.Row - 1) * 80 + known.Column - 1)];
        const PaletteColour fore = VgaPalette[static_cast<std::size_t>(known.Fore)];
        const PaletteColour back = VgaPalette[static_cast<std::size_t>(known.Back)];
        if (cell.Glyph == known.Glyph && Near(cell.Fore, fore, tolerance) && Near(cell.Back, back, tolerance) &&
            cell.Blink == known.Blink)
            continue;
        return ::testing::AssertionFailure()
               << (known.ArticleMenu ? "article menu" : "title screen") << " column " << known.Column << " row "
               << known.Row << " shows U+" << std::hex << static_cast<unsigned>(cell.Glyph) << std::dec << " in "
               << Describe(cell.Fore) << " on " << Describe(cell.Back) << (cell.Blink ? " blinking" : "") << ", wanted "
               << Describe(fore) << " on " << Describe(back) << (known.Blink ? " blinking" : "");
    }
    return ::testing::AssertionSuccess();
}

// ---- The ways, one a row ------------------------------------------------------

enum class Option { None, BeforeFolder, AfterFolder }; // --terminal-palette

struct WayCase {
    const char* Name;
    const char* Term;
    bool OnConsole;         // the kernel says the terminal is a virtual console
    const char* ColourTerm; // nullptr: unset
    Option TerminalPalette;
    bool NoColour;
    ColourForm Form;
    bool ConsolePalette; // the console's palette is loaded
};

void PrintTo(const WayCase& c, std::ostream* os) { *os << c.Name; }

// The reference: the terminal's own sixteen colours, as the reader has always sent them.
constexpr WayCase Reference = {"Reference", "xterm-256color",    false, nullptr, Option::BeforeFolder,
                               false,       ColourForm::Sixteen, false};

class ColourWays : public ::testing::TestWithParam<WayCase> {
  protected:
    static void SetUpTestSuite()
    {
        magazine_ = new Magazine();
        entries_ = new ScratchDirectory();
        entries_->WriteFile("entries.src", TestEntries);
        const std::string compile =
            "tic -x -o " + entries_->Path() + " " + entries_->Path() + "/entries.src >/dev/null 2>&1";
        entriesCompiled_ = std::system(compile.c_str()) == 0;
        reference_ = new Shown(ShowScreens(*magazine_, *entries_, LaunchOf(Reference)));
    }

    static void TearDownTestSuite()
    {
        delete reference_;
        delete entries_;
        delete magazine_;
        reference_ = nullptr;
        entries_ = nullptr;
        magazine_ = nullptr;
    }

    static Launch LaunchOf(const WayCase& c)
    {
        Launch run{c.Term, {}, {}, {}, c.Form};
        if (c.OnConsole) {
            run.Environment.emplace_back("LD_PRELOAD", CONSOLE_SHIM);
            run.Environment.emplace_back("ASAN_OPTIONS", PreloadSanitizerOptions());
        }
        if (c.ColourTerm != nullptr) run.Environment.emplace_back("COLORTERM", c.ColourTerm);
        if (c.NoColour) run.Environment.emplace_back("NO_COLOR", "1");
        if (c.TerminalPalette != Option::None)
            (c.TerminalPalette == Option::BeforeFolder ? run.Before : run.After).push_back("--terminal-palette");
        return run;
    }

    static Magazine* magazine_;
    static ScratchDirectory* entries_;
    static bool entriesCompiled_;
    static Shown* reference_;
};

Magazine* ColourWays::magazine_ = nullptr;
ScratchDirectory* ColourWays::entries_ = nullptr;
bool ColourWays::entriesCompiled_ = false;
Shown* ColourWays::reference_ = nullptr;

TEST_P(ColourWays, ShowTheScreensInThePcColours)
{
    const WayCase& c = GetParam();
    ASSERT_TRUE(magazine_->Written()) << "the sample magazine could not be written";
    if (std::string(c.Term).starts_with("qvltest") && !entriesCompiled_)
        GTEST_SKIP() << "tic could not compile the tests' terminal entries";
    ASSERT_TRUE(ShowsKnownCells(*reference_, 0)) << "the reference, in the terminal's own colours";

    const Shown shown = ShowScreens(*magazine_, *entries_, LaunchOf(c));
    EXPECT_EQ(shown.Faults, "") << "colours in another form than the way's";
    // Exact colours are colours: bright ones never come as bold (the
    // console's bright foregrounds are its own intensity, not the bold SGR).
    if (c.Form == ColourForm::Rgb || c.Form == ColourForm::Cube || c.Form == ColourForm::Console) {
        EXPECT_EQ(shown.Output.find("\x1b[1m"), std::string::npos) << "bold sent";
    }
    const std::vector<PaletteEvent> events = PaletteEvents(shown.Output);
    EXPECT_EQ(PaletteHistory(events), c.ConsolePalette ? "load, reset" : "");

    if (c.Form == ColourForm::None) {
        for (const ShownScreen* screen : {&shown.Title, &shown.ArticleMenu})
            for (const ShownCell& cell : *screen)
                ASSERT_TRUE(!cell.Fore && !cell.Back) << "a colour on a colourless screen";
        return;
    }
    // The cube's steps are 40 apart above its first: its nearest entry is within half of one.
    const int tolerance = c.Form == ColourForm::Cube ? 20 : 0;
    EXPECT_TRUE(SameColours(shown.Title, reference_->Title, tolerance)) << "title screen";
    EXPECT_TRUE(SameColours(shown.ArticleMenu, reference_->ArticleMenu, tolerance)) << "article menu";
    EXPECT_TRUE(ShowsKnownCells(shown, tolerance));
    if (c.ConsolePalette && !events.empty()) {
        EXPECT_LT(events.front().At, FirstColourSetting(shown.Output))
            << "the palette is loaded before the first colour is used";
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Terminals, ColourWays, ::testing::Values(
    WayCase{"TruecolorXterm",                "xterm",          false, "truecolor", Option::None,         false, ColourForm::Rgb,          false},
    WayCase{"ColortermTwentyFourBit",        "xterm-256color", false, "24bit",     Option::None,         false, ColourForm::Rgb,          false},
    WayCase{"EntryNamedDirect",              "qvltest-direct", false, nullptr,     Option::None,         false, ColourForm::Rgb,          false},
    WayCase{"EntryDeclaringRgb",             "qvltest-rgb",    false, nullptr,     Option::None,         false, ColourForm::Rgb,          false},
    WayCase{"TwoHundredFiftySixColours",     "xterm-256color", false, nullptr,     Option::None,         false, ColourForm::Cube,         false},
    WayCase{"LinuxConsole",                  "linux",          true,  nullptr,     Option::None,         false, ColourForm::Console,      true},
    WayCase{"EightColours",                  "xterm",          false, nullptr,     Option::None,         false, ColourForm::EightAndBold, false},
    WayCase{"OtherColortermValue",           "xterm",          false, "yes",       Option::None,         false, ColourForm::EightAndBold, false},
    WayCase{"TerminalPaletteAfterTheFolder", "xterm-256color", false, nullptr,     Option::AfterFolder,  false, ColourForm::Sixteen,      false},
    WayCase{"TerminalPaletteOverTruecolor",  "xterm-256color", false, "truecolor", Option::BeforeFolder, false, ColourForm::Sixteen,      false},
    WayCase{"TerminalPaletteOnTheConsole",   "linux",          true,  nullptr,     Option::AfterFolder,  false, ColourForm::EightAndBold, false},
    WayCase{"NoColourOverTruecolor",         "xterm-256color", false, "truecolor", Option::None,         true,  ColourForm::None,         false},
    WayCase{"NoColourOverTheOption",         "xterm-256color", false, nullptr,     Option::BeforeFolder, true,  ColourForm::None,         false},
    WayCase{"LinuxNameOutsideAConsole",      "linux",          false, nullptr,     Option::None,         false, ColourForm::EightAndBold, false},
    WayCase{"NoColourOnTheConsole",          "linux",          true,  nullptr,     Option::None,         true,  ColourForm::None,         false}
), [](const ::testing::TestParamInfo<WayCase>& test) { return std::string(test.param.Name); });
// clang-format on

// ---- The Linux console's own palette comes back -------------------------------

enum class WayOut { Esc, CtrlC, RunTimeError, Sigterm, CtrlZThenEsc };

struct ConsoleCase {
    const char* Name;
    WayOut Does;
    int ExitCode;
    const char* Printed; // what the reader prints after the page, if anything
};

void PrintTo(const ConsoleCase& c, std::ostream* os) { *os << c.Name; }

class ConsolePalette : public ::testing::TestWithParam<ConsoleCase> {};

TEST_P(ConsolePalette, IsGivenBackOnTheWayOut)
{
    const ConsoleCase& c = GetParam();
    ScratchDirectory directory;
    if (c.Does == WayOut::RunTimeError)
        std::filesystem::create_directory(directory.Path() + "/QVL-02.TXT");
    else
        directory.WriteFile("QVL-02.TXT", "line 1\r\nline 2\r\n");
    LaunchOptions options;
    options.Program = QUIREVALE_BINARY;
    options.WorkingDirectory = directory.Path();
    options.Environment = {
        {"TERM", "linux"}, {"LD_PRELOAD", CONSOLE_SHIM}, {"ASAN_OPTIONS", PreloadSanitizerOptions()}};
    options.JobControl = c.Does == WayOut::CtrlZThenEsc;
    PtyTerminal term(options);
    ASSERT_TRUE(term.WaitForText(TitlePrompt));
    const auto history = [&] { return PaletteHistory(PaletteEvents(term.Output())); };
    EXPECT_EQ(history(), "load");

    switch (c.Does) {
    case WayOut::Esc:
        term.SendBytes(" ");
        ASSERT_TRUE(term.WaitForText(SelectionFooter));
        term.SendKey(Key::Escape);
        break;
    case WayOut::CtrlC: term.SendKey(Key::CtrlC); break;
    case WayOut::RunTimeError:
        term.SendBytes("b");
        ASSERT_TRUE(term.WaitForText(IssueTwoMenu));
        term.SendKey(Key::Enter);
        break;
    case WayOut::Sigterm:
        ASSERT_TRUE(term.WaitSettled());
        term.Signal(SIGTERM);
        break;
    case WayOut::CtrlZThenEsc:
        term.SendBytes(" ");
        ASSERT_TRUE(term.WaitForText(SelectionFooter));
        term.SendBytes("\x1a");
        ASSERT_TRUE(term.WaitStopped());
        EXPECT_EQ(history(), "load, reset") << "the shell has the console's own colours while the reader is stopped";
        term.Continue();
        EXPECT_TRUE(term.WaitFor([&] { return history() == "load, reset, load"; }, "the palette loaded again"));
        ASSERT_TRUE(term.WaitSettled());
        term.SendKey(Key::Escape);
        break;
    }
    EXPECT_EQ(term.WaitExit(), c.ExitCode);
    EXPECT_EQ(history(), c.Does == WayOut::CtrlZThenEsc ? "load, reset, load, reset" : "load, reset");
    const std::vector<PaletteEvent> events = PaletteEvents(term.Output());
    const std::string printed = c.Printed;
    if (!printed.empty() && !events.empty()) {
        const std::size_t at = term.Output().find(printed);
        EXPECT_NE(at, std::string::npos) << term.Output();
        EXPECT_LT(events.back().At, at) << "the palette is given back before the message";
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(LinuxConsole, ConsolePalette, ::testing::Values(
    ConsoleCase{"Esc",                  WayOut::Esc,          0,   ""},
    ConsoleCase{"CtrlC",                WayOut::CtrlC,        255, "^C"},
    ConsoleCase{"RunTimeError",         WayOut::RunTimeError, 5,   "Runtime error 005"},
    ConsoleCase{"Sigterm",              WayOut::Sigterm,      143, ""},
    ConsoleCase{"SuspendedAndResumed",  WayOut::CtrlZThenEsc, 0,   ""}
), [](const ::testing::TestParamInfo<ConsoleCase>& test) { return std::string(test.param.Name); });
// clang-format on

} // namespace
