// qvl contents: the reader's tables of contents as aligned text or JSON.
#pragma once

#include "app/issues/issue_contents.h"
#include "tools/qvl/command_line.h"

#include <ostream>
#include <vector>

// Lines First..Last of the issue file, inclusive.
struct FileStretch {
    int First;
    int Last;
};

struct EntryDescription {
    int Entry; // 1-based
    ArticleKind Kind;
    int Lines;                          // the article's line count once the reader has loaded it
    std::vector<FileStretch> Stretches; // the file lines it copies, in order
};

// Entry (1-based) of Issue: what the reader's loader will make of it.
EntryDescription DescribeEntry(const IssueContents& issue, int entry);
// The highest file line that any entry of Issue reads, 0 for none.
int HighestLineRead(const IssueContents& issue);

// Operands: [ISSUE]; option --json.
int ContentsCommand(const ParsedArguments& arguments, std::ostream& out);
