// Loading an article's lines from the issue file into the line buffer. The
// whole article is read first; paging then works on the buffer alone.
#pragma once

#include "app/issues/issue_contents.h"
#include "platform/pc/dos_files.h"
#include "platform/pc/fixed_string.h"

#include <array>
#include <cstdint>

constexpr std::int16_t MaxArticleLines = 665; // the longest article, exactly
constexpr std::int16_t MinArticleLines = 25;  // the viewer needs a page and one more
constexpr std::size_t ArticleLineLength = 70;
constexpr std::size_t SkippedLineLength = 80;

using ArticleLine = FixedString<ArticleLineLength>;

// Slots 1..ArticleLineCount are the article; index 0 is unused, so slot
// numbers are the line numbers the viewer shows.
extern std::array<ArticleLine, MaxArticleLines + 1> ArticleLines;
extern std::int16_t ArticleLineCount;

// The current issue's file: bound by the article menus, open only inside a load.
extern TextFile IssueFile;

// Lines First..Last of IssueFile into the buffer, under the loading notice.
// Lines past the end of the file are empty; past 665 lines nothing is copied.
void LoadArticle(std::int16_t first, std::int16_t last);
// A short article is filled up to 25 lines with empty ones.
void FillShortArticle();
// An article assembled from stretches of IssueFile, read in one pass.
void LoadCompositeArticle(const CompositeArticle& composite);
