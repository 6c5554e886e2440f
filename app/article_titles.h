// The titles of the current issue, as the article menus show them.
#pragma once

#include "app/issues/issue_contents.h"
#include "platform/pc/fixed_string.h"

#include <array>

using ArticleTitle = FixedString<70>;

// Entries 1..30 (index 0 unused). They lie back to back, 71 bytes each, so
// that a list reader can take them as one block of fixed-size strings.
extern std::array<ArticleTitle, MaxIssueEntries + 1> ArticleTitles;
static_assert(sizeof(ArticleTitle) == 71);
static_assert(sizeof(ArticleTitles) == 71 * (MaxIssueEntries + 1));

// Entries 1..N := the issue's titles, each cut to 70 characters. Entries
// above N keep what an earlier issue left there.
void CopyArticleTitles(const IssueContents& contents);
