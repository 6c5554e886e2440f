// The segment lists of the eleven Selected Shorts articles, kept in one table:
// issue 11's list first, then issue 10's and so on down to issue 1's.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "app/issues/issue_contents.h"

constexpr std::size_t SelectedShortsTripleCount = 158;

// All eleven lists, back to back.
extern const std::array<ArticleSegment, SelectedShortsTripleCount> SelectedShortsSegments;

// Shown while any Selected Shorts article loads.
constexpr std::string_view SelectedShortsNotice = " Looking For Selected Shorts ";

// Count triples of the table starting at triple FirstTriple (1-based).
template <int FirstTriple, int Count>
requires(FirstTriple >= 1 && Count >= 1 &&
         FirstTriple - 1 + Count <=
             static_cast<int>(SelectedShortsTripleCount)) constexpr std::span<const ArticleSegment> SelectedShortsOf()
{
    return std::span<const ArticleSegment>(SelectedShortsSegments).subspan(FirstTriple - 1, Count);
}
