// The exported site in a real browser: headless Chromium on file://
// addresses, with no flag that widens what a page from a file may do. The
// pages render, an article's DOM holds its lines in order, a search given in
// the address finds what qvl search finds, and a magazine whose lines hold
// markup and script endings runs none of it and shows it as written.
#include "tools/export_fixture.h"

#include <gtest/gtest.h>
#include <tuple>

namespace {

namespace fs = std::filesystem;

// Base of the browser tests. GoogleTest does not run a test's body once SetUp has skipped, so
// without Chromium these tests are reported as skipped, not failed. ChromiumMissing gives the
// reason as text, and an empty text means that the browser is there.
class Browser : public ::testing::Test {
  protected:
    void SetUp() override
    {
        if (const std::string missing = ChromiumMissing(); !missing.empty()) GTEST_SKIP() << missing;
    }
};

// Returns the page as Chromium writes it out after loading, so elements that scripts added, such
// as the search results, are in the text too. The caller gives query with its question mark, as in
// "?q=winter". The checks are EXPECTs: after a bad run the test goes on with whatever output there
// was.
std::string Dom(const fs::path& page, std::string_view query = {})
{
    const ProgramResult result = RunChromium(page, query, {"--dump-dom"});
    EXPECT_EQ(result.Status, 0) << result.Err;
    EXPECT_TRUE(result.Out.starts_with("<!DOCTYPE html>")) << result.Out.substr(0, 200);
    return result.Out;
}

std::size_t Count(const std::string& text, std::string_view what)
{
    std::size_t count = 0;
    // The search goes on one character after the last hit, not after its end, so overlapping hits
    // count too: "aa" is found twice in "aaa".
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// The pages that the search put into the results list of a DOM.
std::vector<std::string> ResultPages(const std::string& dom)
{
    std::vector<std::string> pages;
    const std::size_t list = dom.find("<ol id=\"results-list\">");
    const std::size_t end = dom.find("</ol>", list);
    // A missing list is a failure of its own. Otherwise the empty vector would look the same as a
    // search that found nothing, which some cases expect.
    if (list == std::string::npos || end == std::string::npos) {
        ADD_FAILURE() << "no results list in the page";
        return pages;
    }
    // Only the part inside the list is looked at, so that links elsewhere on the page are not
    // taken for results.
    const std::string results = dom.substr(list, end - list);
    constexpr std::string_view Link = "<a href=\"";
    // The address runs from just behind the opening quote to the next quote. For <a
    // href="issue-02-03.html"> that skips the 9 characters of Link and yields issue-02-03.html. A
    // link with another attribute before href would not be seen.
    for (std::size_t at = results.find(Link); at != std::string::npos; at = results.find(Link, at + 1))
        pages.push_back(results.substr(at + Link.size(), results.find('"', at + Link.size()) - at - Link.size()));
    return pages;
}

// "qvl search --json" with the words as a shell would pass them: a
// "quoted phrase" as one argument.
std::vector<std::string> SearchArguments(const fs::path& folder, const std::string& words)
{
    // The "--" ends the options, so that a query beginning with a dash is still taken as words.
    std::vector<std::string> arguments{"-C", folder.string(), "search", "--json", "--"};
    for (std::size_t start = 0; start < words.size();) {
        if (words[start] == '"') {
            // Without a closing quote find gives npos, and min turns that into the end of the
            // text, so the phrase takes all that is left.
            const std::size_t end = std::min(words.find('"', start + 1), words.size());
            // For "the long" winter, with its quotes, start is 0 and end is 9, so the argument is
            // the 8 characters between the quotes. The next round starts at the space at 10, adds
            // nothing and moves on to winter at 11.
            arguments.push_back(words.substr(start + 1, end - start - 1));
            start = end + 1;
            continue;
        }
        const std::size_t end = std::min(words.find(' ', start), words.size());
        // Where two spaces meet, or a space follows a phrase, end equals start. Skipping that
        // keeps empty arguments away from qvl.
        if (end > start) arguments.push_back(words.substr(start, end - start));
        start = end + 1;
    }
    return arguments;
}

// The pages of the articles that "qvl search --json WORDS" lists in Folder.
std::vector<std::string> QvlSearchPages(const fs::path& folder, const std::string& words)
{
    const ProgramResult result = RunQvl(SearchArguments(folder, words));
    // Status 0 and 1 both count as a finished search, so that a query with an empty answer can be
    // compared as well. Anything higher fails the test.
    EXPECT_LE(result.Status, 1) << result.Err;
    std::vector<std::string> pages;
    constexpr std::string_view Issue = "{\"issue\": ", Entry = ", \"entry\": ";
    // Each hit is recognised by the issue key that opens its object, and the pages keep the order
    // in which qvl printed them. The callers compare whole vectors, so a different order in the
    // browser fails too.
    for (std::size_t at = result.Out.find(Issue); at != std::string::npos; at = result.Out.find(Issue, at + 1)) {
        // stoi stops at the first character that is not a digit, so the rest of the output behind
        // the number does no harm.
        const int issue = std::stoi(result.Out.substr(at + Issue.size()));
        const std::size_t entryAt = result.Out.find(Entry, at) + Entry.size();
        const int entry = std::stoi(result.Out.substr(entryAt));
        char name[32];
        // Both numbers are padded to two digits to match the names of the exported pages: issue 2,
        // entry 3 becomes issue-02-03.html.
        std::snprintf(name, sizeof name, "issue-%02d-%02d.html", issue, entry);
        pages.emplace_back(name);
    }
    return pages;
}

// Exports the hostile magazine at the first call and hands the same folder to later callers in
// this process, so tests must not change what is in it. The magazine and the site lie side by side
// in one temporary folder.
const fs::path& HostileSite()
{
    // Declared before site because the initialiser of site builds its paths from it.
    static const TempFolder folder;
    static const fs::path site = [] {
        fs::create_directory(folder / "magazine");
        WriteHostileMagazine(folder / "magazine");
        RunQvl({"-C", (folder / "magazine").string(), "export", "html", (folder / "site").string()});
        return folder / "site";
    }();
    return site;
}

// Goes through HostileSite, so the magazine has been written by the time its path is returned,
// whichever of the two a test calls first.
fs::path HostileMagazineFolder() { return HostileSite().parent_path() / "magazine"; }

// ---------------------------------------------------------------------------

class PageRenders : public Browser, public ::testing::WithParamInterface<std::string> {};

TEST_P(PageRenders, ToAPicture)
{
    const TempFolder out;
    const fs::path picture = out / "page.png";
    const ProgramResult result = RunChromium(SampleSite() / GetParam(), "", {"--screenshot=" + picture.string()});
    ASSERT_EQ(result.Status, 0) << result.Err;
    const std::string png = FileBytes(picture);
    // The checks below read up to byte 23: 8 bytes of signature, 4 of chunk length, 4 of chunk
    // type, then 4 each for width and height. A shorter file has to stop the test here.
    ASSERT_GE(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    // PNG stores its numbers with the highest byte first: 00 00 03 20 is 3 * 256 + 32 = 800. The
    // casts keep a byte of 0x80 or more from turning negative where char is signed.
    const auto big = [&](std::size_t at) {
        return static_cast<unsigned char>(png[at]) << 24 | static_cast<unsigned char>(png[at + 1]) << 16 |
               static_cast<unsigned char>(png[at + 2]) << 8 | static_cast<unsigned char>(png[at + 3]);
    };
    EXPECT_GE(big(16), 300); // width
    EXPECT_GE(big(20), 300); // height
}

INSTANTIATE_TEST_SUITE_P(Pages, PageRenders, ::testing::Values("index.html", "issue-02.html", "issue-02-03.html"),
                         [](const ::testing::TestParamInfo<std::string>& test) {
                             // GoogleTest takes only letters, digits and underscores in these
                             // names, so the ending and the dashes go: issue-02-03.html becomes
                             // issue0203.
                             std::string name = test.param.substr(0, test.param.find('.'));
                             std::erase(name, '-');
                             return name;
                         });

struct ArticleCase {
    int Issue;
    int Entry;
    std::string Page;
    std::string Holds; // what makes the article worth a look
};

// GoogleTest finds this function by the argument's type and uses it to print the parameter;
// without it the output would show the struct's raw bytes.
void PrintTo(const ArticleCase& c, std::ostream* os) { *os << c.Page; }

class ArticleDom : public Browser, public ::testing::WithParamInterface<ArticleCase> {};

TEST_P(ArticleDom, HoldsTheArticlesLinesInOrder)
{
    const ArticleCase& c = GetParam();
    const std::string expected = QvlReadText(c.Issue, c.Entry);
    // Guards the choice of article. If the sample no longer held the box drawing, apostrophe or
    // accent that the case is there for, the comparison below could pass without testing it.
    ASSERT_NE(expected.find(c.Holds), std::string::npos) << "the sample has changed";
    EXPECT_EQ(PreText(Dom(SampleSite() / c.Page), false), expected);
}

INSTANTIATE_TEST_SUITE_P(Articles, ArticleDom,
                         ::testing::Values(ArticleCase{2, 1, "issue-02-01.html", "╔═══"},
                                           ArticleCase{2, 3, "issue-02-03.html", "What's News"},
                                           ArticleCase{13, 13, "issue-13-13.html", "François"},
                                           ArticleCase{14, 25, "issue-14-25.html", "Back Issues"}),
                         [](const ::testing::TestParamInfo<ArticleCase>& test) {
                             return "Issue" + std::to_string(test.param.Issue) + "Entry" +
                                    std::to_string(test.param.Entry);
                         });

// One query in two spellings. Words goes to qvl through SearchArguments and Address goes into the
// page's address, so the two must mean the same, or the comparison says nothing.
struct SearchCase {
    std::string Name;
    std::string Words;   // as typed, separated by spaces
    std::string Address; // the same as the address carries them
};

void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.Name; }

class SearchInTheAddress : public Browser, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(SearchInTheAddress, ListsTheArticlesThatQvlSearchFinds)
{
    const SearchCase& c = GetParam();
    const std::vector<std::string> expected = QvlSearchPages(SampleMagazine(), c.Words);
    const std::string dom = Dom(SampleSite() / "index.html", "?q=" + c.Address);
    EXPECT_EQ(ResultPages(dom), expected);
    // The whole opening tag is matched up to its bracket, so one more attribute on the section,
    // such as hidden, fails the check.
    EXPECT_NE(dom.find("<section id=\"results\" class=\"results\" aria-live=\"polite\">"), std::string::npos)
        << "the results are not shown";
    if (expected.empty()) {
        EXPECT_NE(dom.find("No article holds"), std::string::npos);
    }
}

// clang-format off
const SearchCase SearchCases[] = {
    {"OneWord",            "winter",      "winter"},
    {"TwoWords",           "bjorn tea",   "bjorn%20tea"},
    {"PlusForSpace",       "bjorn tea",   "bjorn+tea"},
    {"WithoutAccent",      "bronte",      "bronte"},
    {"WithAccent",         "Björn",       "Bj%C3%B6rn"},
    {"AccentedCapital",    "FRANÇOIS",    "FRAN%C3%87OIS"},
    {"AccentAlone",        "é",           "%C3%A9"},
    {"PartOfAWord",        "ront",        "ront"},
    {"BoxDrawing",         "═",           "%E2%95%90"},
    {"Punctuation",        "tea.",        "tea."},
    {"Nothing",            "zzqxv",       "zzqxv"},
    {"Phrase",             "\"winter evening\"",         "%22winter%20evening%22"},
    {"PhraseTheOtherWay",  "\"evening winter\"",         "%22evening+winter%22"},
    {"PhraseAndAWord",     "\"the long\" winter",        "%22the%20long%22%20winter"},
    {"PhraseWithAccent",   "\"Björn\"",                  "%22Bj%C3%B6rn%22"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Queries, SearchInTheAddress, ::testing::ValuesIn(SearchCases),
                         [](const ::testing::TestParamInfo<SearchCase>& test) { return test.param.Name; });

// Each result shows its first matching line as qvl search prints it, the
// words marked in it.
TEST_F(Browser, EachResultShowsItsFirstMatchingLineWithTheWordsMarked)
{
    // The second query names its words in the other order and asks only for some mark, as either
    // word may come first in the line.
    for (const auto& [words, address, marked] : std::vector<std::tuple<std::string, std::string, std::string>>{
             {"\"winter evening\"", "%22winter%20evening%22", "<mark>winter evening</mark>"},
             {"tea bjorn", "tea+bjorn", "<mark>"}}) {
        const ProgramResult search = RunQvl(SearchArguments(SampleMagazine(), words));
        ASSERT_EQ(search.Status, 0) << search.Err;
        const std::string dom = Dom(SampleSite() / "index.html", "?q=" + address);
        // The 9 characters skipped are the key with its quotes, the colon, the space and the
        // opening quote of the value. This is the first hit of the search, to be held against the
        // first line shown on the page.
        const std::string first = search.Out.substr(search.Out.find("\"text\": \"") + 9);
        const std::string text = Unescaped(first.substr(0, first.find("\"}")));
        const std::size_t line = dom.find("<span class=\"line\">");
        ASSERT_NE(line, std::string::npos) << dom.substr(dom.find("results-list"), 2000);
        // The opening tag is 19 characters long, so this is what stands between it and the next
        // closing span.
        std::string shown = dom.substr(line + 19, dom.find("</span>", line) - line - 19);
        EXPECT_NE(shown.find(marked), std::string::npos) << shown;
        // The marks are taken out before the text is unescaped. A line that itself holds the
        // characters of a mark tag has them escaped at this point, so they stay in the comparison.
        for (const std::string_view tag : {"<mark>", "</mark>"})
            for (std::size_t at; (at = shown.find(tag)) != std::string::npos;)
                shown.erase(at, tag.size());
        EXPECT_EQ(Unescaped(shown), text) << words;
    }
}

TEST_F(Browser, HostileArticleRunsNoneOfItsLinesAndShowsThemAsWritten)
{
    const std::string dom = Dom(HostileSite() / "issue-02-02.html");
    EXPECT_EQ(dom.find("class=\"data-ran\""), std::string::npos) << "a line of the file ran as a script";
    // The article page has no script element of its own, so one unescaped tag from the magazine's
    // lines is enough to fail. Escaped tags begin with &lt; and are not counted.
    EXPECT_EQ(Count(dom, "<script"), 0u);
    EXPECT_EQ(Count(dom, "<style"), 0u);
    EXPECT_EQ(Count(dom, "<img"), 0u);
    EXPECT_NE(dom.find("<title>Editorial - Quirevale #2 - Winter Classics</title>"), std::string::npos);
    const ProgramResult read = RunQvl({"-C", HostileMagazineFolder().string(), "read", "2", "2"});
    ASSERT_EQ(read.Status, 0) << read.Err;
    const std::string text = PreText(dom, false);
    EXPECT_EQ(text, read.Out);
    const std::vector<std::string> lines = LinesOf(text);
    // Has to stop the test when lines are missing, as the loop indexes lines by the position in
    // HostileLines.
    ASSERT_GE(lines.size(), HostileLines().size());
    for (std::size_t i = 0; i < HostileLines().size(); ++i)
        EXPECT_EQ(lines[i], GlyphsOf(HostileLines()[i])) << "line " << i + 1;
}

struct HostileQuery {
    std::string Name;
    std::string Words;
    std::string Address;
};

void PrintTo(const HostileQuery& c, std::ostream* os) { *os << c.Name; }

class HostileSearch : public Browser, public ::testing::WithParamInterface<HostileQuery> {};

TEST_P(HostileSearch, FindsTheLinesAndRunsNothing)
{
    const HostileQuery& c = GetParam();
    const std::string dom = Dom(HostileSite() / "index.html", "?q=" + c.Address);
    EXPECT_EQ(dom.find("class=\"data-ran\""), std::string::npos) << "the query or the index ran as a script";
    // A query or index entry that broke out of its string into the markup would add a third script
    // element.
    EXPECT_EQ(Count(dom, "<script"), 2u); // the site's own two
    EXPECT_EQ(ResultPages(dom), QvlSearchPages(HostileMagazineFolder(), c.Words));
    // Names the page outright, because the comparison above would also hold if the browser and qvl
    // both found nothing.
    EXPECT_EQ(ResultPages(dom), std::vector<std::string>{"issue-02-02.html"});
}

// clang-format off
const HostileQuery HostileQueries[] = {
    {"ScriptEnding",  "</script><script>",        "%3C%2Fscript%3E%3Cscript%3E"},
    {"Quotes",        "className='data-ran'",     "className%3D%27data-ran%27"},
    {"DoubleQuote",   "\");",                     "%22)%3B"},
    {"Backslash",     "(\"\\u2028",               "(%22%5Cu2028"},
    {"CommentOpener", "<!--",                     "%3C!--"},
    {"ControlGlyphs", "☺☻",                       "%E2%98%BA%E2%98%BB"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Queries, HostileSearch, ::testing::ValuesIn(HostileQueries),
                         [](const ::testing::TestParamInfo<HostileQuery>& test) { return test.param.Name; });

} // namespace
