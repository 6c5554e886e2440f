// The issue selection menu's loop, over the issue catalogue.
#pragma once

#include "app/issues/issue_catalogue.h"
#include "platform/pc/fixed_string.h"

#include <array>

constexpr int IssueMenuRowCount = 7;
constexpr int IssueMenuRowLength = 61;

// The seven lines of the selection menu: issue r and issue r + 7 side by side.
extern const std::array<FixedString<IssueMenuRowLength>, IssueMenuRowCount> IssueMenuRows;
// The key taken by the selection wait.
extern char SelectionKey;

// The selection menu until Esc: each letter A-N opens its issue's article
// menu, or the notice when the issue's file is missing.
void RunIssueSelection();
