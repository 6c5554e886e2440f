// The qvl and quirevale programs as a user meets them: help, versions, usage
// errors and the folder option.
#include "support/param_names.h"
#include "tools/qvl_fixture.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

struct UsageCase {
    // Given after "-C" and the sample magazine's folder, so a case lists only what follows.
    std::vector<std::string> Arguments;
    // A part of the message only, as some messages go on with text that is not checked here.
    std::string ErrorHolds;
};

// Bytes outside ASCII as hex, so that cases that differ only there keep
// names of their own.
void PrintTo(const UsageCase& c, std::ostream* os)
{
    *os << "qvl";
    // The printed text also names the case through PrintedParamName, so two cases must not print
    // alike: the overlong 'a' of search comes out as "qvl search xC1xA1" and the surrogate as "qvl
    // search xEDxA0x80".
    for (const std::string& argument : c.Arguments) {
        *os << " ";
        for (const char byte : argument) {
            // Where char is signed, a byte of 0x80 or more is negative and would count as ASCII
            // without the cast.
            if (static_cast<unsigned char>(byte) < 0x80)
                *os << byte;
            else
                *os << "x" << std::hex << std::uppercase << int{static_cast<unsigned char>(byte)} << std::dec
                    << std::nouppercase;
        }
    }
}

class QvlUsageError : public ::testing::TestWithParam<UsageCase> {};

TEST_P(QvlUsageError, ExitsWithStatusTwoAndOneLineOnStandardError)
{
    const UsageCase& c = GetParam();
    // A folder that holds the magazine comes first, so that a case fails for its own fault and not
    // for missing issue files. A case may bring a -C of its own; it comes later and its absolute
    // path takes over, as in {"read", "1", "1", "-C", "/"}, whose message names /.
    std::vector<std::string> arguments{"-C", SampleMagazine().string()};
    arguments.insert(arguments.end(), c.Arguments.begin(), c.Arguments.end());
    const ProgramResult result = RunQvl(arguments);
    EXPECT_EQ(result.Status, 2);
    EXPECT_EQ(result.Out, "");
    EXPECT_TRUE(result.Err.starts_with("qvl: ")) << result.Err;
    // One line feed: a usage text after the message would add more, and a message without its line
    // end would give none.
    EXPECT_EQ(std::count(result.Err.begin(), result.Err.end(), '\n'), 1) << result.Err;
    EXPECT_NE(result.Err.find(c.ErrorHolds), std::string::npos) << result.Err;
}

// clang-format off
const UsageCase UsageCases[] = {
    {{}, "no command given"},
    {{"show"}, "no command \"show\""},
    {{"--frobnicate", "check"}, "unknown option \"--frobnicate\""},
    {{"read", "2"}, "read takes ISSUE and ENTRY"},
    {{"read", "2", "3", "4"}, "read takes ISSUE and ENTRY"},
    {{"read", "15", "1"}, "no issue \"15\""},
    {{"read", "0", "1"}, "no issue \"0\""},
    {{"read", "o", "1"}, "no issue \"o\""},
    {{"read", "QVL-15.TXT", "1"}, "no issue \"QVL-15.TXT\""},
    {{"read", "2", "19"}, "issue 2 has no entry \"19\": its entries are 1 to 18"},
    {{"read", "n", "0"}, "issue 14 has no entry \"0\": its entries are 1 to 25"},
    {{"read", "2", "3x"}, "issue 2 has no entry \"3x\""},
    {{"contents", "1", "2"}, "contents takes at most one ISSUE"},
    {{"contents", "--yaml"}, "unknown option \"--yaml\""},
    {{"search"}, "search takes at least one WORD"},
    {{"search", ""}, "an empty word"},
    {{"search", "\xC1\xA1"}, "the word \"\\xC1\\xA1\" is not UTF-8 text"},       // an overlong 'a'
    {{"search", "\xED\xA0\x80"}, "the word \"\\xED\\xA0\\x80\" is not UTF-8 text"}, // a surrogate
    {{"check", "3"}, "check takes no arguments"},
    {{"screenshot", "--keys"}, "the option --keys needs a value"},
    {{"screenshot", "--keys", "Ctrl"}, "no key \"Ctrl\""},
    {{"screenshot", "--keys", "\xC1\xA1"}, "no key \"\\xC1\\xA1\""}, // an overlong 'a'
    {{"screenshot", "-o", "screen.gif"}, "no picture format \"gif\""},
    {{"screenshot", "-o", "screen"}, "cannot tell the format of"},
    {{"screenshot", "--format", "png"}, "a PNG needs a file"},
    {{"-C", "/nonexistent/folder", "check"}, "no folder /nonexistent/folder"},
    {{"check", "-C", "/etc/passwd"}, "/etc/passwd is not a folder"},
    {{"read", "1", "1", "-C", "/"}, "issue 1: no file QVL-01.ASC (in any case) in /"},
    {{"export"}, "export takes html SITE or epub FILE"},
    {{"export", "html"}, "export takes html SITE or epub FILE"},
    {{"export", "pdf", "book.pdf"}, "no export format \"pdf\": give html (a web site) or epub (a book)"},
    {{"export", "html", "site", "--issue", "2"}, "the option --issue is for export epub"},
    {{"export", "epub", "book.epub", "--issue", "15"}, "no issue \"15\""},
    {{"export", "epub", "book.epub", "--issue"}, "the option --issue needs a value"},
    {{"export", "html", "site", "--zip"}, "unknown option \"--zip\""},
    {{"export", "html", ""}, "export needs a folder or file name, not an empty one"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Arguments, QvlUsageError, ::testing::ValuesIn(UsageCases), PrintedParamName());

TEST(QvlHelp, EveryCommandAnswersHelpOnStandardOutput)
{
    for (const std::string command : {"contents", "read", "search", "check", "screenshot", "export"}) {
        for (const std::string option : {"--help", "-h"}) {
            const ProgramResult result = RunQvl({command, option});
            EXPECT_EQ(result.Status, 0) << command;
            EXPECT_TRUE(result.Out.starts_with("Usage: qvl " + command)) << result.Out;
            EXPECT_EQ(result.Err, "");
        }
    }
    const ProgramResult result = RunQvl({"--help"});
    EXPECT_EQ(result.Status, 0);
    EXPECT_TRUE(result.Out.starts_with("Usage: qvl [-C DIR] COMMAND")) << result.Out;
    // The line feed and two blanks in front and the blank behind find the command only as the
    // start of a row, not in the Usage line or inside a sentence.
    for (const std::string command : {"contents", "read", "search", "check", "screenshot", "export"})
        EXPECT_NE(result.Out.find("\n  " + command + " "), std::string::npos) << command;
}

TEST(QvlFolderOption, TakesEveryFormAndAppliesThemInTurn)
{
    const std::string magazine = SampleMagazine().string();
    // The folder split in two, for the form with two -C options: the second, a bare name, can only
    // be found if it is taken from the folder the first one led to.
    const std::string parent = SampleMagazine().parent_path().string();
    const std::string name = SampleMagazine().filename().string();
    // The first list spells out its type, since the loop cannot deduce an element type from bare
    // nested braces.
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"-C", magazine, "read", "2", "3"},
                                                      {"-C" + magazine, "read", "2", "3"},
                                                      {"--directory=" + magazine, "read", "2", "3"},
                                                      {"--directory", magazine, "read", "2", "3"},
                                                      {"read", "2", "3", "-C", magazine},
                                                      {"-C", parent, "-C", name, "read", "2", "3"}}) {
        const ProgramResult result = RunQvl(arguments);
        EXPECT_EQ(result.Status, 0) << arguments[0] << ": " << result.Err;
        // Text from issue 2's entry 3, which shows that the folder was really used and not only
        // accepted.
        EXPECT_NE(result.Out.find("What's News"), std::string::npos);
    }
}

TEST(Versions, BothProgramsTellTheProjectVersion)
{
    const ProgramResult qvl = RunQvl({"--version"});
    EXPECT_EQ(qvl.Status, 0);
    // QUIREVALE_VERSION has to be a string literal, as the compiler joins it to the literals on
    // both sides. The whole output is compared, so any further line fails the test.
    EXPECT_EQ(qvl.Out, "qvl " QUIREVALE_VERSION "\n");
    const ProgramResult reader = RunProgram(QUIREVALE_BINARY, {"--version"});
    EXPECT_EQ(reader.Status, 0);
    EXPECT_EQ(reader.Out, "quirevale " QUIREVALE_VERSION "\n");
}

// The first line of the reader's help and also the second line of its usage errors. It ends in its
// line feed, so it can be appended to an expected message as it is.
const std::string ReaderUsage = "Usage: quirevale [--terminal-palette] [DIR] | -h | --help | --version\n";

TEST(ReaderArguments, HelpOnStandardOutputInBothSpellings)
{
    const ProgramResult help = RunProgram(QUIREVALE_BINARY, {"--help"});
    EXPECT_EQ(help.Status, 0);
    EXPECT_TRUE(help.Out.starts_with(ReaderUsage)) << help.Out;
    EXPECT_NE(help.Out.find("--terminal-palette keeps the"), std::string::npos) << help.Out;
    EXPECT_EQ(help.Err, "");
    const ProgramResult shortHelp = RunProgram(QUIREVALE_BINARY, {"-h"});
    EXPECT_EQ(shortHelp.Status, 0);
    EXPECT_EQ(shortHelp.Out, help.Out);
}

// Each refusal is one line naming the argument at fault (then the usage line
// for a usage error), status 2, and comes before the terminal is touched:
// standard input is not one here.
struct RefusedArguments {
    std::vector<std::string> Arguments;
    std::string FirstLine;
    // True where the command line itself is wrong. False where it is well formed but its folder
    // cannot be used, in which case the message stands alone.
    bool Usage;
};

// After "--" even --terminal-palette is a folder name. --help and --version are taken only on
// their own: put with another argument, the later of the two is the one refused. An ESC byte in a
// folder name is shown as the four characters \x1b and so does not reach the terminal raw.
TEST(ReaderArguments, RefusedWithStatusTwoNamingTheArgumentAtFault)
{
    // clang-format off
    const std::vector<RefusedArguments> cases = {
        {{"--help", "extra"},   "quirevale: unexpected argument \"extra\"",       true},
        {{"-h", "--version"},   "quirevale: unexpected argument \"--version\"",   true},
        {{"--version", "x"},    "quirevale: unexpected argument \"x\"",           true},
        {{"--bogus"},           "quirevale: unknown option \"--bogus\"",          true},
        {{"/", "/tmp"},         "quirevale: unexpected argument \"/tmp\"",        true},
        {{""},                  "quirevale: unexpected argument \"\"",            true},
        {{"/no/such/folder"},   "quirevale: /no/such/folder: No such file or directory", false},
        {{"/etc/passwd"},       "quirevale: /etc/passwd: Not a directory",        false},
        {{"--", "/etc/passwd"}, "quirevale: /etc/passwd: Not a directory",        false},
        {{"bad\x1b[31mname"},   "quirevale: bad\\x1b[31mname: No such file or directory", false},
        {{"--terminal-palette", "/", "/tmp"}, "quirevale: unexpected argument \"/tmp\"", true},
        {{"/", "--terminal-palette", "/tmp"}, "quirevale: unexpected argument \"/tmp\"", true},
        {{"--terminal-palette", "--help"},    "quirevale: unexpected argument \"--help\"", true},
        {{"/", "--version"},                  "quirevale: unexpected argument \"--version\"", true},
        {{"--terminal-palette=no"},           "quirevale: unknown option \"--terminal-palette=no\"", true},
        {{"/", "--bogus"},                    "quirevale: unknown option \"--bogus\"", true},
        {{"--terminal-palette", "/etc/passwd"}, "quirevale: /etc/passwd: Not a directory", false},
        {{"/etc/passwd", "--terminal-palette"}, "quirevale: /etc/passwd: Not a directory", false},
        {{"--", "--terminal-palette"}, "quirevale: --terminal-palette: No such file or directory", false},
    };
    // clang-format on
    for (const RefusedArguments& c : cases) {
        const ProgramResult refused = RunProgram(QUIREVALE_BINARY, c.Arguments);
        EXPECT_EQ(refused.Status, 2) << c.FirstLine;
        EXPECT_EQ(refused.Out, "");
        // Compared whole, so a usage line after a folder's error fails as surely as one missing
        // after a usage error.
        const std::string expected = c.FirstLine + "\n" + (c.Usage ? ReaderUsage : "");
        EXPECT_EQ(refused.Err, expected);
    }
}

TEST(ReaderArguments, WithoutArgumentsStillWantsATerminal)
{
    // Standard input is /dev/null here: the reader refuses as it always has,
    // not with the usage line.
    const ProgramResult result = RunProgram(QUIREVALE_BINARY, {});
    // 1 and not the 2 of a usage error: no arguments is a valid command line, and the reader fails
    // only at the terminal.
    EXPECT_EQ(result.Status, 1);
    EXPECT_EQ(result.Err.find("Usage"), std::string::npos) << result.Err;
}

// Taken with a folder in either order: the reader goes on to want a terminal.
TEST(ReaderArguments, TerminalPaletteGoesWithAFolderInEitherOrder)
{
    const std::vector<std::vector<std::string>> accepted = {
        {"--terminal-palette"},
        {"--terminal-palette", "/"},
        {"/", "--terminal-palette"},
        {"--terminal-palette", "--", "/"},
    };
    for (const std::vector<std::string>& arguments : accepted) {
        const ProgramResult result = RunProgram(QUIREVALE_BINARY, arguments);
        // Status 1 and the message about the terminal show that the arguments got through; refused
        // ones end with status 2.
        EXPECT_EQ(result.Status, 1) << ::testing::PrintToString(arguments);
        EXPECT_EQ(result.Err, "quirevale: standard input and output must be a terminal\n")
            << ::testing::PrintToString(arguments);
    }
}

} // namespace
