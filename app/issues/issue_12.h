// Issue 12, "Short Stories": the contents table of QVL-12.TXT.
#pragma once

#include "app/issues/issue_contents.h"

// Titles and line ranges of issue 12.
extern const IssueContents Issue12Contents;
