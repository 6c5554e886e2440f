// What the reader's screens tell the user besides their own drawing: the
// error beep, the notice for a missing issue file, and the presence test
// that decides on the notice.
#pragma once

#include <cstdint>
#include <string_view>

// True when a directory entry of that name, of any kind, exists.
bool FilePresent(std::string_view name);
// The red notice for a missing issue file; returns after 3 seconds.
void MissingIssueNotice(std::uint8_t issueNumber);
// The two-tone beep for a move that is not possible.
void ErrorBeep();
