// The windowed article menu of issues 1 to 13: 13 titles at a time, a
// highlight bar, Enter to read, Esc to go back.
#pragma once

#include "app/issues/issue_contents.h"

#include <cstdint>

// Runs the menu for one issue; returns on Esc with LastKey 0.
void ArticleMenu(const IssueContents& contents);
// Repaints the window from ArticleTitles: entries TopIndex.. on its 13 rows,
// the bar on window row BarRow over entry Selection.
void DrawArticleWindow(std::int16_t topIndex, std::uint8_t barRow, std::uint8_t selection);
