// Issue 1, "Autumn Reading": the contents table of QVL-01.ASC.
#pragma once

#include "app/issues/issue_contents.h"

// Titles, line ranges and composite articles of issue 1.
extern const IssueContents Issue01Contents;
