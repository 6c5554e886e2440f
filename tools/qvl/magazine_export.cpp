/*
 * Runs the export command in stages, with the checks of arguments, target and date ahead of the
 * slow loading. The loaded magazine then becomes either one EPUB string or a list of site files,
 * and both reach the disk through WriteReplacing. A site's folder also keeps a manifest of what
 * was written, which a later forced export reads to clear out pages it no longer makes. Failures
 * leave as exceptions; a run that lacks some issues still writes the others and returns 1.
 */
#include "tools/qvl/magazine_export.h"

#include "app/issues/all_issues.h"
#include "tools/qvl/book_export.h"
#include "tools/qvl/issue_files.h"
#include "tools/qvl/magazine_copy.h"
#include "tools/qvl/site_export.h"
#include "tools/qvl/standard_output.h"
#include "tools/qvl/text_output.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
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
    // Wipes the line when an exception ends the export too, so a message printed afterwards does
    // not land behind the progress text.
    ~ProgressLine() { Clear(); }
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void Show(const std::string& text)
    {
        if (!shown_) return;
        // The carriage return goes back to the first column and the escape sequence erases to the
        // end of the line, so a short text leaves no tail of a longer one.
        WriteError("\rqvl: " + text + "\x1b[K");
        drawn_ = true;
    }
    void Clear()
    {
        if (drawn_) WriteError("\r\x1b[K");
        drawn_ = false;
    }

  private:
    bool shown_;
    bool drawn_ = false;
};

std::string Reason(int error) { return std::strerror(error); }

// An existing folder at or above Path, or empty.
fs::path NearestExisting(fs::path path)
{
    std::error_code error;
    // symlink_status does not follow links, so a dangling link counts as existing and stops the
    // climb; the caller's stat then fails on it and the export is refused.
    while (!path.empty() && !fs::exists(fs::symlink_status(path, error))) {
        // The root is its own parent; without this test the loop would not end there.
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
        // Making an entry in a folder takes both write and search permission on it.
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
    // lstat sees a link itself, so even a dangling one counts as there and is not replaced without
    // --force.
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

mode_t FileMode()
{
    // The mask can only be read by setting it, so it is set to 0 and put back at once. A mask of
    // 022 gives files of mode 0644.
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// Writes Bytes to a new file beside Path and renames it over Path, so that a
// file is never left half written, and a link at Path is replaced, not followed.
void WriteReplacing(const fs::path& path, const std::string& bytes)
{
    // The temporary file must be in the same folder as Path: rename replaces a file in one step
    // only within one file system.
    std::string temporary = path.string() + ".qvl-XXXXXX";
    const int descriptor = mkstemp(temporary.data());
    if (descriptor < 0) throw CommandFailure{"cannot write " + path.string() + ": " + Reason(errno)};
    std::size_t written = 0;
    int error = 0;
    // write may take fewer bytes than it is given, so the loop goes on from what was written; a
    // call interrupted by a signal is simply tried again.
    while (written < bytes.size() && error == 0) {
        const ssize_t count = write(descriptor, bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno != EINTR) error = errno;
        if (count > 0) written += static_cast<std::size_t>(count);
    }
    // mkstemp makes the file readable by its owner alone, so it gets the mode an ordinary new file
    // would have.
    if (error == 0 && fchmod(descriptor, FileMode()) != 0) error = errno;
    // The descriptor is closed whatever happened before, and close can itself report a failed
    // write. The first error is the one kept.
    if (close(descriptor) != 0 && error == 0) error = errno;
    if (error == 0 && rename(temporary.c_str(), path.c_str()) != 0) error = errno;
    // The rename comes last, so on failure Path still holds what it held before. The error is in a
    // variable of its own because unlink may change errno.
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

// The names of the files the last export wrote into a site's folder, one a
// line, so that --force removes those the new export does not write, and
// only those.
constexpr std::string_view SiteManifest = ".qvl_manifest";

// A name an export of ours could have written: a file right in the folder.
bool SiteFileName(const std::string& name)
{
    // Manifest lines are used to delete files, so a name with a slash, which could lead out of the
    // folder, is dropped. Names starting with a dot are dropped too, which also keeps the manifest
    // from listing itself.
    return !name.empty() && name.find('/') == std::string::npos && name != "." && name != ".." && name.front() != '.';
}

std::vector<std::string> ManifestNames(const fs::path& folder)
{
    std::vector<std::string> names;
    // Without a manifest the stream fails to open, the loop ends at once and nothing counts as
    // stale.
    std::ifstream in(folder / SiteManifest);
    for (std::string line; std::getline(in, line);)
        if (SiteFileName(line)) names.push_back(line);
    return names;
}

void RemoveStaleFiles(const fs::path& folder, const std::vector<ExportFile>& files)
{
    std::set<std::string> written;
    for (const ExportFile& file : files)
        written.insert(file.Name);
    for (const std::string& name : ManifestNames(folder)) {
        // Files that the new export writes again stay until WriteReplacing swaps them, so they are
        // never absent in between.
        if (written.contains(name)) continue;
        const fs::path path = folder / name;
        struct stat info;
        // A folder, or anything else not a plain file or a link, stays.
        if (lstat(path.c_str(), &info) != 0 || !(S_ISREG(info.st_mode) || S_ISLNK(info.st_mode))) continue;
        // A file that has gone since the lstat is as good as removed.
        if (unlink(path.c_str()) != 0 && errno != ENOENT)
            throw CommandFailure{"cannot remove " + path.string() +
                                 ", which an earlier export wrote: " + Reason(errno)};
    }
}

void WriteSite(const fs::path& folder, const std::vector<ExportFile>& files, bool force, ProgressLine& progress)
{
    // All the names are checked before the first write, so a refused export changes nothing. With
    // three files there, the message names the first "and 2 more".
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
    if (force) RemoveStaleFiles(folder, files);
    std::string manifest;
    for (std::size_t i = 0; i < files.size(); ++i) {
        // Shown for files 1, 17, 33 and so on, to keep terminal output small.
        if (i % 16 == 0) progress.Show("writing file " + std::to_string(i + 1) + " of " + std::to_string(files.size()));
        WriteReplacing(folder / files[i].Name, files[i].Bytes);
        manifest += files[i].Name + "\n";
    }
    // The manifest goes last, so if a page fails to be written the earlier manifest is still in
    // place.
    WriteReplacing(folder / SiteManifest, manifest);
}

// The web reader that make web builds, or the one in the folder
// QVL_WEB_READER names (empty: none); Where says where it was looked for.
WebReaderFiles FindWebReader(std::string& where)
{
    // A variable that is set but empty counts as an answer: it turns the web reader off instead of
    // falling back to the built-in folder.
    const char* asked = std::getenv("QVL_WEB_READER");
    where = asked != nullptr ? asked : QVL_WEB_READER_DIR;
    if (where.empty()) return {};
    const auto whole = [&](std::string_view name) {
        std::ifstream in(fs::path(where) / name, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return in ? bytes.str() : std::string();
    };
    WebReaderFiles reader{whole("quirevale.html"), whole("quirevale.js")};
    // The page and its script need each other, so one without the other counts as no reader.
    if (reader.Page.empty() || reader.Script.empty()) return {};
    return reader;
}

// SOURCE_DATE_EPOCH, when set, dates what an export writes instead of the files.
std::optional<std::time_t> SourceDateEpoch()
{
    const char* value = std::getenv("SOURCE_DATE_EPOCH");
    if (value == nullptr || *value == '\0') return std::nullopt;
    char* end = nullptr;
    // strtoll reports overflow only through errno and leaves it alone on success, so an old value
    // must be cleared first.
    errno = 0;
    const long long seconds = std::strtoll(value, &end, 10);
    // strtoll would skip leading blanks and take a sign, so the first character must be a digit: "
    // 5" and "+5" are refused, as is "12x" for what follows the number.
    if (errno != 0 || *end != '\0' || seconds < 0 || *value < '0' || *value > '9')
        throw CommandFailure{"SOURCE_DATE_EPOCH is not a number of seconds: " + std::string(value)};
    return static_cast<std::time_t>(seconds);
}

void CheckBookTarget(const fs::path& file, bool force)
{
    struct stat info;
    // A folder is refused even with --force, which only allows replacing a file.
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
    // An issue named outright must have its file, or the export fails here. Without the option
    // every number is taken, and those without a file are reported at the end.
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

    // Read before loading, so that a malformed date fails at once and not after all the articles
    // were read.
    const std::optional<std::time_t> date = SourceDateEpoch();
    ProgressLine progress(!arguments.Has("--quiet") && isatty(STDERR_FILENO));
    ExportedMagazine magazine = LoadMagazine(numbers, [&](const std::string& text) { progress.Show(text); });
    if (date) magazine.Modified = *date;
    const std::vector<int> missing = MissingIssues(magazine);
    // With nothing to export, the command stops before the target is touched.
    if (missing.size() == magazine.Issues.size())
        throw CommandFailure{"no issue files here (QVL-01.ASC, QVL-02.TXT ... QVL-14.TXT, in any case)"};

    if (book) {
        progress.Show("making the book");
        std::string bytes;
        try {
            // The whole book is made in memory first, so an error here leaves an existing target
            // as it was.
            bytes = EpubBook(magazine);
        } catch (const std::exception& error) {
            throw CommandFailure{"cannot make " + target.string() + ": " + error.what()};
        }
        progress.Show("writing the book");
        WriteReplacing(target, bytes);
    } else {
        std::string readerFolder;
        const WebReaderFiles reader = FindWebReader(readerFolder);
        progress.Show("making the pages");
        WriteSite(target, SiteFiles(magazine, reader), force, progress);
        // The line must be wiped before the warning, which would otherwise start behind the
        // progress text.
        progress.Clear();
        if (reader.Page.empty())
            WriteError("qvl: no web reader" + (readerFolder.empty() ? "" : " in " + readerFolder) +
                       " (make web builds it): the pages have no links to it\n");
    }
    progress.Clear();

    if (missing.empty()) return 0;
    // Issues has an entry for absent issues too: with 14 asked for and 2 missing, 12 were
    // exported.
    const std::size_t done = magazine.Issues.size() - missing.size();
    WriteError("qvl: exported " + std::to_string(done) + " of " + std::to_string(IssueCount) + " issues to " +
               target.string() + "; no file for " + IssuesWord(missing.size()) + NumberList(missing) + "\n");
    return 1;
}
