// Text put into the pages that qvl export writes: escaped for HTML and XHTML
// text and attributes, and for the string literals of a script.
#pragma once

#include <string>
#include <string_view>

// UTF-8 text as HTML or XHTML character data or a quoted attribute value:
// & < > " ' as references, and anything XML does not allow in a document
// (control codes other than tab and line feed, a lone carriage return,
// U+FFFE, U+FFFF, malformed UTF-8) as U+FFFD, so that any text keeps the page
// well-formed.
std::string MarkupText(std::string_view utf8);

// UTF-8 text as a double-quoted script string literal of plain ASCII: every
// character outside printable ASCII as \uXXXX (U+2028 and U+2029 included),
// and " \ < > & escaped, so that the literal can neither end early nor close
// a script element or open a comment, whatever the text.
std::string ScriptString(std::string_view utf8);

// Code page 437 bytes as markup text, each byte as the glyph the reader shows.
std::string MarkupFromCp437(std::string_view cp437);
