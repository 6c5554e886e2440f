// Issue 13, "Book Clubs": the contents table of QVL-13.TXT.
#pragma once

#include "app/issues/issue_contents.h"

// Titles and line ranges of issue 13.
extern const IssueContents Issue13Contents;
