// Issue 5, "Poets' Corner": the contents table of QVL-05.TXT.
#pragma once

#include "app/issues/issue_contents.h"

// Titles, line ranges and composite articles of issue 5.
extern const IssueContents Issue05Contents;
