/*
 * Finds an issue's file in the current folder whatever the case of its name, tells what a name
 * that is no regular file stands for, and puts DOS error numbers into words.
 */
#include "tools/qvl/issue_files.h"

#include "app/feedback.h"

#include <cerrno>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

namespace {

struct DosError {
    int Number;
    std::string_view Text;
};

// clang-format off
constexpr DosError DosErrors[] = {
    {2,   "file not found"},
    {3,   "path not found"},
    {4,   "too many open files"},
    {5,   "access denied"},
    {103, "file not open"},
    {104, "file not open for input"},
    {152, "drive not ready"},
    {161, "device read fault"},
    {162, "general failure"},
};
// clang-format on

} // namespace

// A folder that cannot be opened gives the same empty list as one without a match. The names come
// in the folder's own order, unsorted.
std::vector<std::string> NamesMatching(std::string_view wanted)
{
    std::vector<std::string> names;
    DIR* folder = opendir(".");
    if (folder == nullptr) return names;
    const std::string key(wanted);
    while (const dirent* entry = readdir(folder))
        if (strcasecmp(entry->d_name, key.c_str()) == 0) names.emplace_back(entry->d_name);
    closedir(folder);
    return names;
}

std::optional<std::string> PresentFileName(const IssueContents& issue)
{
    // The exact name first: the reader's own look finds it the same way.
    const std::string exact(issue.FileName);
    struct stat info;
    // lstat looks at the link itself, so a dangling link counts as present and NonRegularKind can
    // then name it.
    if (lstat(exact.c_str(), &info) == 0) return exact;
    if (!FilePresent(issue.FileName)) return std::nullopt;
    const std::vector<std::string> names = NamesMatching(issue.FileName);
    if (names.empty()) return std::nullopt;
    return names.front();
}

std::string NonRegularKind(const std::string& name)
{
    struct stat info;
    // stat follows links, so a link to a regular file passes as one. An empty result also covers a
    // name that is not there at all.
    if (stat(name.c_str(), &info) != 0) {
        // Saved first, as the lstat below may overwrite errno.
        const int error = errno;
        struct stat link;
        if (lstat(name.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
            return error == ELOOP ? "a symlink loop" : "a dangling link";
        return "";
    }
    if (S_ISREG(info.st_mode)) return "";
    if (S_ISDIR(info.st_mode)) return "a directory";
    if (S_ISFIFO(info.st_mode)) return "a FIFO";
    if (S_ISCHR(info.st_mode)) return "a character device";
    if (S_ISBLK(info.st_mode)) return "a block device";
    if (S_ISSOCK(info.st_mode)) return "a socket";
    return "a special file";
}

std::string DosErrorText(int number)
{
    for (const DosError& error : DosErrors)
        if (error.Number == number) return std::string(error.Text);
    return "DOS error " + std::to_string(number);
}
