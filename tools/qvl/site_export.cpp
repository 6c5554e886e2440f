/*
 * Builds a static web site in memory and returns it as a list of file names with their contents.
 * SiteFiles decides what goes in: it calls one page builder for the index, one for an issue and
 * one for an article, and these hand their body to Page, which wraps it in the common head.
 * Article titles and lines arrive as code page 437 and are turned into UTF-8, while names, themes
 * and header lines are used as UTF-8 already. Text must be escaped exactly once on its way into a
 * page.
 */
#include "tools/qvl/site_export.h"

#include "platform/pc/vga_palette.h"
#include "tools/qvl/markup_text.h"
#include "tools/qvl/search_index.h"
#include "tools/qvl/text_output.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr std::string_view TitleScreenFile = "title-screen.svg";
constexpr std::string_view TitleScreenAlt = "The title screen: the magazine's name, a little PC and the credits";
constexpr std::string_view IconFile = "favicon.svg";
constexpr std::string_view ReaderPage = "quirevale.html";
constexpr std::string_view ReaderLinkText = "Read on the PC screen";
// Where the reader's page takes a link back to the site.
constexpr std::string_view ReaderSiteMark = "<!-- site link -->";
// The title screen's PC, columns 21 to 59 and rows 7 to 20 of its 10 by 20
// pixel cells, in a square.
constexpr std::string_view IconView = "200 65 390 390";

// The reader's colours by their part on its screens, then the light scheme,
// which keeps the bars and lightens the page and the text.
constexpr std::string_view StyleRules = R"css(
:root {
  color-scheme: dark light;
  --page: var(--pc-0);
  --ink: var(--pc-7);
  --link: var(--pc-14);
  --text-ink: var(--pc-15);   /* article text: white on blue */
  --text-paper: var(--pc-1);
  --head-ink: var(--pc-15);   /* header lines: white on red */
  --head-paper: var(--pc-4);
  --frame: var(--pc-3);       /* the frames are cyan */
  --menu-ink: var(--pc-14);   /* the selection menu: yellow on black */
  --window-ink: var(--pc-15); /* the article window: white on brown */
  --window-paper: var(--pc-6);
  --bar-ink: var(--pc-3);     /* the menus' bar: cyan on black */
  --bar-paper: var(--pc-0);
  --mono: "DejaVu Sans Mono", "Liberation Mono", Menlo, Consolas, "Courier New", monospace;
}
@media (prefers-color-scheme: light) {
  :root {
    --page: var(--pc-15);
    --ink: var(--pc-0);
    --link: var(--pc-1);
    --text-ink: var(--pc-1);
    --text-paper: var(--pc-15);
    --frame: var(--pc-1);
    --menu-ink: var(--pc-1);
  }
}
* { box-sizing: border-box; }
html { background: var(--page); color: var(--ink); font-family: var(--mono); line-height: 1.4; }
body { margin: 0 auto; max-width: 48rem; padding: 0 0.75rem 1.5rem; }
a { color: var(--link); }
a:hover, a:focus-visible { color: var(--bar-ink); background: var(--bar-paper); outline: 2px solid var(--bar-ink); }
h1, h2 { font-size: 1.15rem; font-weight: bold; margin: 0.25rem 0; }
.bar { background: var(--head-paper); color: var(--head-ink); text-align: center; padding: 0.3rem 0.75rem;
  margin: 0 -0.75rem; }
.bar a { color: inherit; }
.bar p { margin: 0; }
.picture { margin: 1rem 0; }
.picture img { display: block; width: 100%; max-width: 32rem; height: auto; margin: 0 auto;
  border: 2px solid var(--frame); }
.frame { border: 4px double var(--frame); margin: 1rem 0; padding: 0 0 0.75rem; }
.frame > h2 { margin: 0 0 0.75rem; }
.issues { list-style: none; margin: 0; padding: 0 1rem; display: grid; gap: 0.35rem 2rem; color: var(--menu-ink); }
.issues a { color: var(--menu-ink); text-decoration: none; }
.issues a:hover, .issues a:focus-visible { color: var(--bar-ink); }
.missing-note { background: var(--head-paper); color: var(--head-ink); padding: 0 0.3rem; white-space: nowrap; }
.window { background: var(--window-paper); color: var(--window-ink); border: 4px double var(--window-ink); margin: 1rem 0;
  padding: 0.5rem 0.5rem 0.75rem; }
.window > h2 { text-align: center; }
.articles { margin: 0; padding: 0 0 0 2.5rem; }
.articles a { color: var(--window-ink); text-decoration: none; display: block; padding: 0 0.4rem; }
.articles a:hover, .articles a:focus-visible { color: var(--bar-ink); background: var(--bar-paper); }
.pages { display: flex; flex-wrap: wrap; justify-content: space-between; gap: 0.4rem 1rem; margin: 0.75rem 0; }
.pages .none { opacity: 0.6; }
pre.article { background: var(--text-paper); color: var(--text-ink); font-family: var(--mono); font-size: 1rem;
  line-height: 1.2; margin: 0; padding: 1rem 1.25rem; border: 2px solid var(--frame); white-space: pre;
  overflow-x: auto; tab-size: 8; }
.search { margin: 1rem 0; display: flex; flex-wrap: wrap; gap: 0.5rem; align-items: center; }
.search label { flex-basis: 100%; }
.search input { flex: 1 1 12rem; font: inherit; padding: 0.25rem 0.4rem; color: var(--text-ink);
  background: var(--text-paper); border: 2px solid var(--frame); }
.search button { font: inherit; padding: 0.25rem 0.8rem; color: var(--head-ink); background: var(--head-paper);
  border: 2px solid var(--frame); }
.results ol { padding-left: 2.5rem; }
.results .line { display: block; white-space: pre-wrap; margin: 0.2rem 0 0.5rem; }
.results mark { background: var(--menu-ink); color: var(--page); }
.note { font-style: italic; }
.reader { margin: 0.75rem 0; text-align: center; }
@media (min-width: 40rem) {
  .issues { grid-template-rows: repeat(7, auto); grid-auto-flow: column; }
}
)css";

std::string HexColour(const PaletteColour& colour)
{
    // The buffer holds the seven characters and the closing zero byte exactly. Red 170, green 85
    // and blue 0 give #AA5500; padding to two digits keeps a small value such as 0 from shortening
    // the colour.
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%02X%02X%02X", colour.Red, colour.Green, colour.Blue);
    return hex;
}

std::string Text(std::string_view utf8) { return MarkupText(utf8); }

// Escapes both the address and the words, so callers pass plain UTF-8; text already turned into
// markup would be escaped a second time and show its entities. Rel goes in as it stands and must
// be a plain keyword such as prev; an empty one leaves the attribute out.
std::string Link(std::string_view href, std::string_view text, std::string_view rel = {})
{
    std::string link = "<a href=\"" + Text(href) + "\"";
    if (!rel.empty()) link += " rel=\"" + std::string(rel) + "\"";
    return link + ">" + Text(text) + "</a>";
}

// Title and Body as text already escaped, Description as plain text; Head
// adds to the head.
std::string Page(std::string_view title, std::string_view description, std::string_view body,
                 std::string_view head = {})
{
    // Title goes in as it is and Description is escaped here, so a caller using one string for
    // both needs it in two forms. The icon and the stylesheet have relative addresses, so the
    // pages have to lie in the same folder as these files.
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
           "<meta name=\"color-scheme\" content=\"dark light\">\n<title>" +
           std::string(title) + "</title>\n<meta name=\"description\" content=\"" + Text(description) +
           "\">\n<link rel=\"icon\" href=\"" + std::string(IconFile) +
           "\" type=\"image/svg+xml\">\n<link rel=\"stylesheet\" href=\"style.css\">\n" + std::string(head) +
           "</head>\n<body>\n" + std::string(body) + "</body>\n</html>\n";
}

// The link into the web reader at Address, when the site carries it.
std::string ReaderLink(bool withReader, std::string_view address)
{
    // Without a reader the line vanishes altogether, so callers can add the result unconditionally
    // and no page links to a file that SiteFiles leaves out.
    if (!withReader) return "";
    return "<p class=\"reader\">" + Link(std::string(ReaderPage) + std::string(address), ReaderLinkText) + "</p>\n";
}

std::string ReaderAddress(int issue, int entry)
{
    // Entry 0 stands for the issue itself, as it does in the PageName calls, and leaves the
    // article part out: issue 3 with entry 0 gives #issue=3, and with entry 2 it gives
    // #issue=3&article=2.
    return "#issue=" + std::to_string(issue) + (entry ? "&article=" + std::to_string(entry) : "");
}

// The article's first line of words other than its title, for its description.
std::string OpeningLine(const ExportedArticle& article)
{
    const std::string title = Utf8FromCp437(article.Title);
    for (const std::string& line : article.Lines) {
        const std::string text = Utf8FromCp437(line);
        const std::size_t first = text.find_first_not_of(' ');
        if (first == std::string::npos) continue;
        // Cuts the spaces at both ends: in two spaces, Hello and one space, the first letter is at
        // 2 and the last at 6, so 6 - 2 + 1 = 5 characters are kept. The second search cannot
        // fail, since the first one found a character.
        const std::string words = text.substr(first, text.find_last_not_of(' ') - first + 1);
        // Asks for at least one unaccented Latin letter, which passes over rules, frames and lines
        // of digits.
        const bool lettered = std::any_of(words.begin(), words.end(),
                                          [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
        if (lettered && words != title) return words;
    }
    return "";
}

// The reader's page, with a link back to the site's index in its header.
std::string ReaderPageInSite(const std::string& page)
{
    std::string out = page;
    const std::size_t mark = out.find(ReaderSiteMark);
    if (mark != std::string::npos)
        out.replace(mark, ReaderSiteMark.size(), "<a href=\"index.html\">The magazine's pages</a>");
    return out;
}

// The title screen's picture cut down to its PC, for the site's icon.
std::string IconSvg(const std::string& titleScreen)
{
    // The first > has to close the picture's opening svg tag, so the picture must begin with that
    // tag; everything up to it is dropped and a new tag with its own size and view takes its
    // place. A text without any > is returned as it came.
    const std::size_t end = titleScreen.find('>');
    if (end == std::string::npos) return titleScreen;
    // Columns 21 to 59 run from 200 to 590 pixels, so the view is 390 wide; rows 7 to 20 run from
    // 120 to 400, and a square of 390 around their middle at 260 starts at 260 - 195 = 65. The
    // shapes keep their coordinates, since only the view box changes.
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" viewBox=\"" + std::string(IconView) +
           "\">" + titleScreen.substr(end + 1);
}

std::string MenuLabel(const IssueCatalogueEntry& catalogue)
{
    // Returns finished markup with the theme already escaped, so IndexPage puts it into its links
    // by hand and not through Link, which would escape the tags.
    return "<span class=\"key\">&lt;" + std::string(1, catalogue.Letter) + "&gt;</span> #" +
           std::to_string(catalogue.IssueNumber) + " - " + Text(catalogue.Theme);
}

std::string IndexPage(const ExportedMagazine& magazine, bool withReader)
{
    std::string body = "<header class=\"bar\"><h1>" + Text(magazine.Name) + "</h1></header>\n<main>\n";
    body += "<p class=\"picture\"><img src=\"" + std::string(TitleScreenFile) +
            "\" width=\"800\" height=\"500\" alt=\"" + Text(TitleScreenAlt) + "\"></p>\n";
    // The form and the results carry the hidden attribute, so they stay out of sight until a
    // script takes it off; a browser without scripts shows the noscript note instead.
    body +=
        "<form id=\"search\" class=\"search\" action=\"index.html\" method=\"get\" role=\"search\" hidden>\n"
        "<label for=\"search-words\">Find the articles that hold every word, or a \u201Cquoted phrase\u201D:</label>\n"
        "<input type=\"search\" id=\"search-words\" name=\"q\" autocomplete=\"off\" spellcheck=\"false\">\n"
        "<button type=\"submit\">Search</button>\n</form>\n"
        "<noscript><p class=\"note\">Searching needs scripts; every article is linked from its issue "
        "below.</p></noscript>\n"
        "<section id=\"results\" class=\"results\" aria-live=\"polite\" hidden>\n<h2>Found</h2>\n"
        "<p id=\"results-summary\"></p>\n<ol id=\"results-list\"></ol>\n</section>\n";
    body += "<section class=\"frame\" aria-labelledby=\"issues-heading\">\n<h2 id=\"issues-heading\" class=\"bar\">" +
            Text(magazine.Name) + " Magazine Selection</h2>\n<ol class=\"issues\">\n";
    // Missing issues stay in the list, with the name of the file that is not there and without a
    // link, because SiteFiles makes no page for them.
    for (const ExportedIssue& issue : magazine.Issues) {
        const IssueCatalogueEntry& catalogue = *issue.Catalogue;
        if (issue.Present)
            body += "<li><a href=\"" + PageName(catalogue.IssueNumber, 0, ".html") + "\">" + MenuLabel(catalogue) +
                    "</a></li>\n";
        else
            body += "<li class=\"missing\">" + MenuLabel(catalogue) + " <span class=\"missing-note\">missing: no " +
                    Text(catalogue.FileName) + "</span></li>\n";
    }
    body += "</ol>\n</section>\n" + ReaderLink(withReader, "") + "</main>\n";
    // Deferred scripts run in the order written, after the page is parsed, so the index is loaded
    // before the search code and both find the form in place.
    const std::string head = "<script src=\"search-index.js\" defer></script>\n"
                             "<script src=\"search.js\" defer></script>\n";
    std::size_t present = 0;
    for (const ExportedIssue& issue : magazine.Issues)
        present += issue.Present ? 1 : 0;
    return Page(Text(magazine.Name),
                "The " + magazine.Name + " disk magazine about books: " + std::to_string(present) +
                    (present == 1 ? " issue" : " issues") + " to read and search, every article as the reader shows it",
                body, head);
}

// The present issues before and after Issue, for the links between them.
const ExportedIssue* NeighbourIssue(const ExportedMagazine& magazine, const ExportedIssue& issue, int step)
{
    // Issue must be an element of magazine.Issues itself and not a copy, since its index comes
    // from its address. With the second of three issues missing, a search forward from the first
    // passes over index 1 and returns index 2; null means that no present issue lies that way.
    const ExportedIssue* found = nullptr;
    for (std::size_t i = static_cast<std::size_t>(&issue - magazine.Issues.data());;) {
        // Tested before the step is added, because the index is unsigned and must not go below 0.
        if (step < 0 && i == 0) break;
        i = static_cast<std::size_t>(static_cast<long>(i) + step);
        if (i >= magazine.Issues.size()) break;
        if (magazine.Issues[i].Present) {
            found = &magazine.Issues[i];
            break;
        }
    }
    return found;
}

// "#2 Winter Classics", for the links between issues.
std::string ShortIssueName(const IssueCatalogueEntry& catalogue)
{
    return "#" + std::to_string(catalogue.IssueNumber) + " " + std::string(catalogue.Theme);
}

std::string IssueNavigation(const ExportedMagazine& magazine, const ExportedIssue& issue)
{
    std::string nav = "<nav class=\"pages\" aria-label=\"Issues\">\n";
    // The neighbours are present issues, so SiteFiles makes pages for them. At either end a plain
    // span holds the link's place, which keeps the row in three parts.
    if (const ExportedIssue* previous = NeighbourIssue(magazine, issue, -1))
        nav += Link(PageName(previous->Contents->Number, 0, ".html"), "\u2190 " + ShortIssueName(*previous->Catalogue),
                    "prev") +
               "\n";
    else
        nav += "<span class=\"none\">first issue</span>\n";
    nav += Link("index.html", "Magazine Selection") + "\n";
    if (const ExportedIssue* next = NeighbourIssue(magazine, issue, 1))
        nav +=
            Link(PageName(next->Contents->Number, 0, ".html"), ShortIssueName(*next->Catalogue) + " \u2192", "next") +
            "\n";
    else
        nav += "<span class=\"none\">last issue</span>\n";
    return nav + "</nav>\n";
}

std::string IssuePage(const ExportedMagazine& magazine, const ExportedIssue& issue, bool withReader)
{
    const int number = issue.Contents->Number;
    const std::string header = Text(HeaderLine(*issue.Contents));
    std::string body = "<header class=\"bar\"><h1>" + header + "</h1></header>\n" + IssueNavigation(magazine, issue);
    body += "<main>\n<section class=\"window\" aria-labelledby=\"contents-heading\">\n"
            "<h2 id=\"contents-heading\">Article Selection</h2>\n<ol class=\"articles\">\n";
    // The page name takes the article's Entry and not its place in the list, and it must match the
    // name that SiteFiles builds for the same article.
    for (const ExportedArticle& article : issue.Articles)
        body += "<li>" + Link(PageName(number, article.Entry, ".html"), Utf8FromCp437(article.Title)) + "</li>\n";
    body += "</ol>\n</section>\n" + ReaderLink(withReader, ReaderAddress(number, 0)) +
            "</main>\n<footer class=\"bar\">" + Link("index.html", "Magazine Selection Menu") + "</footer>\n";
    return Page(header,
                HeaderLine(*issue.Contents) + ": the contents of the issue, its " +
                    std::to_string(issue.Articles.size()) + " articles",
                body);
}

// Index is the place in issue.Articles and picks the neighbours, while the page names use their
// Entry numbers. Label tells the two copies on a page apart for screen readers: Articles above the
// text and More articles below it.
std::string ArticleNavigation(const ExportedIssue& issue, std::size_t index, std::string_view label)
{
    const int number = issue.Contents->Number;
    std::string nav = "<nav class=\"pages\" aria-label=\"" + std::string(label) + "\">\n";
    if (index > 0) {
        const ExportedArticle& previous = issue.Articles[index - 1];
        nav +=
            Link(PageName(number, previous.Entry, ".html"), "\u2190 " + Utf8FromCp437(previous.Title), "prev") + "\n";
    } else {
        nav += "<span class=\"none\">first article</span>\n";
    }
    nav += Link(PageName(number, 0, ".html"), "Contents of #" + std::to_string(number)) + "\n";
    nav += Link("index.html", "Magazine Selection") + "\n";
    if (index + 1 < issue.Articles.size()) {
        const ExportedArticle& next = issue.Articles[index + 1];
        nav += Link(PageName(number, next.Entry, ".html"), Utf8FromCp437(next.Title) + " \u2192", "next") + "\n";
    } else {
        nav += "<span class=\"none\">last article</span>\n";
    }
    return nav + "</nav>\n";
}

std::string ArticlePage(const ExportedIssue& issue, std::size_t index, bool withReader)
{
    const ExportedArticle& article = issue.Articles[index];
    // Converted and escaped in one step, for the heading and the page title. The description
    // starts again from the raw title, since Page does its own escaping.
    const std::string title = MarkupFromCp437(article.Title);
    const std::string header = Text(HeaderLine(*issue.Contents));
    std::string body = "<header class=\"bar\"><p>" +
                       Link(PageName(issue.Contents->Number, 0, ".html"), HeaderLine(*issue.Contents)) + "</p><h1>" +
                       title + "</h1></header>\n" + ArticleNavigation(issue, index, "Articles");
    // The parser drops a line feed straight after <pre>: the one written here,
    // so that an article's first line stays as it is, even when empty.
    body += "<main>\n" + ReaderLink(withReader, ReaderAddress(issue.Contents->Number, article.Entry)) +
            "<pre class=\"article\" role=\"region\" tabindex=\"0\" aria-label=\"The article's text\">\n";
    for (const std::string& line : article.Lines)
        body += MarkupFromCp437(line) + "\n";
    body += "</pre>\n</main>\n" + ArticleNavigation(issue, index, "More articles");
    std::string description = Utf8FromCp437(article.Title) + ", in " + HeaderLine(*issue.Contents);
    if (const std::string opening = OpeningLine(article); !opening.empty()) description += ": " + opening;
    return Page(title + " - " + header, description, body);
}

} // namespace

std::string SiteStyleSheet()
{
    // Writes the palette as the variables --pc-0, --pc-1 and so on, one for each entry, and then
    // the fixed rules, which name colours by those variables. The rules use numbers up to 15, so
    // the palette needs at least 16 entries for them all to have a value.
    std::string css = "/* qvl export html: the reader's colours and look. */\n:root {\n";
    for (std::size_t i = 0; i < VgaPalette.size(); ++i)
        css += "  --pc-" + std::to_string(i) + ": " + HexColour(VgaPalette[i]) + ";\n";
    return css + "}" + std::string(StyleRules);
}

std::vector<ExportFile> SiteFiles(const ExportedMagazine& magazine, const WebReaderFiles& reader)
{
    // The reader needs both its page and its script; with one of them empty the site is built as
    // if there were none, links included.
    const bool withReader = !reader.Page.empty() && !reader.Script.empty();
    std::vector<ExportFile> files;
    // Pages link to some of these names by hand, such as style.css in Page and search.js in
    // IndexPage, so a name changed here has to change there.
    files.push_back({"index.html", IndexPage(magazine, withReader)});
    files.push_back({"style.css", SiteStyleSheet()});
    files.push_back({std::string(TitleScreenFile), magazine.TitleScreenSvg});
    files.push_back({std::string(IconFile), IconSvg(magazine.TitleScreenSvg)});
    if (withReader) {
        files.push_back({std::string(ReaderPage), ReaderPageInSite(reader.Page)});
        files.push_back({"quirevale.js", reader.Script});
    }
    files.push_back({"search.js", std::string(SearchScript())});
    files.push_back({"search-index.js", SearchIndexScript(magazine)});
    // An issue that is not present gets no page, which matches the index and the links between
    // issues. Its contents page uses entry 0, so an article's Entry has to be another number.
    for (const ExportedIssue& issue : magazine.Issues) {
        if (!issue.Present) continue;
        files.push_back({PageName(issue.Contents->Number, 0, ".html"), IssuePage(magazine, issue, withReader)});
        for (std::size_t i = 0; i < issue.Articles.size(); ++i)
            files.push_back({PageName(issue.Contents->Number, issue.Articles[i].Entry, ".html"),
                             ArticlePage(issue, i, withReader)});
    }
    return files;
}
