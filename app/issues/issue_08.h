// Issue 8, "Holiday Gifts": the contents table of QVL-08.TXT.
#pragma once

#include "app/issues/issue_contents.h"

// Titles, line ranges and composite articles of issue 8.
extern const IssueContents Issue08Contents;
