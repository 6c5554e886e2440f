// The reader reads the issue files from the current folder, or from the one
// named on the command line. --help and --version answer as terminal
// programs do, before the terminal is touched; anything else is refused.
#include "app/feedback.h"
#include "app/issue_selection.h"
#include "app/reader.h"
#include "platform/pc/exit_notes.h"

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

constexpr char Usage[] = "Usage: quirevale [--terminal-palette] [DIR] | -h | --help | --version\n";

constexpr char Help[] = R"(
The Quirevale magazine's full-screen reader. It reads the issue files,
QVL-01.ASC and QVL-02.TXT to QVL-14.TXT (in any case), from DIR, or from the
current folder when no DIR is given.

Keys: a letter A-N opens an issue, Esc steps back and at last leaves; in an
article menu Up, Down, Home, End and Enter (issue 14's list also takes PgUp,
PgDn, a title's letter and the mouse); in an article Up, Down, PgUp, PgDn,
Home and End. Ctrl-C leaves at once. The page is 80x25 cells, centred in a
larger window; the terminal must take UTF-8.

The PC's own colours are shown exactly where the terminal can: with 24-bit
colour (COLORTERM=truecolor, or the terminal takes it when asked at start),
256 colours, or on the Linux console, whose palette is loaded for the while
and given back. --terminal-palette keeps the terminal's own sixteen colours,
its theme, instead. NO_COLOR set and not empty draws the screens as on a
monochrome display, with either.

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
    if (stat(folder, &info) != 0)
        error = errno;
    else if (!S_ISDIR(info.st_mode))
        error = ENOTDIR;
    else if (chdir(folder) != 0)
        error = errno;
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
    // The option goes before or after the folder; after "--" the folder may look like an option.
    const char* folder = nullptr;
    HostOptions options;
    bool optionsEnded = false;
    for (int at = 1; at < argc; ++at) {
        const std::string_view argument = argv[at];
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && argument == "--terminal-palette") {
            options.TerminalPalette = true;
            continue;
        }
        const bool answers = argument == "--help" || argument == "-h" || argument == "--version";
        if (!optionsEnded && !answers && argument.size() > 1 && argument[0] == '-')
            return Refuse("unknown option", argument);
        if (folder != nullptr || argument.empty() || (!optionsEnded && answers))
            return Refuse("unexpected argument", argument);
        folder = argv[at];
    }
    if (folder != nullptr && !EnterFolder(folder)) return 2;
    SetIssueFolder(folder != nullptr ? folder : "");
    NoteWhenNoIssueFile(folder != nullptr ? folder : "");
    RunReader(options);
}
