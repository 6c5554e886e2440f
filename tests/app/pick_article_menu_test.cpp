/*
 * Tests the article menu of issue 14 from its drawn screen through to opening an article and
 * coming back. The fixture writes an issue file of numbered lines, so a test can tell which
 * article was opened by reading the line number on a screen row. Keys and checks are queued first,
 * and RunScripted then plays them against PickArticleMenu. Leaving an article redraws the list
 * with the bar on entry 1 and no tags, while Esc or the right button in the list returns to the
 * caller with LastKey at 0. The position constants below describe one fixed box and must change
 * together if the longest title does.
 */
#include "app/pick_article_menu.h"

#include "app/article_loader.h"
#include "app/article_titles.h"
#include "app/issues/issue_14.h"
#include "platform/pc/dos_files.h"
#include "support/headless_screen.h"
#include "support/issue_fixture.h"
#include "toolkit/command_keys.h"
#include "toolkit/last_key.h"
#include "toolkit/pick_list.h"
#include "toolkit/screen_writing.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Issue 14's longest title has 36 characters: a field of 37, a frame of 43.
constexpr int BoxLeft = 18, BoxRight = 60, BoxTop = 4, BoxBottom = 22;
// The rows between the top and bottom borders: 21 - 5 + 1 = 17 titles are visible at once.
constexpr int FirstRow = 5, LastRow = 21;
// Bar marker in column 19, tag in 20 and title from 22 to 58, which leaves one blank column before
// the right border at 60.
constexpr int BarColumn = BoxLeft + 1, TagColumn = BoxLeft + 2, FieldColumn = BoxLeft + 4, FieldWidth = 37;

constexpr ColourAttr ShadeAttr = MakeColourAttr(0, 3);
// Foreground and background are the same red, which sets the empty part of the bars apart from
// BarTextAttr, used under their text.
constexpr ColourAttr RedBar = MakeColourAttr(4, 4);
constexpr ColourAttr BarTextAttr = MakeColourAttr(15, 4);
constexpr ColourAttr FrameAttr = MakeColourAttr(14, 1);
constexpr ColourAttr TitleAttr = MakeColourAttr(15, 1);
constexpr ColourAttr HighlightAttr = MakeColourAttr(15, 4);

constexpr std::uint8_t Shade = 176, BarMarker = 16, Tick = 251;
// Must stay above 4311, the highest file line that a case below expects to see.
constexpr int IssueLines = 4400;

// Cuts blanks at the end only and keeps leading ones. A text of nothing but blanks gives an empty
// string.
std::string Trimmed(const std::string& text)
{
    const auto end = text.find_last_not_of(' ');
    return end == std::string::npos ? "" : text.substr(0, end + 1);
}

// The number of issue 14's entry whose title row Y shows, 0 for none.
int EntryOnRow(int y)
{
    // Titles shorter than the field are padded on screen, so the padding has to go before the
    // exact comparison. If two entries had the same title, the lower number would be returned.
    const std::string shown = Trimmed(RowText(y, FieldColumn, FieldWidth));
    const auto& entries = Issue14Contents.Entries;
    for (std::size_t k = 0; k < entries.size(); ++k)
        if (entries[k].Title == shown) return static_cast<int>(k + 1);
    return 0;
}

// The list from its first title with the bar on entry 1 and no tags.
void ExpectListOnItemOne()
{
    // Row 5 must show entry 1 and row 21 entry 17. A failed ASSERT leaves only this function, so
    // the calling check goes on after it.
    for (int y = FirstRow; y <= LastRow; ++y) {
        SCOPED_TRACE(testing::Message() << "row " << y << "\n" << ScreenDump());
        ASSERT_EQ(EntryOnRow(y), y - FirstRow + 1);
        ASSERT_EQ(CellChar(BarColumn, y), y == FirstRow ? BarMarker : ' ');
        ASSERT_EQ(CellChar(TagColumn, y), ' ');
    }
}

class PickArticleMenuTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        StartHeadlessScreen();
        InitInput();
        // The menu leaves its pick list settings in place when it returns, so without this a test
        // would start with those of the one before.
        ResetPickListSettings();
        directory.WriteFile("QVL-14.TXT", NumberedLines(IssueLines));
    }
    ScratchDirectory directory;
};

TEST_F(PickArticleMenuTest, ShadedScreenRedBarsAndTheListBoxFrom18To60)
{
    ScriptCall([] {
        for (int y = 2; y <= 24; ++y)
            for (int x = 1; x <= 80; ++x) {
                // The list box covers the shading, so its cells are skipped here and checked
                // further down.
                if (x >= BoxLeft && x <= BoxRight && y >= BoxTop && y <= BoxBottom) continue;
                SCOPED_TRACE(testing::Message() << "cell " << x << "," << y);
                ASSERT_EQ(CellChar(x, y), Shade);
                ASSERT_EQ(CellAttr(x, y), ShadeAttr);
            }

        const std::string header(Issue14Contents.HeaderText);
        const int headerX = 40 - static_cast<int>(header.size()) / 2;
        const std::string footer = " <Esc> Magazine Selection Menu ";
        // Text is centred on column 40: the footer has 31 characters, so it starts at 40 - 15 = 25
        // and ends at 55.
        const int footerX = 40 - static_cast<int>(footer.size()) / 2;
        EXPECT_EQ(RowText(1, headerX, static_cast<int>(header.size())), header);
        EXPECT_EQ(RowText(25, footerX, static_cast<int>(footer.size())), footer);
        for (int x = 1; x <= 80; ++x) {
            const bool inHeader = x >= headerX && x < headerX + static_cast<int>(header.size());
            const bool inFooter = x >= footerX && x < footerX + static_cast<int>(footer.size());
            EXPECT_EQ(CellAttr(x, 1), inHeader ? BarTextAttr : RedBar) << x;
            EXPECT_EQ(CellAttr(x, 25), inFooter ? BarTextAttr : RedBar) << x;
            if (!inHeader) {
                EXPECT_EQ(CellChar(x, 1), ' ') << x;
            }
        }

        EXPECT_EQ(CellChar(BoxLeft, BoxTop), 218);
        EXPECT_EQ(CellChar(BoxRight, BoxTop), 191);
        EXPECT_EQ(CellChar(BoxLeft, BoxBottom), 192);
        EXPECT_EQ(CellChar(BoxRight, BoxBottom), 217);
        EXPECT_EQ(CellAttr(BoxLeft, BoxTop), FrameAttr);
        EXPECT_EQ(CellChar(BoxRight, LastRow), 25) << "more titles below";
        EXPECT_EQ(CellChar(BoxRight, FirstRow), 179);
        ExpectListOnItemOne();
        // The highlight fills the whole inside of the frame, columns 19 to 59, not just the
        // title's field.
        for (int x = BarColumn; x < BoxRight; ++x)
            EXPECT_EQ(CellAttr(x, FirstRow), HighlightAttr) << x;
        EXPECT_EQ(CellAttr(BarColumn, FirstRow + 1), TitleAttr) << "titles in white";
    });
    ScriptCommand(27);
    RunScripted([] { PickArticleMenu(); }, false);
}

TEST_F(PickArticleMenuTest, LeavingGivesLastKeyZeroWithTheFileBoundAndTheSettingsKept)
{
    for (CommandKey leave : {CommandKey{27}, MouseRightButton}) {
        SCOPED_TRACE(int(leave));
        // Plants a wrong file name and a stale title before each run, so the checks below pass
        // only if the menu binds the file and fills the titles itself, the second time round too.
        BindTextFile(IssueFile, "QVL-02.TXT");
        ArticleTitles[1].Assign("left over");
        ScriptCommand(leave);
        const RunOutcome outcome = RunScripted([] { PickArticleMenu(); }, false);
        EXPECT_FALSE(outcome.WaitingForInput);
        EXPECT_EQ(LastKey, 0);
        EXPECT_EQ(IssueFile.Name.View(), "QVL-14.TXT");
        // ArticleTitles counts from 1 and Entries from 0, hence the k - 1.
        for (std::size_t k = 1; k <= Issue14Contents.Entries.size(); ++k)
            EXPECT_EQ(ArticleTitles[k].View(), Issue14Contents.Entries[k - 1].Title) << k;
        // These values outlive the menu: the frame's top row and the 17 rows inside it.
        EXPECT_EQ(PickListSettings.TopRow, 4);
        EXPECT_EQ(PickListSettings.VisibleRows, 17);
        EXPECT_EQ(PickListSettings.NormalFore, 15);
    }
}

TEST_F(PickArticleMenuTest, CatalogueFormRunsTheSameMenu)
{
    // Given issue 14's contents as an argument, the menu must show the same list as the form
    // without one.
    ScriptCall([] { ExpectListOnItemOne(); });
    ScriptCommand(27);
    RunScripted([] { PickArticleMenu(Issue14Contents); }, false);
    EXPECT_EQ(LastKey, 0);
}

struct OpenCase {
    const char* Name;
    // Played before Choose, starting from item 1. Page Down moves by the 17 visible rows, so it
    // lands on item 18.
    std::vector<CommandKey> Moves;
    CommandKey Choose;
    int FirstLine; // file line on row 1 of the first page
    int LastLine;  // file line on row 24 of the last page
};

void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.Name; }

// The fixture already derives from ::testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class PickMenuOpens : public PickArticleMenuTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(PickMenuOpens, ChosenTitleIsReadAndTheListComesBackOnItemOne)
{
    const OpenCase& c = GetParam();
    for (CommandKey move : c.Moves)
        ScriptCommand(move);
    ScriptCommand(c.Choose);
    ScriptCall([&] {
        EXPECT_EQ(LineNumberOnRow(1), c.FirstLine) << ScreenDump();
        EXPECT_EQ(RowText(25, 73, 7), " Begin ");
    });
    ScriptExtendedKey(Scan::End);
    ScriptCall([&] { EXPECT_EQ(LineNumberOnRow(24), c.LastLine) << ScreenDump(); });
    ScriptCommand(27);
    ScriptCall([] {
        // This cell lies outside the list box, so it is shaded again only if the background was
        // redrawn over the article text.
        EXPECT_EQ(CellChar(1, 2), Shade) << "the whole screen is drawn again";
        EXPECT_EQ(CellAttr(40, 25), BarTextAttr);
        ExpectListOnItemOne();
        EXPECT_EQ(LastKey, 0);
    });
    // The first Esc only closed the article. This one leaves the list, so that PickArticleMenu
    // returns.
    ScriptCommand(27);
    const RunOutcome outcome = RunScripted([] { PickArticleMenu(); }, false);
    EXPECT_FALSE(outcome.Exited);
    EXPECT_EQ(LastKey, 0);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Menu, PickMenuOpens, ::testing::Values(
    OpenCase{"FirstItem",                {},                          13,              1,    30},
    OpenCase{"UpOnItemOneDoesNotWrap",   {CommandUp},                 13,              1,    30},
    OpenCase{"LastItemAfterScrolling",   {CommandEnd, CommandDown},   13,              4215, 4311},
    OpenCase{"PageDownToItem18",         {CommandPgDn},               13,              1521, 2039},
    OpenCase{"HotLetterToItem13",        {'r'},                       13,              698,  739},
    OpenCase{"LeftButtonChooses",        {CommandDown},               MouseLeftButton, 31,   126}),
    [](const auto& test) { return std::string(test.param.Name); });
// clang-format on

TEST_F(PickArticleMenuTest, TagsShowButEnterOpensOnlyTheBarAndTagsAreGoneAfterwards)
{
    // Space tags the entry under the bar without moving it: after two steps down, the second tag
    // lands on item 3 and item 2 stays untagged.
    ScriptCommand(' ');
    ScriptCommand(CommandDown);
    ScriptCommand(CommandDown);
    ScriptCommand(' ');
    ScriptCall([] {
        EXPECT_EQ(CellChar(TagColumn, FirstRow), Tick);
        EXPECT_EQ(CellChar(TagColumn, FirstRow + 2), Tick);
        EXPECT_EQ(CellChar(TagColumn, FirstRow + 1), ' ');
    });
    // Puts the bar on untagged item 2, so Enter has to choose between the bar and the tags.
    ScriptCommand(CommandUp);
    ScriptCommand(13);
    ScriptCall([] { EXPECT_EQ(LineNumberOnRow(1), 31) << ScreenDump(); });
    ScriptCommand(27);
    ScriptCall([] { ExpectListOnItemOne(); });
    ScriptCommand(27);
    RunScripted([] { PickArticleMenu(); }, false);
    EXPECT_EQ(LastKey, 0);
}

} // namespace
