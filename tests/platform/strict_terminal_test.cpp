// The strict terminal model by hand: byte sequences whose results are known,
// for each quirk a terminfo entry can declare, and for what it must refuse.
#include "support/strict_terminal.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

using namespace StrictTerminal;

namespace {

// Changes that ModelFor makes to an entry's quirks after reading them, so that a case can run
// xterm-256color without automatic margins or with direct colour.
enum class Tweak { None, NoAutoMargins, DirectColour };

// Builds the model for a terminfo entry. Size goes rows first, then columns, as in Resize.
Model ModelFor(const char* entry, int rows, int columns, Tweak tweak = Tweak::None)
{
    Quirks quirks;
    std::string error;
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a function
    // that returns a Model. After a failure the test goes on with whatever quirks holds.
    EXPECT_TRUE(QuirksOf(entry, quirks, error)) << error;
    // The tweaks follow QuirksOf, which fills quirks from the entry and could overwrite an earlier
    // change.
    if (tweak == Tweak::NoAutoMargins) quirks.AutoMargins = false;
    if (tweak == Tweak::DirectColour) quirks.DirectColour = true;
    return MakeModel(quirks, rows, columns);
}

// A 3x5 screen after Bytes: its rows and the cursor.
struct ScreenCase {
    const char* Name;
    const char* Entry;
    // A literal converts to a view that ends at its first NUL, so a case with a NUL byte would
    // need the sv suffix.
    std::string_view Bytes;
    // Full width, blanks included, as RowText is compared exactly. Five columns are not five
    // bytes: the line and shade glyphs take three bytes each. Moves are clipped at the edges: in
    // RelativeMovesStopAtTheEdges the cursor is in row 0 when it is told to go five down, and W
    // lands in row 2.
    std::array<const char*, 3> Rows;
    // Counted from 0, while the sequences count from 1: ESC [3;5H addresses row 2, column 4. With
    // a wrap pending the cursor is still in the last column, so X written there leaves 0, 4 on
    // xterm-256color but 1, 0 on ansi, which wraps at once.
    int CursorRow, CursorColumn;
    // Defaulted, so that table rows which take the entry as it is can leave it out.
    Tweak With = Tweak::None;
};

// clang-format off
const ScreenCase ScreenCases[] = {
    {"XenlWaitsAtTheLastColumn",       "xterm-256color", "\x1b[1;5HX",   {"    X", "     ", "     "}, 0, 4},
    {"XenlWrapsAtTheNextGlyph",        "xterm-256color", "\x1b[1;5HXY",  {"    X", "Y    ", "     "}, 1, 1},
    {"XenlWrapCancelledByReturn",      "xterm-256color", "\x1b[1;5HX\rY", {"Y   X", "     ", "     "}, 0, 1},
    {"XenlLastCellDoesNotScroll",      "xterm-256color", "a\x1b[3;5HX",  {"a    ", "     ", "    X"}, 2, 4},
    {"XenlLastCellScrollsOnlyAfter",   "xterm-256color", "a\x1b[3;5HXY", {"     ", "    X", "Y    "}, 2, 1},
    {"AmWithoutXenlWrapsAtOnce",       "ansi",           "\x1b[1;5HX",   {"    X", "     ", "     "}, 1, 0},
    {"AmWithoutXenlLastCellScrolls",   "ansi",           "a\x1b[3;5HX",  {"     ", "    X", "     "}, 2, 0},
    {"AutoMarginsOffByMode",           "xterm-256color", "\x1b[?7l\x1b[1;4HXYZ", {"   XZ", "     ", "     "}, 0, 4},
    {"NoAmStaysAtTheLastColumn",       "xterm-256color", "\x1b[1;4HXYZ", {"   XZ", "     ", "     "}, 0, 4, Tweak::NoAutoMargins},
    {"LineFeedAtRegionBottomScrolls",  "xterm-256color", "\x1b[3;1Hzz\x1b[1;2r\x1b[2;1Ha\n", {"a    ", "     ", "zz   "}, 1, 1},
    {"LineFeedBelowRegionStays",       "xterm-256color", "\x1b[1;2r\x1b[3;1Ha\n", {"     ", "     ", "a    "}, 2, 1},
    {"ReverseIndexAtRegionTopScrolls", "xterm-256color", "\x1b[2;3r\x1b[2;1Ha\x1bM", {"     ", "     ", "a    "}, 1, 1},
    {"ScrollRegionHomesTheCursor",     "xterm-256color", "\x1b[2;2H\x1b[2;3r", {"     ", "     ", "     "}, 0, 0},
    {"ScrollUpMovesTheRegion",         "xterm-256color", "a\x1b[2;1Hb\x1b[3;1Hc\x1b[2S", {"c    ", "     ", "     "}, 2, 1},
    {"ScrollDownMovesTheRegion",       "xterm-256color", "a\x1b[T",      {"     ", "a    ", "     "}, 0, 1},
    {"InsertLineKeepsTheColumn",       "xterm-256color", "a\x1b[2;1Hb\x1b[1;3H\x1b[L", {"     ", "a    ", "b    "}, 0, 2},
    {"DeleteLineKeepsTheColumn",       "xterm-256color", "a\x1b[2;1Hb\x1b[1;3H\x1b[M", {"b    ", "     ", "     "}, 0, 2},
    {"InsertCharacters",               "xterm-256color", "abcd\x1b[1;2H\x1b[2@", {"a  bc", "     ", "     "}, 0, 1},
    {"InsertMode",                     "xterm-256color", "abcd\x1b[1;2H\x1b[4hXY\x1b[4l", {"aXYbc", "     ", "     "}, 0, 3},
    {"EraseToLineEnd",                 "xterm-256color", "abcde\x1b[1;3H\x1b[K",  {"ab   ", "     ", "     "}, 0, 2},
    {"EraseToLineStart",               "xterm-256color", "abcde\x1b[1;3H\x1b[1K", {"   de", "     ", "     "}, 0, 2},
    {"EraseCharacters",                "xterm-256color", "abcde\x1b[1;2H\x1b[2X", {"a  de", "     ", "     "}, 0, 1},
    {"EraseBelow",                     "xterm-256color", "abc\x1b[2;1Hdef\x1b[3;1Hghi\x1b[2;2H\x1b[J", {"abc  ", "d    ", "     "}, 1, 1},
    {"ClearAll",                       "xterm-256color", "abc\x1b[H\x1b[2J", {"     ", "     ", "     "}, 0, 0},
    {"TabStopsEveryEight",             "xterm-256color", "a\tX",         {"a   X", "     ", "     "}, 0, 4},
    {"Backspace",                      "xterm-256color", "ab\bX",        {"aX   ", "     ", "     "}, 0, 2},
    {"RelativeMovesStopAtTheEdges",    "xterm-256color", "\x1b[2;2H\x1b[2CX\x1b[3DY\x1b[AZ\x1b[5BW", {"  Z  ", " Y X ", "   W "}, 2, 4},
    {"ColumnAndRowAddress",            "xterm-256color", "\x1b[3GX\x1b[3dY", {"  X  ", "     ", "   Y "}, 2, 4},
    {"HomeAndNextLine",                "xterm-256color", "abc\x1b[HX\x1b" "EY", {"Xbc  ", "Y    ", "     "}, 1, 1},
    {"AlternateScreenKeepsTheMain",    "xterm-256color", "main\x1b[?1049hALT\x1b[?1049l", {"main ", "     ", "     "}, 0, 4},
    {"Utf8Glyphs",                     "xterm-256color", "\xe2\x94\x80\xe2\x96\x91\xc2\xb0", {"─░°  ", "     ", "     "}, 0, 3},
    {"IndexEscapeAtTheBottom",         "vt220",          "\x1b[3;1Ha\x1b" "D", {"     ", "a    ", "     "}, 2, 1},
    {"ShiftInOfSgr0",                  "screen",         "\x1b[m\x0f" "ab", {"ab   ", "     ", "     "}, 0, 2},
    {"LineDrawingOffAgain",            "xterm-256color", "\x1b(0\x1b(Bq", {"q    ", "     ", "     "}, 0, 1},
};
// clang-format on

// Bytes refused: what the failure names, and at which byte.
struct RefusalCase {
    const char* Name;
    const char* Entry;
    std::string_view Bytes;
    // A part of the failure text and not the whole of it, so the message can be reworded around
    // the named shape.
    const char* Says;
    // Where the refused sequence or character begins, counted from 0, not where the model found
    // out: for ab and then CSI 1;2r it is 2, the ESC, although the r decides. For text refused in
    // the line-drawing set it is the letter itself, 3 after the three bytes of ESC ( 0.
    std::size_t Offset;
};

// clang-format off
const RefusalCase RefusalCases[] = {
    {"NoScrollRegionOnAnsi",        "ansi",           "ab\x1b[1;2r",        "CSI r",          2},
    {"NoReverseIndexOnAnsi",        "ansi",           "\x1bM",              "ESC M",          0},
    {"NoParmIndexOnVt100",          "vt100",          "\x1b[2S",            "CSI S",          0},
    {"NoParmReverseIndexOnVt220",   "vt220",          "\x1b[2T",            "CSI T",          0},
    {"NoInsertLineOnVt100",         "vt100",          "\x1b[L",             "CSI L",          0},
    {"NoDeleteLineOnVt100",         "vt100",          "\x1b[2M",            "CSI M",          0},
    {"NoInsertCharacterOnVt100",    "vt100",          "\x1b[@",             "CSI @",          0},
    {"NoColumnAddressOnVt100",      "vt100",          "\x1b[5G",            "CSI G",          0},
    {"NoEraseCharactersOnScreen",   "screen",         "\x1b[3X",            "CSI X",          0},
    {"NoColoursOnVt100",            "vt100",          "\x1b[31m",           "SGR 31",         0},
    {"No256ColoursOnXterm",         "xterm",          "\x1b[38;5;100m",     "SGR 38;5",       0},
    {"NoBrightColoursOnScreen",     "screen",         "\x1b[91m",           "SGR 91",         0},
    {"NoDirectColourUndeclared",    "xterm-256color", "\x1b[38;2;1;2;3m",   "SGR 38;2",       0},
    {"NoConsolePaletteOnXterm",     "xterm-256color", "\x1b]P0000000",      "OSC P",          0},
    {"NoSizeRequestOnScreen",       "screen",         "\x1b[8;25;80t",      "CSI 8t",         0},
    {"NoEraseAbove",                "xterm-256color", "\x1b[1J",            "CSI 1J",         0},
    {"NoCursorReportQuery",         "xterm-256color", "a\x1b[6n",           "\\E[6n",         1},
    {"NoSaveCursor",                "xterm-256color", "\x1b" "7",           "ESC 7",          0},
    {"NoTitle",                     "xterm-256color", "\x1b]0;x\x07",       "OSC 0",          0},
    {"NoReverseVideoMode",          "xterm-256color", "\x1b[?5h",           "CSI ?5h",        0},
    {"NoAutoMarginModeOnScreen",    "screen",         "\x1b[?7l",           "CSI ?7l",        0},
    {"BrokenUtf8",                  "xterm-256color", "ab\xc3(",            "UTF-8",          2},
    {"RawC1Control",                "xterm-256color", "\x9b" "2J",          "starts no UTF-8", 0},
    {"C1ControlInUtf8",             "xterm-256color", "\xc2\x9b",           "C1",             0},
    {"OverlongUtf8",                "xterm-256color", "\xe0\x80\xaf",       "overlong",       0},
    {"ColonParameters",             "xterm-256color", "\x1b[38:5:1m",       "colons",         0},
    {"Delete",                      "xterm-256color", "\x7f",               "DEL",            0},
    {"StrayControl",                "xterm-256color", "\x05",               "^E",             0},
    {"CursorOffTheScreen",          "xterm-256color", "\x1b[4;1H",          "off the screen", 0},
    {"InvertedScrollRegion",        "xterm-256color", "\x1b[3;2r",          "scroll region",  0},
    {"LineDrawingText",             "xterm-256color", "\x1b(0q",            "line-drawing",   3},
    {"ShiftedOutText",              "screen",         "\x1b)0\x0eq",        "line-drawing",   4},
    {"AlternateFontText",           "ansi",           "\x1b[11mq",          "line-drawing",   5},
    {"MoveUpPastTheRegionTop",      "xterm-256color", "\x1b[2;3r\x1b[2;1H\x1b[2A", "region's top", 12},
    {"MoveDownPastTheRegionBottom", "xterm-256color", "\x1b[1;2r\x1b[5B",  "region's bottom", 6},
    {"BackspaceAtTheFirstColumn",   "xterm-256color", "ab\r\b",           "backspace",      3},
    {"InsertedWhereTheWrapWaits",   "xterm-256color", "\x1b[1;5HX\x1b[4hY", "wrap is pending", 11},
    {"InsertedBlanksFillTheLine",   "xterm-256color", "abcd\x1b[1;2H\x1b[4@", "more blanks",    10},
    {"MoreBlanksThanCellsMoved",    "xterm-256color", "abcd\x1b[1;2H\x1b[3@", "more blanks",    10},
    {"InsertLineOutsideRegion",     "xterm-256color", "\x1b[1;2r\x1b[3;1H\x1b[L", "outside",  12},
};
// clang-format on

struct LookCase {
    const char* Name;
    const char* Entry;
    std::string_view Bytes;
    // The one cell looked at, counted from 0. For erases and scrolls it is a cell that no glyph
    // was written to, so its look comes from the fill.
    int Row, Column;
    // The whole rendition expected: an attribute left on by mistake fails the case as a wrong
    // colour does.
    Rendition Look;
    Tweak With = Tweak::None;
};

// Names the two colours and leaves the attributes at their defaults; Plus switches them on.
Rendition Look(Colour fore, Colour back) { return {fore, back}; }

// Works on a copy and returns it, so calls can be nested to add one attribute each:
// Plus(Plus(look, &Rendition::Bold), &Rendition::Blink) has both. The pointer to member picks the
// flag, so one function serves them all.
Rendition Plus(Rendition look, bool Rendition::*flag)
{
    look.*flag = true;
    return look;
}

// The colour a cell has when no SGR has chosen one, or when 39 or 49 has taken it back. It has to
// stand above LookCases, which copies it: objects in one source file are initialised from top to
// bottom.
const Colour Default{};

// clang-format off
const LookCase LookCases[] = {
    {"BceEraseTakesThePensColours",    "xterm-256color", "\x1b[1;44;33m\x1b[2J", 1, 1, Look(IndexedColour(3), IndexedColour(4))},
    {"NoBceEraseIsDefault",            "screen",         "\x1b[44;33m\x1b[H\x1b[J", 1, 1, Look(Default, Default)},
    {"BceLineEraseTakesThePen",        "linux",          "\x1b[41m\x1b[K",       0, 4, Look(Default, IndexedColour(1))},
    {"NoBceLineEraseIsDefault",        "tmux-256color",  "\x1b[41m\x1b[K",       0, 4, Look(Default, Default)},
    {"BceScrollFillsWithThePen",       "xterm-256color", "\x1b[3;1H\x1b[42m\n",  2, 3, Look(Default, IndexedColour(2))},
    {"NoBceScrollFillsDefault",        "tmux-256color",  "\x1b[3;1H\x1b[42m\n",  2, 3, Look(Default, Default)},
    {"NoBceDeleteLineFillsDefault",    "screen",         "\x1b[44m\x1b[M",       2, 0, Look(Default, Default)},
    {"BceInsertCharacterFills",        "linux",          "ab\x1b[1;1H\x1b[45m\x1b[@", 0, 0, Look(Default, IndexedColour(5))},
    {"PenWritesEverything",            "xterm-256color", "\x1b[1;5;7;38;5;200;48;2;1;2;3mX", 0, 0,
        Plus(Plus(Plus(Look(IndexedColour(200), RgbColour(1, 2, 3)), &Rendition::Bold), &Rendition::Blink), &Rendition::Reverse),
        Tweak::DirectColour},
    {"BrightColoursAre8To15",          "xterm-256color", "\x1b[93;104mX",        0, 0, Look(IndexedColour(11), IndexedColour(12))},
    {"ConsoleBrightIsBoldAndColour",   "linux",          "\x1b[93mX",            0, 0, Plus(Look(IndexedColour(3), Default), &Rendition::Bold)},
    {"ConsoleIntensityReset",          "linux",          "\x1b[93m\x1b[22;31mX", 0, 0, Look(IndexedColour(1), Default)},
    {"XtermSgr0Resets",                "xterm-256color", "\x1b[1;31m\x1b(B\x1b[mX", 0, 0, Look(Default, Default)},
    {"DefaultColours",                 "xterm-256color", "\x1b[31;42m\x1b[39;49mX", 0, 0, Look(Default, Default)},
    {"CubeColours",                    "xterm-256color", "\x1b[38;5;130;48;5;248mX", 0, 0, Look(IndexedColour(130), IndexedColour(248))},
    {"NcursesSgrString",               "xterm-256color", "\x1b(B\x1b[0;1;7;5mX", 0, 0,
        Plus(Plus(Plus(Look(Default, Default), &Rendition::Bold), &Rendition::Blink), &Rendition::Reverse)},
    {"ScreenStandoutIsItalic",         "screen",         "\x1b[3mX",             0, 0, Plus(Look(Default, Default), &Rendition::Italic)},
    {"AttributesOffOneByOne",          "xterm-256color", "\x1b[1;4;5;7m\x1b[24;27mX", 0, 0,
        Plus(Plus(Look(Default, Default), &Rendition::Bold), &Rendition::Blink)},
};
// clang-format on

} // namespace

// Pins what QuirksOf reads for the entries the other tests rely on. If one of these rows fails,
// failures for that entry further down follow from it: ansi has no EatsNewline, which is why the
// same X wraps at once there and waits on xterm.
TEST(StrictTerminal, QuirksComeFromTheEntry)
{
    struct Case {
        const char* Entry;
        bool BackColourErase, AutoMargins, EatsNewline, ScrollRegion, ParmIndex, InsertLine;
    };
    // clang-format off
    const Case cases[] = {
        {"xterm",                 true,  true, true,  true,  true,  true},
        {"xterm-256color",        true,  true, true,  true,  true,  true},
        {"screen",                false, true, true,  true,  true,  true},
        {"tmux-256color",         false, true, true,  true,  true,  true},
        {"linux",                 true,  true, true,  true,  false, true},
        {"vt100",                 false, true, true,  true,  false, false},
        {"vt220",                 false, true, true,  true,  false, true},
        {"ansi",                  false, true, false, false, true,  true},
        {"rxvt-unicode-256color", true,  true, true,  true,  true,  true},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Entry);
        Quirks quirks;
        std::string error;
        // ASSERT, because the checks below would compare quirks that were not filled in. It ends
        // the test, so entries further down the table are not tried.
        ASSERT_TRUE(QuirksOf(c.Entry, quirks, error)) << error;
        EXPECT_EQ(quirks.BackColourErase, c.BackColourErase);
        EXPECT_EQ(quirks.AutoMargins, c.AutoMargins);
        EXPECT_EQ(quirks.EatsNewline, c.EatsNewline);
        // Declared is looked up by shape, a sequence without its counting numbers, so one key
        // stands for CSI r with whatever rows. ShapesOf names sequences in the same way.
        EXPECT_EQ(quirks.Declared.count("CSI r") == 1, c.ScrollRegion);
        EXPECT_EQ(quirks.Declared.count("CSI S") == 1, c.ParmIndex);
        EXPECT_EQ(quirks.Declared.count("CSI L") == 1, c.InsertLine);
        // Compared as a string_view, since == on two const char pointers would compare addresses
        // and not text.
        EXPECT_EQ(quirks.LinuxConsole, std::string_view(c.Entry) == "linux");
    }
}

TEST(StrictTerminal, UnknownEntryIsRefused)
{
    Quirks quirks;
    std::string error;
    EXPECT_FALSE(QuirksOf("no-such-terminal-type", quirks, error));
    // The message has to name the entry, so that a reader can tell which terminal type was not
    // found.
    EXPECT_NE(error.find("no-such-terminal-type"), std::string::npos);
}

TEST(StrictTerminal, ShapesDropTheNumbersThatOnlyCount)
{
    // A number stays where it chooses what is done, as in CSI 2J or CSI ?25l, and goes where it is
    // a position or an amount: CSI 12;40H becomes CSI H. A missing number is written as the 0 it
    // means, so ESC [K is CSI 0K. One SGR can give several shapes: 38;5;99;1 is SGR 38;5 with 99
    // as its colour, then SGR 1. OSC P ends after seven digits with no terminator.
    const std::vector<std::string> expected = {"CSI H",    "CSI 2J", "CSI 0K", "CSI ?25l", "CSI ?1049h", "SGR 0",
                                               "SGR 38;5", "SGR 1",  "ESC (B", "^M",       "OSC 4",      "OSC P"};
    EXPECT_EQ(ShapesOf("\x1b[12;40H\x1b[2J\x1b[K\x1b[?25l\x1b[?1049h\x1b[m\x1b[38;5;99;1m\x1b(B\r"
                       "\x1b]4;1;rgb:00/00/00\x1b\\\x1b]P1aabbcc"),
              expected);
}

TEST(StrictTerminal, ScreensAfterKnownBytes)
{
    // A new model for each case, so no pen, region or pending wrap carries over.
    for (const ScreenCase& c : ScreenCases) {
        SCOPED_TRACE(c.Name);
        Model model = ModelFor(c.Entry, 3, 5, c.With);
        Feed(model, c.Bytes);
        // Checked first, as text and cursor mean little once the model has refused a sequence.
        EXPECT_EQ(model.Failure, "");
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(RowText(model, row), c.Rows[static_cast<std::size_t>(row)]) << row;
        // The text alone cannot tell a waiting wrap from one already made: both leave X in the
        // last cell, and the cursor shows which it was.
        EXPECT_EQ(model.CursorRow, c.CursorRow);
        EXPECT_EQ(model.CursorColumn, c.CursorColumn);
    }
}

// Two sorts of refusal share the table: sequences the entry does not declare, and declared ones
// used where terminals may differ. Inserting blanks is of the second sort: from column 1 of five,
// two blanks move two cells and pass in ScreenCases, while three would move just one and are
// refused.
TEST(StrictTerminal, RefusesWhatTheEntryDoesNotDeclare)
{
    for (const RefusalCase& c : RefusalCases) {
        SCOPED_TRACE(c.Name);
        Model model = ModelFor(c.Entry, 3, 5);
        Feed(model, c.Bytes);
        // A find on an empty Failure gives npos, so a sequence that was wrongly accepted fails
        // here as well.
        EXPECT_NE(model.Failure.find(c.Says), std::string::npos) << model.Failure;
        EXPECT_EQ(model.FailureOffset, c.Offset) << model.Failure;
    }
}

// Covers both ways a cell gets its look: from the pen when a glyph is written, and from the fill
// when it is erased, inserted or scrolled in. With back colour erase the fill takes the pen's
// colours but not its attributes, so after SGR 1;44;33 an erased cell is 3 on 4 and not bold.
// Without it the fill is in the default colours.
TEST(StrictTerminal, CellsTakeThePenOrTheErase)
{
    for (const LookCase& c : LookCases) {
        SCOPED_TRACE(c.Name);
        Model model = ModelFor(c.Entry, 3, 5, c.With);
        Feed(model, c.Bytes);
        EXPECT_EQ(model.Failure, "");
        // Compared as text, so that a failure prints both looks in words. The linux entry shows
        // why attributes are included: SGR 93 is colour 3 with Bold there, but colour 11 on
        // xterm-256color.
        EXPECT_EQ(Describe(CellAt(model, c.Row, c.Column).Look), Describe(c.Look));
    }
}

TEST(StrictTerminal, SequencesSplitAcrossFeeds)
{
    Model model = ModelFor("xterm-256color", 3, 5);
    // The cuts fall after ESC, between the digits of 31 and two bytes into a three-byte glyph, so
    // the model has to keep half a sequence or half a character until the next call.
    for (const std::string_view part : {"a\x1b", "[3", "1mb\xe2\x94", "\x80", "\x1b[6", "n"})
        Feed(model, part);
    EXPECT_EQ(RowText(model, 0), "ab─  ");
    EXPECT_EQ(Describe(CellAt(model, 0, 1).Look), Describe(Look(IndexedColour(1), Default)));
    // Offsets run on across calls. The parts before the refused query have 2 + 2 + 5 + 1 = 10
    // bytes, so its ESC is byte 10, although the n that makes it a query comes in the last part.
    EXPECT_EQ(model.FailureOffset, 10u) << model.Failure;
}

TEST(StrictTerminal, ModesThatShowNothingElse)
{
    Model model = ModelFor("xterm-256color", 3, 5);
    // Keypad, cursor key and mouse modes leave no mark on the screen, so the test is that they are
    // accepted. Of these bytes, only hiding the cursor and the bell change something that is
    // checked.
    Feed(model, "\x1b[?25l\x1b[?1h\x1b=\x1b[?1003h\x1b[?1006h\a");
    EXPECT_FALSE(model.CursorVisible);
    EXPECT_EQ(model.Bells, 1);
    Feed(model, "\x1b[?1006l\x1b[?1003l\x1b[?1l\x1b>\x1b[?12l\x1b[?25h");
    EXPECT_TRUE(model.CursorVisible);
    // Looked at after both feeds, so that switching the modes off has to be accepted too.
    EXPECT_EQ(model.Failure, "");

    Model console = ModelFor("linux", 3, 5);
    // A palette load is P and seven hex digits, the first of them the colour's number, and it has
    // no terminator. The model has to count the digits: taking one too many would eat the ESC that
    // starts the next load, and PaletteLoads would not be 2. The same sequence is refused on
    // xterm-256color.
    Feed(console, "\x1b]P0000000\x1b]Pfffffff\x1b[?25l\x1b[?1c\x1b]R");
    EXPECT_EQ(console.PaletteLoads, 2);
    EXPECT_EQ(console.PaletteResets, 1);
    EXPECT_EQ(console.Failure, "");
}

TEST(StrictTerminal, ResizeKeepsTheTopLeft)
{
    Model model = ModelFor("xterm-256color", 3, 5);
    Feed(model, "abcde\x1b[2;1Hfgh\x1b[1;2r");
    // Rows first, then columns: from 3x5 to 2x3. Cells outside the new size are cut off on the
    // right and at the bottom, and the text is not wrapped again.
    Resize(model, 2, 3);
    EXPECT_EQ(RowText(model, 0), "abc");
    EXPECT_EQ(RowText(model, 1), "fgh");
    // Zero-based and inclusive: CSI 1;2r is rows 0 to 1, which after the resize is the whole
    // screen.
    EXPECT_EQ(model.RegionTop, 0);
    EXPECT_EQ(model.RegionBottom, 1);
    // Writes to the new bottom right cell. A model still using the old width of five would not see
    // this as the last column, and no wrap would be pending.
    Feed(model, "\x1b[2;3HX");
    EXPECT_EQ(model.Failure, "");
    EXPECT_TRUE(model.WrapPending);
}
