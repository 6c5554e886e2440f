// Issue 14, "Anniversary Issue": the contents table of QVL-14.TXT.
#pragma once

#include "app/issues/issue_contents.h"

// Titles and line ranges of issue 14.
extern const IssueContents Issue14Contents;
