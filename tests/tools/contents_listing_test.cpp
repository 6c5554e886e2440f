/*
 * Checks what the qvl contents command says about each entry against what the issue loaders really
 * copy. The first tests write issue files whose lines carry their own numbers, load every entry
 * and compare the buffer with the described file stretches. The later ones run the program and
 * check its text table column by column and its JSON output for one entry with many stretches.
 * Descriptions come from the same DescribeEntry throughout, so the first tests are what ties the
 * printed figures to the loaders.
 */
#include "tools/qvl/contents_listing.h"

#include "app/issues/all_issues.h"
#include "support/issue_fixture.h"
#include "support/param_names.h"
#include "tools/qvl_fixture.h"

#include <gtest/gtest.h>

namespace {

// Files whose lines say their own numbers, as long as each issue's contents
// read: what the reader copies then names the file lines it came from.
class NumberedIssueFiles : public ::testing::Test {
  protected:
    // Each file is exactly as long as HighestLineRead says, so a figure that is too low would
    // leave some entry short. The folder is entered last, as the loaders look for their files in
    // the current one.
    void SetUp() override
    {
        for (int issue = 1; issue <= IssueCount; ++issue) {
            const IssueContents& contents = ContentsOfIssue(issue);
            Folder.Write(contents.FileName, NumberedText(HighestLineRead(contents)));
        }
        std::filesystem::current_path(Folder.Path());
    }
    void TearDown() override { std::filesystem::current_path(Previous); }

    // Initialised at construction, before SetUp changes folder. TearDown goes back there while
    // Folder still exists, so the temporary folder is no longer the current one when it is
    // destroyed.
    std::filesystem::path Previous = std::filesystem::current_path();
    TempFolder Folder;
};

TEST_F(NumberedIssueFiles, StretchesAndLineCountsAreWhatTheLoadersCopy)
{
    for (int issue = 1; issue <= IssueCount; ++issue) {
        const IssueContents& contents = ContentsOfIssue(issue);
        for (int entry = 1; entry <= static_cast<int>(contents.Entries.size()); ++entry) {
            SCOPED_TRACE("issue " + std::to_string(issue) + " entry " + std::to_string(entry));
            const EntryDescription description = DescribeEntry(contents, entry);
            std::vector<std::string> expected;
            for (const FileStretch& stretch : description.Stretches)
                for (int line = stretch.First; line <= stretch.Last; ++line)
                    expected.push_back(NumberedLine(line));
            // The buffer can be longer than its stretches; the lines beyond them are expected to
            // be empty.
            expected.resize(static_cast<std::size_t>(description.Lines));
            EXPECT_EQ(ReaderBuffer(issue, entry), expected);
        }
    }
}

// Completes the test above: files of the highest length are enough there, and here some stretch
// must end exactly on that line, so the figure cannot be too high either.
TEST_F(NumberedIssueFiles, EveryLineUpToTheHighestReadIsNeeded)
{
    // One line fewer and some entry reads past the end of its file.
    for (int issue = 1; issue <= IssueCount; ++issue) {
        const IssueContents& contents = ContentsOfIssue(issue);
        const int highest = HighestLineRead(contents);
        bool reached = false;
        for (int entry = 1; entry <= static_cast<int>(contents.Entries.size()); ++entry)
            for (const FileStretch& stretch : DescribeEntry(contents, entry).Stretches)
                reached = reached || stretch.Last == highest;
        EXPECT_TRUE(reached) << "issue " << issue;
    }
}

// One run of qvl contents. Without arguments the table covers every issue; "2", "n" and
// "qvl-01.asc" each pick one, here 2, 14 and 1.
struct ListingCase {
    std::vector<std::string> Arguments;
    std::vector<int> Issues; // whose entries the table lists, in order
};

void PrintTo(const ListingCase& c, std::ostream* os)
{
    *os << "qvl contents";
    for (const std::string& argument : c.Arguments)
        *os << " " << argument;
}

class ContentsTable : public ::testing::TestWithParam<ListingCase> {};

TEST_P(ContentsTable, ListsEveryEntryInAlignedColumns)
{
    const ListingCase& listing = GetParam();
    std::vector<std::string> arguments{"contents"};
    arguments.insert(arguments.end(), listing.Arguments.begin(), listing.Arguments.end());
    const TempFolder empty; // the tables need no issue file
    const ProgramResult result = RunQvl(arguments, empty.Path());
    ASSERT_EQ(result.Status, 0) << result.Err;

    const std::vector<std::string> rows = LinesOf(result.Out);
    ASSERT_FALSE(rows.empty());
    const std::string& header = rows[0];
    // Title, kind and file lines are located by the header's words, so the table may widen its
    // title column. The issue and entry numbers stand at fixed places, five wide with two between
    // them.
    const std::size_t titleAt = header.find("title"), kindAt = header.find("kind"), filesAt = header.find("file lines");
    // Starts after the header and runs on across issues. Ending at rows.size() shows that the
    // table has no rows beyond the expected ones.
    std::size_t row = 1;
    for (int issue : listing.Issues) {
        const IssueContents& contents = ContentsOfIssue(issue);
        for (int entry = 1; entry <= static_cast<int>(contents.Entries.size()); ++entry, ++row) {
            // Stops the test before a table that is too short is indexed past its end.
            ASSERT_LT(row, rows.size());
            const std::string& text = rows[row];
            EXPECT_EQ(std::stoi(text.substr(0, 5)), issue);
            EXPECT_EQ(std::stoi(text.substr(7, 5)), entry);
            EXPECT_EQ(text.substr(titleAt, contents.Entries[entry - 1].Title.size()),
                      contents.Entries[entry - 1].Title);
            const bool composite = contents.Entries[entry - 1].Kind == ArticleKind::Composite;
            // Kind takes nine columns, so "plain" is compared with its four spaces of padding. The
            // line count follows two columns later, at kindAt + 11.
            EXPECT_EQ(text.substr(kindAt, 9), composite ? "composite" : "plain    ");
            EXPECT_EQ(std::stoi(text.substr(kindAt + 11, 5)), DescribeEntry(contents, entry).Lines);
            EXPECT_GT(text.size(), filesAt) << text; // the titles are ASCII, so bytes are columns
        }
    }
    EXPECT_EQ(row, rows.size());
}

std::vector<int> AllIssues()
{
    std::vector<int> issues;
    for (int issue = 1; issue <= IssueCount; ++issue)
        issues.push_back(issue);
    return issues;
}

// clang-format off
const ListingCase ListingCases[] = {
    {{}, AllIssues()},
    {{"2"}, {2}},
    {{"n"}, {14}},
    {{"qvl-01.asc"}, {1}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Issues, ContentsTable, ::testing::ValuesIn(ListingCases), PrintedParamName());

TEST(ContentsJson, IsWellFormedAndCarriesEveryStretch)
{
    const ProgramResult result = RunQvl({"contents", "--json"});
    ASSERT_EQ(result.Status, 0) << result.Err;
    EXPECT_TRUE(IsJson(result.Out));
    // Issue 8's Selected Shorts has nineteen stretches; the text table sums them up.
    const EntryDescription shorts = DescribeEntry(ContentsOfIssue(8), 30);
    // Builds the pairs as the JSON writes them: stretches 1-5 and 7-9 would give "[1, 5], [7, 9]",
    // and the search adds the outer brackets.
    std::string list;
    for (const FileStretch& stretch : shorts.Stretches)
        list +=
            (list.empty() ? "[" : ", [") + std::to_string(stretch.First) + ", " + std::to_string(stretch.Last) + "]";
    EXPECT_NE(result.Out.find("\"file_lines\": [" + list + "]"), std::string::npos);
}

} // namespace
