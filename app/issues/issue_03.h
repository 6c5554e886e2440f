// Issue 3, "Mystery Month": the contents table of QVL-03.TXT.
#pragma once

#include "app/issues/issue_contents.h"

// Titles, line ranges and composite articles of issue 3.
extern const IssueContents Issue03Contents;
