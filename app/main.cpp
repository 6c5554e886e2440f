// The reader reads the issue files from the current folder, or from the one
// named on the command line. --help and --version answer as terminal
// programs do, before the terminal is touched; anything else is refused.
#include "app/issue_selection.h"
#include "platform/exit_notes.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#ifndef QUIREVALE_VERSION
#define QUIREVALE_VERSION "1.0"
#endif

namespace {

constexpr char Usage[] = "Usage: quirevale [DIR | --help | --version]\n";

constexpr char Help[] = R"(
The Quirevale magazine's full-screen reader. It reads the issue files,
QVL-01.ASC and QVL-02.TXT to QVL-14.TXT (in any case), from DIR, or from the
current folder when no DIR is given.

Keys: a letter A-N opens an issue, Esc steps back and at last leaves; in an
article menu Up, Down, Home, End and Enter (issue 14's list also takes PgUp,
PgDn, a title's letter and the mouse); in an article Up, Down, PgUp, PgDn,
Home and End. Ctrl-C leaves at once. The page is 80x25 cells, centred in a
larger window; a UTF-8 locale is needed. NO_COLOR set and not empty draws
the screens as on a monochrome display.

See quirevale(1), and qvl(1) for the issue files on the command line.
)";

constexpr char Version[] = "quirevale " QUIREVALE_VERSION "\n";

bool Answer(const char* text) { return std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0; }

// One line about an argument, then the usage line: status 2.
int Refuse(const char* what, std::string_view argument)
{
    std::array<char, 1024> shown{};
    std::size_t length = 0;
    AppendPrintable(argument, shown.data(), shown.size() - 1, length);
    std::fprintf(stderr, "quirevale: %s \"%.*s\"\n", what, static_cast<int>(length), shown.data());
    std::fputs(Usage, stderr);
    return 2;
}

// Makes Folder the current one; on failure one line naming it and the reason.
bool EnterFolder(const char* folder)
{
    struct stat info;
    int error = 0;
    if (stat(folder, &info) != 0) error = errno;
    else if (!S_ISDIR(info.st_mode)) error = ENOTDIR;
    else if (chdir(folder) != 0) error = errno;
    if (error == 0) return true;
    std::array<char, 1024> shown{};
    std::size_t length = 0;
    AppendPrintable(folder, shown.data(), shown.size() - 1, length);
    std::fprintf(stderr, "quirevale: %.*s: %s\n", static_cast<int>(length), shown.data(), std::strerror(error));
    return false;
}

// A folder without one issue file still opens the menu, as the magazine's
// own disk would; the user is told on the way out where to look.
void NoteWhenNoIssueFile(std::string_view folder)
{
    for (const IssueCatalogueEntry& issue : IssueCatalogue)
        if (FilePresent(issue.FileName)) return;
    std::array<char, 1024> note{};
    std::size_t length = 0;
    auto append = [&](std::string_view text) {
        for (char c : text)
            if (length < note.size()) note[length++] = c;
    };
    append("quirevale: no issue file found in ");
    if (folder.empty()) {
        append("the current folder");
    } else {
        append("\"");
        AppendPrintable(folder, note.data(), note.size(), length);
        append("\"");
    }
    append("; the reader looks for QVL-01.ASC and QVL-02.TXT to QVL-14.TXT, in any case");
    SetRunNote({note.data(), length});
}

} // namespace

int main(int argc, char** argv)
{
    const std::string_view first = argc > 1 ? argv[1] : "";
    if (first == "--help" || first == "-h" || first == "--version") {
        if (argc > 2) return Refuse("unexpected argument", argv[2]);
        if (first == "--version") return Answer(Version) ? 0 : 1;
        return Answer(Usage) && Answer(Help) ? 0 : 1;
    }
    int folderAt = 1;
    if (first == "--") folderAt = 2;
    else if (first.size() > 1 && first[0] == '-') return Refuse("unknown option", first);
    if (argc > folderAt + 1) return Refuse("unexpected argument", argv[folderAt + 1]);

    const char* folder = argc > folderAt ? argv[folderAt] : nullptr;
    if (folder != nullptr && *folder == '\0') return Refuse("unexpected argument", folder);
    if (folder != nullptr && !EnterFolder(folder)) return 2;
    SetIssueFolder(folder != nullptr ? folder : "");
    NoteWhenNoIssueFile(folder != nullptr ? folder : "");
    RunReader();
}
