// The issue catalogue: each issue's letter on the selection menu, its
// number, theme, file name, the kind of its article menu and its contents,
// all following from its place in the tables of themes, file names and
// contents.
#pragma once

#include "app/issues/all_issues.h"
#include "app/issues/issue_contents.h"
#include "app/issues/issue_file_names.h"
#include "app/issues/issue_themes.h"

#include <array>
#include <cstdint>
#include <string_view>

// Issues 1 to 13 have the windowed article menu, issue 14 the pick list.
enum class ArticleMenuKind : std::uint8_t { Windowed, PickList };
constexpr int PickListIssue = 14;

struct IssueCatalogueEntry {
    char Letter;
    std::uint8_t IssueNumber;
    std::string_view Theme;
    std::string_view FileName;
    ArticleMenuKind Menu;
    const IssueContents* Contents;
};

constexpr std::array<IssueCatalogueEntry, IssueCount> BuildIssueCatalogue()
{
    std::array<IssueCatalogueEntry, IssueCount> catalogue{};
    for (int number = 1; number <= IssueCount; ++number) {
        const std::size_t at = static_cast<std::size_t>(number - 1);
        catalogue[at] = {
            static_cast<char>('A' + number - 1),
            static_cast<std::uint8_t>(number),
            IssueThemes[at],
            IssueFileName(number),
            number == PickListIssue ? ArticleMenuKind::PickList : ArticleMenuKind::Windowed,
            AllIssueContents[at],
        };
    }
    return catalogue;
}

extern const std::array<IssueCatalogueEntry, IssueCount> IssueCatalogue;
