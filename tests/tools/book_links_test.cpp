// The book's own links and names, which epubcheck cannot judge: each issue
// page links every article of its issue in menu order, each link reaches the
// page of the article it names, the spine reads in the menus' order, and the
// identifier holds exactly the issues in the book. Page names are spelled
// out here rather than taken from the exporter.
#include "tools/export_fixture.h"

#include "app/issues/all_issues.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Two digits, as in issue-05.xhtml; the first eight characters, without the extension, are the
// page's id in the spine.
std::string IssuePage(int issue)
{
    char name[32];
    std::snprintf(name, sizeof name, "issue-%02d.xhtml", issue);
    return name;
}

// Issue 5, entry 3 gives issue-05-03.xhtml. The tests below count on the fixed widths: the issue's
// digits at position 6, the entry's at 9, and the spine id in the first 11 characters.
std::string ArticlePage(int issue, int entry)
{
    char name[32];
    std::snprintf(name, sizeof name, "issue-%02d-%02d.xhtml", issue, entry);
    return name;
}

// Takes off spaces at both ends. The text must hold some other character, as substr throws on the
// position find_first_not_of gives for a blank one.
std::string Trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(' ');
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// The text between Open and Close, the first time, references resolved.
std::string Between(const std::string& text, const std::string& open, const std::string& close)
{
    const std::size_t start = text.find(open);
    // A marker that names the tag sought, so a missing element shows up in the failed comparison.
    if (start == std::string::npos) return "(no " + open + ")";
    const std::size_t end = text.find(close, start + open.size());
    return Unescaped(text.substr(start + open.size(), end - start - open.size()));
}

// Every link of a page, <a ... href="...">text</a>, in order.
std::vector<std::pair<std::string, std::string>> Links(const std::string& page)
{
    std::vector<std::pair<std::string, std::string>> links;
    constexpr std::string_view Open = "<a ", Href = "href=\"";
    for (std::size_t at = page.find(Open); at != std::string::npos; at = page.find(Open, at + 1)) {
        const std::size_t tagEnd = page.find('>', at);
        const std::size_t href = page.find(Href, at);
        // The href found belongs to a later tag when it stands behind this tag's end; an anchor
        // without one of its own is left out.
        if (href == std::string::npos || href > tagEnd) continue;
        const std::size_t hrefEnd = page.find('"', href + Href.size());
        const std::size_t textEnd = page.find("</a>", tagEnd);
        links.emplace_back(page.substr(href + Href.size(), hrefEnd - href - Href.size()),
                           Unescaped(page.substr(tagEnd + 1, textEnd - tagEnd - 1)));
    }
    return links;
}

const std::vector<ZipRecord>& Book()
{
    // Unpacked on the first call and shared by the tests, which read page after page from it.
    static const std::vector<ZipRecord> records = ZipRecords(FileBytes(SampleBook()));
    return records;
}

std::string Entry(const std::vector<ZipRecord>& records, const std::string& name)
{
    return ZipEntryBytes(records, "EPUB/" + name);
}

std::string Identifier(const std::vector<ZipRecord>& records)
{
    return Between(Entry(records, "package.opf"), "<dc:identifier id=\"book-id\">", "</dc:identifier>");
}

// A book of the sample magazine, exported with Arguments after its file name,
// from a copy of the magazine without the issues Removed.
std::vector<ZipRecord> ExportedBook(const std::vector<std::string>& arguments, const std::vector<int>& removed = {})
{
    const TempFolder here;
    const fs::path magazine = here / "magazine";
    fs::create_directory(magazine);
    CopySampleMagazine(magazine);
    for (const int issue : removed)
        for (const auto& file : fs::directory_iterator(magazine)) {
            // Matches by the number and the dot, whatever the extension: issue 1 takes out the
            // files starting with QVL-01 and a dot.
            char prefix[16];
            std::snprintf(prefix, sizeof prefix, "QVL-%02d.", issue);
            if (file.path().filename().string().starts_with(prefix)) fs::remove(file.path());
        }
    std::vector<std::string> command{"-C", "magazine", "export", "epub", "book.epub", "--quiet"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const ProgramResult result = RunQvl(command, here.Path());
    // With issues missing the export still writes a book of the rest but ends with status 1.
    EXPECT_EQ(result.Status, removed.empty() ? 0 : 1) << result.Err;
    // Read while here still exists, since the folder goes with the end of this function.
    return ZipRecords(FileBytes(here / "book.epub"));
}

} // namespace

TEST(BookLinks, EachIssuePageLinksEveryArticleOfItsIssueInMenuOrder)
{
    for (int issue = 1; issue <= IssueCount; ++issue) {
        SCOPED_TRACE(IssuePage(issue));
        const IssueContents& contents = ContentsOfIssue(issue);
        const std::string page = Entry(Book(), IssuePage(issue));
        ASSERT_FALSE(page.empty());
        EXPECT_EQ(Between(page, "<h1>", "</h1>"), Trimmed(contents.HeaderText));
        std::vector<std::pair<std::string, std::string>> expected;
        for (int entry = 1; entry <= static_cast<int>(contents.Entries.size()); ++entry)
            expected.emplace_back(ArticlePage(issue, entry), std::string(contents.Entries[entry - 1].Title));
        // Comparing the full list finds a missing, extra or misplaced link as well as a wrong
        // title.
        EXPECT_EQ(Links(page), expected);
    }
}

TEST(BookLinks, EveryLinkReachesThePageOfTheArticleItNames)
{
    std::vector<std::string> pages = {"nav.xhtml"};
    for (int issue = 1; issue <= IssueCount; ++issue)
        pages.push_back(IssuePage(issue));
    int links = 0;
    for (const std::string& name : pages) {
        for (const auto& [href, text] : Links(Entry(Book(), name))) {
            SCOPED_TRACE(name + ": " + href + " \"" + text + "\"");
            ++links;
            // The part after # names a place in the page, not a file in the book.
            const std::string target = Entry(Book(), href.substr(0, href.find('#')));
            ASSERT_FALSE(target.empty()) << "links nowhere";
            // For these links the test asks only that the target page is there, and leaves their
            // text unchecked.
            if (href.find('#') != std::string::npos || href == "cover.xhtml") continue;
            if (text == "The issues") {
                EXPECT_EQ(href, IssuePage(1)) << "the body starts at the first issue";
                continue;
            }
            // An article's page names that article; an issue's page its header.
            EXPECT_EQ(Between(target, "<h1>", "</h1>"), text);
            // An article page's name is 17 characters long and an issue page's 14, so the length
            // tells them apart: issue-12-03.xhtml gives issue 12 and entry 3.
            if (href.size() == ArticlePage(1, 1).size()) {
                const int issue = std::stoi(href.substr(6, 2)), entry = std::stoi(href.substr(9, 2));
                EXPECT_EQ(text, ContentsOfIssue(issue).Entries[static_cast<std::size_t>(entry - 1)].Title);
                EXPECT_EQ(Between(target, "<p class=\"issue-line\">", "</p>"),
                          Trimmed(ContentsOfIssue(issue).HeaderText));
            }
        }
    }
    int entries = 0;
    for (int issue = 1; issue <= IssueCount; ++issue)
        entries += static_cast<int>(ContentsOfIssue(issue).Entries.size());
    // Comes to 2 * entries + IssueCount + 3. The issue pages account for one link per entry, as
    // the first test shows, which leaves entries + IssueCount + 3 for nav.xhtml. The count also
    // keeps the loop from passing on pages in which no link is found.
    EXPECT_EQ(links, 2 * (entries + IssueCount) - IssueCount + 3) << "the contents' and the issue pages' links";
}

TEST(BookLinks, TheSpineReadsTheIssuesAndTheirArticlesInMenuOrder)
{
    const std::string package = Entry(Book(), "package.opf");
    std::string expected = "<spine>\n<itemref idref=\"cover\"/>\n<itemref idref=\"nav\"/>\n";
    for (int issue = 1; issue <= IssueCount; ++issue) {
        const std::string id = IssuePage(issue).substr(0, 8);
        expected += "<itemref idref=\"" + id + "\"/>\n";
        for (int entry = 1; entry <= static_cast<int>(ContentsOfIssue(issue).Entries.size()); ++entry)
            expected += "<itemref idref=\"" + ArticlePage(issue, entry).substr(0, 11) + "\"/>\n";
    }
    expected += "</spine>";
    // Searched as one piece from the opening to the closing tag, so an item too many or out of
    // order fails as much as a missing one.
    EXPECT_NE(package.find(expected), std::string::npos) << package;
}

// Issue n sets bit n - 1 of the last group, written in hexadecimal: issue 5 gives 1 << 4, or 10,
// and all fourteen give 3fff. Without issues 1 and 14, bits 0 and 13 go: 3fff - 2001 = 1ffe.
TEST(BookIdentifier, HoldsOneBitForEachIssueInTheBook)
{
    EXPECT_EQ(Identifier(Book()), "urn:uuid:5a1e7c3b-94d2-8f06-a3b1-000000003fff");
    struct Case {
        std::vector<std::string> Arguments;
        std::vector<int> Removed;
        std::string Identifier;
    };
    const Case cases[] = {
        {{"--issue", "1"}, {}, "urn:uuid:5a1e7c3b-94d2-8f06-a3b1-000000000001"},
        {{"--issue", "5"}, {}, "urn:uuid:5a1e7c3b-94d2-8f06-a3b1-000000000010"},
        {{"--issue", "N"}, {}, "urn:uuid:5a1e7c3b-94d2-8f06-a3b1-000000002000"},
        {{}, {1, 14}, "urn:uuid:5a1e7c3b-94d2-8f06-a3b1-000000001ffe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Identifier);
        EXPECT_EQ(Identifier(ExportedBook(c.Arguments, c.Removed)), c.Identifier);
    }
}
