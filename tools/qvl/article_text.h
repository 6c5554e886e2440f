// An article as the reader loads it, through the reader's own loaders running
// on the headless virtual PC; and qvl read, which prints it.
#pragma once

#include "app/issues/issue_contents.h"
#include "platform/pc/program.h"
#include "tools/qvl/command_line.h"

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// Starts the headless virtual PC that the loaders draw their notice on.
// LoadArticleText starts it itself when it is not running.
void StartLoaderMachine();

// Entry (1-based) of Issue as the reader puts it into its line buffer: one
// code page 437 string per line, as many lines as the reader's line count.
// Throws CommandFailure (status 2) when the file is not there or the reader
// would stop with a run-time error.
std::vector<std::string> LoadArticleText(const IssueContents& issue, int entry);

// The reader's run-time error on File in words, with the message it wrote
// ("Runtime error NNN at SSSS:OOOO.").
std::string RunTimeErrorInWords(const RunTimeError& error, std::string_view message, const std::string& file);

// Operands: ISSUE ENTRY.
int ReadCommand(const ParsedArguments& arguments, std::ostream& out);
