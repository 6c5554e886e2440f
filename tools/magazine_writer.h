// The sample magazine: one text file per issue, written from the contents
// tables so that every entry of every issue reads as its own article.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "app/issues/issue_contents.h"

// The bytes of Issue's file: code page 437 text, CRLF after every line and a
// Ctrl-Z after the last, as many lines as the highest line any entry reads.
// The same issue always gives the same bytes.
std::string SampleIssueText(const IssueContents& issue);

// Writes the files of all fourteen issues into Directory, creating it. An
// issue file already there under another case is written over under its own
// name, so that no second file hides it from the reader. False when the
// directory or a file cannot be written.
bool WriteSampleMagazine(const std::filesystem::path& directory);

// The issue files in Directory, each name matched in any case, in name
// order; none when it does not exist.
std::vector<std::filesystem::path> IssueFilesIn(const std::filesystem::path& directory);
