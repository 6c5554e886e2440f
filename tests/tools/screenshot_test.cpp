/*
 * Checks the screenshot command from both ends: qvl run as a separate program, with its output
 * files compared or searched, and the same steps called in-process. In-process, a string of key
 * names goes through ParseKeyNames to CaptureReaderScreen, whose cells ScreenText or ScreenSvg
 * then turns into text or SVG. The captures need the sample magazine as the current folder, which
 * CaptureSample sets and restores around each test. The renderer tests skip the reader and build
 * their cells by hand with BlankCells and PutCell.
 */
#include "tools/qvl/key_names.h"
#include "tools/qvl/screen_picture.h"
#include "tools/qvl/screenshot.h"

#include "app/issues/all_issues.h"
#include "support/param_names.h"
#include "tools/qvl/article_text.h"
#include "tools/qvl_fixture.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// Run in the sample magazine folder, as the README's pictures are made. To
// take a new expected file after a deliberate change of the screen:
//   build/qvl -C magazine screenshot -o tests/tools/expected/title_screen.svg
//   build/qvl -C magazine screenshot --keys Space -o tests/tools/expected/issue_selection.txt
struct ExpectedScreen {
    std::string File;
    std::vector<std::string> Keys;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of the struct it prints.
void PrintTo(const ExpectedScreen& s, std::ostream* os) { *os << s.File; }

class ScreenshotFile : public ::testing::TestWithParam<ExpectedScreen> {};

TEST_P(ScreenshotFile, MatchesTheCommittedPicture)
{
    const ExpectedScreen& screen = GetParam();
    const TempFolder out;
    std::vector<std::string> arguments{"-C", SampleMagazine().string(), "screenshot"};
    // The key options go between the command and -o; for the title screen the list is empty and
    // nothing is inserted.
    arguments.insert(arguments.end(), screen.Keys.begin(), screen.Keys.end());
    // No option names the format, so the extension of File is what tells SVG from text here.
    arguments.insert(arguments.end(), {"-o", (out / screen.File).string()});
    const ProgramResult result = RunQvl(arguments);
    // Stops here on failure, so that a run that wrote no picture reports qvl's error output and
    // not a file mismatch.
    ASSERT_EQ(result.Status, 0) << result.Err;
    // The comparison is byte for byte: a changed line end or attribute order in the SVG fails it
    // as surely as a changed glyph.
    EXPECT_EQ(FileBytes(out / screen.File), FileBytes(fs::path(QVL_EXPECTED_DIR) / screen.File));
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenshotFile,
                         ::testing::Values(ExpectedScreen{"title_screen.svg", {}},
                                           ExpectedScreen{"issue_selection.txt", {"--keys", "Space"}}),
                         PrintedParamName());

// In-process captures, in the sample magazine folder.
class CaptureSample : public ::testing::Test {
  protected:
    // The current folder belongs to the whole process, so it has to be put back for the tests that
    // run afterwards.
    void SetUp() override { fs::current_path(SampleMagazine()); }
    void TearDown() override { fs::current_path(Previous); }
    // Initialized when the fixture is constructed, which GoogleTest does before SetUp, so it holds
    // the folder from before the change.
    fs::path Previous = fs::current_path();
};

// The screen after Keys, one string per row. It needs the sample folder as the current one, so
// call it from CaptureSample tests.
std::vector<std::string> ScreenRows(const std::string& keys)
{
    return LinesOf(ScreenText(CaptureReaderScreen(ParseKeyNames(keys))));
}

struct KeysCase {
    std::string Keys;
    int Row;          // 1-based
    std::string Text; // what that row holds, UTF-8, trailing spaces dropped
};

void PrintTo(const KeysCase& c, std::ostream* os) { *os << "keys \"" << c.Keys << "\""; }

// CaptureSample already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class KeysReachTheReader : public CaptureSample, public ::testing::WithParamInterface<KeysCase> {};

TEST_P(KeysReachTheReader, AsTheKeyboardWouldTypeThem)
{
    const KeysCase& c = GetParam();
    const std::vector<std::string> rows = ScreenRows(c.Keys);
    // Must hold before the indexing below, since cases look as far down as row 25.
    ASSERT_EQ(rows.size(), 25u);
    // Looks for the text anywhere in the row, so a case can give just the part that matters, such
    // as the "End" or "More" that closes row 25.
    EXPECT_NE(rows[c.Row - 1].find(c.Text), std::string::npos) << rows[c.Row - 1];
}

// The selection menu takes an extended key by its scan code: F7 is 65 ('A'),
// Up 72 ('H'), Left 75 ('K'), Home 71 ('G'), PgUp 73 ('I'), Right 77 ('M').
// clang-format off
const KeysCase KeysCases[] = {
    {"", 25, "Press any key when ready"},
    {"Space", 1, "═ Quirevale Magazine Selection ═"},
    {"c", 2, " Quirevale #3 - Mystery Month "},
    {"Tab C", 2, " Quirevale #3 - Mystery Month "},
    {"F7", 2, " Quirevale #1 - Autumn Reading "},
    {"Space Up", 2, " Quirevale #8 - Holiday Gifts "},
    {"space left", 2, " Quirevale #11 - Prize Winners "},
    {"Home", 2, " Quirevale #7 - Historical Tales "},
    {"PgUp", 2, " Quirevale #9 - First Novels "},
    {"Right", 2, " Quirevale #13 - Book Clubs "},
    {"Space End PgDn F1 F12 Enter", 1, "═ Quirevale Magazine Selection ═"},
    {"b End", 4, " Article Selection: 18 of 18 "},
    {"b Down Down Home", 4, " Article Selection: 1 of 18 "},
    {"b Enter", 25, " ↑-Up  ↓-Down  PgUp  PgDn  Home-Top  End-Bottom  Esc-Return to menu      Begin"},
    {"b Enter Down", 25, "Esc-Return to menu       End"},
    {"b Down Down Enter PgDn", 25, "Esc-Return to menu      More"},
    {"b Enter Esc Esc", 1, "═ Quirevale Magazine Selection ═"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Keys, KeysReachTheReader, ::testing::ValuesIn(KeysCases), PrintedParamName());

// Ties the two views of an article together: what the reader draws after a page down against what
// LoadArticleText returns for the same entry.
TEST_F(CaptureSample, ArticlePageShowsTheLinesQvlReadPrints)
{
    const std::vector<std::string> rows = ScreenRows("b Down Down Enter PgDn");
    // The same article as the keys open: b picks issue 2, and two Downs from the first entry reach
    // entry 3.
    const std::vector<std::string> article = LoadArticleText(ContentsOfIssue(2), 3);
    // The last row compared, 24, reads article[46], so at least 47 lines are needed.
    ASSERT_GE(article.size(), 47u);
    // Row 25 holds the key help, not article text, so the loop stops at 24.
    for (int row = 1; row <= 24; ++row) {
        // The vector counts from 0: the top row showed article[0] before PgDn and shows
        // article[23] after it, which is row 1 + 22. The five spaces are the page's left margin.
        std::string expected = "     " + GlyphsOf(article[row + 22]); // PgDn moves 23 lines
        // For a line of spaces only, find_last_not_of gives npos; adding 1 wraps it to 0 and the
        // whole string is erased, which matches an empty screen row.
        expected.erase(expected.find_last_not_of(' ') + 1);
        EXPECT_EQ(rows[row - 1], expected) << "row " << row;
    }
}

TEST(ParseKeyNames, TakesNamesInAnyCaseAndSingleCharacters)
{
    // Runs of spaces and a tab separate the names without making empty keys, and é counts as one
    // character though it is two bytes in UTF-8.
    const std::vector<BatchKey> keys = ParseKeyNames("  b ENTER esc Space  F12 é  \t PgDn ");
    ASSERT_EQ(keys.size(), 7u);
    EXPECT_EQ(keys[0].Char, 'b');
    EXPECT_EQ(keys[1].Char, 13);
    EXPECT_EQ(keys[2].Char, 27);
    EXPECT_EQ(keys[3].Char, ' ');
    // An extended key has Char 0 and is told apart by its scan code.
    EXPECT_EQ(keys[4].Char, 0);
    EXPECT_EQ(keys[4].Scan, 134);
    EXPECT_EQ(keys[5].Char, 0x82); // é in code page 437
    EXPECT_EQ(keys[6].Scan, 81);
    // One unknown name rejects the whole string, even after a valid one.
    EXPECT_THROW(ParseKeyNames("Down Dwon"), UsageError);
    EXPECT_THROW(ParseKeyNames("F13"), UsageError);
    EXPECT_THROW(ParseKeyNames("€"), UsageError); // code page 437 has no euro
}

ScreenCells BlankCells()
{
    ScreenCells cells{};
    // Each cell is two bytes, character then attribute; 0x07 is light gray on black.
    for (std::size_t i = 0; i < cells.size(); i += 2)
        cells[i] = ' ', cells[i + 1] = 0x07;
    return cells;
}

// Column and row count from 1. Column 6, row 2 gives (80 + 5) * 2 = 170 for the character and 171
// for its attribute.
void PutCell(ScreenCells& cells, int column, int row, std::uint8_t code, std::uint8_t attribute)
{
    cells[((row - 1) * 80 + column - 1) * 2] = code;
    cells[((row - 1) * 80 + column - 1) * 2 + 1] = attribute;
}

TEST(ScreenSvg, PutsEachGlyphInItsCellInThePalette)
{
    ScreenCells cells = BlankCells();
    // Cells are 10 by 20 units, so column 6, row 2 starts at x 50, y 20, with the text baseline 15
    // lower at 35. The three neighbors share one attribute and are expected as one rect of width
    // 30 and one text element with an x for each glyph.
    PutCell(cells, 6, 2, 'A', 0x1E); // yellow on blue
    PutCell(cells, 7, 2, '<', 0x1E);
    PutCell(cells, 8, 2, '&', 0x1E);
    // In 0xCF the top bit is blink, the next three bits give background 4 (red) and the low four
    // give 15 (white). Taking the whole high nibble as the background would give 12, a bright red.
    PutCell(cells, 1, 25, 'Z', 0xCF); // blinking bright white on red: shown steady
    const std::string svg = ScreenSvg(cells);
    EXPECT_NE(svg.find("<rect x=\"50\" y=\"20\" width=\"30\" height=\"20\" fill=\"#0000AA\"/>"), std::string::npos)
        << svg;
    EXPECT_NE(svg.find("<text x=\"50 60 70\" y=\"35\" fill=\"#FFFF55\">A&lt;&amp;</text>"), std::string::npos);
    EXPECT_NE(svg.find("<rect x=\"0\" y=\"480\" width=\"10\" height=\"20\" fill=\"#AA0000\"/>"), std::string::npos);
    EXPECT_NE(svg.find("<text x=\"0\" y=\"495\" fill=\"#FFFFFF\">Z</text>"), std::string::npos);
}

TEST(ScreenSvg, IsWellFormedXmlForEveryCharacter)
{
    ScreenCells cells = BlankCells();
    // Using the code as the attribute too covers each color pair along with each character. The
    // 256 cells fill rows 1 to 3 and end at column 16 of row 4.
    for (int code = 0; code < 256; ++code)
        PutCell(cells, code % 80 + 1, code / 80 + 1, static_cast<std::uint8_t>(code), static_cast<std::uint8_t>(code));
    const TempFolder folder;
    folder.Write("all.svg", ScreenSvg(cells));
    const ProgramResult lint = RunProgram(
        "/bin/sh", {"-c", "command -v xmllint >/dev/null || exit 77; xmllint --noout all.svg"}, folder.Path());
    // The shell command exits with 77 itself when xmllint is not found, which keeps a missing tool
    // apart from a malformed file.
    if (lint.Status == 77) GTEST_SKIP() << "xmllint is not installed";
    EXPECT_EQ(lint.Status, 0) << lint.Err;
}

TEST(ScreenText, DropsTrailingSpacesAndShowsGlyphs)
{
    ScreenCells cells = BlankCells();
    PutCell(cells, 1, 1, 0xC9, 0x07);
    PutCell(cells, 2, 1, 0x01, 0x07);
    // Codes 0x00 and 0xFF both show as blanks. The x after them keeps them inside the row, where
    // they must come out as two spaces and not be trimmed.
    PutCell(cells, 3, 1, 0x00, 0x07);
    PutCell(cells, 4, 1, 0xFF, 0x07);
    PutCell(cells, 5, 1, 'x', 0x07);
    const std::vector<std::string> rows = LinesOf(ScreenText(cells));
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows[0], "╔☺  x");
    // A blank row becomes an empty line and is not left out, so row numbers still match the
    // screen.
    EXPECT_EQ(rows[1], "");
}

TEST(ScreenshotCommand, MakesAPngWithAConverterAndSaysSoWithout)
{
    const TempFolder out;
    const std::string png = (out / "title.png").string();
    const std::vector<std::string> arguments{"-C", SampleMagazine().string(), "screenshot", "-o", png};
    // With PATH naming a folder that does not exist, the converter cannot be found even on a
    // machine that has it.
    const ProgramResult without = RunProgram(QVL_BINARY, arguments, {}, "/nonexistent");
    EXPECT_EQ(without.Status, 2);
    EXPECT_NE(without.Err.find("cannot make a PNG without rsvg-convert"), std::string::npos) << without.Err;

    const ProgramResult with = RunQvl(arguments);
    // Skips only when the error names the converter; any other failure goes on to the assertion
    // below.
    if (with.Status != 0 && with.Err.find("rsvg-convert") != std::string::npos) GTEST_SKIP() << with.Err;
    ASSERT_EQ(with.Status, 0) << with.Err;
    // The first eight bytes of a PNG file are its fixed signature.
    EXPECT_EQ(FileBytes(png).substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

TEST(ScreenshotCommand, WritesTheFileWhereTheUserStandsNotInTheMagazineFolder)
{
    const TempFolder here;
    // The relative -o name must be resolved against here, where qvl is started, and not against
    // the folder given with -C.
    const ProgramResult result =
        RunQvl({"-C", SampleMagazine().string(), "screenshot", "--keys", "Space", "-o", "menu.txt"}, here.Path());
    ASSERT_EQ(result.Status, 0) << result.Err;
    EXPECT_NE(FileBytes(here / "menu.txt").find("Quirevale Magazine Selection"), std::string::npos);
    EXPECT_FALSE(fs::exists(SampleMagazine() / "menu.txt"));
}

TEST(ScreenshotCommand, RefusesKeysThatEndTheReader)
{
    // Space leads from the title to the selection menu and Esc there ends the reader. That is a
    // normal exit with status 0, yet qvl must fail with 2, as no screen is left to capture.
    const ProgramResult result = RunQvl({"-C", SampleMagazine().string(), "screenshot", "--keys", "Space Esc"});
    EXPECT_EQ(result.Status, 2);
    EXPECT_EQ(result.Out, "");
    EXPECT_NE(result.Err.find("the reader ended with exit status 0 on those keys"), std::string::npos) << result.Err;
}

} // namespace
