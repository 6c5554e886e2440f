// Text as qvl prints it: code page 437 bytes as UTF-8, JSON strings, columns
// and lists of numbers.
#pragma once

// Code page 437 text as UTF-8 (Utf8FromCp437), and one character appended
// as UTF-8 (AppendUtf8), come from the character sets.
#include "platform/charsets/cp437.h"

#include <string>
#include <string_view>
#include <vector>
// Text from the command line as it can be shown in a message: its well-formed
// characters as they are, but controls and bytes that are not UTF-8 as \xNN.
std::string PrintableUtf8(std::string_view text);
// UTF-8 text as a quoted JSON string.
std::string JsonQuoted(std::string_view utf8);
// How many characters (code points) UTF-8 text shows.
std::size_t ShownWidth(std::string_view utf8);
// Text padded with spaces on the right to Width characters.
std::string PadRight(std::string_view utf8, std::size_t width);
// Text padded with spaces on the left to Width characters.
std::string PadLeft(std::string_view utf8, std::size_t width);
// Ascending numbers with runs joined: "3, 5-9, 12".
std::string NumberList(const std::vector<int>& ascending);
