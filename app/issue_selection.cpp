#include "app/issue_selection.h"

#include "app/article_menu.h"
#include "app/pick_article_menu.h"
#include "app/issue_themes.h"
#include "app/issues/issue_01.h"
#include "app/issues/issue_02.h"
#include "app/issues/issue_03.h"
#include "app/issues/issue_04.h"
#include "app/issues/issue_05.h"
#include "app/issues/issue_06.h"
#include "app/issues/issue_07.h"
#include "app/issues/issue_08.h"
#include "app/issues/issue_09.h"
#include "app/issues/issue_10.h"
#include "app/issues/issue_11.h"
#include "app/issues/issue_12.h"
#include "app/issues/issue_13.h"
#include "app/issues/issue_14.h"
#include "app/key_reader.h"
#include "app/number_text.h"
#include "app/title_screen.h"
#include "platform/console.h"
#include "platform/dos_files.h"
#include "platform/program.h"
#include "platform/speaker.h"
#include "toolkit/command_keys.h"
#include "toolkit/cursor_control.h"
#include "toolkit/pick_list.h"
#include "toolkit/screen_writing.h"

char SelectionKey = ' ';

namespace {

constexpr int LeftThemeField = 24;
constexpr int RightThemeField = 17;
constexpr std::uint8_t FirstMenuRow = 7; // rows 7, 9, ... 19

// "<A> #1  - Theme...": the issue number left-aligned in 2, the theme padded.
constexpr void AppendMenuEntry(FixedString<IssueMenuRowLength>& row, int issue, int themeField)
{
    row.Append('<');
    row.Append(static_cast<char>('A' + issue - 1));
    row.Append("> #");
    if (issue >= 10) row.Append(static_cast<char>('0' + issue / 10));
    row.Append(static_cast<char>('0' + issue % 10));
    if (issue < 10) row.Append(' ');
    row.Append(" - ");
    const std::string_view theme = IssueThemes[issue - 1];
    row.Append(theme);
    for (int i = static_cast<int>(theme.size()); i < themeField; ++i) row.Append(' ');
}

constexpr std::array<FixedString<IssueMenuRowLength>, IssueMenuRowCount> BuildIssueMenuRows()
{
    std::array<FixedString<IssueMenuRowLength>, IssueMenuRowCount> rows{};
    for (int r = 1; r <= IssueMenuRowCount; ++r) {
        AppendMenuEntry(rows[r - 1], r, LeftThemeField);
        AppendMenuEntry(rows[r - 1], r + 7, RightThemeField);
    }
    return rows;
}

constexpr auto IssueMenuRowsData = BuildIssueMenuRows();
static_assert(IssueMenuRowsData[0].Size() == IssueMenuRowLength);
static_assert(IssueMenuRowsData[0].View().starts_with("<A> #1  - "));
static_assert(IssueMenuRowsData[0].View().substr(34).starts_with("<H> #8  - "));
static_assert(IssueMenuRowsData[2].View().substr(34).starts_with("<J> #10 - "));

bool InIssueKeys(char key) { return key == 27 || (key >= 'A' && key <= 'N'); }

char UpperCase(char key) { return (key >= 'a' && key <= 'z') ? static_cast<char>(key - 'a' + 'A') : key; }

void DrawSelectionMenu()
{
    DrawFrame(1, 1, 80, 25, 3, 0, 2);
    ShowCentred(1, 15, 4, " Quirevale Magazine Selection ");
    for (int r = 1; r <= IssueMenuRowCount; ++r)
        ShowCentred(static_cast<std::uint8_t>(FirstMenuRow + 2 * (r - 1)), 14, 0, IssueMenuRows[r - 1].View());
    ShowCentred(25, 15, 2, " <Esc> Return to DOS ");
}

void WaitForSelectionKey()
{
    SelectionKey = ' ';
    while (!InIssueKeys(SelectionKey))
        if (KeyWaiting()) SelectionKey = UpperCase(static_cast<char>(ReadKeyChar()));
}

[[noreturn]] void ShutDown()
{
    SetConsoleForeground(7);
    ShowTextCursor();
    ClearScreen();
    EndProgram(0);
}

} // namespace

// clang-format off
const std::array<IssueCatalogueEntry, IssueCount> IssueCatalogue = {{
    {'A',  1, IssueThemes[0],  "QVL-01.ASC", ArticleMenu,     &Issue01Contents},
    {'B',  2, IssueThemes[1],  "QVL-02.TXT", ArticleMenu,     &Issue02Contents},
    {'C',  3, IssueThemes[2],  "QVL-03.TXT", ArticleMenu,     &Issue03Contents},
    {'D',  4, IssueThemes[3],  "QVL-04.TXT", ArticleMenu,     &Issue04Contents},
    {'E',  5, IssueThemes[4],  "QVL-05.TXT", ArticleMenu,     &Issue05Contents},
    {'F',  6, IssueThemes[5],  "QVL-06.TXT", ArticleMenu,     &Issue06Contents},
    {'G',  7, IssueThemes[6],  "QVL-07.TXT", ArticleMenu,     &Issue07Contents},
    {'H',  8, IssueThemes[7],  "QVL-08.TXT", ArticleMenu,     &Issue08Contents},
    {'I',  9, IssueThemes[8],  "QVL-09.TXT", ArticleMenu,     &Issue09Contents},
    {'J', 10, IssueThemes[9],  "QVL-10.TXT", ArticleMenu,     &Issue10Contents},
    {'K', 11, IssueThemes[10], "QVL-11.TXT", ArticleMenu,     &Issue11Contents},
    {'L', 12, IssueThemes[11], "QVL-12.TXT", ArticleMenu,     &Issue12Contents},
    {'M', 13, IssueThemes[12], "QVL-13.TXT", ArticleMenu,     &Issue13Contents},
    {'N', 14, IssueThemes[13], "QVL-14.TXT", PickArticleMenu, &Issue14Contents},
}};
// clang-format on
const std::array<FixedString<IssueMenuRowLength>, IssueMenuRowCount> IssueMenuRows = IssueMenuRowsData;

void StartServices()
{
    StartConsole();
    InitScreenWriting();
    InitInput();
    InitCursorControl();
    ResetPickListSettings();
    HideTextCursor();
    SetConsoleForeground(0);
    SetConsoleBackground(0);
    ClearScreen();
}

void RunReader()
{
    StartServices();
    ShowTitleScreen();
    do {
        ClearScreen();
        LastKey = 0;
        DrawSelectionMenu();
        WaitForSelectionKey();
        if (SelectionKey == 27) {
            LastKey = KeyEsc;
        } else {
            const IssueCatalogueEntry& issue = IssueCatalogue[SelectionKey - 'A'];
            if (!FilePresent(issue.FileName)) MissingIssueNotice(issue.IssueNumber);
            else issue.ArticleMenu(*issue.Contents);
        }
    } while (LastKey != KeyEsc);
    ShutDown();
}

bool FilePresent(std::string_view name)
{
    FindFirstEntry(name, 63);
    return SearchResult == 0;
}

void MissingIssueNotice(std::uint8_t issueNumber)
{
    DrawFilledFrame(10, 15, 70, 19, 15, 4, 2);
    String255 text(" Quirevale #");
    text.Append(NumberToText(issueNumber).View());
    text.Append(" not in default directory ");
    ShowCentred(17, 15, 4, text.View());
    WaitMilliseconds(3000);
}

void ErrorBeep()
{
    ToneOn(800);
    WaitMilliseconds(150);
    ToneOn(600);
    WaitMilliseconds(100);
    ToneOff();
}
