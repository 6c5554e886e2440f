/*
 * Defines the catalogue that the menus read from a table built at compile time, where a wrong
 * first or last letter or file name, or a wrong menu for issue 14, stops the build.
 */
#include "app/issues/issue_catalogue.h"

namespace {

constexpr auto IssueCatalogueData = BuildIssueCatalogue();
static_assert(IssueCatalogueData.front().Letter == 'A' && IssueCatalogueData.back().Letter == 'N');
static_assert(IssueCatalogueData[0].FileName == "QVL-01.ASC" && IssueCatalogueData[13].FileName == "QVL-14.TXT");
static_assert(IssueCatalogueData[13].Contents == &Issue14Contents);
static_assert(IssueCatalogueData[13].Menu == ArticleMenuKind::PickList &&
              IssueCatalogueData[12].Menu == ArticleMenuKind::Windowed);

} // namespace

const std::array<IssueCatalogueEntry, IssueCount> IssueCatalogue = IssueCatalogueData;
