#include "app/issue_selection.h"

#include "app/issue_themes.h"
#include "app/key_reader.h"
#include "app/number_text.h"
#include "app/title_screen.h"
#include "platform/console.h"
#include "platform/dos_files.h"
#include "platform/program.h"
#include "platform/speaker.h"
#include "toolkit/cursor_control.h"
#include "toolkit/screen_writing.h"

char SelectionKey = ' ';

namespace {

constexpr int LeftThemeField = 24;
constexpr int RightThemeField = 17;
constexpr std::uint8_t FirstMenuRow = 7; // rows 7, 9, ... 19

constexpr std::string_view IssueFileNames[IssueCount] = {
    "QVL-01.ASC", "QVL-02.TXT", "QVL-03.TXT", "QVL-04.TXT", "QVL-05.TXT", "QVL-06.TXT", "QVL-07.TXT",
    "QVL-08.TXT", "QVL-09.TXT", "QVL-10.TXT", "QVL-11.TXT", "QVL-12.TXT", "QVL-13.TXT", "QVL-14.TXT",
};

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

constexpr std::array<IssueCatalogueEntry, IssueCount> BuildIssueCatalogue()
{
    std::array<IssueCatalogueEntry, IssueCount> catalogue{};
    for (int i = 0; i < IssueCount; ++i)
        catalogue[i] = {static_cast<char>('A' + i), static_cast<std::uint8_t>(i + 1), IssueThemes[i],
                        IssueFileNames[i], nullptr};
    return catalogue;
}

constexpr auto IssueMenuRowsData = BuildIssueMenuRows();
static_assert(IssueMenuRowsData[0].Size() == IssueMenuRowLength);
static_assert(IssueMenuRowsData[0].View().starts_with("<A> #1  - "));
static_assert(IssueMenuRowsData[0].View().substr(34).starts_with("<H> #8  - "));
static_assert(IssueMenuRowsData[2].View().substr(34).starts_with("<J> #10 - "));

bool InIssueKeys(char key) { return key == 27 || (key >= 'A' && key <= 'N'); }

char UpperCase(char key) { return (key >= 'a' && key <= 'z') ? static_cast<char>(key - 'a' + 'A') : key; }

void StartUp()
{
    StartConsole();
    InitScreenWriting();
    InitCursorControl();
    HideTextCursor();
    SetConsoleForeground(0);
    SetConsoleBackground(0);
    ClearScreen();
    ShowTitleScreen();
}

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

const std::array<IssueCatalogueEntry, IssueCount> IssueCatalogue = BuildIssueCatalogue();
const std::array<FixedString<IssueMenuRowLength>, IssueMenuRowCount> IssueMenuRows = IssueMenuRowsData;

void RunReader()
{
    StartUp();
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
            else if (issue.ArticleMenu != nullptr) issue.ArticleMenu();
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
