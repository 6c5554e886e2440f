// qvl: the Quirevale magazine's issue files on the command line, read through
// the reader's own contents tables and loaders.
#include "tools/qvl/article_text.h"
#include "tools/qvl/command_line.h"
#include "tools/qvl/contents_listing.h"
#include "tools/qvl/copy_check.h"
#include "tools/qvl/magazine_export.h"
#include "tools/qvl/magazine_search.h"
#include "tools/qvl/screenshot.h"
#include "tools/qvl/standard_output.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>

#ifndef QUIREVALE_VERSION
// Used only when the build passes no version of its own. It has to be a string literal, since
// --version joins it to its neighbours at compile time.
#define QUIREVALE_VERSION "1.0"
#endif

namespace {

// The text starts right after the opening parenthesis, so the help prints no blank first line. In
// this and the other raw strings, a closing parenthesis directly followed by a double quote would
// end the literal early.
constexpr std::string_view MainHelp = R"(Usage: qvl [-C DIR] COMMAND [ARGUMENTS...]

The Quirevale magazine's issue files on the command line, read exactly as the
reader reads them, through its own tables of contents and loaders.

Commands:
  contents [ISSUE]      the table of contents of one issue, or of all
  read ISSUE ENTRY      an article as the reader loads it, in UTF-8
  search WORD...        the articles that hold every word
  check                 whether this copy of the magazine reads completely
  screenshot            the reader's screen after a list of keys, as text,
                        SVG or PNG
  export html SITE      the issues present as a web site, in the folder SITE
  export epub FILE      the issues present as an EPUB book

Options:
  -C, --directory DIR   work on the issue files in DIR, not the current folder
  -h, --help            this help; "qvl COMMAND --help" tells about one command
  --version             the version

ISSUE is 1 to 14, a letter A to N as on the reader's selection menu, or the
issue's file name. ENTRY is an article's number on its issue's menu.
Issue files are found by name in any case, as the reader finds them.

Exit status: 0 done; 1 nothing found (search), an incomplete copy (check) or
missing issues (export); 2 a usage error, or a folder or file that cannot be
read or written.
)";

constexpr std::string_view ContentsHelp = R"(Usage: qvl contents [--json] [ISSUE]

The table of contents the reader carries, of one issue or of all fourteen:
issue, entry number, title, kind (plain or composite, put together from
several stretches of the file), the article's lines once the reader has
loaded it (a short article is filled up to 25), and the lines of the issue
file it copies. Needs no issue file.

  --json                the same as JSON, with every stretch of a composite
)";

constexpr std::string_view ReadHelp = R"(Usage: qvl read ISSUE ENTRY

Prints the article exactly as the reader loads it: the same lines, each cut
at 70 characters, filled up to 25 lines where the reader fills, with the code
page 437 characters as UTF-8, one line per line. Lines past the end of the
file are empty, as in the reader.

Example: qvl read 2 5 | less
)";

constexpr std::string_view SearchHelp = R"(Usage: qvl search [--json] WORD...

Lists the articles of all the issues present that hold every word, each with
its issue, entry and title and the first line that holds one of the words,
numbered as "qvl read" numbers the article's lines. Case does not matter; a
letter given without an accent also finds its accented forms (bronte finds
Brontë), one given with an accent finds only itself. A word may hold spaces
when quoted, and is then looked for within a line.

  --json                the hits as JSON

Exit status 0 when some article matches, 1 when none does, 2 when an issue
file cannot be read.
)";

constexpr std::string_view CheckHelp = R"(Usage: qvl check

Tells, for each of the fourteen issues, whether its file is there and under
what name, how many lines it has as the reader splits them (a CR ends a line)
against the highest line its contents read, which entries come out short,
bare LF line ends (the reader sees those lines as one), a Ctrl-Z that ends
the text before the file ends, and names that are not regular files.

Exit status 0 only when the copy reads completely, else 1.
)";

// In the example, page.svg lands where qvl was started and not in magazine, because Run makes the
// --output path absolute before it enters the folder.
constexpr std::string_view ScreenshotHelp = R"(Usage: qvl screenshot [--keys KEYS] [-o FILE] [--format FORMAT]

Runs the reader from its start on a virtual PC with KEYS, and draws its
80x25 screen as it stands when the reader waits for the key after the last:
code page 437 glyphs in the IBM PC's sixteen colours (blinking text is shown
steady). Uses the issue files of the folder, as the reader does.

  --keys KEYS           keys separated by spaces: single characters, or
                        Enter, Esc, Space, Tab, Up, Down, Left, Right, PgUp,
                        PgDn, Home, End, F1 to F12; may be given again
  -o, --output FILE     write to FILE; its ending .txt, .svg or .png gives
                        the format (PNG needs rsvg-convert or ImageMagick);
                        without it, the text goes to standard output
  --format FORMAT       txt, svg or png, whatever the file is called

Example: qvl -C magazine screenshot --keys "b Down Down Enter" -o page.svg
)";

constexpr std::string_view ExportHelp = R"(Usage: qvl export html SITE [--force] [--quiet]
       qvl export epub FILE [--issue ISSUE] [--force] [--quiet]

Writes the issues present, every article exactly as the reader loads it (the
text "qvl read" prints), as a web site or as an EPUB 3 book.

html SITE writes a static site into the folder SITE, made if need be:
index.html with the title screen, the fourteen issues as on the selection
menu and a search box; a page for each issue with its table of contents, and
one for each article, each linked into the web reader when make web has
built it (QVL_WEB_READER names another). It works from the files themselves
as well as from any web server.

epub FILE writes one book: a cover from the title screen, the contents by
issue and article, and each article as a chapter.

  --issue ISSUE         only that issue (epub)
  --force               replace files that are there already, and remove the
                        pages an earlier export wrote that this one does not
  --quiet               no progress line on a terminal

SITE and FILE are where qvl was started, not in the -C folder. The book is
dated by its newest issue file, or by SOURCE_DATE_EPOCH when it is set.

Exit status 0 when every issue was there, 1 when some were missing (they are
named on standard error), 2 when nothing could be exported or written.

Example: qvl -C magazine export html site
)";

using CommandRun = int (*)(const ParsedArguments&, std::ostream&);
// A command that writes its answer through WriteOutput, with no stream made.
using DirectRun = int (*)(const ParsedArguments&);

// One row of the command table. The rows are filled by position, so a field added or moved here
// must be matched in every row of Commands. Run checks the operand count and the options against
// the row before it calls the handler.
struct Command {
    std::string_view Name;
    // Names, help and messages are views of string literals, which last as long as the program.
    std::string_view Help;
    std::vector<KnownOption> Options;
    // Both bounds are inclusive: 0 and 1 let contents run with or without an ISSUE, and 2 and 2
    // make read insist on both operands.
    std::size_t MinOperands;
    std::size_t MaxOperands;
    // Completes a sentence, so word it to follow "takes": "read takes ISSUE and ENTRY; see qvl
    // read --help".
    std::string_view OperandsWanted; // for the message when the count is wrong
    // Each row sets exactly one of Run and Direct and leaves the other null. Run the function
    // tests Direct first and otherwise calls this one unchecked, so a row with both null would
    // crash.
    CommandRun Run;
    DirectRun Direct;
};

// These shared options must stay above Commands, which copies them while it is being built:
// variables at this level are initialised in the order they are written. The last member tells
// whether the option takes a value, and an empty first one means there is no short form.
const KnownOption HelpOption{"-h", "--help", false};
const KnownOption DirectoryOption{"-C", "--directory", true};
const KnownOption JsonOption{"", "--json", false};

// The largest std::size_t, so the test for too many operands can never be true.
constexpr std::size_t Unlimited = static_cast<std::size_t>(-1);

// clang-format off
const std::vector<Command> Commands = {
    {"contents",   ContentsHelp,   {HelpOption, DirectoryOption, JsonOption}, 0, 1, "at most one ISSUE", ContentsCommand, nullptr},
    {"read",       ReadHelp,       {HelpOption, DirectoryOption},             2, 2, "ISSUE and ENTRY",   ReadCommand, nullptr},
    {"search",     SearchHelp,     {HelpOption, DirectoryOption, JsonOption}, 1, Unlimited, "at least one WORD", nullptr, SearchCommand},
    {"check",      CheckHelp,      {HelpOption, DirectoryOption},             0, 0, "no arguments",      CheckCommand, nullptr},
    {"screenshot", ScreenshotHelp, {HelpOption, DirectoryOption, {"", "--keys", true}, {"-o", "--output", true},
                                    {"", "--format", true}},                  0, 0, "no arguments but options", ScreenshotCommand, nullptr},
    {"export",     ExportHelp,     {HelpOption, DirectoryOption, {"", "--force", false}, {"", "--quiet", false},
                                    {"", "--issue", true}},                   2, 2, "html SITE or epub FILE", ExportCommand, nullptr},
};
// clang-format on

const Command* FindCommand(std::string_view name)
{
    // Only the exact name matches, with no abbreviations and no other case. The pointer returned
    // stays valid because the table is const and never changes size.
    for (const Command& command : Commands)
        if (command.Name == name) return &command;
    return nullptr;
}

// Changes the working folder of the whole process, so every relative path used afterwards is
// resolved there. Paths meant from the starting folder must be made absolute before the first
// call.
void EnterFolder(const std::string& folder)
{
    // A web reader's folder named from where the user stands stays that folder.
    if (const char* reader = std::getenv("QVL_WEB_READER"); reader != nullptr && *reader != '\0' && *reader != '/') {
        // With an error code, a failure here leaves the variable as it was instead of throwing.
        // Once the path is absolute, the test above skips it, so a second -C does not resolve it
        // again from the wrong folder.
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(reader, error);
        // The 1 allows overwriting; with 0 the relative value already set would stay.
        if (!error) setenv("QVL_WEB_READER", absolute.c_str(), 1);
    }
    if (chdir(folder.c_str()) == 0) return;
    // Saved at once, because building the message strings may itself change errno.
    const int error = errno;
    if (error == ENOENT) throw CommandFailure{"no folder " + folder};
    if (error == ENOTDIR) throw CommandFailure{folder + " is not a folder"};
    throw CommandFailure{"cannot enter the folder " + folder + ": " + std::strerror(error)};
}

// Carries out one command line and returns its exit status; usage errors and failures leave as
// exceptions that main turns into messages. The order matters: help is answered before operands
// are counted, and paths are made absolute before any folder is entered.
int Run(const std::vector<std::string>& arguments)
{
    // Options before the command: -C, --help, --version.
    std::vector<std::string> folders;
    std::size_t next = 0;
    // Stops at the first argument without a leading dash, which is the command. For "-C magazine
    // read 2 5", next goes from 0 to 2 and points at read.
    while (next < arguments.size() && arguments[next].starts_with("-")) {
        const std::string& argument = arguments[next];
        if (argument == "-h" || argument == "--help") {
            WriteOutput(MainHelp);
            return 0;
        }
        if (argument == "--version") {
            WriteOutput("qvl " QUIREVALE_VERSION "\n");
            return 0;
        }
        if (argument == "-C" || argument == "--directory") {
            // The folder is the following argument, so it must exist before it is read below.
            if (next + 1 >= arguments.size()) throw UsageError{"the option " + argument + " needs a folder"};
            folders.push_back(arguments[next + 1]);
            next += 2;
        } else if (argument.starts_with("--directory=")) {
            folders.push_back(argument.substr(std::strlen("--directory=")));
            ++next;
        } else if (argument.starts_with("-C")) {
            // The joined form: "-Cmagazine" gives "magazine". The exact "-C" has to be tested
            // earlier, or it would end up here with an empty folder.
            folders.push_back(argument.substr(2));
            ++next;
        } else {
            throw UsageError{"unknown option \"" + argument + "\"; see qvl --help"};
        }
    }
    // Also reached when only options were given, as in "qvl -C magazine".
    if (next >= arguments.size()) throw UsageError{"no command given: try qvl --help"};

    const std::string& name = arguments[next];
    const Command* command = FindCommand(name);
    if (command == nullptr)
        throw UsageError{"no command \"" + name +
                         "\": the commands are contents, read, search, check, screenshot and export"};

    // The extra 1 skips the command's name, so "read 2 5" leaves "2" and "5" for its own option
    // list.
    const std::vector<std::string> rest(arguments.begin() + static_cast<std::ptrdiff_t>(next) + 1, arguments.end());
    ParsedArguments parsed = ParseArguments(rest, command->Options);
    // Comes before the operand count, so "qvl read --help" works without ISSUE and ENTRY, and
    // before any folder is entered, so a bad -C does not hide the help.
    if (parsed.Has("--help")) {
        WriteOutput(command->Help);
        return 0;
    }
    const std::size_t operands = parsed.Operands.size();
    if (operands < command->MinOperands || operands > command->MaxOperands)
        throw UsageError{std::string(command->Name) + " takes " + std::string(command->OperandsWanted) + "; see qvl " +
                         std::string(command->Name) + " --help"};

    // Files named on the command line are where the user stood, not in DIR.
    for (auto& [option, value] : parsed.Options)
        if (option == "--output" && value != "-") value = std::filesystem::absolute(value).string();
    // The count check above guarantees two operands for export, so index 1 exists. The empty name
    // is refused first, while it can still be told from a real path.
    if (command->Name == "export") {
        if (parsed.Operands[1].empty()) throw UsageError{"export needs a folder or file name, not an empty one"};
        parsed.Operands[1] = std::filesystem::absolute(parsed.Operands[1]).string();
    }
    for (const auto& [option, value] : parsed.Options)
        if (option == "--directory") folders.push_back(value);
    // Folders given before the command come first, then those after it, each entered from the one
    // before: "qvl -C a read -C b 2 5" ends in a/b.
    for (const std::string& folder : folders)
        EnterFolder(folder);

    // OutputStream is called only for handlers that take a stream; a Direct handler runs without
    // it.
    const int status = command->Direct != nullptr ? command->Direct(parsed) : command->Run(parsed, OutputStream());
    // Output that cannot be written overrides the command's own status, so a full disk is not
    // reported as success.
    if (!FlushOutput()) throw CommandFailure{"cannot write the output"};
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    // Leaves out the program's name, so index 0 is the first real argument.
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    int status = 0;
    try {
        status = Run(arguments);
    } catch (const UsageError& error) {
        WriteError("qvl: " + error.Message + "\n");
        status = 2;
    } catch (const CommandFailure& failure) {
        // Sends out what the command had already produced, so that it comes before the error
        // message when both go to the same terminal.
        FlushOutput();
        WriteError("qvl: " + failure.Message + "\n");
        // The failure brings its own exit status, unlike a usage error, which is always 2.
        status = failure.Status;
    }
    // Help and version return from Run before its own flush, so any of their text still held goes
    // out here.
    FlushOutput();
    return status;
}
