// The theme of each issue: shown on the issue selection menu and in the
// header of the issue's article menu.
#pragma once

#include <array>
#include <string_view>

// clang-format off
constexpr std::array<std::string_view, 14> IssueThemes = {
    "Autumn Reading",     // 1
    "Winter Classics",    // 2
    "Mystery Month",      // 3
    "Science Fiction",    // 4
    "Poets' Corner",      // 5
    "Summer Fiction",     // 6
    "Historical Tales",   // 7
    "Holiday Gifts",      // 8
    "First Novels",       // 9
    "Fantasy Realms",     // 10
    "Prize Winners",      // 11
    "Short Stories",      // 12
    "Book Clubs",         // 13
    "Anniversary Issue",  // 14
};
// clang-format on

constexpr bool ThemesFitTheirFields()
{
    for (std::string_view theme : IssueThemes)
        if (theme.size() < 9 || theme.size() > 17) return false;
    return true;
}
static_assert(ThemesFitTheirFields(), "themes are 9 to 17 characters");
