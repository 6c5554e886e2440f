// What qvl export writes, read back: for the sample magazine every article
// against qvl read, the index, the issue pages, the links, the stylesheet and
// the book's package; for a magazine whose lines hold markup, script endings,
// quotes and control bytes, that none of it reaches the pages as markup.
// HTML5 is checked by html5lib, the book by epubcheck and xmllint.
#include "tools/export_fixture.h"

#include "app/issues/all_issues.h"
#include "app/issues/issue_themes.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// Builds the file name shared by a page in the site and in the book. Entry 0 stands for the
// issue's own page: Page(2, 0, ".html") gives "issue-02.html" and Page(2, 3, ".html") gives
// "issue-02-03.html". An empty extension leaves the bare stem, which one test uses as its trace
// text.
std::string Page(int issue, int entry, std::string_view extension)
{
    // The longest name asked for here, such as "issue-14-10.xhtml", takes 17 characters and its
    // end mark. The extension goes in through %.*s with its length, because a string_view need not
    // end in a null byte.
    char name[32];
    if (entry == 0)
        std::snprintf(name, sizeof name, "issue-%02d%.*s", issue, static_cast<int>(extension.size()), extension.data());
    else
        std::snprintf(name, sizeof name, "issue-%02d-%02d%.*s", issue, entry, static_cast<int>(extension.size()),
                      extension.data());
    return name;
}

// Cuts blanks from both ends, but no tabs or other white space. Text must hold at least one
// character that is not a blank: otherwise first is npos and substr throws std::out_of_range.
std::string Trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(' ');
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// Adds up the articles of all issues, so that the page and search totals follow the contents
// tables instead of a fixed number.
std::size_t EntryCount()
{
    std::size_t count = 0;
    for (int issue = 1; issue <= IssueCount; ++issue)
        count += ContentsOfIssue(issue).Entries.size();
    return count;
}

const std::vector<ZipRecord>& SampleBookRecords()
{
    // Kept for the whole run, so the book is exported, read and unpacked only at the first call.
    // Later tests get a reference to the same records.
    static const std::vector<ZipRecord> records = ZipRecords(FileBytes(SampleBook()));
    return records;
}

// Counts matches that overlap too, because each search starts one character after the last hit:
// "aa" is found twice in "aaa". The tags counted below cannot overlap themselves.
std::size_t Count(const std::string& text, std::string_view what)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// The text of the page's h1.
std::string Heading(const std::string& page)
{
    // Only the first heading is taken. A page without one gives "", which then differs from the
    // expected title; start + 4 steps over "<h1>" itself.
    const std::size_t start = page.find("<h1>"), end = page.find("</h1>");
    if (start == std::string::npos || end == std::string::npos) return "";
    return Unescaped(page.substr(start + 4, end - start - 4));
}

// The links of the list items of Text, in order: href and text.
std::vector<std::pair<std::string, std::string>> ListedLinks(const std::string& text)
{
    std::vector<std::pair<std::string, std::string>> links;
    // A link counts only when it follows its <li> directly and href is its first attribute. Links
    // elsewhere on a page, such as those to the index, therefore stay out of the list.
    constexpr std::string_view Open = "<li><a href=\"";
    for (std::size_t at = text.find(Open); at != std::string::npos; at = text.find(Open, at + 1)) {
        // Href must also be the only attribute, since the text is taken to begin two characters
        // after the href, past the closing quote and the ">". Tags inside the link stay in the
        // text, and references are decoded.
        const std::size_t hrefEnd = text.find('"', at + Open.size());
        const std::size_t textEnd = text.find("</a>", hrefEnd);
        links.emplace_back(text.substr(at + Open.size(), hrefEnd - at - Open.size()),
                           Unescaped(text.substr(hrefEnd + 2, textEnd - hrefEnd - 2)));
    }
    return links;
}

// Writes the entries of Records into Folder; returns their names.
std::vector<std::string> Unpacked(const std::vector<ZipRecord>& records, const fs::path& folder)
{
    std::vector<std::string> names;
    for (const ZipRecord& record : records) {
        // Entry names carry folders, as in "EPUB/nav.xhtml", and an ofstream does not create them.
        // The stream in the next statement is a temporary, so each file is closed before the names
        // go to another program.
        fs::create_directories((folder / record.Name).parent_path());
        std::ofstream(folder / record.Name, std::ios::binary) << record.Bytes;
        names.push_back(record.Name);
    }
    return names;
}

// xmllint on every XML entry of a book: status 77 when xmllint is missing.
ProgramResult LintBook(const std::vector<ZipRecord>& records)
{
    const TempFolder folder;
    // The word "sh" fills $0 of the script, so the file names added below begin at $1 and all
    // reach xmllint through "$@". They are relative to the folder, which is why RunProgram is
    // given it as well.
    std::vector<std::string> arguments{"-c", "command -v xmllint >/dev/null || exit 77; xmllint --noout \"$@\"", "sh"};
    for (const std::string& name : Unpacked(records, folder.Path()))
        if (name.ends_with(".xhtml") || name.ends_with(".opf") || name.ends_with(".xml") || name.ends_with(".svg"))
            arguments.push_back(name);
    return RunProgram("/bin/sh", arguments, folder.Path());
}

// ---------------------------------------------------------------------------
// The sample magazine

class EveryArticle : public ::testing::TestWithParam<int> {};

// Three outputs must agree byte for byte: what qvl read prints, the text of the site's page and
// the text of the book's page. Each issue is a test of its own, so a fault in one does not hide
// the others.
TEST_P(EveryArticle, ReadsOnItsPageAndInTheBookAsQvlReadPrintsIt)
{
    const int issue = GetParam();
    const int entries = static_cast<int>(ContentsOfIssue(issue).Entries.size());
    // Entries count from 1 here, because entry 0 would name the issue's page.
    for (int entry = 1; entry <= entries; ++entry) {
        SCOPED_TRACE("entry " + std::to_string(entry));
        const std::string expected = QvlReadText(issue, entry);
        // PreText returns "" when it finds no article, so an empty expected text would compare
        // equal to a page without one.
        ASSERT_FALSE(expected.empty());
        // The flag is true for HTML, where a parser drops a newline right after <pre>, and false
        // for the book, where XML keeps it as part of the text.
        EXPECT_EQ(PreText(FileBytes(SampleSite() / Page(issue, entry, ".html")), true), expected);
        EXPECT_EQ(PreText(ZipEntryBytes(SampleBookRecords(), "EPUB/" + Page(issue, entry, ".xhtml")), false), expected);
    }
}

// Range leaves out its upper end, so IssueCount + 1 is needed to reach the last issue.
INSTANTIATE_TEST_SUITE_P(Issues, EveryArticle, ::testing::Range(1, IssueCount + 1),
                         [](const ::testing::TestParamInfo<int>& test) {
                             // Names are padded to two digits, so issue 3 runs as "Issue03" and
                             // the tests sort in issue order.
                             return "Issue" + std::string(test.param < 10 ? "0" : "") + std::to_string(test.param);
                         });

TEST(SampleSite, IndexShowsTheTitleScreenAndTheFourteenIssuesAsOnTheSelectionMenu)
{
    const std::string index = FileBytes(SampleSite() / "index.html");
    EXPECT_NE(index.find("<h1>Quirevale</h1>"), std::string::npos);
    EXPECT_NE(index.find("<img src=\"title-screen.svg\" width=\"800\" height=\"500\" alt=\"The title screen: "),
              std::string::npos);
    const TempFolder folder;
    // An ASSERT, because the comparison below has no file to read when the command fails. The
    // image in the site must then match the one that screenshot writes, byte for byte.
    ASSERT_EQ(RunQvl({"-C", SampleMagazine().string(), "screenshot", "-o", (folder / "title.svg").string()}).Status, 0);
    EXPECT_EQ(FileBytes(SampleSite() / "title-screen.svg"), FileBytes(folder / "title.svg"));

    std::vector<std::pair<std::string, std::string>> expected;
    // The letter follows from the number: issue 1 is listed as "<A> #1 - " and its theme, issue 14
    // as "<N> #14 - " and its theme. IssueThemes counts from 0, hence the issue - 1.
    for (int issue = 1; issue <= IssueCount; ++issue)
        expected.emplace_back(Page(issue, 0, ".html"), "<" + std::string(1, static_cast<char>('A' + issue - 1)) +
                                                           "> #" + std::to_string(issue) + " - " +
                                                           std::string(IssueThemes[issue - 1]));
    std::vector<std::pair<std::string, std::string>> listed;
    for (auto [href, text] : ListedLinks(index)) {
        // The letter's <span> around "<A>" is markup of its own.
        const std::size_t span = text.find("<span class=\"key\">");
        if (span != std::string::npos) text.replace(span, std::string("<span class=\"key\">").size(), "");
        // 7 is the length of "</span>". Both tags have to go, because ListedLinks keeps the tags
        // that stand inside a link.
        if (const std::size_t close = text.find("</span>"); close != std::string::npos) text.erase(close, 7);
        listed.emplace_back(href, Unescaped(text));
    }
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(index.find("missing"), std::string::npos); // no issue is missing from the sample
}

TEST(SampleSite, IssuePagesListTheTitlesAsTheMenusShowThem)
{
    for (int issue = 1; issue <= IssueCount; ++issue) {
        SCOPED_TRACE("issue " + std::to_string(issue));
        const IssueContents& contents = ContentsOfIssue(issue);
        const std::string page = FileBytes(SampleSite() / Page(issue, 0, ".html"));
        // The header text is padded with blanks in the contents table, and the page is expected to
        // show it without them.
        EXPECT_EQ(Heading(page), Trimmed(contents.HeaderText));
        std::vector<std::pair<std::string, std::string>> expected;
        // The title is cut to 70 before GlyphsOf converts it, so the limit counts characters of
        // the issue file and not the bytes of the converted text. The book's navigation, tested
        // further down, is expected to hold the whole title.
        for (int entry = 1; entry <= static_cast<int>(contents.Entries.size()); ++entry)
            expected.emplace_back(Page(issue, entry, ".html"),
                                  GlyphsOf(contents.Entries[entry - 1].Title.substr(0, 70)));
        EXPECT_EQ(ListedLinks(page), expected);
    }
}

TEST(SampleSite, ArticlePagesLinkTheirNeighboursTheirIssueAndTheIndex)
{
    for (int issue : {2, 14}) {
        const int entries = static_cast<int>(ContentsOfIssue(issue).Entries.size());
        for (int entry = 1; entry <= entries; ++entry) {
            SCOPED_TRACE(Page(issue, entry, ""));
            const std::string page = FileBytes(SampleSite() / Page(issue, entry, ".html"));
            EXPECT_EQ(Count(page, "<h1>"), 1u);
            // Each neighbour is linked twice on a page, so the count is 2, or 0 where there is
            // none: the first article has no previous one and the last has no next one. An issue's
            // links never lead on into another issue.
            EXPECT_EQ(Count(page, "rel=\"prev\""), entry > 1 ? 2u : 0u);
            EXPECT_EQ(Count(page, "rel=\"next\""), entry < entries ? 2u : 0u);
            if (entry > 1) {
                // The count alone would accept a link to the wrong page. This ties the rel to the
                // href before it: on issue-02-03.html, "prev" must follow issue-02-02.html.
                EXPECT_NE(page.find(Page(issue, entry - 1, ".html") + "\" rel=\"prev\""), std::string::npos);
            }
            if (entry < entries) {
                EXPECT_NE(page.find(Page(issue, entry + 1, ".html") + "\" rel=\"next\""), std::string::npos);
            }
            // At least two links, not exactly two, so a page may link its issue or the index in
            // further places without failing here.
            EXPECT_GE(Count(page, "<a href=\"" + Page(issue, 0, ".html") + "\">"), 2u);
            EXPECT_GE(Count(page, "<a href=\"index.html\">"), 2u);
        }
    }
}

TEST(SampleSite, EveryPageParsesAsHtml5WithItsLanguageOneH1AltTextAndLinksThatArrive)
{
    const ProgramResult check = CheckSite(SampleSite());
    if (check.Status == 77) GTEST_SKIP() << "python3 or html5lib is not installed (Debian: python3-html5lib)";
    EXPECT_EQ(check.Status, 0) << check.Out << check.Err;
    // The web reader's page too, when make web has built it.
    const int reader = fs::exists(SampleSite() / "quirevale.html") ? 1 : 0;
    // The total is one index, one page for each issue, one for each article and perhaps the
    // reader. Comparing it catches a page that was never written or never visited, which a count
    // of faults alone would not show.
    EXPECT_NE(check.Out.find(std::to_string(1 + IssueCount + EntryCount() + reader) + " pages checked, 0 faults"),
              std::string::npos)
        << check.Out;
}

TEST(SampleSite, StyleSheetHasTheReadersColoursBothSchemesAndFetchesNothing)
{
    const std::string css = FileBytes(SampleSite() / "style.css");
    for (std::string_view holds : {"--pc-1: #0000AA;", "--pc-4: #AA0000;", "--pc-6: #AA5500;", "--pc-15: #FFFFFF;",
                                   "--text-ink: var(--pc-15);", "--text-paper: var(--pc-1);",
                                   "@media (prefers-color-scheme: light)", "white-space: pre;", "overflow-x: auto;"})
        EXPECT_NE(css.find(holds), std::string::npos) << holds;
    // Each of these would make the browser load something more, and "http" covers https as well.
    // With none of them in it, the stylesheet works from a plain folder without a network.
    for (std::string_view never : {"url(", "@import", "@font-face", "http"})
        EXPECT_EQ(css.find(never), std::string::npos) << never;
    // The pages are held to the same rule. A src that begins with a slash would also miss its file
    // when the site is opened from a folder that is not the server's root.
    for (const auto& entry : fs::directory_iterator(SampleSite()))
        if (entry.path().extension() == ".html" && entry.path().filename() != "quirevale.html") {
            const std::string page = FileBytes(entry.path());
            ASSERT_EQ(page.find("http"), std::string::npos) << entry.path().filename();
            ASSERT_EQ(page.find("src=\"/"), std::string::npos) << entry.path().filename();
        }
}

TEST(SampleSite, SearchIndexIsPlainAsciiAndNamesEveryArticle)
{
    const std::string index = FileBytes(SampleSite() / "search-index.js");
    EXPECT_TRUE(index.starts_with("// qvl export html")) << index.substr(0, 80);
    // Read as unsigned char, so that a byte above 0x7F is not taken for a negative number. Without
    // "<" and ">" no text in the index can look like a tag or close a script element.
    for (unsigned char c : index)
        ASSERT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F && c != '<' && c != '>')) << int(c);
    EXPECT_NE(index.find("window.QuirevaleSearch = {"), std::string::npos);
    // Each article with its lines as its page shows them.
    const std::string opening = QvlReadText(2, 3).substr(0, QvlReadText(2, 3).find('\n'));
    // The line is searched for below just as qvl read prints it. That can only work when the index
    // has no need to escape it, so a change in the sample that breaks this is reported here and
    // not as a missing article.
    ASSERT_TRUE(std::all_of(opening.begin(), opening.end(), [](char c) { return c >= ' ' && c < 0x7F && c != '"'; }));
    EXPECT_NE(index.find("[\"issue-02-03.html\",2,3,\"What's News\",\"Quirevale #2 - Winter Classics\",[\"" + opening +
                         "\","),
              std::string::npos);
    EXPECT_NE(index.find("[\"bj\\u00F6rn\",["), std::string::npos); // Björn, found as bjorn too
    // Every article brings its page name once. An issue page in the index would end in the same
    // characters and raise the count, so equality also shows that only articles are listed.
    EXPECT_EQ(Count(index, ".html\","), EntryCount());
}

TEST(SampleBook, StartsWithItsMimetypeThenItsContainerAndPackage)
{
    const std::vector<ZipRecord>& records = SampleBookRecords();
    // Stops the test before records[0] and records[1] are read from a list that is too short, as
    // ZipRecords returns after a broken archive.
    ASSERT_GE(records.size(), 7u);
    EXPECT_EQ(records[0].Name, "mimetype");
    // Method 0 means stored without compression. The EPUB container format asks for this entry
    // first and unpacked, so that a program can tell the type from the first bytes of the file.
    EXPECT_EQ(records[0].Method, 0);
    EXPECT_EQ(records[0].Bytes, "application/epub+zip");
    EXPECT_EQ(records[1].Name, "META-INF/container.xml");
    EXPECT_NE(records[1].Bytes.find("full-path=\"EPUB/package.opf\""), std::string::npos);

    const std::string package = ZipEntryBytes(records, "EPUB/package.opf");
    // The last text spans several lines on purpose: it pins the reading order, which is cover,
    // navigation, first issue and then its first article. Searching for each itemref alone would
    // not notice a changed order.
    for (std::string_view holds :
         {"<dc:title>Quirevale</dc:title>", "<dc:language>en</dc:language>", "unique-identifier=\"book-id\"",
          "<dc:identifier id=\"book-id\">urn:uuid:", "<meta property=\"dcterms:modified\">",
          "href=\"title-screen.svg\" media-type=\"image/svg+xml\" properties=\"cover-image\"", "properties=\"nav\"",
          "<itemref idref=\"cover\"/>\n<itemref idref=\"nav\"/>\n<itemref idref=\"issue-01\"/>\n"
          "<itemref idref=\"issue-01-01\"/>\n"})
        EXPECT_NE(package.find(holds), std::string::npos) << holds;
    EXPECT_NE(ZipEntryBytes(records, "EPUB/cover.xhtml").find("<img src=\"title-screen.svg\" alt=\"The title screen"),
              std::string::npos);
    EXPECT_EQ(ZipEntryBytes(records, "EPUB/title-screen.svg"), FileBytes(SampleSite() / "title-screen.svg"));
    EXPECT_NE(ZipEntryBytes(records, "EPUB/style.css").find("monospace"), std::string::npos);
}

TEST(SampleBook, NavigatesByIssueAndArticle)
{
    const std::string nav = ZipEntryBytes(SampleBookRecords(), "EPUB/nav.xhtml");
    std::vector<std::pair<std::string, std::string>> expected;
    // ListedLinks takes no notice of nesting, so the tree of issues and articles comes out as one
    // flat list: an issue, its articles, then the next issue.
    for (int issue = 1; issue <= IssueCount; ++issue) {
        const IssueContents& contents = ContentsOfIssue(issue);
        expected.emplace_back(Page(issue, 0, ".xhtml"), Trimmed(contents.HeaderText));
        for (int entry = 1; entry <= static_cast<int>(contents.Entries.size()); ++entry)
            expected.emplace_back(Page(issue, entry, ".xhtml"), GlyphsOf(contents.Entries[entry - 1].Title));
    }
    // The landmarks are a list of links too and come after the contents, so the page is cut there
    // to keep them out of the comparison.
    EXPECT_EQ(ListedLinks(nav.substr(0, nav.find("epub:type=\"landmarks\""))), expected);
    EXPECT_NE(nav.find("<nav epub:type=\"toc\" id=\"toc\">"), std::string::npos);
}

TEST(SampleBook, IsWellFormedXml)
{
    const ProgramResult lint = LintBook(SampleBookRecords());
    if (lint.Status == 77) GTEST_SKIP() << "xmllint is not installed (Debian: libxml2-utils)";
    EXPECT_EQ(lint.Status, 0) << lint.Err;
}

TEST(SampleBook, PassesEpubcheckWithoutErrorOrWarning)
{
    const ProgramResult check = EpubCheck(SampleBook());
    if (check.Status == 77) GTEST_SKIP() << "epubcheck is not installed (Debian: epubcheck)";
    EXPECT_EQ(check.Status, 0) << check.Out << check.Err;
    // The exit status is not enough, because epubcheck also ends with 0 when it has only warnings.
    // Its closing lines show that there were none.
    EXPECT_NE(check.Out.find("No errors or warnings detected."), std::string::npos) << check.Out << check.Err;
    EXPECT_NE(check.Out.find("0 fatals / 0 errors / 0 warnings"), std::string::npos) << check.Out;
}

// ---------------------------------------------------------------------------
// A magazine that tries to break its pages

class HostileMagazine : public ::testing::Test {
  protected:
    // Runs once, before the first test of the suite, and leaves a site, a book and the text of the
    // hostile article for all of them. The tests share these files and must only read them.
    static void SetUpTestSuite()
    {
        Folder = new TempFolder;
        fs::create_directory(*Folder / "magazine");
        WriteHostileMagazine(*Folder / "magazine");
        for (const auto& [format, target] : {std::pair{"html", "site"}, std::pair{"epub", "book.epub"}}) {
            const ProgramResult result =
                RunQvl({"-C", (*Folder / "magazine").string(), "export", format, (*Folder / target).string()});
            ASSERT_EQ(result.Status, 1) << result.Err; // only issue 2 is there
        }
        // Issue 2, entry 2 is the article that begins with the hostile lines. Its text as qvl read
        // prints it is the measure for both exports.
        const ProgramResult read = RunQvl({"-C", (*Folder / "magazine").string(), "read", "2", "2"});
        ASSERT_EQ(read.Status, 0) << read.Err;
        Expected = new std::string(read.Out);
    }
    static void TearDownTestSuite()
    {
        // Both pointers start as null, and deleting null does nothing, so this also works when the
        // set-up stopped before it reached Expected.
        delete Folder;
        delete Expected;
    }
    static fs::path Site() { return *Folder / "site"; }
    static std::vector<ZipRecord> Book() { return ZipRecords(FileBytes(*Folder / "book.epub")); }

    static TempFolder* Folder;
    static std::string* Expected;
};

TempFolder* HostileMagazine::Folder = nullptr;
std::string* HostileMagazine::Expected = nullptr;

TEST_F(HostileMagazine, ArticleShowsEveryLineAsItsGlyphs)
{
    const std::string text = PreText(FileBytes(Site() / "issue-02-02.html"), true);
    // This shows only that export and read agree. The loop below goes back to the bytes put into
    // the file, so a fault that both commands share is found as well.
    EXPECT_EQ(text, *Expected);
    const std::vector<std::string> lines = LinesOf(text);
    // Guards the index into lines below. The article may run on after the hostile lines, hence at
    // least as many and not exactly as many.
    ASSERT_GE(lines.size(), HostileLines().size());
    for (std::size_t i = 0; i < HostileLines().size(); ++i)
        EXPECT_EQ(lines[i], GlyphsOf(HostileLines()[i])) << "line " << i + 1;
    EXPECT_EQ(PreText(ZipEntryBytes(Book(), "EPUB/issue-02-02.xhtml"), false), *Expected);
}

TEST_F(HostileMagazine, NoLineReachesAPageAsMarkup)
{
    for (const auto& entry : fs::directory_iterator(Site())) {
        // The web reader's own page holds nothing of the issue files.
        if (entry.path().extension() != ".html" || entry.path().filename() == "quirevale.html") continue;
        SCOPED_TRACE(entry.path().filename().string());
        const std::string page = FileBytes(entry.path());
        // The index has two script elements of its own and the other pages have none, so one more
        // means that a line from the file became markup.
        EXPECT_EQ(Count(page, "<script"), entry.path().filename() == "index.html" ? 2u : 0u);
        for (std::string_view never : {"<img src=x", "<style", "<!--", "</textarea>", "<b>"})
            EXPECT_EQ(page.find(never), std::string::npos) << never;
        // One hostile line holds "</pre>". If it got through unescaped, the closing tags would
        // outnumber the opening ones.
        EXPECT_EQ(Count(page, "</pre>"), Count(page, "<pre"));
    }
}

TEST_F(HostileMagazine, SearchIndexKeepsEveryLineInsideItsStrings)
{
    const std::string index = FileBytes(Site() / "search-index.js");
    for (unsigned char c : index)
        ASSERT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F && c != '<' && c != '>')) << int(c);
    // A quote or backslash from the file is an escape, never the string's end.
    EXPECT_NE(index.find("[\"\\u0022);\",["), std::string::npos);
    EXPECT_NE(index.find("\"(\\u0022\\u005Cu2028\",["), std::string::npos);
    // The words of the index are in lower case, so className from the file is looked for as
    // classname. The line has no blank in it and therefore stays one word, tags and all.
    EXPECT_NE(index.find("\"\\u003C/script\\u003E\\u003Cscript\\u003Edocument.body.classname='data-ran'\\u003C/"
                         "script\\u003E\",["),
              std::string::npos);
}

TEST_F(HostileMagazine, SiteParsesAsHtml5)
{
    const ProgramResult check = CheckSite(Site());
    if (check.Status == 77) GTEST_SKIP() << "python3 or html5lib is not installed (Debian: python3-html5lib)";
    EXPECT_EQ(check.Status, 0) << check.Out << check.Err;
}

TEST_F(HostileMagazine, BookIsWellFormedAndPassesEpubcheck)
{
    const ProgramResult lint = LintBook(Book());
    // The result of xmllint is judged before any skip, so a fault it finds still fails the test
    // where epubcheck is not installed.
    if (lint.Status != 77) {
        EXPECT_EQ(lint.Status, 0) << lint.Err;
    }
    const ProgramResult check = EpubCheck(*Folder / "book.epub");
    if (check.Status == 77 || lint.Status == 77)
        GTEST_SKIP() << "xmllint (Debian: libxml2-utils) or epubcheck (Debian: epubcheck) is not installed";
    EXPECT_EQ(check.Status, 0) << check.Out << check.Err;
    EXPECT_NE(check.Out.find("No errors or warnings detected."), std::string::npos) << check.Out;
}

} // namespace
