// qvl search: the articles of the present issues that hold every word.
#pragma once

#include "tools/qvl/command_line.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

// A word as the search compares it: lower-case characters.
using SearchWord = std::u32string;

// A word typed in UTF-8, folded for the search. Throws UsageError for an
// empty word or bytes that are not UTF-8.
SearchWord FoldedWord(std::string_view utf8);
// True when the code page 437 line holds Word, ignoring case; a letter typed
// without an accent also matches its accented forms (e matches é, è, ê, ë and
// É), one typed with an accent only itself in either case.
bool LineHolds(std::string_view cp437Line, const SearchWord& word);

struct SearchHit {
    int Issue;
    int Entry;
    int Line;         // of the article, 1-based, as qvl read numbers it
    std::string Text; // that line, code page 437
};

struct SearchResult {
    std::vector<SearchHit> Hits;
    std::vector<int> AbsentIssues;     // issues whose file is not there
    std::vector<std::string> Problems; // files that could not be read
};

// Every article of every present issue that holds all Words, with its first
// line that holds any of them.
SearchResult SearchMagazine(std::span<const SearchWord> words);

// Operands: WORD...; option --json. Writes through WriteOutput. Exit status
// 0 when something matched, 1 when nothing did.
int SearchCommand(const ParsedArguments& arguments);
