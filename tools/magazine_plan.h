// Which entry of an issue writes each line of the sample magazine's issue file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/issues/issue_contents.h"

enum class LineUse : std::uint8_t { Unread, Plain, Composite };

struct LineOwner {
    LineUse Use = LineUse::Unread;
    std::size_t Entry = 0;
};

struct Stretch {
    int First;
    int Last;
};

// The stretches a composite reads, as the loader reaches them: each skip
// counts from where the previous copy ended.
std::vector<Stretch> StretchesRead(const CompositeArticle& composite);

// Lines 1..N of the issue (index 0 unused) and who writes each, N the highest
// line any entry reads. Where two readers share a line, the plain article
// wins, and a range that starts later takes over the lines it shares with an
// earlier one; a composite takes a long enough run inside a plain article.
std::vector<LineOwner> PlanLines(const IssueContents& issue);
