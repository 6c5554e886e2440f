/*
 * Checks that the search index splits and folds lines as expected, and that searching it agrees
 * with qvl search. IndexHolds repeats the script's matching rule in C++ over the words WordsOfLine
 * returns, and the sample test compares its answer with LineHolds for each line and search word.
 * The script itself is not run: its test only looks for pieces of text in it.
 */
#include "tools/qvl/search_index.h"

#include "app/issues/all_issues.h"
#include "platform/charsets/utf8.h"
#include "tools/qvl/article_text.h"
#include "tools/qvl/magazine_search.h"
#include "tools/qvl_fixture.h"

#include <gtest/gtest.h>
#include <map>

namespace {

namespace fs = std::filesystem;

// UTF-8 never has more code points than bytes, so the byte count is room enough; the resize then
// cuts to the decoded count. "ë" starts with two places and keeps one. Input that does not decode
// throws at value().
std::u32string Decoded(std::string_view utf8)
{
    std::u32string text(utf8.size(), U'\0');
    text.resize(DecodeUtf8(utf8, text).value());
    return text;
}

// The rule search.js applies to the index, here over one line: the typed
// word folded by the capitals, a plain ASCII character matched against a
// word's plain form, any other against its glyphs.
bool IndexHolds(const std::vector<IndexedWord>& lineWords, std::string_view typed)
{
    static const std::map<char32_t, char32_t> capitals = [] {
        std::map<char32_t, char32_t> map;
        for (const auto& [capital, small] : TypedCapitals())
            map[capital] = small;
        return map;
    }();
    std::u32string word;
    for (char32_t c : Decoded(typed))
        word += capitals.contains(c) ? capitals.at(c) : c;
    for (const IndexedWord& indexed : lineWords) {
        const std::u32string small = Decoded(indexed.Small), plain = Decoded(indexed.Plain);
        // The sum avoids small.size() - word.size(), which would wrap round for a typed word
        // longer than the indexed one. An empty typed word matches any line that has at least one
        // word.
        for (std::size_t start = 0; start + word.size() <= small.size(); ++start) {
            std::size_t k = 0;
            // Small and Plain must have equal numbers of code points, since one position indexes
            // both. For a line word "brontë" with plain form "bronte", typed "bronte" matches
            // through Plain, and typed "BRONTË" folds to "brontë" and matches its ë in Small.
            // Typed "brontë" does not match a line word "bronte".
            while (k < word.size() && (word[k] < 0x80 ? plain : small)[start + k] == word[k])
                ++k;
            if (k == word.size()) return true;
        }
    }
    return false;
}

// Words holds the expected Small and Plain of each word, in line order. A Line containing a NUL
// needs an explicit length, or the string would end there.
struct WordsCase {
    std::string Name;
    std::string Line; // code page 437
    std::vector<std::pair<std::string, std::string>> Words;
};

// GoogleTest finds this by argument type and prints the case's name instead of its raw bytes.
void PrintTo(const WordsCase& c, std::ostream* os) { *os << c.Name; }

class WordsOfLineSplits : public ::testing::TestWithParam<WordsCase> {};

TEST_P(WordsOfLineSplits, AtTheGlyphsThatShowAsSpaceAndFoldsEachWord)
{
    std::vector<std::pair<std::string, std::string>> words;
    for (const IndexedWord& word : WordsOfLine(GetParam().Line))
        words.emplace_back(word.Small, word.Plain);
    EXPECT_EQ(words, GetParam().Words);
}

// clang-format off
const WordsCase WordsCases[] = {
    {"Empty",          "",                          {}},
    {"Spaces",         "   ",                       {}},
    {"TwoWords",       "Winter Tea",                {{"winter", "winter"}, {"tea", "tea"}}},
    {"Punctuation",    "tea. (Brontes')",           {{"tea.", "tea."}, {"(brontes')", "(brontes')"}}},
    {"NulAnd255Split", std::string("a\0b\xFF" "c", 5), {{"a", "a"}, {"b", "b"}, {"c", "c"}}},
    {"Accents",        "Bront\x89 \x90LAN",         {{"brontë", "bronte"}, {"élan", "elan"}}},
    {"GreekCapital",   "\xE4=\xE5",                 {{"σ=σ", "σ=σ"}}},
    {"BoxAndControls", "\xC9\xCD\x01\x09",          {{"╔═☺○", "╔═☺○"}}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Lines, WordsOfLineSplits, ::testing::ValuesIn(WordsCases),
                         [](const ::testing::TestParamInfo<WordsCase>& test) { return test.param.Name; });

// at() throws for a missing capital, so an absent letter fails the test just as a wrong small
// letter does.
TEST(TypedCapitals, AreTheLettersQvlSearchFoldsAndNoOthers)
{
    std::map<char32_t, char32_t> capitals;
    for (const auto& [capital, small] : TypedCapitals())
        capitals[capital] = small;
    EXPECT_EQ(capitals.at(U'A'), U'a');
    EXPECT_EQ(capitals.at(U'Ë'), U'ë');
    EXPECT_EQ(capitals.at(U'À'), U'à');
    EXPECT_EQ(capitals.at(U'Σ'), U'σ');
    EXPECT_FALSE(capitals.contains(U'a'));
    EXPECT_FALSE(capitals.contains(U'×')); // not a letter, though among the Latin-1 capitals
    EXPECT_FALSE(capitals.contains(U'Δ')); // qvl search leaves it, so the site must too
}

// Whatever a word without spaces matches in a line, qvl search and the
// site's index find it alike: every line of the sample magazine against words
// plain, accented, in capitals, partial and of other glyphs.
TEST(SearchIndex, FindsInEveryLineOfTheSampleWhatQvlSearchFinds)
{
    // The articles are loaded from the current folder, so it must be the sample's during the loop.
    const fs::path previous = fs::current_path();
    fs::current_path(SampleMagazine());
    // None of these contains a space: the index holds separate words, so a match cannot run from
    // one word into the next.
    const std::vector<std::string> words = {"winter", "bronte", "brontë", "BRONTË",   "bjorn", "Björn", "ö", "e",
                                            "é",      "É",      "ç",      "FRANÇOIS", "ont",   "═",     "σ", "Σ",
                                            "ß",      "tea.",   "'s",     "À",        "δ",     "Δ",     "1", "·"};
    // Without this count the test would pass with nothing compared if no lines were loaded.
    int lines = 0;
    for (int number = 1; number <= IssueCount; ++number) {
        const IssueContents& issue = ContentsOfIssue(number);
        for (int entry = 1; entry <= static_cast<int>(issue.Entries.size()); ++entry)
            for (const std::string& line : LoadArticleText(issue, entry)) {
                ++lines;
                const std::vector<IndexedWord> lineWords = WordsOfLine(line);
                for (const std::string& word : words)
                    ASSERT_EQ(IndexHolds(lineWords, word), LineHolds(line, FoldedWord(word)))
                        << "issue " << number << " entry " << entry << ": \"" << GlyphsOf(line) << "\" / " << word;
            }
    }
    fs::current_path(previous);
    EXPECT_GT(lines, 10000);
}

TEST(SearchScript, ReadsTheIndexAndWritesResultsAsTextOnly)
{
    const std::string_view script = SearchScript();
    EXPECT_NE(script.find("window.QuirevaleSearch"), std::string_view::npos);
    EXPECT_NE(script.find("location.search"), std::string_view::npos);
    EXPECT_NE(script.find("textContent"), std::string_view::npos);
    // This is a plain substring search, so even a comment in the script that contains one of these
    // fails the test.
    for (std::string_view risky : {"innerHTML", "outerHTML", "insertAdjacentHTML", "document.write", "eval(", "fetch("})
        EXPECT_EQ(script.find(risky), std::string_view::npos) << risky;
}

} // namespace
