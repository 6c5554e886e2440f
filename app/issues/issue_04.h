// Issue 4, "Science Fiction": the contents table of QVL-04.TXT.
#pragma once

#include "app/issues/issue_contents.h"

// Titles, line ranges and composite articles of issue 4.
extern const IssueContents Issue04Contents;
