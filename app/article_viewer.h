// The page viewer: 24 lines of the article buffer at a time, a key legend
// and a position indicator on row 25.
#pragma once

#include <cstdint>

constexpr std::int16_t PageRows = 24;
constexpr std::int16_t PageStep = 23; // consecutive pages share one line

// Shows the article in the buffer from its top until Esc; returns with
// LastKey 27 and the last page still on screen.
void ViewArticle();
// Rows 1-24 from buffer line Top.
void DrawArticlePage(std::int16_t top);
