// Issue 9, "First Novels": the contents table of QVL-09.TXT.
#pragma once

#include "app/issues/issue_contents.h"

// Titles, line ranges and composite articles of issue 9.
extern const IssueContents Issue09Contents;
