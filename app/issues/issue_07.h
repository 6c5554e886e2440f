// Issue 7, "Historical Tales": the contents table of QVL-07.TXT.
#pragma once

#include "app/issues/issue_contents.h"

// Titles, line ranges and composite articles of issue 7.
extern const IssueContents Issue07Contents;
