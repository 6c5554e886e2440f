// Issue files and article buffers whose lines say where they came from, so
// that a test sees which file line landed in which slot or screen row.
#pragma once

#include "app/key_reader.h"

#include <string>
#include <string_view>

// The text of line N of a numbered file: "line N".
std::string NumberedLine(int n);
// Lines 1..Count of a numbered file, each with a CR LF end.
std::string NumberedLines(int count);

// The console and screen toolkit as the reader's start-up leaves them:
// headless, console colour black on black.
void StartHeadlessScreen();

// Slot K of ArticleLines as text.
std::string ArticleSlot(int k);
// Every slot, index 0 included, set to Text: a load must write each slot it shows.
void SpoilArticleLines(std::string_view text);
// Slots 1..Count hold "line 1".."line Count" and ArticleLineCount is Count.
void FillNumberedArticle(int count);

// Scripts a key by its KeyCode (256 + scan for an extended key), Times over.
void ScriptKeyCode(KeyCode key, int times = 1);

// N when row Y shows "line N" from column 6 (the viewer's text column), 0 when
// the row is blank there, -1 for anything else.
int LineNumberOnRow(int y);
