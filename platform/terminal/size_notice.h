// The notice shown instead of the page while the window is smaller than it:
// what the reader needs, what it has, and what to do, worded to fit the
// window down to 20x5.
#pragma once

#include "platform/pc/fixed_string.h"

#include <array>

constexpr int SizeNoticeMaxLines = 8;

struct SizeNotice {
    std::array<FixedString<80>, SizeNoticeMaxLines> Lines{};
    int Count = 0;
};

// The notice for a window of Columns x Rows, wrapped at word boundaries to
// at most Columns cells a line and Rows lines (fewer where they cannot hold
// it: then the shortest wording, cut).
SizeNotice SizeNoticeFor(int columns, int rows);
