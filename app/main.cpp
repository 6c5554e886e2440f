// The reader takes no arguments. --help and --version answer as terminal
// programs do, before the terminal is touched; anything else is refused.
#include "app/issue_selection.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr char Usage[] = "Usage: quirevale [--help | --version]\n";

constexpr char Help[] = R"(
The Quirevale magazine's full-screen reader. Start it in the folder that holds
the issue files, QVL-01.ASC and QVL-02.TXT to QVL-14.TXT (in any case).

Keys: a letter A-N opens an issue, Esc steps back and at last leaves; in an
article menu Up, Down, Home, End and Enter (issue 14's list also takes PgUp,
PgDn, a title's letter and the mouse); in an article Up, Down, PgUp, PgDn,
Home and End. The terminal needs 80x25 cells or more and a UTF-8 locale.

See quirevale(1), and qvl(1) for the issue files on the command line.
)";

constexpr char Version[] = "quirevale 1.0\n"; // project()'s VERSION; a test holds them together

bool Answer(const char* text) { return std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0; }

} // namespace

int main(int argc, char** argv)
{
    if (argc == 1) RunReader();
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) return Answer(Usage) && Answer(Help) ? 0 : 1;
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) return Answer(Version) ? 0 : 1;
    std::fprintf(stderr, "quirevale: unexpected argument \"%s\"\n", argv[1]);
    std::fputs(Usage, stderr);
    return 2;
}
