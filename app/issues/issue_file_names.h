// The file of each issue in the current directory: "QVL-", the number in two
// digits, and ".TXT"; issue 1 alone ends in ".ASC". The contents records and
// the issue catalogue both take their names from here.
#pragma once

#include <array>
#include <string_view>

// clang-format off
constexpr std::array<std::string_view, 14> IssueFileNames = {
    "QVL-01.ASC",
    "QVL-02.TXT",
    "QVL-03.TXT",
    "QVL-04.TXT",
    "QVL-05.TXT",
    "QVL-06.TXT",
    "QVL-07.TXT",
    "QVL-08.TXT",
    "QVL-09.TXT",
    "QVL-10.TXT",
    "QVL-11.TXT",
    "QVL-12.TXT",
    "QVL-13.TXT",
    "QVL-14.TXT",
};
// clang-format on

constexpr bool FileNamesFollowTheRule()
{
    for (std::size_t i = 0; i < IssueFileNames.size(); ++i) {
        const std::string_view name = IssueFileNames[i];
        const int number = static_cast<int>(i) + 1;
        if (name.size() != 10 || !name.starts_with("QVL-")) return false;
        if (name[4] != '0' + number / 10 || name[5] != '0' + number % 10) return false;
        if (name.substr(6) != (number == 1 ? ".ASC" : ".TXT")) return false;
    }
    return true;
}
static_assert(FileNamesFollowTheRule(), "QVL-01.ASC, then QVL-02.TXT to QVL-14.TXT");

// The file name of issue Number, 1 to 14.
constexpr std::string_view IssueFileName(int number) { return IssueFileNames[static_cast<std::size_t>(number - 1)]; }
