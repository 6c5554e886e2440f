// The contents of all fourteen issues, by issue number.
#include "app/issues/all_issues.h"

#include <iterator>

#include "app/issues/issue_01.h"
#include "app/issues/issue_02.h"
#include "app/issues/issue_03.h"
#include "app/issues/issue_04.h"
#include "app/issues/issue_05.h"
#include "app/issues/issue_06.h"
#include "app/issues/issue_07.h"
#include "app/issues/issue_08.h"
#include "app/issues/issue_09.h"
#include "app/issues/issue_10.h"
#include "app/issues/issue_11.h"
#include "app/issues/issue_12.h"
#include "app/issues/issue_13.h"
#include "app/issues/issue_14.h"

namespace {

// clang-format off
constexpr const IssueContents* AllIssues[] = {
    &Issue01Contents,
    &Issue02Contents,
    &Issue03Contents,
    &Issue04Contents,
    &Issue05Contents,
    &Issue06Contents,
    &Issue07Contents,
    &Issue08Contents,
    &Issue09Contents,
    &Issue10Contents,
    &Issue11Contents,
    &Issue12Contents,
    &Issue13Contents,
    &Issue14Contents,
};
// clang-format on
static_assert(std::size(AllIssues) == IssueCount);

}  // namespace

const IssueContents& ContentsOfIssue(int issueNumber)
{
    return *AllIssues[issueNumber - 1];
}
