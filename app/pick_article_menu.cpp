/*
 * Loops between a list of titles and the article picked from it until Esc is pressed. Each pass
 * repaints the whole screen, because the article was drawn over it. The answer comes back through
 * the toolkit's globals: LastKey tells Esc from a pick, and PickChoice gives the entry whose line
 * range is loaded and then viewed.
 */
#include "app/pick_article_menu.h"

#include "app/article_loader.h"
#include "app/article_titles.h"
#include "app/article_viewer.h"
#include "app/issues/issue_14.h"
#include "app/key_reader.h"
#include "platform/pc/dos_files.h"
#include "platform/pc/ibm_colours.h"
#include "toolkit/cursor_control.h"
#include "toolkit/pick_list.h"
#include "toolkit/screen_writing.h"

namespace {

constexpr std::uint8_t ScreenLeft = 1, ScreenTop = 1, ScreenRight = 80, ScreenBottom = 25;
constexpr std::uint8_t HeaderRow = ScreenTop, FooterRow = ScreenBottom;
constexpr char LightShade = '\xB0';

// The list box: frame rows 4 and 22, titles on rows 5-21 in white.
constexpr std::uint8_t ListTopRow = 4;
constexpr std::uint8_t ListRows = 17;
constexpr std::uint8_t ListTextFore = White;

void DrawShadedScreen(const IssueContents& contents)
{
    // The shade covers all 25 rows, so it has to be laid before the two red bars.
    FillAreaWithChar(ScreenLeft, ScreenTop, ScreenRight, ScreenBottom, Black, Cyan, LightShade);
    BlankArea(ScreenLeft, HeaderRow, ScreenRight, HeaderRow, Red, Red);
    ShowCentred(HeaderRow, White, Red, contents.HeaderText);
    BlankArea(ScreenLeft, FooterRow, ScreenRight, FooterRow, Red, Red);
    ShowCentred(FooterRow, White, Red, " <Esc> Magazine Selection Menu ");
}

} // namespace

void PickArticleMenu(const IssueContents& contents)
{
    // The count is narrowed to a byte, so Contents may hold at most 255 entries.
    const std::uint8_t count = static_cast<std::uint8_t>(contents.Entries.size());
    CopyArticleTitles(contents);
    for (;;) {
        DrawShadedScreen(contents);
        LastKey = 0;
        PickListSettings.TopRow = ListTopRow;
        PickListSettings.VisibleRows = ListRows;
        PickListSettings.NormalFore = ListTextFore;
        // The titles start at element 1 of ArticleTitles and PickChoice counts from 1 too, so
        // choice 1 is Entries[0] below.
        PickFromList(ArticleTitles.data() + 1, ArticleTitle::MaxLength, count);
        BindTextFile(IssueFile, contents.FileName);
        if (LastKey == KeyEsc) {
            LastKey = 0;
            return;
        }
        // Plain entries only: issue 14's contents assert it.
        const LineRange range = contents.Entries[PickChoice - 1].Range;
        LoadArticle(range.First, range.Last);
        ViewArticle();
        LastKey = 0;
    }
}

void PickArticleMenu() { PickArticleMenu(Issue14Contents); }
