#include "tools/qvl/magazine_export.h"

#include "app/article_titles.h"
#include "app/issues/all_issues.h"
#include "tools/qvl/article_text.h"
#include "tools/qvl/book_export.h"
#include "tools/qvl/issue_files.h"
#include "tools/qvl/screen_picture.h"
#include "tools/qvl/screenshot.h"
#include "tools/qvl/site_export.h"
#include "tools/qvl/text_output.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The progress line: on standard error while it is a terminal, rewritten in
// place and wiped at the end, so that it leaves nothing behind.
class ProgressLine {
  public:
    explicit ProgressLine(bool shown) : shown_(shown) {}
    ~ProgressLine() { Clear(); }
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void Show(const std::string& text)
    {
        if (!shown_) return;
        std::cerr << "\rqvl: " << text << "\x1b[K" << std::flush;
        drawn_ = true;
    }
    void Clear()
    {
        if (drawn_) std::cerr << "\r\x1b[K" << std::flush;
        drawn_ = false;
    }

  private:
    bool shown_;
    bool drawn_ = false;
};

std::string Trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return "";
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// "Quirevale", from the headers that every issue's menu shows: " Quirevale #1 - ...".
std::string MagazineName()
{
    const std::string header = HeaderLine(ContentsOfIssue(1));
    return Trimmed(header.substr(0, header.find(" #")));
}

std::string Reason(int error) { return std::strerror(error); }

// An existing folder at or above Path, or empty.
fs::path NearestExisting(fs::path path)
{
    std::error_code error;
    while (!path.empty() && !fs::exists(fs::symlink_status(path, error))) {
        if (path == path.parent_path()) return {};
        path = path.parent_path();
    }
    return path;
}

// Fails unless Folder is, or can be made as, a folder that files can be written into.
void CheckWritableFolder(const fs::path& folder)
{
    struct stat info;
    if (stat(folder.c_str(), &info) == 0) {
        if (!S_ISDIR(info.st_mode)) throw CommandFailure{folder.string() + " is not a folder"};
        if (access(folder.c_str(), W_OK | X_OK) != 0)
            throw CommandFailure{"cannot write into " + folder.string() + ": " + Reason(errno)};
        return;
    }
    const fs::path existing = NearestExisting(folder);
    if (existing.empty() || stat(existing.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        throw CommandFailure{"cannot make the folder " + folder.string() + ": " + Reason(ENOTDIR)};
    if (access(existing.c_str(), W_OK | X_OK) != 0)
        throw CommandFailure{"cannot make the folder " + folder.string() + ": " + Reason(errno)};
}

bool Exists(const fs::path& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

mode_t FileMode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// Writes Bytes to a new file beside Path and renames it over Path, so that a
// file is never left half written, and a link at Path is replaced, not followed.
void WriteReplacing(const fs::path& path, const std::string& bytes)
{
    std::string temporary = path.string() + ".qvl-XXXXXX";
    const int descriptor = mkstemp(temporary.data());
    if (descriptor < 0) throw CommandFailure{"cannot write " + path.string() + ": " + Reason(errno)};
    std::size_t written = 0;
    int error = 0;
    while (written < bytes.size() && error == 0) {
        const ssize_t count = write(descriptor, bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno != EINTR) error = errno;
        if (count > 0) written += static_cast<std::size_t>(count);
    }
    if (error == 0 && fchmod(descriptor, FileMode()) != 0) error = errno;
    if (close(descriptor) != 0 && error == 0) error = errno;
    if (error == 0 && rename(temporary.c_str(), path.c_str()) != 0) error = errno;
    if (error != 0) {
        unlink(temporary.c_str());
        throw CommandFailure{"cannot write " + path.string() + ": " + Reason(error)};
    }
}

std::string IssuesWord(std::size_t count) { return count == 1 ? "issue " : "issues "; }

std::vector<int> MissingIssues(const ExportedMagazine& magazine)
{
    std::vector<int> missing;
    for (const ExportedIssue& issue : magazine.Issues)
        if (!issue.Present) missing.push_back(issue.Contents->Number);
    return missing;
}

void WriteSite(const fs::path& folder, const std::vector<ExportFile>& files, bool force, ProgressLine& progress)
{
    if (!force) {
        std::vector<std::string> there;
        for (const ExportFile& file : files)
            if (Exists(folder / file.Name)) there.push_back(file.Name);
        if (!there.empty()) {
            std::string message = folder.string() + " already holds " + there.front();
            if (there.size() > 1) message += " and " + std::to_string(there.size() - 1) + " more of the site's files";
            throw CommandFailure{message + "; give --force to replace them"};
        }
    }
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) throw CommandFailure{"cannot make the folder " + folder.string() + ": " + error.message()};
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (i % 16 == 0) progress.Show("writing file " + std::to_string(i + 1) + " of " + std::to_string(files.size()));
        WriteReplacing(folder / files[i].Name, files[i].Bytes);
    }
}

void CheckBookTarget(const fs::path& file, bool force)
{
    struct stat info;
    if (stat(file.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) throw CommandFailure{file.string() + " is a folder"};
    if (!force && Exists(file)) throw CommandFailure{file.string() + " exists already; give --force to replace it"};
    const fs::path folder = file.parent_path();
    if (stat(folder.c_str(), &info) != 0) throw CommandFailure{"no folder " + folder.string()};
    if (!S_ISDIR(info.st_mode)) throw CommandFailure{folder.string() + " is not a folder"};
    if (access(folder.c_str(), W_OK | X_OK) != 0)
        throw CommandFailure{"cannot write into " + folder.string() + ": " + Reason(errno)};
}

std::vector<int> IssuesAsked(const ParsedArguments& arguments)
{
    std::vector<int> numbers;
    if (const auto issue = arguments.Value("--issue")) {
        const IssueContents& contents = IssueFromArgument(*issue);
        if (!PresentFileName(contents))
            throw CommandFailure{"issue " + std::to_string(contents.Number) + ": no file " +
                                 std::string(contents.FileName) + " (in any case) in " + fs::current_path().string()};
        numbers.push_back(contents.Number);
    } else {
        for (int number = 1; number <= IssueCount; ++number)
            numbers.push_back(number);
    }
    return numbers;
}

} // namespace

std::string HeaderLine(const IssueContents& contents) { return Trimmed(Utf8FromCp437(contents.HeaderText)); }

std::string PageName(int issue, int entry, std::string_view extension)
{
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
        const IssueCatalogueEntry& catalogue = IssueCatalogue[static_cast<std::size_t>(numbers[i] - 1)];
        ExportedIssue issue{&catalogue, catalogue.Contents, false, {}};
        if (const std::optional<std::string> name = PresentFileName(*catalogue.Contents)) {
            issue.Present = true;
            struct stat info;
            if (stat(name->c_str(), &info) == 0) magazine.Modified = std::max(magazine.Modified, info.st_mtime);
            // The titles as the menus show them: through the reader's own copy.
            CopyArticleTitles(*issue.Contents);
            // The file read once for all its articles.
            IssueText text;
            ReadIssueText(*issue.Contents, text);
            const int count = static_cast<int>(issue.Contents->Entries.size());
            for (int entry = 1; entry <= count; ++entry) {
                progress("reading issue " + std::to_string(catalogue.IssueNumber) + " (" + std::to_string(i + 1) +
                         " of " + std::to_string(numbers.size()) + "), article " + std::to_string(entry) + " of " +
                         std::to_string(count));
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

int ExportCommand(const ParsedArguments& arguments, std::ostream&)
{
    const std::string& format = arguments.Operands.at(0);
    if (format != "html" && format != "epub")
        throw UsageError{"no export format \"" + format + "\": give html (a web site) or epub (a book)"};
    const bool book = format == "epub";
    if (!book && arguments.Has("--issue")) throw UsageError{"the option --issue is for export epub"};
    const fs::path target = arguments.Operands.at(1);
    const bool force = arguments.Has("--force");

    const std::vector<int> numbers = IssuesAsked(arguments);
    if (book)
        CheckBookTarget(target, force);
    else
        CheckWritableFolder(target);

    ProgressLine progress(!arguments.Has("--quiet") && isatty(STDERR_FILENO));
    const ExportedMagazine magazine = LoadMagazine(numbers, [&](const std::string& text) { progress.Show(text); });
    const std::vector<int> missing = MissingIssues(magazine);
    if (missing.size() == magazine.Issues.size())
        throw CommandFailure{"no issue files here (QVL-01.ASC, QVL-02.TXT ... QVL-14.TXT, in any case)"};

    if (book) {
        progress.Show("making the book");
        std::string bytes;
        try {
            bytes = EpubBook(magazine);
        } catch (const std::exception& error) {
            throw CommandFailure{"cannot make " + target.string() + ": " + error.what()};
        }
        progress.Show("writing the book");
        WriteReplacing(target, bytes);
    } else {
        progress.Show("making the pages");
        WriteSite(target, SiteFiles(magazine), force, progress);
    }
    progress.Clear();

    if (missing.empty()) return 0;
    const std::size_t done = magazine.Issues.size() - missing.size();
    std::cerr << "qvl: exported " << done << " of " << IssueCount << " issues to " << target.string()
              << "; no file for " << IssuesWord(missing.size()) << NumberList(missing) << "\n";
    return 1;
}
