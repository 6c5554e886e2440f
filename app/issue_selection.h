// The main program: start-up, the issue selection menu, shut-down; and the
// small routines the reader's screens share.
#pragma once

#include "app/issue_contents.h"
#include "app/issues/all_issues.h"
#include "platform/fixed_string.h"

#include <array>
#include <cstdint>
#include <string_view>

constexpr int IssueMenuRowCount = 7;
constexpr int IssueMenuRowLength = 61;

// Runs an issue's article menu over its contents.
using ArticleMenuProc = void (*)(const IssueContents& contents);

struct IssueCatalogueEntry {
    char Letter;
    std::uint8_t IssueNumber;
    std::string_view Theme;
    std::string_view FileName;
    ArticleMenuProc ArticleMenu;
    const IssueContents* Contents;
};

extern const std::array<IssueCatalogueEntry, IssueCount> IssueCatalogue;
// The seven lines of the selection menu: issue r and issue r + 7 side by side.
extern const std::array<FixedString<IssueMenuRowLength>, IssueMenuRowCount> IssueMenuRows;
// The key taken by the selection wait.
extern char SelectionKey;

// Runs the whole program: start-up, title screen, selection loop, shut-down.
[[noreturn]] void RunReader();
// The start-up before the title screen: every service in its order, the
// cursor hidden, the screen cleared to black.
void StartServices();

// True when a directory entry of that name, of any kind, exists.
bool FilePresent(std::string_view name);
// The red notice for a missing issue file; returns after 3 seconds.
void MissingIssueNotice(std::uint8_t issueNumber);
// The two-tone beep for a move that is not possible.
void ErrorBeep();
