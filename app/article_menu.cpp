/*
 * Lets the user choose an article with a highlight bar over a scrolling window of 13 titles, then
 * loads it and shows it. ArticleMenu fills ArticleTitles and binds IssueFile before anything else,
 * since the window is painted from the one and the loaders open the other. Its inner loop polls
 * for a key, hands LastKey to MoveBar and repaints the window only when the bar has moved. Enter
 * leads through a loader to the viewer and back to a redrawn menu, Esc back to the caller.
 */
#include "app/article_menu.h"

#include "app/article_loader.h"
#include "app/article_titles.h"
#include "app/article_viewer.h"
#include "app/feedback.h"
#include "app/key_reader.h"
#include "app/number_text.h"
#include "platform/pc/console.h"
#include "platform/pc/ibm_colours.h"
#include "toolkit/screen_writing.h"

namespace {

// The window: a frame at (15,6)-(65,20), its 13 rows at 7-19, columns 16-64.
constexpr std::uint8_t WindowLeft = 15, WindowTop = 6, WindowRight = 65, WindowBottom = 20;
constexpr std::uint8_t RowsLeft = 16, RowsRight = 64, FirstRow = 7, LastRow = 19;
constexpr std::uint8_t TitleColumn = 18;
constexpr std::int16_t WindowRows = 13;
// Two spaces and 47 characters make 49, exactly columns 16 to 64, and put the bar's title in
// column 18 like the others.
constexpr std::uint8_t BarWidth = 47; // title field: the bar adds two spaces in front

constexpr std::uint8_t ScreenLeft = 1, ScreenTop = 1, ScreenRight = 80, ScreenBottom = 25;
constexpr std::uint8_t HeaderRow = 2, StatusRow = 4, FooterRow = 24;

void DrawMenuScreen(const IssueContents& contents)
{
    ClearScreen();
    DrawFrame(ScreenLeft, ScreenTop, ScreenRight, ScreenBottom, Cyan, Black, DoubleLines);
    ShowCentred(HeaderRow, White, Red, contents.HeaderText);
    ShowCentred(FooterRow, White, Green, " <Esc> Magazine Selection Menu ");
    DrawFilledFrame(WindowLeft, WindowTop, WindowRight, WindowBottom, White, Brown, DoubleLines);
}

void ShowStatusLine(std::uint8_t selection, const IssueContents& contents)
{
    String255 status(" Article Selection: ");
    status.Append(NumberToText(selection).View());
    status.Append(contents.StatusSuffix);
    ShowCentred(StatusRow, Yellow, Black, status.View());
}

enum class BarMove { NotAMove, Moved, Refused };

// Acts on a movement key; the invariant Selection = TopIndex + BarRow - 1
// holds before and after.
BarMove MoveBar(KeyCode key, std::int16_t count, std::int16_t& topIndex, std::uint8_t& barRow, std::uint8_t& selection)
{
    // The top entry that puts the last one on row 13: 30 entries give 18, so the rows show 18 to
    // 30. It is a valid entry number only from 13 entries up.
    const std::int16_t lastTop = static_cast<std::int16_t>(count - (WindowRows - 1));
    switch (key) {
    case KeyUp:
        if (selection <= 1) return BarMove::Refused;
        --selection;
        // The bar moves inside the window, but on row 1 the window scrolls instead: from top 5 and
        // selection 5, both become 4 and barRow stays 1.
        if (selection < topIndex)
            --topIndex;
        else
            --barRow;
        return BarMove::Moved;
    case KeyDown:
        if (selection >= count) return BarMove::Refused;
        ++selection;
        // Going from entry 13 to 14 with top 1 gives 14 - 1 = 13, more than 12, so the top becomes
        // 2 and the bar stays on row 13.
        if (selection - topIndex <= WindowRows - 1)
            ++barRow;
        else
            ++topIndex;
        return BarMove::Moved;
    case KeyHome:
        if (selection == 1) return BarMove::Refused;
        topIndex = 1;
        selection = 1;
        barRow = 1;
        return BarMove::Moved;
    case KeyEnd:
        // The window's position decides, not the bar's.
        if (topIndex == lastTop) return BarMove::Refused;
        topIndex = lastTop;
        selection = static_cast<std::uint8_t>(count);
        barRow = WindowRows;
        return BarMove::Moved;
    default: return BarMove::NotAMove;
    }
}

void OpenEntry(const ArticleEntry& entry)
{
    if (entry.Kind == ArticleKind::Composite)
        LoadCompositeArticle(*entry.Composite);
    else
        LoadArticle(entry.Range.First, entry.Range.Last);
    ViewArticle();
}

} // namespace

void DrawArticleWindow(std::int16_t topIndex, std::uint8_t barRow, std::uint8_t selection)
{
    BlankArea(RowsLeft, FirstRow, RowsRight, LastRow, Brown, Brown);
    for (std::uint8_t y = FirstRow; y <= LastRow; ++y)
        ShowText(TitleColumn, y, White, Brown, ArticleTitles[topIndex + y - FirstRow].View());

    const ArticleTitle& title = ArticleTitles[selection];
    String255 bar("  ");
    bar.Append(title.View());
    bar.Append(RepeatedChar(static_cast<std::uint8_t>(BarWidth - title.Size()), ' ').View());
    ShowText(RowsLeft, static_cast<std::uint8_t>(barRow + FirstRow - 1), Cyan, Black, bar.View());
}

void ArticleMenu(const IssueContents& contents)
{
    const std::int16_t count = static_cast<std::int16_t>(contents.Entries.size());
    CopyArticleTitles(contents);
    BindTextFile(IssueFile, contents.FileName);

    // Kept outside the loop so that the menu comes back from an article with the same window and
    // bar.
    std::int16_t topIndex = 1;
    std::uint8_t barRow = 1;
    std::uint8_t selection = 1;
    for (;;) {
        DrawMenuScreen(contents);
        DrawArticleWindow(topIndex, barRow, selection);
        do {
            LastKey = 0;
            if (KeyWaiting()) ReadKeyCode();
            switch (MoveBar(LastKey, count, topIndex, barRow, selection)) {
            case BarMove::Moved: DrawArticleWindow(topIndex, barRow, selection); break;
            case BarMove::Refused: ErrorBeep(); break;
            case BarMove::NotAMove: break;
            }
            ShowStatusLine(selection, contents);
        } while (LastKey != KeyEsc && LastKey != KeyEnter);

        if (LastKey == KeyEsc) {
            // RunIssueSelection ends when LastKey is KeyEsc, so the Esc that closes this menu must
            // not reach it.
            LastKey = 0;
            return;
        }
        OpenEntry(contents.Entries[selection - 1]);
        LastKey = 0;
    }
}
