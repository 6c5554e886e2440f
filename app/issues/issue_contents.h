// The table of contents that the reader carries for each issue: titles, and
// where each article's lines lie in the issue file. Constant data only.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// First and last line of a plain article, 1-based, inclusive.
struct LineRange {
    std::int16_t First;
    std::int16_t Last;
};

// One stretch of a composite article: Skip lines are dropped from the current
// position, then Last - First + 1 lines are copied. First itself is only a
// record of where the stretch was meant to start; the loader never compares it.
struct ArticleSegment {
    std::int16_t Skip;
    std::int16_t First;
    std::int16_t Last;
};

// The file lines a segment copies when the copy before it ended just before
// line Position (1 at the start of the file): its skip counts from there,
// whatever First records, and a skip below zero skips nothing. Last is
// First - 1 when the segment copies nothing; the next segment reaches on
// from Last + 1.
struct SegmentLines {
    int First;
    int Last;
};

constexpr SegmentLines LinesReached(const ArticleSegment& segment, int position)
{
    const int first = position + (segment.Skip > 0 ? segment.Skip : 0);
    const int count = segment.Last >= segment.First ? segment.Last - segment.First + 1 : 0;
    return {first, first + count - 1};
}

static_assert(LinesReached({3, 40, 42}, 10).First == 13 && LinesReached({3, 40, 42}, 10).Last == 15,
              "the skip counts from the position, not from the recorded first line");
static_assert(LinesReached({-5, 1, 2}, 7).First == 7, "a negative skip skips nothing");
static_assert(LinesReached({2, 9, 8}, 1).Last == 2, "a segment whose last line is before its first copies nothing");

struct CompositeArticle {
    std::string_view Notice;                  // empty: the screen stays blank while loading
    std::span<const ArticleSegment> Segments; // read in one pass from the start of the file
    bool FillUp;                              // fill a short result up to 25 lines
};

// Calls Visit(first, last) for each stretch of file lines that Composite
// copies, in reading order; a segment that copies nothing gives none.
template <class Visit> constexpr void ForEachStretchRead(const CompositeArticle& composite, Visit visit)
{
    int position = 1;
    for (const ArticleSegment& segment : composite.Segments) {
        const SegmentLines lines = LinesReached(segment, position);
        if (lines.Last >= lines.First) visit(lines.First, lines.Last);
        position = lines.Last + 1;
    }
}

enum class ArticleKind : std::uint8_t { Plain, Composite };

struct ArticleEntry {
    std::string_view Title;
    ArticleKind Kind;
    LineRange Range;                   // plain entries
    const CompositeArticle* Composite; // composite entries
};

struct IssueContents {
    std::uint8_t Number;
    std::string_view FileName;
    std::string_view HeaderText;
    std::span<const ArticleEntry> Entries;
    std::string_view StatusSuffix; // " of NN "
};

constexpr int MaxIssueEntries = 30;
