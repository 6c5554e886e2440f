// The contents of all fourteen issues, by issue number.
#pragma once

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
#include "app/issues/issue_contents.h"
#include "app/issues/issue_file_names.h"
#include "app/issues/issue_themes.h"

#include <array>

constexpr int IssueCount = 14;

// Issue k's record is entry k - 1: the order gives the issue numbers.
// clang-format off
inline constexpr std::array<const IssueContents*, IssueCount> AllIssueContents = {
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
static_assert(IssueFileNames.size() == IssueCount && IssueThemes.size() == IssueCount);

// The contents record of issue IssueNumber, 1 to IssueCount.
const IssueContents& ContentsOfIssue(int issueNumber);
