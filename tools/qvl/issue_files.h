// The issue files of the current folder as the reader finds them: the same
// case-insensitive names, and words for what can be wrong with them.
#pragma once

#include "app/issues/issue_contents.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The name under which the reader opens Issue's file: the exact name when it
// exists, else the first entry of the folder that matches it in any case.
std::optional<std::string> PresentFileName(const IssueContents& issue);
// Every entry of the folder whose name matches Wanted in any case.
std::vector<std::string> NamesMatching(std::string_view wanted);
// What the entry Name is when it is not a regular file (links followed):
// "a directory", "a FIFO", "a dangling link", "a symlink loop"...; empty for
// a regular file.
std::string NonRegularKind(const std::string& name);
// The words for a DOS error number, as in "file not found".
std::string DosErrorText(int number);
