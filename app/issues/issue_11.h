// Issue 11, "Prize Winners": the contents table of QVL-11.TXT.
#pragma once

#include "app/issues/issue_contents.h"

// Titles, line ranges and composite articles of issue 11.
extern const IssueContents Issue11Contents;
