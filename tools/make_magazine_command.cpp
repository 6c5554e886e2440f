/*
 * Reads the command line, refuses a folder that holds issue files, and hands the rest to the
 * magazine writer. Arguments are all parsed before the disk is looked at, so a usage error leaves
 * the folder alone. The check for present files comes before the write, and --force skips only
 * that check. Each failure prints one message to err and becomes an exit status.
 */
#include "tools/make_magazine_command.h"

#include <filesystem>

#include "tools/magazine_writer.h"

namespace {

constexpr const char* UsageLine = "Usage: make_magazine [--force] DIR";

// Starts with a line break on purpose: it ends the usage line, which is printed just before it.
constexpr const char* Help = R"(

Writes the sample magazine's fourteen issue files, QVL-01.ASC and QVL-02.TXT
to QVL-14.TXT, into DIR, creating it. The text is made up; the layout (line
ranges, CR LF line ends, a Ctrl-Z at the end, code page 437) is that of the
real issues. A folder that already holds an issue file, under any case, is
refused, so that a real copy is never written over.

  --force               write over the issue files already in DIR, each
                        under the name it has there
  -h, --help            this help

Exit status: 0 written; 1 the files could not be written; 2 a usage error, or
an issue file already in DIR.
)";

int UsageError(std::ostream& err, const std::string& message)
{
    err << "make_magazine: " << message << "\n" << UsageLine << "\n";
    return 2;
}

} // namespace

int RunMakeMagazine(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    bool force = false;
    bool optionsEnded = false;
    std::vector<std::string> folders;
    for (const std::string& argument : arguments) {
        // An empty argument or a lone "-" counts as a folder name. After "--" everything does, so
        // "-- -x" names the folder "-x".
        if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
            folders.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "-h" || argument == "--help") {
            out << UsageLine << Help;
            return 0;
        } else if (argument == "--force") {
            force = true;
        } else {
            return UsageError(err, "unknown option " + argument);
        }
    }
    if (folders.empty()) return UsageError(err, "no folder given");
    if (folders.size() > 1) return UsageError(err, "one folder only, not " + folders[1] + " as well");

    const std::filesystem::path folder = folders.front();
    if (!force) {
        // A folder that does not exist yet gives an empty list and passes.
        const std::vector<std::filesystem::path> present = IssueFilesIn(folder);
        if (!present.empty()) {
            err << "make_magazine: " << present.front().string()
                << " is an issue file already; --force writes over it\n";
            return 2;
        }
    }
    if (!WriteSampleMagazine(folder)) {
        err << "make_magazine: cannot write the issue files into " << folder.string() << "\n";
        return 1;
    }
    return 0;
}
