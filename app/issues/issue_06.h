// Issue 6, "Summer Fiction": the contents table of QVL-06.TXT.
#pragma once

#include "app/issues/issue_contents.h"

// Titles, line ranges and composite articles of issue 6.
extern const IssueContents Issue06Contents;
