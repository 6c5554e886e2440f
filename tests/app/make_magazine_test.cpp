// make_magazine's command line: its help and usage errors, and its refusal
// to write into a folder that already holds an issue file, under any case.
#include "tools/make_magazine_command.h"

#include "support/headless_screen.h"
#include "tools/magazine_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/issues/all_issues.h"

namespace {

namespace fs = std::filesystem;

// The newline belongs to the text: help output must start with the whole line, and a usage error
// must end with it.
constexpr const char* UsageLine = "Usage: make_magazine [--force] DIR\n";

// What one run leaves behind for the caller to see: the exit status and the text of both streams,
// kept apart so a test can tell which stream a message went to.
struct Outcome {
    int Status;
    std::string Out;
    std::string Err;
};

// Runs the command inside the test process, with string streams in place of the console. The
// arguments start after the program name, and a relative folder among them resolves against the
// current folder, which is the test's scratch folder.
Outcome MakeMagazine(const std::vector<std::string>& arguments)
{
    std::ostringstream out, err;
    const int status = RunMakeMagazine(arguments, out, err);
    return Outcome{status, out.str(), err.str()};
}

// Binary mode keeps CR LF pairs as they are on disk. A file that cannot be opened reads as an
// empty string, so a comparison with the expected text fails instead of throwing.
std::string ReadBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The names in Folder, sorted; none when it does not exist.
std::vector<std::string> NamesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    // With an error code the iterator does not throw: a missing folder sets the error and the loop
    // ends at once. An empty folder and a missing one therefore give the same empty result.
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The file names the catalogue gives for issues 1 to IssueCount, sorted the same way as NamesIn so
// that the two vectors compare directly.
std::vector<std::string> SampleNames()
{
    std::vector<std::string> names;
    for (int issue = 1; issue <= IssueCount; ++issue)
        names.emplace_back(ContentsOfIssue(issue).FileName);
    std::sort(names.begin(), names.end());
    return names;
}

// Each test runs in a scratch folder of its own, the current one.
class MakeMagazineCommand : public ::testing::Test {
  protected:
    ScratchDirectory scratch;
};

TEST_F(MakeMagazineCommand, HelpPrintsTheUsageAndWritesNothing)
{
    for (const char* option : {"--help", "-h"}) {
        SCOPED_TRACE(option);
        const Outcome run = MakeMagazine({option});
        EXPECT_EQ(run.Status, 0);
        // Only the opening of the help is compared, so more text may follow the usage line.
        EXPECT_EQ(run.Out.substr(0, std::string(UsageLine).size()), UsageLine);
        EXPECT_NE(run.Out.find("--force"), std::string::npos);
        EXPECT_EQ(run.Err, "");
        EXPECT_EQ(NamesIn(scratch.Path()), std::vector<std::string>{});
    }
}

struct UsageCase {
    // Becomes the last part of the test's name, so it has to be unique within its suite and made
    // of letters, digits or underscores.
    const char* Name;
    std::vector<std::string> Arguments;
    const char* Message;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name on a failure;
// without it the parameter would appear as raw bytes.
void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.Name; }

class MakeMagazineUsage : public MakeMagazineCommand, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(MakeMagazineUsage, ExitsWithTwoAndTheUsageLineAndWritesNothing)
{
    const Outcome run = MakeMagazine(GetParam().Arguments);
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Out, "");
    // Message is only the middle of the text. For TwoFolders the full output is "make_magazine:
    // one folder only, not two as well", a newline, then the usage line.
    EXPECT_EQ(run.Err, std::string("make_magazine: ") + GetParam().Message + "\n" + UsageLine);
    // Some cases name a folder, such as "out" or "one"; an error found on the command line must
    // leave it uncreated.
    EXPECT_EQ(NamesIn(scratch.Path()), std::vector<std::string>{});
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Arguments, MakeMagazineUsage, ::testing::Values(
    UsageCase{"NoFolder",        {},                      "no folder given"},
    UsageCase{"OnlyForce",       {"--force"},             "no folder given"},
    UsageCase{"UnknownOption",   {"--frobnicate", "out"}, "unknown option --frobnicate"},
    UsageCase{"ShortUnknown",    {"-f", "out"},           "unknown option -f"},
    UsageCase{"TwoFolders",      {"one", "two"},          "one folder only, not two as well"}
), [](const auto& test) { return std::string(test.param.Name); });
// clang-format on

struct RefusalCase {
    const char* Name;
    std::vector<std::string> Present; // files in the folder beforehand
    // Spelled as it is on disk, not as in the catalogue. With several issue files present it is
    // the lower issue, whatever order they were created in: QVL-03.TXT although QVL-09.TXT was
    // written first.
    const char* Named;                // the one the refusal names
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.Name; }

class MakeMagazineRefusal : public MakeMagazineCommand, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(MakeMagazineRefusal, NamesTheIssueFileAndLeavesTheFolderAsItWas)
{
    const RefusalCase& c = GetParam();
    fs::create_directory("issues");
    for (const std::string& name : c.Present)
        scratch.WriteFile("issues/" + name, "a reader's own copy of " + name);

    const Outcome run = MakeMagazine({"issues"});
    EXPECT_EQ(run.Status, 2);
    // The status is 2 as for a usage error, but the whole text is compared, so no usage line may
    // follow here.
    EXPECT_EQ(run.Err,
              std::string("make_magazine: issues/") + c.Named + " is an issue file already; --force writes over it\n");

    // NamesIn returns sorted names, while a case may list its files in another order, as
    // FirstOfSeveral does.
    std::vector<std::string> present = c.Present;
    std::sort(present.begin(), present.end());
    EXPECT_EQ(NamesIn("issues"), present);
    for (const std::string& name : c.Present)
        EXPECT_EQ(ReadBytes("issues/" + name), "a reader's own copy of " + name);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Folders, MakeMagazineRefusal, ::testing::Values(
    RefusalCase{"ItsOwnName",         {"QVL-02.TXT"},                "QVL-02.TXT"},
    RefusalCase{"LowerCase",          {"qvl-02.txt"},                "qvl-02.txt"},
    RefusalCase{"MixedCaseIssueOne",  {"Qvl-01.Asc"},                "Qvl-01.Asc"},
    RefusalCase{"AmongOtherFiles",    {"notes.txt", "qvl-14.txt"},   "qvl-14.txt"},
    RefusalCase{"FirstOfSeveral",     {"QVL-09.TXT", "QVL-03.TXT"},  "QVL-03.TXT"}
), [](const auto& test) { return std::string(test.param.Name); });
// clang-format on

TEST_F(MakeMagazineCommand, WritesBesideFilesThatAreNoIssueFiles)
{
    fs::create_directory("issues");
    // Issue 1 ends in .ASC, and there is no issue 15.
    for (const char* name : {"notes.txt", "QVL-01.TXT", "QVL-15.TXT"})
        scratch.WriteFile(std::string("issues/") + name, "x");

    const Outcome run = MakeMagazine({"issues"});
    ASSERT_EQ(run.Status, 0) << run.Err;
    std::vector<std::string> expected = SampleNames();
    for (const char* name : {"notes.txt", "QVL-01.TXT", "QVL-15.TXT"})
        expected.emplace_back(name);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(NamesIn("issues"), expected);
}

TEST_F(MakeMagazineCommand, CreatesTheFolderWithItsParents)
{
    const Outcome run = MakeMagazine({"a/b/magazine"});
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(NamesIn("a/b/magazine"), SampleNames());
}

TEST_F(MakeMagazineCommand, ForceWritesOverAnIssueFileUnderTheNameItHas)
{
    fs::create_directory("issues");
    scratch.WriteFile("issues/qvl-02.txt", "old");
    scratch.WriteFile("issues/QVL-03.TXT", "old");

    const Outcome run = MakeMagazine({"--force", "issues"});
    ASSERT_EQ(run.Status, 0) << run.Err;

    std::vector<std::string> expected = SampleNames();
    // The file keeps its lower-case name, and "q" sorts after "Q" by character code. The replaced
    // name thus belongs at the end of the list, which is why the list is sorted again.
    std::replace(expected.begin(), expected.end(), std::string("QVL-02.TXT"), std::string("qvl-02.txt"));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(NamesIn("issues"), expected) << "no second QVL-02.TXT beside qvl-02.txt";
    EXPECT_EQ(ReadBytes("issues/qvl-02.txt"), SampleIssueText(ContentsOfIssue(2)));
    EXPECT_EQ(ReadBytes("issues/QVL-03.TXT"), SampleIssueText(ContentsOfIssue(3)));
}

TEST_F(MakeMagazineCommand, ADoubleDashLetsAFolderStartWithADash)
{
    // After "--" the next argument is a folder even when it spells an option. The empty output
    // below shows that no help was printed.
    const Outcome run = MakeMagazine({"--", "--help"});
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(NamesIn("--help"), SampleNames());
}

TEST_F(MakeMagazineCommand, AFolderThatIsAFileCannotBeWritten)
{
    scratch.WriteFile("magazine", "a file");
    const Outcome run = MakeMagazine({"magazine"});
    // A failure to write gives 1, which sets it apart from the 2 of usage errors and refusals.
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err, "make_magazine: cannot write the issue files into magazine\n");
    EXPECT_EQ(ReadBytes("magazine"), "a file");
}

} // namespace
