// The web site's search: an index of every article's words, folded as qvl
// search folds them, written as a script (a page opened from a file may load
// a script but not fetch data), and the script that searches it.
#pragma once

#include "tools/qvl/magazine_copy.h"

#include <string>
#include <string_view>
#include <vector>

// A word of an article as the index holds it: its glyphs in lower case, and
// the same with each accented letter as its plain one (qvl search matches a
// letter typed without an accent against that form).
struct IndexedWord {
    std::string Small; // UTF-8
    std::string Plain; // UTF-8, as long in characters as Small
};

// The words of a code page 437 line: the runs between the glyphs that show
// as a space (a word typed for qvl search holds none of those, so whatever it
// matches lies inside one of them).
std::vector<IndexedWord> WordsOfLine(std::string_view cp437);

// The capitals that qvl search folds to small letters in a typed word, each
// with its small letter.
std::vector<std::pair<char32_t, char32_t>> TypedCapitals();

// search-index.js: defines QuirevaleSearch, with the capitals to fold, the
// glyphs to fold, every article present (its page, issue, entry, title,
// issue line and lines) and every word with the articles that hold it.
std::string SearchIndexScript(const ExportedMagazine& magazine);

// search.js: the index page's search box and the ?q= of its address.
std::string_view SearchScript();
