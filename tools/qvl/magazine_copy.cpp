/*
 * Loads the issues asked for into one model in memory: the name and the title screen first, then
 * the titles and article texts of each issue. The screen capture and the title copying go through
 * the reader's own shared state, so LoadMagazine keeps a fixed order and takes each title into its
 * own string before the next issue is copied. An issue without a file still gets its place in the
 * model, marked as not present.
 */
#include "tools/qvl/magazine_copy.h"

#include "app/article_titles.h"
#include "tools/qvl/article_text.h"
#include "tools/qvl/issue_files.h"
#include "tools/qvl/screen_picture.h"
#include "tools/qvl/screenshot.h"
#include "tools/qvl/text_output.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

namespace {

std::string Trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(' ');
    // Without this, a text that is empty or all spaces would call substr with npos, which throws.
    if (first == std::string_view::npos) return "";
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// "Quirevale", from the headers that every issue's menu shows: " Quirevale #1 - ...".
std::string MagazineName()
{
    const std::string header = HeaderLine(ContentsOfIssue(1));
    return Trimmed(header.substr(0, header.find(" #")));
}

} // namespace

std::string HeaderLine(const IssueContents& contents) { return Trimmed(Utf8FromCp437(contents.HeaderText)); }

std::string PageName(int issue, int entry, std::string_view extension)
{
    // Room for the widest numbers: two ints of 11 characters, seven fixed characters and the final
    // zero make 30.
    char name[32];
    if (entry == 0)
        std::snprintf(name, sizeof name, "issue-%02d", issue);
    else
        std::snprintf(name, sizeof name, "issue-%02d-%02d", issue, entry);
    return name + std::string(extension);
}

ExportedMagazine LoadMagazine(std::span<const int> numbers, const ExportProgress& progress)
{
    ExportedMagazine magazine;
    magazine.Name = MagazineName();
    magazine.TitleScreenSvg = ScreenSvg(CaptureReaderScreen({}));
    StartLoaderMachine(); // afresh: the capture left the reader at its title screen
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        // Issue numbers count from 1 and the catalogue from 0, so a caller must pass 1 or more.
        const IssueCatalogueEntry& catalogue = IssueCatalogue[static_cast<std::size_t>(numbers[i] - 1)];
        ExportedIssue issue{&catalogue, catalogue.Contents, false, {}};
        if (const std::optional<std::string> name = PresentFileName(*catalogue.Contents)) {
            issue.Present = true;
            struct stat info;
            // The newest time wins; a file whose stat fails leaves it as it was.
            if (stat(name->c_str(), &info) == 0) magazine.Modified = std::max(magazine.Modified, info.st_mtime);
            // The titles as the menus show them: through the reader's own copy.
            CopyArticleTitles(*issue.Contents);
            // The file read once for all its articles.
            IssueText text;
            ReadIssueText(*issue.Contents, *name, text);
            const int count = static_cast<int>(issue.Contents->Entries.size());
            for (int entry = 1; entry <= count; ++entry) {
                progress("reading issue " + std::to_string(catalogue.IssueNumber) + " (" + std::to_string(i + 1) +
                         " of " + std::to_string(numbers.size()) + "), article " + std::to_string(entry) + " of " +
                         std::to_string(count));
                // ArticleTitles is indexed by entry from 1 and read only up to MaxIssueEntries;
                // the title of a later entry comes straight from the issue's contents.
                const std::string title =
                    entry <= MaxIssueEntries
                        ? std::string(ArticleTitles[static_cast<std::size_t>(entry)].View())
                        : std::string(ArticleTitle(issue.Contents->Entries[entry - 1].Title).View());
                issue.Articles.push_back({entry, title, ArticleTextOf(text, *issue.Contents, entry)});
            }
        }
        magazine.Issues.push_back(std::move(issue));
    }
    return magazine;
}
