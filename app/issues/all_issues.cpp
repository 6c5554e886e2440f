// The contents of all fourteen issues, by issue number.
#include "app/issues/all_issues.h"

const IssueContents& ContentsOfIssue(int issueNumber)
{
    return *AllIssueContents[static_cast<std::size_t>(issueNumber - 1)];
}
