// Issue 2, "Winter Classics": the contents table of QVL-02.TXT.
#pragma once

#include "app/issues/issue_contents.h"

// Titles, line ranges and composite articles of issue 2.
extern const IssueContents Issue02Contents;
