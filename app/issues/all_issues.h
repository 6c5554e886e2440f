// The contents of all fourteen issues, by issue number.
#pragma once

#include "app/issue_contents.h"

constexpr int IssueCount = 14;

// The contents record of issue IssueNumber, 1 to IssueCount.
const IssueContents& ContentsOfIssue(int issueNumber);
