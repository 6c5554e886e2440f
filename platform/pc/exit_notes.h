// What the program tells the user on standard error on its way out, once the
// terminal is back: the file behind a run-time error and the system's reason,
// and a note about the whole run. Every host writes these on every way out.
#pragma once

#include <cstddef>
#include <string_view>

// The folder the issue files are read from, as the user named it; empty for
// the current one. File names in the notes are given within it.
void SetIssueFolder(std::string_view folder);
std::string_view IssueFolder();

// A line said on every way out.
void SetRunNote(std::string_view line);
// A line about the terminal (its type ran as another), said on every way out.
void SetTerminalNote(std::string_view line);
// The file a run-time error stopped at, and why.
void NoteFileFailure(std::string_view fileName, std::string_view reason);

// The lines to write, each with its line end; empty when there is nothing.
std::string_view ClosingNotes();
void ClearClosingNotes();

// Text from outside (a folder's name) as it can be shown safely: control
// bytes and DEL as \xNN, everything else as it is.
void AppendPrintable(std::string_view text, char* out, std::size_t capacity, std::size_t& length);
