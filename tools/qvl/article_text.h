// An article as the reader loads it, through the reader's own loaders running
// on the headless virtual PC; and qvl read, which prints it.
#pragma once

#include "app/issues/issue_contents.h"
#include "platform/pc/program.h"
#include "tools/qvl/command_line.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Sixteen bytes of text, as the searches scan it.
using Bytes16 = std::uint8_t __attribute__((vector_size(16)));

// The places of Bytes that are not zero, one bit each.
#if defined(__SSE2__)
inline unsigned NonZeroPlaces(Bytes16 bytes)
{
    return static_cast<unsigned>(_mm_movemask_epi8(reinterpret_cast<__m128i>(bytes)));
}
#else
inline unsigned NonZeroPlaces(Bytes16 bytes)
{
    unsigned places = 0;
    for (int k = 0; k < 16; ++k)
        places |= (bytes[k] != 0 ? 1U : 0U) << k;
    return places;
}
#endif

// Starts the headless virtual PC that the loaders draw their notice on.
// LoadArticleText starts it itself when it is not running.
void StartLoaderMachine();

// Entry (1-based) of Issue as the reader puts it into its line buffer: one
// code page 437 string per line, as many lines as the reader's line count.
// Throws CommandFailure (status 2) when the file is not there or the reader
// would stop with a run-time error.
std::vector<std::string> LoadArticleText(const IssueContents& issue, int entry);

// An issue file's lines as the reader's loaders read them, each as the line
// buffer holds it (70 characters at most), read in one pass up to the last
// line any of its entries takes: what the search and the export read every
// article from, instead of a load per article.
struct IssueText {
    std::string_view Bytes;            // the file, read into Room
    std::vector<std::uint32_t> Starts; // of line N at N - 1
    std::vector<std::uint8_t> Lengths; // as the line buffer holds it
    std::unique_ptr<char[]> Room;      // kept for the next file
    std::size_t RoomSize = 0;
    int LineCount() const { return static_cast<int>(Starts.size()); }
    // Line N (1-based); a line past the text's end is empty, as the loaders read it.
    std::string_view Line(int n) const
    {
        if (n < 1 || n > LineCount()) return {};
        const auto i = static_cast<std::size_t>(n - 1);
        return std::string_view(Bytes).substr(Starts[i], Lengths[i]);
    }
};

// Into Text, whose room is used again; its lines split unless Split is
// false (SplitIssueText then splits them). Throws CommandFailure as
// LoadArticleText does.
void ReadIssueText(const IssueContents& issue, IssueText& text, bool split = true);
// The same for a file found already, under Name (PresentFileName's).
void ReadIssueText(const IssueContents& issue, const std::string& name, IssueText& text, bool split = true);
void SplitIssueText(const IssueContents& issue, IssueText& text);

// Calls Visit(n) with the file line number of each line Entry puts into the
// reader's line buffer, in order (at most 665; the empty lines a short
// article is filled up with left out).
template <class Visit> void ForEachArticleLine(const ArticleEntry& entry, Visit visit)
{
    constexpr int Most = 665;
    int copied = 0;
    const auto stretch = [&](int first, int last) {
        for (int n = first; n <= last && copied < Most; ++n, ++copied)
            visit(n);
    };
    if (entry.Kind == ArticleKind::Composite)
        ForEachStretchRead(*entry.Composite, stretch);
    else
        stretch(entry.Range.First, entry.Range.Last);
}

// Entry (1-based) of the issue as LoadArticleText gives it, from Text.
std::vector<std::string> ArticleTextOf(const IssueText& text, const IssueContents& issue, int entry);

// The reader's run-time error on File in words, with the message it wrote
// ("Runtime error NNN at SSSS:OOOO.").
std::string RunTimeErrorInWords(const RunTimeError& error, std::string_view message, const std::string& file);

// Operands: ISSUE ENTRY.
int ReadCommand(const ParsedArguments& arguments, std::ostream& out);
