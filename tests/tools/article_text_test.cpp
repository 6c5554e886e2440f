/*
 * Holds qvl's reading of articles against the reader's own, first over the sample magazine and
 * then over small issue files made for one test. Each source is read in two ways that must agree:
 * LoadArticleText for one entry, and ReadIssueText once followed by ArticleTextOf for the entry
 * wanted. What is printed is checked through a run of qvl itself. The loads made inside the test
 * process take no folder, so a test has to change the current directory before them and back
 * afterwards.
 */
#include "tools/qvl/article_text.h"

#include "app/issues/all_issues.h"
#include "support/issue_fixture.h"
#include "tools/qvl_fixture.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// qvl read against the reader's own line buffer, for every entry of an issue.
class ReadEveryEntry : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override { fs::current_path(SampleMagazine()); }
    void TearDown() override { fs::current_path(Previous); }
    // Set when the fixture is constructed, which GoogleTest does before SetUp, so it holds the
    // folder from before the change.
    fs::path Previous = fs::current_path();
};

TEST_P(ReadEveryEntry, PrintsTheLinesOfTheReadersBuffer)
{
    const int issue = GetParam();
    const IssueContents& contents = ContentsOfIssue(issue);
    for (int entry = 1; entry <= static_cast<int>(contents.Entries.size()); ++entry) {
        SCOPED_TRACE("entry " + std::to_string(entry));
        std::string expected;
        for (const std::string& line : ReaderBuffer(issue, entry))
            expected += GlyphsOf(line) + "\n";
        const ProgramResult result =
            RunQvl({"-C", SampleMagazine().string(), "read", std::to_string(issue), std::to_string(entry)});
        EXPECT_EQ(result.Status, 0) << result.Err;
        EXPECT_EQ(result.Out, expected);
        EXPECT_EQ(result.Err, "");
    }
}

// The one pass that search and export read through gives every entry as its own load does.
TEST_P(ReadEveryEntry, OnePassGivesEachEntryAsItsOwnLoad)
{
    const IssueContents& contents = ContentsOfIssue(GetParam());
    IssueText text;
    ReadIssueText(contents, text);
    for (int entry = 1; entry <= static_cast<int>(contents.Entries.size()); ++entry)
        EXPECT_EQ(ArticleTextOf(text, contents, entry), LoadArticleText(contents, entry)) << "entry " << entry;
}

// Range leaves out its end, hence the + 1 to take in the last issue.
INSTANTIATE_TEST_SUITE_P(Issues, ReadEveryEntry, ::testing::Range(1, IssueCount + 1),
                         [](const auto& test) { return "Issue" + std::to_string(test.param); });

// Issue 12 in a folder of its own: entry 1 reads lines 1-27, entry 2 lines 29-97.
struct ReadCase {
    std::string Name;
    std::function<void(const TempFolder&)> Make;
    int Entry;
    int Status;
    std::vector<std::string> Lines; // the whole output, UTF-8
    // Part of the message on standard error; empty when nothing may be written there.
    std::string ErrorHolds;
};

// GoogleTest finds this by argument-dependent lookup and shows the name; without it a failure
// would dump the bytes of the struct.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.Name; }

std::vector<std::string> Lines(int first, int last, int present, int count)
{
    std::vector<std::string> lines;
    for (int n = first; n <= last; ++n)
        lines.push_back(n <= present ? NumberedLine(n) : "");
    lines.resize(static_cast<std::size_t>(count));
    return lines;
}

// Pads with empty strings: entry 1 reads 27 lines however few the file holds.
std::vector<std::string> WithTail(std::vector<std::string> head, int count)
{
    head.resize(static_cast<std::size_t>(count));
    return head;
}

std::string LineTen(const std::string& text)
{
    std::string changed = text;
    // Replaces seven of the eight characters found, so the CR of the line end stays. The escape
    // \x1A ends before the n, which is no hexadecimal digit.
    changed.replace(changed.find("line 10\r"), 7, std::string("li\x1Ane 10"));
    return changed;
}

const std::string LongLine(200, 'x');

std::vector<ReadCase> ReadCases()
{
    return {
        {"ShortFile", [](const TempFolder& f) { f.Write("QVL-12.TXT", NumberedText(40)); }, 2, 0, Lines(29, 97, 40, 69),
         ""},
        {"NameInLowerCase", [](const TempFolder& f) { f.Write("qvl-12.txt", NumberedText(100)); }, 1, 0,
         Lines(1, 27, 100, 27), ""},
        {"LineFeedsOnly", [](const TempFolder& f) { f.Write("QVL-12.TXT", NumberedText(100, "\n")); }, 1, 0,
         WithTail({"line 1◙line 2◙line 3◙line 4◙line 5◙line 6◙line 7◙line 8◙line 9◙line 10"}, 27), ""},
        {"CtrlZInsideLineTen", [](const TempFolder& f) { f.Write("QVL-12.TXT", LineTen(NumberedText(30))); }, 1, 0,
         WithTail({"line 1", "line 2", "line 3", "line 4", "line 5", "line 6", "line 7", "line 8", "line 9", "li"}, 27),
         ""},
        {"ControlBytesAndLongLines",
         [](const TempFolder& f) {
             // The literal is split after \x01 because the c that follows is a hexadecimal digit
             // and would be taken into the escape.
             f.Write("QVL-12.TXT", "a\tb\x01"
                                   "c\x82\xFF\r\n" +
                                       LongLine + "\r\nend\r\n");
         },
         1, 0, WithTail({"a○b☺cé ", std::string(70, 'x'), "end"}, 27), ""},
        {"MissingFile", [](const TempFolder&) {}, 1, 2, {}, "no file QVL-12.TXT"},
        {"Fifo",
         [](const TempFolder& f) { mkfifo((f / "QVL-12.TXT").c_str(), 0600); },
         1,
         2,
         {},
         "a FIFO, not a regular file (the reader stops with \"Runtime error 005 at 0001:0000.\")"},
        {"Directory",
         [](const TempFolder& f) { fs::create_directory(f / "QVL-12.TXT"); },
         1,
         2,
         {},
         "a directory, not a regular file (the reader stops with \"Runtime error 005 at 0001:0000.\")"},
        {"DanglingLink",
         [](const TempFolder& f) { fs::create_symlink(f / "gone", f / "QVL-12.TXT"); },
         1,
         2,
         {},
         "file not found while opening it, as it is a dangling link"},
    };
}

class ReadFixture : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadFixture, PrintsWhatTheReaderWouldShowOrSaysWhyNot)
{
    const ReadCase& c = GetParam();
    const TempFolder folder;
    c.Make(folder);
    const ProgramResult result = RunQvl({"-C", folder.Path().string(), "read", "12", std::to_string(c.Entry)});
    EXPECT_EQ(result.Status, c.Status) << result.Err;
    EXPECT_EQ(LinesOf(result.Out), c.Lines);
    if (c.ErrorHolds.empty()) {
        EXPECT_EQ(result.Err, "");
    } else {
        EXPECT_NE(result.Err.find(c.ErrorHolds), std::string::npos) << result.Err;
        EXPECT_EQ(std::count(result.Err.begin(), result.Err.end(), '\n'), 1) << "one line: " << result.Err;
    }
}

// The same files read in one pass: the same lines, or the same failure.
TEST_P(ReadFixture, OnePassReadsAsItsOwnLoad)
{
    const ReadCase& c = GetParam();
    const TempFolder folder;
    c.Make(folder);
    const fs::path previous = fs::current_path();
    fs::current_path(folder.Path());
    const IssueContents& contents = ContentsOfIssue(12);
    std::vector<std::string> own, pass;
    std::string ownFailure, passFailure;
    // A failure is kept as text rather than left to end the test, so the directory is restored
    // below either way.
    try {
        own = LoadArticleText(contents, c.Entry);
    } catch (const CommandFailure& failure) {
        ownFailure = failure.Message;
    }
    try {
        IssueText text;
        ReadIssueText(contents, text);
        pass = ArticleTextOf(text, contents, c.Entry);
    } catch (const CommandFailure& failure) {
        passFailure = failure.Message;
    }
    // Done before the checks and before folder is removed, so that no later test starts in a
    // directory that is gone.
    fs::current_path(previous);
    EXPECT_EQ(pass, own);
    EXPECT_EQ(passFailure, ownFailure);
    // A case that expects status 0 must give no failure, so two equal failures do not pass for
    // success.
    EXPECT_EQ(ownFailure.empty(), c.Status == 0) << ownFailure;
}

INSTANTIATE_TEST_SUITE_P(IssueFiles, ReadFixture, ::testing::ValuesIn(ReadCases()),
                         [](const auto& test) { return test.param.Name; });

// The stop line goes in with its newline and is quoted without it.
TEST(RunTimeErrorInWords, NamesTheLineBeingReadInDecimal)
{
    // The reader gives the line in hexadecimal: 0x01F4 is line 500.
    EXPECT_EQ(RunTimeErrorInWords({161, {PlaceRead, 0x01F4}}, "Runtime error 161 at 0002:01F4.\n", "QVL-03.TXT"),
              "QVL-03.TXT: device read fault while reading line 500 (the reader stops with \"Runtime error 161 at "
              "0002:01F4.\")");
}

} // namespace
