// The issue catalogue and the issue selection menu's loop.
#pragma once

#include "app/issues/all_issues.h"
#include "app/issues/issue_contents.h"
#include "platform/pc/fixed_string.h"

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

// The selection menu until Esc: each letter A-N opens its issue's article
// menu, or the notice when the issue's file is missing.
void RunIssueSelection();
