// Compile-time texts and checks that every issue unit shares, so that each
// record's header and status suffix follow one rule and carry no hand-kept
// numbers.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "app/issues/issue_contents.h"
#include "app/issues/issue_file_names.h"
#include "app/issues/issue_themes.h"

// clang-format off
template <std::size_t Count>
    requires(Count >= 1 && Count <= 99)
inline constexpr std::array<char, 7> StatusSuffixChars = {
    ' ', 'o', 'f', ' ', static_cast<char>('0' + Count / 10), static_cast<char>('0' + Count % 10), ' ',
};
// clang-format on

// " of NN " for an issue of Count entries, the count as two digits.
template <std::size_t Count> constexpr std::string_view StatusSuffixOf()
{
    return std::string_view(StatusSuffixChars<Count>.data(), StatusSuffixChars<Count>.size());
}

// Whether Header is " Quirevale #", the issue number, Separator, the issue's
// theme and one space.
constexpr bool FollowsHeaderRule(std::string_view header, int number, std::string_view separator)
{
    constexpr std::string_view Lead = " Quirevale #";
    if (number < 1 || number > static_cast<int>(IssueThemes.size())) return false;
    const char digits[2] = {static_cast<char>('0' + number / 10), static_cast<char>('0' + number % 10)};
    const std::string_view numberText = number < 10 ? std::string_view(digits + 1, 1) : std::string_view(digits, 2);
    const std::string_view theme = IssueThemes[static_cast<std::size_t>(number - 1)];

    if (!header.starts_with(Lead)) return false;
    header.remove_prefix(Lead.size());
    if (!header.starts_with(numberText)) return false;
    header.remove_prefix(numberText.size());
    if (!header.starts_with(separator)) return false;
    header.remove_prefix(separator.size());
    if (!header.starts_with(theme)) return false;
    header.remove_prefix(theme.size());
    return header == " ";
}

// Length of the longest title among Entries.
constexpr std::size_t LongestTitle(std::span<const ArticleEntry> entries)
{
    std::size_t longest = 0;
    for (const ArticleEntry& entry : entries)
        if (entry.Title.size() > longest) longest = entry.Title.size();
    return longest;
}

// Whether every entry is a plain line range with no composite definition.
constexpr bool AllPlain(std::span<const ArticleEntry> entries)
{
    for (const ArticleEntry& entry : entries)
        if (entry.Kind != ArticleKind::Plain || entry.Composite != nullptr) return false;
    return true;
}
