/*
 * Builds a magazine as an EPUB 3 book: strings of XHTML and XML in memory, packed at the end into
 * one zip archive. EpubBook archives the list from BookEntries, which calls a builder for each
 * kind of page. Links, manifest and archive agree on the issue and article pages because they take
 * the names from PageName with the same issue number and entry, 0 meaning the issue's own contents
 * page. The loops over issues must all skip those not Present, or the manifest would list files
 * the archive lacks.
 */
#include "tools/qvl/book_export.h"

#include "tools/qvl/markup_text.h"
#include "tools/qvl/text_output.h"
#include "tools/qvl/zip_writer.h"

#include <cstdio>

namespace {

// The container's full-path spells this folder out again, so the two change together. Links
// between pages leave it out, being relative to files that all lie inside it.
constexpr std::string_view Folder = "EPUB/";
constexpr std::string_view TitleScreenFile = "title-screen.svg";
constexpr std::string_view TitleScreenAlt = "The title screen: the magazine's name, a little PC and the credits";

constexpr std::string_view Container = R"(<?xml version="1.0" encoding="UTF-8"?>
<container xmlns="urn:oasis:names:tc:opendocument:xmlns:container" version="1.0">
<rootfiles>
<rootfile full-path="EPUB/package.opf" media-type="application/oebps-package+xml"/>
</rootfiles>
</container>
)";

// An article keeps its 80 columns: where the reading system knows container
// units the text shrinks to fit them in the page's width; elsewhere a line
// too long for the page wraps, indented under its start.
constexpr std::string_view StyleSheet = R"(/* qvl export epub */
body { margin: 0 0.5em; }
h1 { font-size: 1.2em; margin: 0.5em 0; }
.issue-line { font-size: 0.9em; margin: 0.5em 0 0; }
section.text { container-type: inline-size; }
pre.article { font-family: "DejaVu Sans Mono", "Liberation Mono", Menlo, Consolas, "Courier New", monospace;
  font-size: 0.8em; line-height: 1.2; white-space: pre-wrap; overflow-wrap: anywhere; margin: 1em 0; }
pre.article .line { display: block; padding-left: 4ch; text-indent: -4ch; }
@supports (font-size: 1cqi) {
  pre.article { font-size: min(0.8em, 2cqi); }
}
.cover { margin: 0; text-align: center; }
.cover img { max-width: 100%; height: auto; }
)";

std::string Text(std::string_view utf8) { return MarkupText(utf8); }

// Title and Body as text already escaped.
std::string Document(std::string_view title, std::string_view body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE html>\n"
           "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:epub=\"http://www.idpf.org/2007/ops\" lang=\"en\" "
           "xml:lang=\"en\">\n<head>\n<meta charset=\"utf-8\"/>\n<title>" +
           std::string(title) + "</title>\n<link rel=\"stylesheet\" type=\"text/css\" href=\"style.css\"/>\n</head>\n" +
           "<body>\n" + std::string(body) + "</body>\n</html>\n";
}

// Escapes both arguments, so callers pass plain UTF-8: an article's title comes through
// Utf8FromCp437, not MarkupFromCp437, which would have it escaped twice.
std::string Link(std::string_view href, std::string_view text)
{
    return "<a href=\"" + Text(href) + "\">" + Text(text) + "</a>";
}

std::string BookTitle(const ExportedMagazine& magazine)
{
    // The count takes in issues that are not Present: a list of one gives that issue's header
    // line, any other length the magazine's name. Callers escape the result.
    return magazine.Issues.size() == 1 ? HeaderLine(*magazine.Issues.front().Contents) : magazine.Name;
}

std::string Timestamp(std::time_t when, const char* format = "%Y-%m-%dT%H:%M:%SZ")
{
    // UTC, so the Z in the default format holds true on a machine in any time zone. That format
    // gives 20 characters, as in 2001-02-03T04:05:06Z; a result of more than 31 would not fit the
    // buffer.
    std::tm utc{};
    gmtime_r(&when, &utc);
    char text[32];
    std::strftime(text, sizeof text, format, &utc);
    return text;
}

std::string CoverDocument(const ExportedMagazine& magazine)
{
    return Document(Text(BookTitle(magazine)), "<section class=\"cover\" epub:type=\"cover\">\n<img src=\"" +
                                                   std::string(TitleScreenFile) + "\" alt=\"" + Text(TitleScreenAlt) +
                                                   "\"/>\n</section>\n");
}

std::string NavigationDocument(const ExportedMagazine& magazine)
{
    std::string toc = "<nav epub:type=\"toc\" id=\"toc\">\n<h1>Contents</h1>\n<ol>\n";
    // The page of the first issue present, where the body matter landmark leads. Being empty marks
    // it as not yet set.
    std::string first;
    for (const ExportedIssue& issue : magazine.Issues) {
        if (!issue.Present) continue;
        const int number = issue.Contents->Number;
        if (first.empty()) first = PageName(number, 0, ".xhtml");
        // The issue's list item stays open here so that its articles nest inside it as a second
        // level; it is closed after the loop over them.
        toc += "<li>" + Link(PageName(number, 0, ".xhtml"), HeaderLine(*issue.Contents)) + "\n<ol>\n";
        for (const ExportedArticle& article : issue.Articles)
            toc += "<li>" + Link(PageName(number, article.Entry, ".xhtml"), Utf8FromCp437(article.Title)) + "</li>\n";
        toc += "</ol>\n</li>\n";
    }
    toc += "</ol>\n</nav>\n";
    // The navigation document is also a page in the spine, so the hidden attribute keeps this list
    // out of sight there while reading systems can still use it.
    toc += "<nav epub:type=\"landmarks\" hidden=\"hidden\">\n<h2>Landmarks</h2>\n<ol>\n"
           "<li><a epub:type=\"cover\" href=\"cover.xhtml\">Cover</a></li>\n"
           "<li><a epub:type=\"toc\" href=\"nav.xhtml#toc\">Contents</a></li>\n"
           "<li><a epub:type=\"bodymatter\" href=\"" +
           first + "\">The issues</a></li>\n</ol>\n</nav>\n";
    return Document("Contents", toc);
}

std::string IssueDocument(const ExportedIssue& issue)
{
    const int number = issue.Contents->Number;
    const std::string header = Text(HeaderLine(*issue.Contents));
    std::string body = "<section epub:type=\"part\">\n<h1>" + header + "</h1>\n<ol>\n";
    for (const ExportedArticle& article : issue.Articles)
        body += "<li>" + Link(PageName(number, article.Entry, ".xhtml"), Utf8FromCp437(article.Title)) + "</li>\n";
    return Document(header, body + "</ol>\n</section>\n");
}

std::string ArticleDocument(const ExportedIssue& issue, const ExportedArticle& article)
{
    // Goes from CP437 to escaped markup in one step, ready for the heading and for Document, which
    // escapes nothing.
    const std::string title = MarkupFromCp437(article.Title);
    std::string body = "<section class=\"text\" epub:type=\"chapter\">\n<p class=\"issue-line\">" +
                       Text(HeaderLine(*issue.Contents)) + "</p>\n<h1>" + title + "</h1>\n<pre class=\"article\">";
    // An XML parser keeps a line feed after <pre>, so none is written there.
    // Each line is a block of its own, for its hanging indent when it wraps.
    for (const std::string& line : article.Lines)
        body += "<span class=\"line\">" + MarkupFromCp437(line) + "\n</span>";
    return Document(title, body + "</pre>\n</section>\n");
}

// Escapes nothing, so the arguments must fit an XML attribute as they are. An id has to be unique
// in the manifest, since the spine refers to it.
std::string Item(std::string_view id, std::string_view href, std::string_view type, std::string_view properties = {})
{
    std::string item = "<item id=\"" + std::string(id) + "\" href=\"" + std::string(href) + "\" media-type=\"" +
                       std::string(type) + "\"";
    if (!properties.empty()) item += " properties=\"" + std::string(properties) + "\"";
    return item + "/>\n";
}

// What a library's shelf shows: the magazine as publisher and as the series
// the book belongs to, the issues' numbers and themes, and the date.
std::string ShelfMetadata(const ExportedMagazine& magazine)
{
    const std::string name = Text(magazine.Name);
    std::string meta = "<dc:publisher>" + name + "</dc:publisher>\n<dc:date>" +
                       Timestamp(magazine.Modified, "%Y-%m-%d") + "</dc:date>\n";
    std::string issues;
    // The number in only is that of the last issue present, and is used just when present ends at
    // 1. With issues 2 and 5 the book gets two subjects, a description with "issues #2" and "#5"
    // joined by a semicolon, and no position; with 5 alone it says "issue #5" and has position 5.
    int only = 0, present = 0;
    for (const ExportedIssue& issue : magazine.Issues) {
        if (!issue.Present) continue;
        const IssueCatalogueEntry& catalogue = *issue.Catalogue;
        const std::string label = "#" + std::to_string(catalogue.IssueNumber) + " " + Text(catalogue.Theme);
        meta += "<dc:subject>" + label + "</dc:subject>\n";
        issues += std::string(issues.empty() ? "" : "; ") + label;
        only = catalogue.IssueNumber;
        ++present;
    }
    meta += "<dc:description>" + name + ", a magazine about books on disk: " + (present == 1 ? "issue " : "issues ") +
            issues + "</dc:description>\n";
    meta += "<meta property=\"belongs-to-collection\" id=\"magazine\">" + name +
            "</meta>\n<meta refines=\"#magazine\" property=\"collection-type\">series</meta>\n";
    if (present == 1)
        meta += "<meta refines=\"#magazine\" property=\"group-position\">" + std::to_string(only) + "</meta>\n";
    return meta;
}

std::string PackageDocument(const ExportedMagazine& magazine)
{
    // The nav property tells a reading system which item is the navigation document, and
    // cover-image which picture stands for the book.
    std::string manifest = Item("nav", "nav.xhtml", "application/xhtml+xml", "nav") +
                           Item("cover", "cover.xhtml", "application/xhtml+xml") +
                           Item("cover-image", TitleScreenFile, "image/svg+xml", "cover-image") +
                           Item("style", "style.css", "text/css");
    // The spine is the reading order: cover, contents, then each issue's page followed by its
    // articles. The style sheet and the picture are no pages, so they stay in the manifest alone.
    std::string spine = "<itemref idref=\"cover\"/>\n<itemref idref=\"nav\"/>\n";
    for (const ExportedIssue& issue : magazine.Issues) {
        if (!issue.Present) continue;
        const int number = issue.Contents->Number;
        // With an empty extension the page's name serves as its id. Manifest and spine are filled
        // in the same pass, so no itemref is left without its item.
        const std::string id = PageName(number, 0, "");
        manifest += Item(id, PageName(number, 0, ".xhtml"), "application/xhtml+xml");
        spine += "<itemref idref=\"" + id + "\"/>\n";
        for (const ExportedArticle& article : issue.Articles) {
            const std::string articleId = PageName(number, article.Entry, "");
            manifest += Item(articleId, PageName(number, article.Entry, ".xhtml"), "application/xhtml+xml");
            spine += "<itemref idref=\"" + articleId + "\"/>\n";
        }
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\" unique-identifier=\"book-id\" "
           "xml:lang=\"en\">\n<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
           "<dc:identifier id=\"book-id\">" +
           BookIdentifier(magazine) + "</dc:identifier>\n<dc:title>" + Text(BookTitle(magazine)) +
           "</dc:title>\n<dc:language>en</dc:language>\n" + ShelfMetadata(magazine) +
           "<meta property=\"dcterms:modified\">" + Timestamp(magazine.Modified) +
           "</meta>\n</metadata>\n<manifest>\n" + manifest + "</manifest>\n<spine>\n" + spine +
           "</spine>\n</package>\n";
}

} // namespace

std::string BookIdentifier(const ExportedMagazine& magazine)
{
    // A name-based UUID (version 8: laid out by its maker) whose last field
    // holds the issues of the book, one bit each.
    unsigned issues = 0;
    // Issue N sets bit N - 1: issues 1 and 3 give 1 | 4 = 5, and a last field of 000000000005.
    // Numbers must start at 1, as 0 would shift by a negative count. Texts and dates play no part,
    // so a corrected book keeps its identifier.
    for (const ExportedIssue& issue : magazine.Issues)
        if (issue.Present) issues |= 1u << (issue.Contents->Number - 1);
    char identifier[64];
    // The text is 45 characters long and fits. A 32-bit value needs at most 8 of the 12 digits, so
    // the field keeps its width.
    std::snprintf(identifier, sizeof identifier, "urn:uuid:5a1e7c3b-94d2-8f06-a3b1-%012x", issues);
    return identifier;
}

std::vector<ExportFile> BookEntries(const ExportedMagazine& magazine)
{
    const std::string folder(Folder);
    std::vector<ExportFile> entries;
    // EpubBook leaves whichever entry comes first uncompressed, so nothing may be put before this
    // one.
    entries.push_back({"mimetype", "application/epub+zip"});
    entries.push_back({"META-INF/container.xml", std::string(Container)});
    entries.push_back({folder + "package.opf", PackageDocument(magazine)});
    entries.push_back({folder + "nav.xhtml", NavigationDocument(magazine)});
    entries.push_back({folder + "cover.xhtml", CoverDocument(magazine)});
    entries.push_back({folder + std::string(TitleScreenFile), magazine.TitleScreenSvg});
    entries.push_back({folder + "style.css", std::string(StyleSheet)});
    for (const ExportedIssue& issue : magazine.Issues) {
        if (!issue.Present) continue;
        entries.push_back({folder + PageName(issue.Contents->Number, 0, ".xhtml"), IssueDocument(issue)});
        for (const ExportedArticle& article : issue.Articles)
            entries.push_back(
                {folder + PageName(issue.Contents->Number, article.Entry, ".xhtml"), ArticleDocument(issue, article)});
    }
    return entries;
}

std::string EpubBook(const ExportedMagazine& magazine)
{
    std::vector<ZipEntry> entries;
    // The loop keeps the returned list alive, and the non-const reference lets names and bytes be
    // moved out of it instead of copied.
    for (ExportFile& file : BookEntries(magazine)) {
        const bool first = entries.empty(); // mimetype: uncompressed, as readers look for it
        entries.push_back({std::move(file.Name), std::move(file.Bytes), first});
    }
    return ZipArchive(entries, magazine.Modified);
}
