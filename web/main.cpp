// The reader in a browser page. The page puts the issue files in a folder of
// the in-memory file system, the sample magazine's or the user's own, and
// names it as the one argument; the folder's own name, to tell the user,
// comes second.
#include "app/reader.h"
#include "platform/pc/exit_notes.h"

#include <cstdio>
#include <string_view>
#include <unistd.h>

int main(int argc, char** argv)
{
    const char* folder = argc > 1 ? argv[1] : "/magazine";
    if (chdir(folder) != 0) {
        std::fprintf(stderr, "quirevale: no folder %s\n", folder);
        return 2;
    }
    SetIssueFolder(argc > 2 ? std::string_view(argv[2]) : std::string_view());
    RunReader();
}
