/*
 * Shows the fourteen issues as seven lines of text and opens the article menu of the one whose
 * letter is typed. The lines are put together from the catalogue at compile time, so at run time
 * they are only written out. RunIssueSelection redraws the screen on every pass, because a notice
 * or an article menu may have covered it, and then waits for a key in SelectionKey. LastKey alone
 * decides whether the loop ends.
 */
#include "app/issue_selection.h"

#include "app/article_menu.h"
#include "app/feedback.h"
#include "app/key_reader.h"
#include "app/pick_article_menu.h"
#include "platform/pc/console.h"
#include "platform/pc/ibm_colours.h"
#include "toolkit/screen_writing.h"

char SelectionKey = ' ';

namespace {

// The catalogue as a constant, so that the menu's rows are built at compile time.
constexpr auto IssueCatalogueData = BuildIssueCatalogue();

// Each entry has 10 characters before its theme, so a line is 10 + 24 + 10 + 17 = 61, which is
// IssueMenuRowLength, and the right entry starts at offset 34.
constexpr int LeftThemeField = 24;
constexpr int RightThemeField = 17;
// The whole screen is framed; the title and the footer stand on the frame.
constexpr std::uint8_t ScreenLeft = 1, ScreenTop = 1, ScreenRight = 80, ScreenBottom = 25;
constexpr std::uint8_t TitleRow = ScreenTop, FooterRow = ScreenBottom;
constexpr std::uint8_t FirstMenuRow = 7, MenuRowStep = 2; // rows 7, 9, ... 19

constexpr char EscChar = 27;

// "<A> #1  - Theme...": the issue number left-aligned in 2, the theme padded.
constexpr void AppendMenuEntry(FixedString<IssueMenuRowLength>& row, const IssueCatalogueEntry& issue, int themeField)
{
    row.Append('<');
    row.Append(issue.Letter);
    row.Append("> #");
    if (issue.IssueNumber >= 10) row.Append(static_cast<char>('0' + issue.IssueNumber / 10));
    row.Append(static_cast<char>('0' + issue.IssueNumber % 10));
    if (issue.IssueNumber < 10) row.Append(' ');
    row.Append(" - ");
    row.Append(issue.Theme);
    // A 14-character theme gets 10 spaces in the left field; one that fills its field gets none.
    for (int i = static_cast<int>(issue.Theme.size()); i < themeField; ++i)
        row.Append(' ');
}

constexpr std::array<FixedString<IssueMenuRowLength>, IssueMenuRowCount> BuildIssueMenuRows()
{
    std::array<FixedString<IssueMenuRowLength>, IssueMenuRowCount> rows{};
    for (int r = 0; r < IssueMenuRowCount; ++r) {
        AppendMenuEntry(rows[r], IssueCatalogueData[r], LeftThemeField);
        // Row 0 pairs A with H, and row 6 pairs G with N.
        AppendMenuEntry(rows[r], IssueCatalogueData[r + IssueMenuRowCount], RightThemeField);
    }
    return rows;
}

constexpr auto IssueMenuRowsData = BuildIssueMenuRows();
static_assert(IssueMenuRowsData[0].Size() == IssueMenuRowLength);
static_assert(IssueMenuRowsData[0].View().starts_with("<A> #1  - "));
static_assert(IssueMenuRowsData[0].View().substr(34).starts_with("<H> #8  - "));
static_assert(IssueMenuRowsData[2].View().substr(34).starts_with("<J> #10 - "));

// The letters must match the catalogue's size: RunIssueSelection turns 'A' to 'N' into indexes 0
// to 13 without another check.
bool InIssueKeys(char key) { return key == EscChar || (key >= 'A' && key <= 'N'); }

char UpperCase(char key) { return (key >= 'a' && key <= 'z') ? static_cast<char>(key - 'a' + 'A') : key; }

void DrawSelectionMenu()
{
    DrawFrame(ScreenLeft, ScreenTop, ScreenRight, ScreenBottom, Cyan, Black, DoubleLines);
    ShowCentred(TitleRow, White, Red, " Quirevale Magazine Selection ");
    for (int r = 1; r <= IssueMenuRowCount; ++r)
        ShowCentred(static_cast<std::uint8_t>(FirstMenuRow + MenuRowStep * (r - 1)), Yellow, Black,
                    IssueMenuRows[r - 1].View());
    ShowCentred(FooterRow, White, Green, " <Esc> Return to DOS ");
}

void WaitForSelectionKey()
{
    // A blank is not an accepted key, so the letter of the last choice cannot end this wait at
    // once.
    SelectionKey = ' ';
    while (!InIssueKeys(SelectionKey))
        if (KeyWaiting()) SelectionKey = UpperCase(static_cast<char>(ReadKeyChar()));
}

} // namespace

const std::array<FixedString<IssueMenuRowLength>, IssueMenuRowCount> IssueMenuRows = IssueMenuRowsData;

void RunIssueSelection()
{
    do {
        ClearScreen();
        LastKey = 0;
        DrawSelectionMenu();
        WaitForSelectionKey();
        if (SelectionKey == EscChar) {
            LastKey = KeyEsc;
        } else {
            const IssueCatalogueEntry& issue = IssueCatalogue[SelectionKey - 'A'];
            if (!FilePresent(issue.FileName))
                MissingIssueNotice(issue.IssueNumber);
            else if (issue.Menu == ArticleMenuKind::PickList)
                PickArticleMenu(*issue.Contents);
            else
                ArticleMenu(*issue.Contents);
        }
    } while (LastKey != KeyEsc);
}
