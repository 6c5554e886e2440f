/*
 * Picks the text for a window too small for the page by trying three wordings, from full sentences
 * down to a terse pair. SizeNoticeFor formats all three first, then has Wrap lay each one's
 * paragraphs into a single SizeNotice, whose Count carries the position from one paragraph to the
 * next. The first wording that fits whole is returned; if none does, a single truncated line is.
 */
#include "platform/terminal/size_notice.h"

#include "platform/pc/video_adapter.h"

#include <cstdio>
#include <string_view>

namespace {

using Paragraph = FixedString<160>;

// Wraps Text into Notice from its current end; false when it runs out of
// lines or would have to break a word.
bool Wrap(std::string_view text, int width, int rows, SizeNotice& notice)
{
    // Capped at 80 because that is what one entry of Lines holds, however wide the window.
    const std::size_t limit = static_cast<std::size_t>(width < 80 ? width : 80);
    while (!text.empty()) {
        if (notice.Count == rows || notice.Count == SizeNoticeMaxLines) return false;
        std::size_t take = text.size();
        if (take > limit) {
            // The search includes index limit itself, since the space there is not printed: at
            // width 15, "Make the window wider, ..." breaks at index 15 and "Make the window"
            // fills the line exactly.
            take = text.rfind(' ', limit);
            if (take == std::string_view::npos || take == 0) return false;
        }
        notice.Lines[static_cast<std::size_t>(notice.Count++)].Assign(text.substr(0, take));
        text.remove_prefix(take);
        // Drops the space broken at, so that the next line starts with a word.
        while (!text.empty() && text.front() == ' ')
            text.remove_prefix(1);
    }
    return true;
}

} // namespace

SizeNotice SizeNoticeFor(int columns, int rows)
{
    const bool shortRows = rows < TextRows, shortColumns = columns < TextColumns;
    char how[64];
    char count[96];
    if (shortRows && shortColumns)
        std::snprintf(count, sizeof count, "%d %s taller and %d %s wider", TextRows - rows,
                      TextRows - rows == 1 ? "row" : "rows", TextColumns - columns,
                      TextColumns - columns == 1 ? "column" : "columns");
    else if (shortRows)
        std::snprintf(count, sizeof count, "%d %s taller", TextRows - rows, TextRows - rows == 1 ? "row" : "rows");
    else
        std::snprintf(count, sizeof count, "%d %s wider", TextColumns - columns,
                      TextColumns - columns == 1 ? "column" : "columns");
    // The two shorter wordings use this form without numbers; only the longest spends room on the
    // counts.
    std::snprintf(how, sizeof how, "%s",
                  shortRows && shortColumns ? "taller and wider"
                  : shortRows               ? "taller"
                                            : "wider");

    // Longest first; the first that fits is shown. An empty paragraph is a blank line.
    std::array<std::array<Paragraph, 3>, 3> wordings{};
    char line[160];
    std::snprintf(line, sizeof line, "Quirevale needs a terminal of %dx%d or more; this one is %dx%d.", TextColumns,
                  TextRows, columns, rows);
    wordings[0][0].Assign(line);
    std::snprintf(line, sizeof line, "Make the window %s to go on reading, or press Ctrl-C to leave.", count);
    wordings[0][2].Assign(line);
    std::snprintf(line, sizeof line, "Quirevale needs %dx%d; this one is %dx%d.", TextColumns, TextRows, columns, rows);
    wordings[1][0].Assign(line);
    std::snprintf(line, sizeof line, "Make the window %s, or press Ctrl-C to leave.", how);
    wordings[1][1].Assign(line);
    std::snprintf(line, sizeof line, "Needs %dx%d, has %dx%d.", TextColumns, TextRows, columns, rows);
    wordings[2][0].Assign(line);
    std::snprintf(line, sizeof line, "Make the window %s, or Ctrl-C to leave.", how);
    wordings[2][1].Assign(line);

    // At least 1, as a negative width would turn huge in the casts to size_t.
    const int width = columns < 1 ? 1 : columns;
    for (std::size_t w = 0; w < wordings.size(); ++w) {
        // Started afresh for each wording, because a failed Wrap leaves the lines it had already
        // added.
        SizeNotice notice;
        bool fits = true;
        for (std::size_t p = 0; p < 3 && fits; ++p) {
            // Only the longest wording has a gap here. The empty third paragraph of the others
            // adds no line, as Wrap returns true at once for empty text.
            const bool blankLine = p == 1 && w == 0;
            if (blankLine) {
                if (notice.Count == rows)
                    fits = false;
                else
                    ++notice.Count;
            } else {
                fits = Wrap(wordings[w][p].View(), width, rows, notice);
            }
        }
        if (fits) return notice;
    }
    // Too small for any wording: the shortest, cut to the window.
    SizeNotice cut;
    const std::string_view shortest = wordings[2][0].View();
    cut.Lines[0].Assign(shortest.substr(0, static_cast<std::size_t>(width)));
    // With no rows, Count stays 0 and the notice has no lines.
    cut.Count = rows > 0 ? 1 : 0;
    return cut;
}
