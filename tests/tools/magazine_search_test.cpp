/*
 * Checks the word search at three levels: a folded word against one line, SearchMagazine over the
 * issue files of the current folder, and the output and exit status of qvl search. Typed UTF-8
 * words go through FoldedWord, and hits are compared with fixed lists or with what LoadArticleText
 * gives for the same article. SearchMagazine is given words and no folder, so the tests that call
 * it move the process to the folder and back, while those that run the program pass it with -C.
 * One table of cases serves single lines and a whole issue file alike.
 */
#include "tools/qvl/magazine_search.h"

#include "app/issues/all_issues.h"
#include "support/issue_fixture.h"
#include "tools/qvl/article_text.h"
#include "tools/qvl_fixture.h"

#include <algorithm>
#include <cctype>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

struct HoldsCase {
    const char* Name;
    std::string Line; // code page 437
    std::string Word; // UTF-8, as typed
    bool Holds;
};

// GoogleTest finds this by argument-dependent lookup and prints the case by its name, not as the
// raw bytes of the struct.
void PrintTo(const HoldsCase& c, std::ostream* os) { *os << c.Name; }

class LineHoldsWord : public ::testing::TestWithParam<HoldsCase> {};

TEST_P(LineHoldsWord, IgnoresCaseAndMatchesAccentsThroughCodePage437)
{
    const HoldsCase& c = GetParam();
    // Only the word is folded here; the line goes in as its code page 437 bytes. Case is ignored
    // both ways, but accents one way: bronte finds Bront\x89, while brontë does not find Bronte.
    EXPECT_EQ(LineHolds(c.Line, FoldedWord(c.Word)), c.Holds) << c.Word;
}

// 0x89 is ë, 0x90 É, 0x82 é, 0xA4 ñ, 0xA5 Ñ, 0x8E Ä, 0x84 ä.
// clang-format off
const HoldsCase HoldsCases[] = {
    {"LowerWordInCapitals", "A WINTER'S TALE", "winter", true},
    {"CapitalWordInLowerCase", "a winter's tale", "WINTER", true},
    {"DifferentWordMisses", "a winter's tale", "wintry", false},
    {"AccentFindsItself", "Wuthering, by Emily Bront\x89", "brontë", true},
    {"AccentedCapitalFindsAccent", "Wuthering, by Emily Bront\x89", "BRONTË", true},
    {"PlainLetterFindsAccent", "Wuthering, by Emily Bront\x89", "bronte", true},
    {"OtherAccentMisses", "Wuthering, by Emily Bront\x89", "brontè", false},
    {"AccentMissesPlainLetter", "Emily Bronte", "brontë", false},
    {"LowerAccentFindsAccentedCapital", "\x90mile Zola", "émile", true},
    {"PlainLetterFindsAccentedCapital", "\x90mile Zola", "emile", true},
    {"AccentedCapitalWordFindsLowerCase", "\x82mile Zola", "ÉMILE", true},
    {"CapitalTildeFindsLowerCase", "La Ca\xA4" "ada", "CAÑADA", true},
    {"LowerTildeFindsCapital", "LA CA\xA5" "ADA", "cañada", true},
    {"LowerUmlautFindsCapitalAtTheStart", "\x8E" "rger", "ärger", true},
    {"QuotedWordsWithinALine", "frost fair", "frost fair", true},
    {"QuotedWordsNeedTheirSpacing", "frost  fair", "frost fair", false},
    {"WordLongerThanTheLine", "short", "shorter", false},
    {"BlankCodesAreSpaces", std::string("frost\xFF" "fair \0 wind", 15), "frost fair", true},
    {"NulIsABlank", std::string("frost\0fair", 10), "frost fair", true},
    {"CaseBitAloneMatchesNothing", "a `quoted` word", "@quoted@", false},
    {"SignsMatchThemselves", "mail @home@ now", "@HOME@", true},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Words, LineHoldsWord, ::testing::ValuesIn(HoldsCases),
                         [](const auto& test) { return std::string(test.param.Name); });

TEST(FoldedWord, RefusesEmptyWordsAndBytesThatAreNotUtf8)
{
    EXPECT_THROW(FoldedWord(""), UsageError);
    EXPECT_THROW(FoldedWord("bront\xEB"), UsageError); // Latin-1, not UTF-8
    EXPECT_THROW(FoldedWord("\xC3"), UsageError);
}

// Only the shortest form of a character is UTF-8: an overlong form or a
// surrogate would otherwise fold into a character the word never held.
TEST(FoldedWord, RefusesOverlongFormsAndSurrogatesShowingTheirBytes)
{
    struct Case {
        std::string Word;
        std::string Message;
    };
    const Case cases[] = {
        {"\xC1\xA1", "the word \"\\xC1\\xA1\" is not UTF-8 text"},                    // an overlong 'a'
        {"bront\xE0\x81\xA5", "the word \"bront\\xE0\\x81\\xA5\" is not UTF-8 text"}, // an overlong 'e'
        {"\xED\xA0\x80", "the word \"\\xED\\xA0\\x80\" is not UTF-8 text"},           // a surrogate
        {"\xC3", "the word \"\\xC3\" is not UTF-8 text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Message);
        // EXPECT_THROW could not see the message, so the exception is caught here. The message
        // must show the refused bytes as backslash escapes: the two bytes C1 A1 come out as the
        // eight characters \xC1\xA1, and the ASCII letters in front of a bad byte stay as typed.
        try {
            FoldedWord(c.Word);
            ADD_FAILURE() << "taken";
        } catch (const UsageError& error) {
            EXPECT_EQ(error.Message, c.Message);
        }
    }
}

// The sample magazine as the current folder.
class SearchSample : public ::testing::Test {
  protected:
    void SetUp() override { fs::current_path(SampleMagazine()); }
    // The current folder belongs to the whole process: left unrestored, the tests after this one
    // would run in the sample magazine.
    void TearDown() override { fs::current_path(Previous); }
    // Set while the fixture is constructed, which is before SetUp changes the folder.
    fs::path Previous = fs::current_path();
};

// The longest word of an article's line, as a search would be typed.
std::string LongestWord(const std::string& line)
{
    std::string longest, word;
    // The added blank ends a word that runs up to the end of the line; without it the winter of "a
    // winter" would never reach the comparison below.
    for (char c : line + " ") {
        // In the C locale a byte above 127 is no letter, so Bront\x89 gives Bront: the result is
        // plain ASCII, which FoldedWord can take as UTF-8.
        if (std::isalpha(static_cast<unsigned char>(c)))
            word += c;
        else {
            if (word.size() > longest.size()) longest = word;
            word.clear();
        }
    }
    return longest;
}

TEST_F(SearchSample, FindsEachArticleByAWordOfItsOwn)
{
    for (int issue = 1; issue <= IssueCount; issue += 4) {
        const IssueContents& contents = ContentsOfIssue(issue);
        for (int entry = 1; entry <= static_cast<int>(contents.Entries.size()); entry += 6) {
            const std::vector<std::string> lines = LoadArticleText(contents, entry);
            int lineNumber = 0;
            std::string word;
            // Stops at the first line whose longest word has six letters or more. lineNumber
            // counts from 1, as SearchHit::Line does, and so runs one ahead of i.
            for (std::size_t i = 0; i < lines.size() && word.size() < 6; ++i) {
                word = LongestWord(lines[i]);
                lineNumber = static_cast<int>(i) + 1;
            }
            ASSERT_GE(word.size(), 6u) << "issue " << issue << " entry " << entry;

            const std::vector<SearchWord> words{FoldedWord(word)};
            const SearchResult result = SearchMagazine(words);
            const auto hit = std::find_if(result.Hits.begin(), result.Hits.end(),
                                          [&](const SearchHit& h) { return h.Issue == issue && h.Entry == entry; });
            ASSERT_NE(hit, result.Hits.end()) << word << " in issue " << issue << " entry " << entry;
            EXPECT_LE(hit->Line, lineNumber);
            EXPECT_EQ(hit->Text, lines[hit->Line - 1]);
            EXPECT_TRUE(LineHolds(hit->Text, words[0]));
            // With the check above this makes Line the first line that holds the word, not just
            // one of them.
            for (int earlier = 1; earlier < hit->Line; ++earlier)
                EXPECT_FALSE(LineHolds(lines[earlier - 1], words[0]));
        }
    }
}

TEST_F(SearchSample, CapitalsFindTheSameArticles)
{
    const std::vector<SearchWord> small{FoldedWord("winter")}, capitals{FoldedWord("WINTER")};
    const SearchResult a = SearchMagazine(small), b = SearchMagazine(capitals);
    // Two empty results would agree with each other and prove nothing.
    ASSERT_FALSE(a.Hits.empty());
    ASSERT_EQ(a.Hits.size(), b.Hits.size());
    for (std::size_t i = 0; i < a.Hits.size(); ++i) {
        EXPECT_EQ(a.Hits[i].Issue, b.Hits[i].Issue);
        EXPECT_EQ(a.Hits[i].Entry, b.Hits[i].Entry);
        EXPECT_EQ(a.Hits[i].Line, b.Hits[i].Line);
    }
}

// Issue 12 alone: entry 1 is lines 1-27, entry 2 lines 29-97, entry 3 lines 120-155.
std::string IssueTwelveWith(const std::vector<std::pair<int, std::string>>& replaced)
{
    std::string text;
    for (int n = 1; n <= 160; ++n) {
        std::string line = NumberedLine(n);
        for (const auto& [at, words] : replaced)
            if (at == n) line = words;
        text += line + "\r\n";
    }
    return text;
}

struct SearchCase {
    std::string Name;
    std::vector<std::string> Words;
    int Status;
    std::vector<std::pair<int, int>> Hits; // entry, article line
};

void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.Name; }

class SearchFixture : public ::testing::TestWithParam<SearchCase> {};

TEST_P(SearchFixture, ListsTheArticlesThatHoldEveryWord)
{
    const SearchCase& c = GetParam();
    const TempFolder folder;
    folder.Write("QVL-12.TXT",
                 IssueTwelveWith({{5, "an apple a day"}, {20, "and a pear"}, {40, "apple pie"}, {130, "Pear tart"}}));
    std::vector<std::string> arguments{"-C", folder.Path().string(), "search"};
    arguments.insert(arguments.end(), c.Words.begin(), c.Words.end());
    const ProgramResult result = RunQvl(arguments);
    EXPECT_EQ(result.Status, c.Status) << result.Err;

    std::vector<std::pair<int, int>> hits;
    const std::vector<std::string> rows = LinesOf(result.Out);
    for (std::size_t row = 1; row < rows.size(); ++row) {
        EXPECT_EQ(std::stoi(rows[row].substr(0, 5)), 12);
        // find gives the first of the three blanks, and 2 on is the last of them, so the five
        // characters taken from there lie under " line": a number set flush right under the
        // heading ends in them. stoi skips the blanks in front.
        const std::size_t lineAt = rows[0].find("   line") + 2; // the numbers end under "line"
        hits.emplace_back(std::stoi(rows[row].substr(7, 5)), std::stoi(rows[row].substr(lineAt, 5)));
    }
    EXPECT_EQ(hits, c.Hits) << result.Out;
    // Only issue 12 is there, and the search says so.
    EXPECT_NE(result.Err.find("searched 1 of 14 issues; no file for issues 1-11, 13-14"), std::string::npos)
        << result.Err;
}

// clang-format off
const SearchCase SearchCases[] = {
    {"OneWord", {"apple"}, 0, {{1, 5}, {2, 12}}},
    {"EveryWordMustBeThere", {"apple", "pear"}, 0, {{1, 5}}},
    {"FirstLineWithAnyWord", {"pear", "apple"}, 0, {{1, 5}}},
    {"CapitalInTheText", {"pear"}, 0, {{1, 20}, {3, 11}}},
    {"NothingFound", {"plum"}, 1, {}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Words, SearchFixture, ::testing::ValuesIn(SearchCases),
                         [](const auto& test) { return test.param.Name; });

// Lines the line buffer cuts, a lone LF, a Ctrl-Z: the search must find
// what the reader's own load of each article shows, and no more.
TEST(SearchFixtureEdges, AgreesWithTheReadersOwnLoadOfEachArticle)
{
    const TempFolder folder;
    folder.Write("QVL-12.TXT", IssueTwelveWith({{3, std::string(66, '-') + "apple pie"},
                                                {8, "fig\nkiwi"},
                                                {10, "pear and apple"},
                                                {30, std::string(70, 'x') + "plum"},
                                                {35, "Plum tart"},
                                                {36, std::string(62, '.') + " kiwi pe"},
                                                {125, "date\x1A"},
                                                {140, "grape"}}));
    const fs::path previous = fs::current_path();
    fs::current_path(folder.Path());
    const IssueContents& issue = ContentsOfIssue(12);
    const std::vector<std::vector<std::string>> searches{{"apple"}, {"pear"},          {"kiwi"},  {"plum"}, {"grape"},
                                                         {"date"},  {"kiwi", "apple"}, {"xplum"}, {"pe"}};
    for (const std::vector<std::string>& typed : searches) {
        std::vector<SearchWord> words;
        for (const std::string& word : typed)
            words.push_back(FoldedWord(word));
        std::vector<std::pair<int, int>> expected;
        for (int entry = 1; entry <= 3; ++entry) {
            const std::vector<std::string> lines = LoadArticleText(issue, entry);
            // 0 stands for no line yet, which is free to use as lines count from 1.
            int first = 0;
            bool all = true;
            for (const SearchWord& word : words) {
                const auto held = std::find_if(lines.begin(), lines.end(),
                                               [&](const std::string& line) { return LineHolds(line, word); });
                if (held == lines.end())
                    all = false;
                else if (const int at = static_cast<int>(held - lines.begin()) + 1; first == 0 || at < first)
                    first = at;
            }
            if (all) expected.emplace_back(entry, first);
        }
        std::vector<std::pair<int, int>> found;
        // Hits in later entries are left out, as the expected list covers entries 1 to 3 alone.
        for (const SearchHit& hit : SearchMagazine(words).Hits)
            if (hit.Entry <= 3) {
                found.emplace_back(hit.Entry, hit.Line);
                EXPECT_EQ(hit.Text, LoadArticleText(issue, hit.Entry)[static_cast<std::size_t>(hit.Line - 1)]);
            }
        EXPECT_EQ(found, expected) << typed.front();
    }
    fs::current_path(previous);
}

// The same lines in an issue file, at two places in it, through the search,
// which looks for plain words in the file's own bytes rather than line by
// line with LineHolds: both ways must agree.
TEST(SearchHoldsWord, FindsInAnIssueFileWhatLineHoldsFinds)
{
    const fs::path previous = fs::current_path();
    for (const HoldsCase& c : HoldsCases) {
        SCOPED_TRACE(c.Name);
        const TempFolder folder;
        // Entry 1's line 5, and one place on at the first line of entry 3.
        folder.Write("QVL-12.TXT", IssueTwelveWith({{5, c.Line}, {120, "x" + c.Line}}));
        fs::current_path(folder.Path());
        const std::vector<SearchWord> words{FoldedWord(c.Word)};
        using Hits = std::vector<std::pair<int, int>>;
        Hits found;
        for (const SearchHit& hit : SearchMagazine(words).Hits)
            found.emplace_back(hit.Entry, hit.Line);
        const Hits expected = c.Holds ? Hits{{1, 5}, {3, 1}} : Hits{};
        EXPECT_EQ(found, expected);
        fs::current_path(previous);
    }
}

TEST(SearchFailures, UnreadableIssueFilesAndNoIssueFilesAtAll)
{
    const TempFolder empty;
    ProgramResult result = RunQvl({"-C", empty.Path().string(), "search", "winter"});
    EXPECT_EQ(result.Status, 2);
    EXPECT_NE(result.Err.find("no issue files here"), std::string::npos) << result.Err;

    const TempFolder folder;
    folder.Write("QVL-12.TXT", IssueTwelveWith({{5, "winter"}}));
    // A FIFO has a name in the folder like any file, but opening one to read normally waits until
    // something opens it to write. The search must therefore refuse it by its kind, or this test
    // would hang.
    mkfifo((folder / "QVL-13.TXT").c_str(), 0600);
    result = RunQvl({"-C", folder.Path().string(), "search", "winter"});
    EXPECT_EQ(result.Status, 2) << "as grep does, an unreadable file makes the status 2";
    EXPECT_NE(result.Out.find("  winter"), std::string::npos) << "the readable issue is still searched";
    EXPECT_NE(result.Err.find("QVL-13.TXT: access denied while opening it, as it is a FIFO"), std::string::npos)
        << result.Err;
}

TEST(SearchJson, IsWellFormed)
{
    const ProgramResult result = RunQvl({"-C", SampleMagazine().string(), "search", "--json", "winter", "book"});
    ASSERT_EQ(result.Status, 0) << result.Err;
    EXPECT_TRUE(IsJson(result.Out));
    EXPECT_NE(result.Out.find("\"issue\": 2"), std::string::npos);
}

} // namespace
