// Issue 14's article menu: its titles in the toolkit's pick list on a shaded
// screen. The list starts on its first title at every showing.
#pragma once

#include "app/issues/issue_contents.h"

// Runs issue 14's menu; returns on Esc with LastKey 0.
void PickArticleMenu();
// The same over Contents (titles, header, file name, line ranges), for the
// issue catalogue; it gets issue 14's contents there.
void PickArticleMenu(const IssueContents& contents);
