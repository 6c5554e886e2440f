// Issue 10, "Fantasy Realms": the contents table of QVL-10.TXT.
#pragma once

#include "app/issues/issue_contents.h"

// Titles, line ranges and composite articles of issue 10.
extern const IssueContents Issue10Contents;
