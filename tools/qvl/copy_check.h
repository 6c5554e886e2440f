// qvl check: whether a copy of the magazine reads completely, issue file by
// issue file, and what stands in the way where it does not.
#pragma once

#include "app/issues/issue_contents.h"
#include "tools/qvl/command_line.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

struct IssueCheck {
    int Issue = 0;
    std::optional<std::string> Name;     // the name the reader opens; none: missing
    std::vector<std::string> OtherNames; // further names that match in another case
    std::string NotRegular;              // "a FIFO", "a directory"...; empty for a regular file
    std::string ReaderStop;              // the reader's run-time error on opening or reading it, if any
    std::string OpenError;               // the system's reason when a regular file does not open
    std::string CloseError;              // the system's reason when its close fails
    std::string ReadError;               // the system's reason when reading it through fails
    long long ReadErrorAt = 0;           // the byte at which that read failed
    long long ReadErrorLine = 0;         // the line it was in; 0: past the end of the text
    long long Lines = 0;                 // lines as the reader splits them (CR ends a line)
    int HighestRead = 0;                 // the highest line the contents read
    std::vector<int> ShortEntries;       // entries that read past the last line
    long long CarriageReturns = 0;
    long long BareLineFeeds = 0; // LF not right after a CR: text to the reader
    long long EarlyEndLine = 0;  // the line in which a Ctrl-Z ends the text before the file ends
    long long UnreadBytes = 0;   // bytes after that Ctrl-Z

    bool ReadsCompletely() const;
};

// Looks at Issue's file in the current folder as the reader would read it.
IssueCheck CheckIssue(const IssueContents& issue);
// What a reader of the copy should know about it, or "ok".
std::string Findings(const IssueCheck& check);

// No operands. Exit status 0 when every issue reads completely, else 1.
int CheckCommand(const ParsedArguments& arguments, std::ostream& out);
