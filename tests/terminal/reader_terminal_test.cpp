// The real reader binary in a pseudo-terminal: start-up, the title screen,
// the issue selection menu and the ways out.
#include "terminal/pty_terminal.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

namespace TerminalTest {
namespace {

// Palette indices the program's colour numbers come out as on the tests'
// xterm-256color: the nearest entries of the 256-colour cube and grey ramp.
constexpr int Black = 16;
// A cube entry is 16 + 36 * red + 6 * green + blue with levels 0 to 5, so 124 is red level 3
// alone, and Brown's 130 adds green level 1.
constexpr int Red = 124;
constexpr int Green = 34;
constexpr int Brown = 130;
constexpr int Blue = 19;
constexpr int Cyan = 37;
// Both plain greys come from the ramp, 232 to 255, and not from the cube.
constexpr int LightGrey = 248;
constexpr int DarkGrey = 240;
constexpr int LightGreen = 83;
constexpr int Yellow = 227;
constexpr int White = 231;
// For a blank, whose foreground cannot be seen.
constexpr int AnyColour = -2;

// 26 characters, so starting at column 27 it ends at column 52.
const std::string TitleName = " Q u i r e v a l e   # 14 ";
const std::string TitlePrompt = " Press any key when ready ";
const std::string MenuTitle = " Quirevale Magazine Selection ";
const std::string ArticleMenuFooter = " <Esc> Magazine Selection Menu ";
// The part of the notice that does not depend on the issue number, for checking that no such
// notice is shown.
const std::string MissingIssueWords = "not in default directory";
// What the shell showed when the reader was started from it.
const std::string ShellOutput = "before-line\r\n$ quirevale\r\n";

std::string GlyphText(char32_t glyph)
{
    // Room for "U+", the eight hex digits a 32-bit value can need, and the terminating null.
    char hex[16];
    std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(glyph));
    return hex;
}

// Counts code points by skipping UTF-8 continuation bytes, which have the form 10xxxxxx. A frame
// character such as U+2550 takes three bytes but counts once. The text must be valid UTF-8 with
// one column to a character.
int GlyphCount(const std::string& utf8)
{
    int count = 0;
    for (const char c : utf8)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

std::string Where(int column, int row) { return "column " + std::to_string(column) + " row " + std::to_string(row); }

std::string ColourName(int colour)
{
    struct Named {
        int Colour;
        const char* Name;
    };
    static constexpr Named names[] = {
        {Black, "black"},
        {Red, "red"},
        {Green, "green"},
        {Brown, "brown"},
        {Blue, "blue"},
        {Cyan, "cyan"},
        {LightGrey, "light grey"},
        {DarkGrey, "dark grey"},
        {LightGreen, "light green"},
        {Yellow, "yellow"},
        {White, "white"},
    };
    // The two special values are settled before the table, which holds palette entries only. A
    // colour in neither place is given as its bare number.
    if (colour == AnyColour) return "any";
    if (colour == DefaultColour) return "default";
    for (const Named& named : names)
        if (named.Colour == colour) return std::to_string(colour) + " " + named.Name;
    return std::to_string(colour);
}

::testing::AssertionResult HasColours(const PtyTerminal& term, int column, int row, int fore, int back,
                                      bool blink = false)
{
    const CellContent cell = term.Cell(column, row);
    // A blank's foreground shows nothing.
    const bool foreShows = cell.Glyph != U' ' || cell.Reverse || cell.Underline;
    // The background is compared even for a blank. Black is 16 here and a default background reads
    // as 0, so a cell that was left unpainted does not pass as black.
    if ((fore == AnyColour || !foreShows || cell.Fore == fore) && cell.Back == back && cell.Blink == blink)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << Where(column, row) << " (" << GlyphText(cell.Glyph) << ") is "
                                         << ColourName(cell.Fore) << " on "
                                         << (cell.BackIsDefault ? "default" : ColourName(cell.Back))
                                         << (cell.Blink ? " blinking" : "") << ", wanted " << ColourName(fore) << " on "
                                         << ColourName(back) << (blink ? " blinking" : "");
}

// The text at (column,row), every cell of it in fore on back, not blinking.
::testing::AssertionResult ShowsText(const PtyTerminal& term, int column, int row, const std::string& text, int fore,
                                     int back)
{
    // Measured in glyphs, because the terminal is asked for cells; the byte length would be too
    // large for text with frame or block characters.
    const int length = GlyphCount(text);
    const std::string shown = term.Text(column, row, length);
    if (shown != text) {
        return ::testing::AssertionFailure()
               << Where(column, row) << " shows \"" << shown << "\", wanted \"" << text << "\"\n"
               << term.Dump();
    }
    // Colours are looked at only once the text matches, and the first wrong cell ends the check,
    // so the message names the leftmost one.
    for (int x = column; x < column + length; ++x)
        if (auto result = HasColours(term, x, row, fore, back); !result) return result;
    return ::testing::AssertionSuccess();
}

// Every cell from (x1,y1) to (x2,y2) is a blank in background back.
::testing::AssertionResult ShowsBlankArea(const PtyTerminal& term, int x1, int y1, int x2, int y2, int back)
{
    // Both corners are included. An area whose end lies before its start holds no cells and
    // passes.
    for (int row = y1; row <= y2; ++row) {
        for (int column = x1; column <= x2; ++column) {
            const CellContent cell = term.Cell(column, row);
            if (cell.Glyph != U' ') {
                return ::testing::AssertionFailure()
                       << Where(column, row) << " holds " << GlyphText(cell.Glyph) << ", wanted a blank\n"
                       << term.Dump();
            }
            // The foreground is left open, but the background must match and the cell must not
            // blink.
            if (auto result = HasColours(term, column, row, AnyColour, back); !result) return result;
        }
    }
    return ::testing::AssertionSuccess();
}

// A double-line frame from (x1,y1) to (x2,y2) in fore on back. Cells where a
// text sits over the frame's line are passed over through skip(column,row).
template <typename Skip>
::testing::AssertionResult ShowsDoubleFrame(const PtyTerminal& term, int x1, int y1, int x2, int y2, int fore, int back,
                                            Skip skip)
{
    for (int row = y1; row <= y2; ++row) {
        for (int column = x1; column <= x2; ++column) {
            const bool top = row == y1, bottom = row == y2, left = column == x1, right = column == x2;
            // Cells inside the frame are not looked at, so their content needs checks of its own.
            if (!(top || bottom || left || right) || skip(column, row)) continue;
            // Corners are decided before edges, since a corner cell also counts as top or bottom
            // and would otherwise be expected to hold a straight line.
            const char32_t want = top && left       ? U'╔'
                                  : top && right    ? U'╗'
                                  : bottom && left  ? U'╚'
                                  : bottom && right ? U'╝'
                                  : top || bottom   ? U'═'
                                                    : U'║';
            const CellContent cell = term.Cell(column, row);
            if (cell.Glyph != want) {
                return ::testing::AssertionFailure() << Where(column, row) << " holds " << GlyphText(cell.Glyph)
                                                     << ", wanted " << GlyphText(want) << "\n"
                                                     << term.Dump();
            }
            if (auto result = HasColours(term, column, row, fore, back); !result) return result;
        }
    }
    return ::testing::AssertionSuccess();
}

// The issue selection menu in full: frame, title, the fourteen entries'
// letters and numbers, the footer.
::testing::AssertionResult ShowsSelectionMenu(const PtyTerminal& term)
{
    const std::string footer = " <Esc> Return to DOS ";
    constexpr int titleColumn = 25;  // 30 characters centred
    constexpr int footerColumn = 30; // 21 characters centred
    // The title covers columns 25 to 54 of the top line and the footer columns 30 to 50 of the
    // bottom one. These cells have other glyphs and colours than the frame, and the two text
    // checks below cover them.
    const auto overFrame = [&](int column, int row) {
        return (row == 1 && column >= titleColumn && column < titleColumn + 30) ||
               (row == 25 && column >= footerColumn && column < footerColumn + 21);
    };
    if (auto r = ShowsDoubleFrame(term, 1, 1, 80, 25, Cyan, Black, overFrame); !r) return r;
    if (auto r = ShowsText(term, titleColumn, 1, MenuTitle, White, Red); !r) return r;
    if (auto r = ShowsText(term, footerColumn, 25, footer, White, Green); !r) return r;
    for (int issue = 1; issue <= 14; ++issue) {
        // Two columns of seven entries on every second row: issue 1 gives 5 + 2 * 1 = 7, issue 7
        // gives row 19, and issue 8 starts again at row 7 in the right-hand column.
        const int row = 5 + 2 * ((issue - 1) % 7 + 1);
        const int column = issue <= 7 ? 10 : 44;
        char entry[16];
        // The number is padded on the right to two places, so "<C> #3  - " and "<L> #12 - " are
        // both ten characters long. What follows the dash is not compared.
        std::snprintf(entry, sizeof entry, "<%c> #%-2d - ", 'A' + issue - 1, issue);
        if (auto r = ShowsText(term, column, row, entry, Yellow, Black); !r) return r;
    }
    for (int row = 7; row <= 19; row += 2) {
        // Each menu row takes columns 10 to 70, yellow on black throughout.
        for (int column = 10; column <= 70; ++column)
            if (auto r = HasColours(term, column, row, Yellow, Black); !r) return r;
        // Columns 1 and 80 belong to the frame, so the blank margins run from 2 to 9 and from 71
        // to 79.
        if (auto r = ShowsBlankArea(term, 2, row, 9, row, Black); !r) return r;
        if (auto r = ShowsBlankArea(term, 71, row, 79, row, Black); !r) return r;
    }
    return ::testing::AssertionSuccess();
}

// Gives each test its own scratch folder and a reader started in it. Tests usually enter through
// StartAtTitle or StartAtMenu, which must succeed before the screen is examined; those needing
// special launch options change ReaderOptions and call Start themselves.
class ReaderTerminal : public ::testing::Test {
  protected:
    LaunchOptions ReaderOptions() const
    {
        LaunchOptions options;
        options.Program = QUIREVALE_BINARY;
        options.WorkingDirectory = directory_.Path();
        // Puts known lines on the main screen before the reader runs, which
        // ExpectShellScreenRestored looks for after it has ended.
        options.ShellOutput = ShellOutput;
        return options;
    }

    PtyTerminal& Start(const LaunchOptions& options)
    {
        // A second call replaces the session, and references returned by an earlier call are then
        // no longer valid.
        term_ = std::make_unique<PtyTerminal>(options);
        return *term_;
    }

    // Starts the reader and waits until the title screen is complete.
    ::testing::AssertionResult StartAtTitle()
    {
        Start(ReaderOptions());
        if (auto r = term_->WaitForText(TitlePrompt); !r) return r;
        // The prompt alone does not prove that the rest of the page has arrived, so the output
        // must also fall quiet before cells are compared.
        return term_->WaitSettled();
    }

    ::testing::AssertionResult WaitForMenu()
    {
        // Serves both the first opening of the menu and the return to it from a notice or an
        // article menu.
        if (auto r = term_->WaitForText(MenuTitle); !r) return r;
        return term_->WaitSettled();
    }

    ::testing::AssertionResult StartAtMenu()
    {
        if (auto r = StartAtTitle(); !r) return r;
        // A space names no issue, so it leads to the menu; a letter here would go straight to that
        // issue.
        term_->SendBytes(" ");
        return WaitForMenu();
    }

    // The shell's two lines are back on the main screen, followed by
    // nextLine and nothing else.
    void ExpectShellScreenRestored(const std::string& nextLine) const
    {
        EXPECT_FALSE(term_->AltScreen());
        EXPECT_TRUE(term_->CursorVisible());
        // Rows are read at their full width of 80. The text must not be longer than that, as the
        // unsigned subtraction would wrap round to a huge count.
        const auto padded = [](const std::string& text) { return text + std::string(80 - text.size(), ' '); };
        EXPECT_EQ(term_->RowText(1), padded("before-line")) << term_->Dump();
        EXPECT_EQ(term_->RowText(2), padded("$ quirevale")) << term_->Dump();
        // An empty nextLine demands that row 3 is blank too.
        EXPECT_EQ(term_->RowText(3), padded(nextLine)) << term_->Dump();
        // The shell's blanks keep the terminal's default background, which reads as 0.
        EXPECT_TRUE(ShowsBlankArea(*term_, 1, 4, 80, 25, 0));
    }

    // Declared before the terminal and therefore destroyed after it, so the session is gone before
    // its working folder is removed.
    ScratchDirectory directory_;
    std::unique_ptr<PtyTerminal> term_;
};

// ---- Title screen ----------------------------------------------------------

TEST_F(ReaderTerminal, TitleScreenShowsBandPictureCreditsAndPrompt)
{
    ASSERT_TRUE(StartAtTitle());
    PtyTerminal& term = *term_;
    EXPECT_TRUE(term.StaysIdle());
    EXPECT_TRUE(term.AltScreen());
    EXPECT_FALSE(term.CursorVisible());

    // The blue band and the name on it.
    EXPECT_TRUE(ShowsBlankArea(term, 1, 1, 80, 1, Blue));
    // Columns 1 to 26, the name in 27 to 52 and columns 53 to 80 together cover the whole row.
    EXPECT_TRUE(ShowsBlankArea(term, 1, 2, 26, 2, Blue));
    EXPECT_TRUE(ShowsText(term, 27, 2, TitleName, Yellow, Blue));
    EXPECT_TRUE(ShowsBlankArea(term, 53, 2, 80, 2, Blue));
    EXPECT_TRUE(ShowsBlankArea(term, 1, 3, 80, 3, Blue));

    // One sampled cell of the picture. Half blocks show two colours at once: U+2580 has its upper
    // half in Fore and its lower half in Back, so both matter.
    struct PictureCell {
        int Column;
        int Row;
        char32_t Glyph;
        int Fore;
        int Back;
        bool Blink;
    };
    // clang-format off
    constexpr PictureCell picture[] = {
        {27,  7, U'▄', White,      Black,     false},  // monitor top edge
        {28,  8, U'█', LightGrey,  Black,     false},
        {29,  8, U'▀', LightGrey,  Black,     false},
        {30,  9, U'C', LightGreen, Black,     false},  // the prompt on the monitor
        {31,  9, U'>', LightGreen, Black,     false},
        {32,  9, U'_', LightGreen, Black,     true},
        {49,  9, U'▀', DarkGrey,   LightGrey, false},
        {47, 12, U'▌', LightGrey,  Black,     false},
        {49, 12, U'o', Black,      LightGrey, false},
        {49, 14, U' ', AnyColour,  LightGrey, false},
        {28, 15, U'▀', White,      Black,     false},
        {29, 15, U'▀', White,      LightGrey, false},  // the monitor's feet
        {48, 15, U'▀', White,      LightGrey, false},
        {21, 16, U'█', White,      Black,     false},  // system unit
        {34, 16, U'▀', White,      Black,     false},
        {59, 16, U'█', White,      Black,     false},
        {23, 17, U'█', LightGrey,  Black,     false},
        {35, 17, U'═', LightGrey,  Black,     false},  // first disk drive
        {36, 17, U'/', LightGrey,  Black,     false},
        {46, 17, U'│', LightGrey,  Black,     false},
        {48, 17, U'=', LightGrey,  Black,     false},
        {57, 17, U'■', Red,        Black,     false},
        {34, 18, U'─', LightGrey,  Black,     false},
        {59, 18, U'█', White,      Black,     false},
        {22, 19, U'▌', White,      Black,     false},
        {57, 19, U'■', Red,        Black,     false},  // second disk drive
        {40, 20, U'▄', White,      Black,     false},
    };
    // clang-format on
    for (const PictureCell& want : picture) {
        // Adds the cell's position to any failure below, since the glyph comparison does not
        // mention it.
        SCOPED_TRACE(Where(want.Column, want.Row));
        // Compared as text so that a failure prints code points such as U+2584 and not bare
        // numbers.
        EXPECT_EQ(GlyphText(term.Cell(want.Column, want.Row).Glyph), GlyphText(want.Glyph));
        EXPECT_TRUE(HasColours(term, want.Column, want.Row, want.Fore, want.Back, want.Blink));
    }

    // The credit panels; the name lines are only known to be filled in.
    EXPECT_TRUE(ShowsText(term, 3, 10, "   Programming   ", White, Green));
    // The left panel is 17 characters wide, columns 3 to 19, and the right one 18, columns 60 to
    // 77; the padding inside the strings is part of the check.
    EXPECT_TRUE(ShowsText(term, 3, 11, "       by        ", White, Green));
    EXPECT_TRUE(ShowsText(term, 60, 10, "      Edited      ", White, Red));
    EXPECT_TRUE(ShowsText(term, 60, 11, "        by        ", White, Red));
    // Row 12 is checked for colour without naming its text. Blanks pass on their background alone,
    // so the comparisons with all-blank strings further down are what prove that something is
    // written there.
    for (int column = 3; column <= 19; ++column)
        EXPECT_TRUE(HasColours(term, column, 12, White, Green));
    for (int column = 60; column <= 77; ++column)
        EXPECT_TRUE(HasColours(term, column, 12, White, Red));
    EXPECT_NE(term.Text(3, 12, 17), std::string(17, ' '));
    EXPECT_NE(term.Text(60, 12, 18), std::string(18, ' '));

    EXPECT_TRUE(ShowsText(term, 27, 25, TitlePrompt, White, Brown));

    // Black everywhere else; these stretches stand for the rest.
    EXPECT_TRUE(ShowsBlankArea(term, 1, 4, 80, 6, Black));
    EXPECT_TRUE(ShowsBlankArea(term, 1, 7, 20, 9, Black));
    // The next three areas are the gaps beside the panels: left of the green one, the single
    // column between it and the picture, and right of the red one.
    EXPECT_TRUE(ShowsBlankArea(term, 1, 10, 2, 12, Black));
    EXPECT_TRUE(ShowsBlankArea(term, 20, 10, 20, 12, Black));
    EXPECT_TRUE(ShowsBlankArea(term, 78, 10, 80, 12, Black));
    EXPECT_TRUE(ShowsBlankArea(term, 1, 13, 20, 20, Black));
    EXPECT_TRUE(ShowsBlankArea(term, 60, 13, 80, 20, Black));
    EXPECT_TRUE(ShowsBlankArea(term, 1, 21, 80, 24, Black));
    // The prompt's brown covers columns 27 to 52 only, and the row is black on both sides of it.
    EXPECT_TRUE(ShowsBlankArea(term, 1, 25, 26, 25, Black));
    EXPECT_TRUE(ShowsBlankArea(term, 53, 25, 80, 25, Black));
}

// ---- Issue selection -------------------------------------------------------

TEST_F(ReaderTerminal, KeyOnTitleScreenOpensSelectionMenu)
{
    ASSERT_TRUE(StartAtTitle());
    term_->SendBytes(" ");
    ASSERT_TRUE(WaitForMenu());
    EXPECT_TRUE(term_->StaysIdle());
    // Compared after the idle time, so the menu must still be complete then and not just when it
    // was first drawn.
    EXPECT_TRUE(ShowsSelectionMenu(*term_));
    EXPECT_TRUE(term_->AltScreen());
    EXPECT_FALSE(term_->CursorVisible());
}

// The scratch folder is left empty, so choosing any issue must bring up the notice. Its look is
// checked while it stands, then how long it stayed, then the menu that replaces it.
TEST_F(ReaderTerminal, MissingIssueShowsNoticeForThreeSecondsThenMenuAgain)
{
    const std::string notice = " Quirevale #3 not in default directory ";
    constexpr int noticeColumn = 21; // 39 characters centred
    ASSERT_TRUE(StartAtMenu());
    // The menu shows capital letters, but the lower-case key chooses the entry as well.
    term_->SendBytes("c");
    ASSERT_TRUE(term_->WaitForText(notice, 2000));
    // Taken when the wait returns, which may be slightly after the notice was drawn, so the time
    // measured can come out short.
    const auto shownAt = std::chrono::steady_clock::now();
    ASSERT_TRUE(term_->WaitSettled());

    EXPECT_TRUE(ShowsText(*term_, noticeColumn, 17, notice, White, Red));
    // Nothing sits on this frame's line, so no cell is passed over.
    EXPECT_TRUE(ShowsDoubleFrame(*term_, 10, 15, 70, 19, White, Red, [](int, int) { return false; }));
    EXPECT_TRUE(ShowsBlankArea(*term_, 11, 16, 69, 16, Red));
    EXPECT_TRUE(ShowsBlankArea(*term_, 11, 17, noticeColumn - 1, 17, Red));
    // The notice takes columns 21 to 59, and the blank remainder starts at 21 + 39 = 60.
    EXPECT_TRUE(ShowsBlankArea(*term_, noticeColumn + 39, 17, 69, 17, Red));
    EXPECT_TRUE(ShowsBlankArea(*term_, 11, 18, 69, 18, Red));

    // This timeout is also the upper limit on how long the notice may stay.
    ASSERT_TRUE(term_->WaitForTextGone(notice, 6000));
    const auto shownFor =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - shownAt);
    ASSERT_TRUE(term_->WaitSettled());
    // Half a second below the three seconds, to allow for the late start of the measurement.
    EXPECT_GE(shownFor.count(), 2500);
    // The notice box covered rows 15 to 19, so a full check shows that the entries beneath it were
    // drawn again.
    EXPECT_TRUE(ShowsSelectionMenu(*term_));
}

TEST_F(ReaderTerminal, LetterOnTitleScreenOpensThatIssueWhateverTheFileNameCase)
{
    // Lower case on disk, so on a file system that tells case apart the reader has to find it
    // under a name other than QVL-02.TXT.
    directory_.WriteFile("qvl-02.txt", "First line\r\nSecond line\r\n");
    ASSERT_TRUE(StartAtTitle());
    term_->SendBytes("b");
    ASSERT_TRUE(term_->WaitForText(ArticleMenuFooter));
    ASSERT_TRUE(term_->WaitSettled(300));
    // Checked after a longer quiet time, since the absence of a notice means little while output
    // may still be arriving.
    EXPECT_FALSE(term_->Contains(MissingIssueWords)) << term_->Dump();
    EXPECT_TRUE(term_->StaysIdle()) << "on the article menu";

    // From the article menu Esc goes back one level and does not end the reader.
    term_->SendKey(Key::Escape);
    ASSERT_TRUE(WaitForMenu());
    EXPECT_TRUE(ShowsSelectionMenu(*term_));
}

TEST_F(ReaderTerminal, LetterOnTitleScreenReportsMissingIssue)
{
    ASSERT_TRUE(StartAtTitle());
    // The same key as in the test above, but with no file in the folder.
    term_->SendBytes("b");
    ASSERT_TRUE(term_->WaitForText(" Quirevale #2 not in default directory ", 2000));
}

// ---- Leaving ---------------------------------------------------------------

TEST_F(ReaderTerminal, EscOnMenuExitsWithZeroAndRestoresShellScreen)
{
    // Without an issue file the reader writes a line about the folder to standard error as it
    // leaves. That is not captured here, so the line would appear below the shell's own and upset
    // the rows compared.
    directory_.WriteFile("QVL-02.TXT", "one issue file, so that nothing is said of the folder\r\n");
    ASSERT_TRUE(StartAtMenu());
    term_->SendKey(Key::Escape);
    EXPECT_EQ(term_->WaitExit(), 0);
    ExpectShellScreenRestored("");
    // The shell's two lines each end in a line break, which left the cursor at the start of row 3;
    // it must be back exactly there.
    EXPECT_EQ(term_->Cursor(), (CursorPosition{.Column = 1, .Row = 3}));
}

TEST_F(ReaderTerminal, CtrlCOnMenuExitsWith255AndPrintsCaretCBelowShellLines)
{
    directory_.WriteFile("QVL-02.TXT", "one issue file, so that nothing is said of the folder\r\n");
    ASSERT_TRUE(StartAtMenu());
    term_->SendKey(Key::CtrlC);
    EXPECT_EQ(term_->WaitExit(), 255);
    ExpectShellScreenRestored("^C");
    // One row lower than after Esc, because "^C" took row 3 and was followed by a line break.
    EXPECT_EQ(term_->Cursor(), (CursorPosition{.Column = 1, .Row = 4}));
    // Shows that the caret text was sent after the alternate screen was left, and not drawn on the
    // page before that.
    EXPECT_NE(term_->OutputAfterAltScreen().find("^C"), std::string::npos);
}

// ---- Unusable terminals ----------------------------------------------------

TEST_F(ReaderTerminal, SmallTerminalShowsSizeNoticeUntilEnlarged)
{
    LaunchOptions options = ReaderOptions();
    // Too small in both directions, so neither the columns nor the rows would allow the page.
    options.Columns = 60;
    options.Rows = 20;
    PtyTerminal& term = Start(options);
    ASSERT_TRUE(term.WaitForText("80x25", 3000));
    ASSERT_TRUE(term.WaitSettled());
    // The title page must be held back entirely, not drawn cut off behind the notice.
    EXPECT_FALSE(term.Contains(TitlePrompt)) << term.Dump();

    // Exactly the required size, which must be enough. No key is sent, so the resize alone has to
    // bring up the title page.
    term.Resize(80, 25);
    ASSERT_TRUE(term.WaitForText(TitlePrompt, 3000));
    ASSERT_TRUE(term.WaitSettled());
    EXPECT_FALSE(term.Contains("80x25")) << term.Dump();
    // The name near the top and the prompt on the last row stand for the whole page.
    EXPECT_TRUE(ShowsText(term, 27, 2, TitleName, Yellow, Blue));
    EXPECT_TRUE(ShowsText(term, 27, 25, TitlePrompt, White, Brown));
}

TEST_F(ReaderTerminal, InputNotFromTerminalExitsWithOneLineOnStderr)
{
    LaunchOptions options = ReaderOptions();
    // Only the input is replaced, so the refusal must come from that alone.
    options.StdinPath = "/dev/null";
    options.CaptureStderr = true;
    PtyTerminal& term = Start(options);
    EXPECT_EQ(term.WaitExit(), 1);
    const std::string& message = term.StandardError();
    // More than a lone line break. This also guards the next check: for an empty message size() -
    // 1 wraps round to npos, which is what find returns, and the comparison would pass.
    EXPECT_GT(message.size(), 1u);
    // The first line break must be the last byte, which means exactly one line, properly ended.
    EXPECT_EQ(message.find('\n'), message.size() - 1) << "stderr: " << message;
    // Asks about the whole run, as a page shown briefly and taken down again would not be visible
    // at the end.
    EXPECT_FALSE(term.AltScreenEverEntered());
}

} // namespace
} // namespace TerminalTest
