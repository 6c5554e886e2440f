/*
 * Builds the two scripts behind the web site's search box: an index generated from the exported
 * magazine, and a fixed script that searches it in the browser. BuildGlyphFolds finds out how each
 * code is folded by probing FoldedWord and LineHolds; WordsOfLine cuts lines into words with that
 * table, and SearchIndexScript gathers the words with the numbers of the articles that hold them.
 * The index and the fixed script agree on a layout by position, so a change to one needs the
 * matching change in the other.
 */
#include "tools/qvl/search_index.h"

#include "platform/charsets/cp437.h"
#include "tools/qvl/magazine_search.h"
#include "tools/qvl/markup_text.h"
#include "tools/qvl/text_output.h"

#include <array>
#include <map>

namespace {

// How qvl search folds each code page 437 code, asked of qvl search itself so
// that the site can never fold otherwise.
struct GlyphFold {
    char32_t Small;
    // The form that a typed ASCII character matches, or the same as Small where no other one does.
    char32_t Plain;
};

std::array<GlyphFold, 256> BuildGlyphFolds()
{
    std::array<GlyphFold, 256> folds{};
    for (int code = 0; code < 256; ++code) {
        const std::string line(1, static_cast<char>(code));
        // front() needs a word that is not empty, so FoldedWord has to return at least one
        // character for each of the 256 codes.
        const char32_t small = FoldedWord(Utf8FromCp437(line)).front();
        char32_t plain = small;
        // Tries the 94 characters from ! to ~ on a line that holds just this glyph. One that
        // matches although its folded form differs from Small is taken as the plain form: for é, a
        // typed e that matches gives Plain e. If several match, the last one wins.
        for (char typed = '!'; typed <= '~'; ++typed) {
            const SearchWord word = FoldedWord(std::string(1, typed));
            if (word.front() != small && LineHolds(line, word)) plain = word.front();
        }
        folds[static_cast<std::size_t>(code)] = {small, plain};
    }
    return folds;
}

const std::array<GlyphFold, 256>& GlyphFolds()
{
    // Building takes up to 256 * 94 = 24064 probes, so the table is made on the first call and
    // kept; WordsOfLine asks for it on every line.
    static const std::array<GlyphFold, 256> folds = BuildGlyphFolds();
    return folds;
}

// Decides by the glyph shown, so any code that maps to U+0020 parts words, not just byte 32. The
// cast keeps codes from 128 up from turning negative where char is signed.
bool ShowsAsSpace(char byte) { return Cp437ToUnicode(static_cast<std::uint8_t>(byte)) == U' '; }

std::string Utf8Of(char32_t c)
{
    std::string text;
    AppendUtf8(text, c);
    return text;
}

// Runs in the browser on the positions of the index: an article is [page, issue, entry, title,
// issue line, lines], and a word is [small, articles, plain], with plain left out where it equals
// small. Terms come from the q parameter, and an article is a hit when it holds all of them. A
// term without white space is looked up in the words; a phrase spans several of them, so the
// articles' lines are folded and searched instead. Overlapping marks are cut: [0, 3] and [2, 5]
// are marked as 0 to 3 and 3 to 5.
constexpr std::string_view SearchScriptText =
    R"js(// The index page's search box: the articles that hold every word typed, as
// qvl search finds them, in the index that search-index.js defines.
"use strict";
(function () {
  var index = window.QuirevaleSearch;
  var form = document.getElementById("search");
  var box = document.getElementById("search-words");
  var results = document.getElementById("results");
  var summary = document.getElementById("results-summary");
  var list = document.getElementById("results-list");
  if (!index || !form || !box || !results || !summary || !list) return;

  // A typed word in the small letters that the index holds.
  function folded(word) {
    var out = "";
    for (var c of word) out += Object.prototype.hasOwnProperty.call(index.capitals, c) ? index.capitals[c] : c;
    return out;
  }

  // A character typed without an accent (plain ASCII) matches the plain form
  // of the indexed word, any other only the glyph itself.
  function holds(small, plain, word) {
    for (var start = 0; start + word.length <= small.length; ++start) {
      var k = 0;
      while (k < word.length) {
        var c = word.charCodeAt(k);
        if ((c < 0x80 ? plain : small).charCodeAt(start + k) !== c) break;
        ++k;
      }
      if (k === word.length) return true;
    }
    return false;
  }

  function articlesHolding(word) {
    var found = new Set();
    index.words.forEach(function (entry) {
      if (holds(entry[0], entry.length > 2 ? entry[2] : entry[0], word))
        entry[1].forEach(function (article) { found.add(article); });
    });
    return found;
  }

  // The words and "quoted phrases" typed; a phrase is one term, spaces and
  // all, as qvl search takes "a phrase".
  function terms(text) {
    var found = [];
    var pattern = /"([^"]*)"?|\u201C([^\u201D]*)\u201D?|([^\t\n\f\r "\u201C]+)/g;
    var match;
    while ((match = pattern.exec(text)) !== null) {
      var term = match[1] !== undefined ? match[1] : match[2] !== undefined ? match[2] : match[3];
      if (term !== "") found.push(term);
    }
    return found;
  }

  // A line of an article in the two forms the index holds its words in.
  var foldedLines = new Map();
  function foldedLine(a, n) {
    var key = a + ":" + n;
    if (!foldedLines.has(key)) {
      var small = "", plain = "";
      for (var c of index.articles[a][5][n]) {
        var fold = Object.prototype.hasOwnProperty.call(index.folds, c) ? index.folds[c] : null;
        small += fold ? fold[0] : c;
        plain += fold ? fold[1] : c;
      }
      foldedLines.set(key, [small, plain]);
    }
    return foldedLines.get(key);
  }

  // Where Word starts in a folded line at or after From, or -1.
  function placeOf(line, word, from) {
    for (var start = from; start + word.length <= line[0].length; ++start) {
      var k = 0;
      while (k < word.length) {
        var c = word.charCodeAt(k);
        if ((c < 0x80 ? line[1] : line[0]).charCodeAt(start + k) !== c) break;
        ++k;
      }
      if (k === word.length) return start;
    }
    return -1;
  }

  function articleHolds(a, word) {
    for (var n = 0; n < index.articles[a][5].length; ++n)
      if (placeOf(foldedLine(a, n), word, 0) >= 0) return true;
    return false;
  }

  // The article's first line that holds any of the words, with where each
  // of them stands in it.
  function firstLine(a, words) {
    for (var n = 0; n < index.articles[a][5].length; ++n) {
      var line = foldedLine(a, n), marks = [];
      words.forEach(function (word) {
        for (var at = placeOf(line, word, 0); at >= 0; at = placeOf(line, word, at + Math.max(1, word.length)))
          marks.push([at, at + word.length]);
      });
      if (marks.length) return { text: index.articles[a][5][n], marks: marks };
    }
    return null;
  }

  function search(text) {
    var words = terms(text);
    var folds = words.map(folded);
    var hits = [];
    if (words.length > 0) {
      var sets = folds.map(function (w) { return /[\t\n\f\r ]/.test(w) ? null : articlesHolding(w); });
      for (var a = 0; a < index.articles.length; ++a)
        if (folds.every(function (w, i) { return sets[i] ? sets[i].has(a) : articleHolds(a, w); })) hits.push(a);
    }
    return { words: words, folds: folds, hits: hits };
  }

  // The line as text, with each place a word stands in it marked.
  function lineWithMarks(found) {
    var line = document.createElement("span");
    line.className = "line";
    var marks = found.marks.sort(function (x, y) { return x[0] - y[0]; });
    var at = 0;
    marks.forEach(function (mark) {
      if (mark[1] <= at) return;
      var start = Math.max(at, mark[0]);
      if (start > at) line.appendChild(document.createTextNode(found.text.slice(at, start)));
      var marked = document.createElement("mark");
      marked.textContent = found.text.slice(start, mark[1]);
      line.appendChild(marked);
      at = mark[1];
    });
    if (at < found.text.length) line.appendChild(document.createTextNode(found.text.slice(at)));
    return line;
  }

  function show(text) {
    var found = search(text);
    while (list.firstChild) list.removeChild(list.firstChild);
    if (found.words.length === 0) {
      results.hidden = true;
      return;
    }
    var quoted = found.words.map(function (w) { return "\u201C" + w + "\u201D"; }).join(" ");
    summary.textContent = found.hits.length === 0 ? "No article holds " + quoted + "."
      : (found.hits.length === 1 ? "One article holds " : found.hits.length + " articles hold ") + quoted + ".";
    found.hits.forEach(function (a) {
      var article = index.articles[a];
      var item = document.createElement("li");
      var link = document.createElement("a");
      link.href = article[0];
      link.textContent = article[3];
      item.appendChild(link);
      item.appendChild(document.createTextNode(" \u2014 " + article[4] + ", article " + article[2]));
      var line = firstLine(a, found.folds);
      if (line) item.appendChild(lineWithMarks(line));
      list.appendChild(item);
    });
    results.hidden = false;
  }

  form.hidden = false;
  var query = new URLSearchParams(window.location.search).get("q");
  if (query !== null) {
    box.value = query;
    show(query);
  }
})();
)js";

} // namespace

std::vector<IndexedWord> WordsOfLine(std::string_view cp437)
{
    const std::array<GlyphFold, 256>& folds = GlyphFolds();
    std::vector<IndexedWord> words;
    for (std::size_t start = 0; start < cp437.size();) {
        if (ShowsAsSpace(cp437[start])) {
            ++start;
            continue;
        }
        IndexedWord word;
        std::size_t end = start;
        // Both forms get one character for each byte, so a place in Small is the same place in
        // Plain; the script compares the two at one index. The line "Été 1" gives été with the
        // plain form ete, then 1 with the plain form 1.
        for (; end < cp437.size() && !ShowsAsSpace(cp437[end]); ++end) {
            const GlyphFold& fold = folds[static_cast<std::uint8_t>(cp437[end])];
            AppendUtf8(word.Small, fold.Small);
            AppendUtf8(word.Plain, fold.Plain);
        }
        words.push_back(std::move(word));
        start = end;
    }
    return words;
}

std::vector<std::pair<char32_t, char32_t>> TypedCapitals()
{
    std::vector<std::pair<char32_t, char32_t>> capitals;
    for (char32_t c = 0x21; c <= 0xFFFF; ++c) {
        // Surrogates are halves of UTF-16 pairs and have no UTF-8 form of their own.
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        const SearchWord word = FoldedWord(Utf8Of(c));
        // Takes just the characters that fold to exactly one other character, because the script
        // replaces a typed character by looking it up on its own.
        if (word.size() == 1 && word.front() != c) capitals.emplace_back(c, word.front());
    }
    return capitals;
}

std::string SearchIndexScript(const ExportedMagazine& magazine)
{
    struct Postings {
        std::string Plain;
        std::vector<int> Articles;
    };
    // Keyed by the small form. The map's order puts the words out sorted by their UTF-8 bytes, so
    // the same magazine gives the same script.
    std::map<std::string, Postings> words;
    std::string articles;
    // Counts on across issues without a reset, as it is the article's place in the array and the
    // number the words refer to. It must go up once for each entry added to articles.
    int article = 0;
    for (const ExportedIssue& issue : magazine.Issues) {
        const std::string header = HeaderLine(*issue.Contents);
        for (const ExportedArticle& exported : issue.Articles) {
            articles += std::string(article ? ",\n" : "") + "[" +
                        ScriptString(PageName(issue.Contents->Number, exported.Entry, ".html")) + "," +
                        std::to_string(issue.Contents->Number) + "," + std::to_string(exported.Entry) + "," +
                        ScriptString(Utf8FromCp437(exported.Title)) + "," + ScriptString(header) + ",[";
            // The lines as the page shows them, for phrases and the line a result shows.
            for (std::size_t n = 0; n < exported.Lines.size(); ++n)
                articles += (n ? "," : "") + ScriptString(Utf8FromCp437(exported.Lines[n]));
            articles += "]]";
            for (const std::string& line : exported.Lines)
                for (IndexedWord& word : WordsOfLine(line)) {
                    Postings& postings = words[word.Small];
                    // An empty list marks a word seen for the first time, so Plain has to be
                    // stored before the number is added.
                    if (postings.Articles.empty()) postings.Plain = std::move(word.Plain);
                    // Articles are handled in rising order, so a look at the last number is enough
                    // to keep a word that occurs twice in article 4 from listing it twice.
                    if (postings.Articles.empty() || postings.Articles.back() != article)
                        postings.Articles.push_back(article);
                }
            ++article;
        }
    }

    std::string script = "// qvl export html: every article's words for the search box, folded as qvl search\n"
                         "// folds them, with the articles that hold each.\n"
                         "window.QuirevaleSearch = {\n\"capitals\": {";
    bool first = true;
    // These fold what the visitor types; the folds below serve the articles' lines, where a glyph
    // needs both of its forms.
    for (const auto& [capital, small] : TypedCapitals()) {
        script += std::string(first ? "" : ",") + ScriptString(Utf8Of(capital)) + ":" + ScriptString(Utf8Of(small));
        first = false;
    }
    script += "},\n\"folds\": {";
    // Each glyph that a line shows and qvl search folds: its small and its plain form.
    first = true;
    const std::array<GlyphFold, 256>& folds = GlyphFolds();
    for (int code = 0; code < 256; ++code) {
        const char32_t glyph = Cp437ToUnicode(static_cast<std::uint8_t>(code));
        const GlyphFold& fold = folds[static_cast<std::size_t>(code)];
        // The script takes a character it does not find in the folds as its own small and plain
        // form, so unchanged glyphs can be left out.
        if (fold.Small == glyph && fold.Plain == glyph) continue;
        script += std::string(first ? "" : ",") + ScriptString(Utf8Of(glyph)) + ":[" +
                  ScriptString(Utf8Of(fold.Small)) + "," + ScriptString(Utf8Of(fold.Plain)) + "]";
        first = false;
    }
    script += "},\n\"articles\": [\n" + articles + "],\n\"words\": [\n";
    first = true;
    for (const auto& [small, postings] : words) {
        script += std::string(first ? "" : ",\n") + "[" + ScriptString(small) + ",[";
        for (std::size_t i = 0; i < postings.Articles.size(); ++i)
            script += (i ? "," : "") + std::to_string(postings.Articles[i]);
        script += "]";
        // The third item is written just where it differs; the script falls back to the small form
        // when an entry has two.
        if (postings.Plain != small) script += "," + ScriptString(postings.Plain);
        script += "]";
        first = false;
    }
    return script + "]\n};\n";
}

std::string_view SearchScript() { return SearchScriptText; }
