/*
 * Writes the sample magazine once for the whole suite and holds its bytes against the issue tables
 * and the segment arithmetic that the reader works from. The suite setup reads each issue's file
 * into one shared list, FileOf hands out the bytes, and LinesOf splits them into lines that the
 * tests index by the 1-based ranges of ContentsOfIssue. The tests only read that list, and the
 * second run writes to a sibling folder, so their order does not matter. The failure case stands
 * outside the fixture with a scratch folder of its own.
 */
#include "support/pty/scratch_folder.h"
#include "tools/magazine_writer.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/issues/all_issues.h"

namespace {

namespace fs = std::filesystem;

constexpr char CtrlZ = 26;
constexpr std::size_t ReaderColumns = 70;

// The highest line the loaders read for Issue, walking composite segments
// the way the loader does: skip from the current position, then copy.
int HighestLineRead(const IssueContents& issue)
{
    int highest = 0;
    for (const ArticleEntry& entry : issue.Entries) {
        if (entry.Kind == ArticleKind::Plain) {
            highest = std::max<int>(highest, entry.Range.Last);
            continue;
        }
        int position = 1;
        for (const ArticleSegment& segment : entry.Composite->Segments)
            position = LinesReached(segment, position).Last + 1;
        highest = std::max(highest, position - 1);
    }
    return highest;
}

std::string ReadBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    // Opening at the end makes tellg the file size. It is -1 for a file that did not open, and the
    // clamp turns that into an empty string instead of a huge length.
    std::string bytes(static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0)), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// The lines of an issue file: the text before the Ctrl-Z, split at CR LF.
std::vector<std::string> LinesOf(const std::string& bytes)
{
    std::vector<std::string> lines;
    // Without a Ctrl-Z, find gives npos and the whole text is kept.
    const std::string_view text = std::string_view(bytes).substr(0, bytes.find(CtrlZ));
    std::size_t start = 0;
    // Only text closed by CR LF counts as a line: "A\r\nB\r\n" gives two lines, while "A\r\nB"
    // gives one and drops the B.
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string_view::npos; start = end + 2)
        lines.emplace_back(text.substr(start, end - start));
    return lines;
}

class SampleMagazine : public ::testing::Test {
  protected:
    static void SetUpTestSuite()
    {
        Scratch = new ScratchFolder("sample-magazine");
        Directory = new fs::path(Scratch->Path());
        ASSERT_TRUE(WriteSampleMagazine(*Directory / "magazine"));
        // Filled in issue order, since FileOf takes issue n from index n - 1.
        Files = new std::vector<std::string>;
        for (int issue = 1; issue <= IssueCount; ++issue)
            Files->push_back(ReadBytes(*Directory / "magazine" / std::string(ContentsOfIssue(issue).FileName)));
    }

    static void TearDownTestSuite()
    {
        delete Directory;
        Directory = nullptr;
        delete Scratch;
        Scratch = nullptr;
        delete Files;
        Files = nullptr;
    }

    // The bytes of issue Issue's file as written.
    static const std::string& FileOf(int issue) { return (*Files)[static_cast<std::size_t>(issue - 1)]; }

    // Static because GoogleTest builds a new fixture object for each test, while the magazine is
    // written once.
    static ScratchFolder* Scratch;
    static fs::path* Directory;
    static std::vector<std::string>* Files;
};

ScratchFolder* SampleMagazine::Scratch = nullptr;
fs::path* SampleMagazine::Directory = nullptr;
std::vector<std::string>* SampleMagazine::Files = nullptr;

} // namespace

TEST_F(SampleMagazine, WritesOneFileForEachIssueAndNothingElse)
{
    std::vector<std::string> written;
    for (const fs::directory_entry& entry : fs::directory_iterator(*Directory / "magazine"))
        written.push_back(entry.path().filename().string());
    // Directory iteration has no set order, so both lists are sorted; comparing them whole then
    // catches a missing, an extra and a misnamed file alike.
    std::sort(written.begin(), written.end());

    std::vector<std::string> expected;
    for (int issue = 1; issue <= IssueCount; ++issue)
        expected.emplace_back(ContentsOfIssue(issue).FileName);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(written, expected);
}

TEST_F(SampleMagazine, EachFileIsAsLongAsTheHighestLineItsIssueReads)
{
    for (int issue = 1; issue <= IssueCount; ++issue) {
        SCOPED_TRACE(issue);
        // Equality works both ways: a shorter file would send the loader past its end, a longer
        // one would hold lines that no article reaches.
        EXPECT_EQ(static_cast<int>(LinesOf(FileOf(issue)).size()), HighestLineRead(ContentsOfIssue(issue)));
    }
}

TEST_F(SampleMagazine, LinesEndInCrLfAndTheTextInOneCtrlZ)
{
    for (int issue = 1; issue <= IssueCount; ++issue) {
        SCOPED_TRACE(issue);
        const std::string& bytes = FileOf(issue);
        // One empty line and the Ctrl-Z already make three bytes; with fewer, the substr below
        // would start out of range.
        ASSERT_GE(bytes.size(), 3u);
        EXPECT_EQ(bytes.back(), CtrlZ);
        EXPECT_EQ(bytes.find(CtrlZ), bytes.size() - 1);
        EXPECT_EQ(bytes.substr(bytes.size() - 3, 2), "\r\n");
        for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
            if (bytes[i] == '\r') {
                ASSERT_EQ(bytes[i + 1], '\n') << "at byte " << i;
            }
            if (bytes[i] == '\n') {
                ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "at byte " << i;
            }
        }
    }
}

TEST_F(SampleMagazine, TextHoldsNoControlBytes)
{
    for (int issue = 1; issue <= IssueCount; ++issue) {
        SCOPED_TRACE(issue);
        for (const std::string& line : LinesOf(FileOf(issue)))
            for (char c : line) {
                // Where char is signed, a byte such as 0xC4 would be -60 and fail the lower bound;
                // unsigned it is 196 and passes, so only 0 to 31 and 127 are refused.
                const auto byte = static_cast<unsigned char>(c);
                ASSERT_TRUE(byte >= 32 && byte != 127) << "byte " << int{byte} << " in: " << line;
            }
    }
}

TEST_F(SampleMagazine, EveryPlainArticleOpensWithItsTitle)
{
    for (int issue = 1; issue <= IssueCount; ++issue) {
        const std::vector<std::string> lines = LinesOf(FileOf(issue));
        for (const ArticleEntry& entry : ContentsOfIssue(issue).Entries) {
            if (entry.Kind != ArticleKind::Plain) continue;
            SCOPED_TRACE(::testing::Message() << "issue " << issue << ": " << entry.Title);
            // Ranges count lines from 1, the vector from 0. The index relies on the file reaching
            // the article's first line, which the length test above checks.
            const std::string& first = lines[static_cast<std::size_t>(entry.Range.First - 1)];
            EXPECT_NE(first.find(entry.Title), std::string::npos) << first;
            // The title must survive the reader's cut at 70 columns.
            EXPECT_LE(first.size(), ReaderColumns);
        }
    }
}

TEST_F(SampleMagazine, EveryArticleIsMostlyText)
{
    for (int issue = 1; issue <= IssueCount; ++issue) {
        const std::vector<std::string> lines = LinesOf(FileOf(issue));
        for (const ArticleEntry& entry : ContentsOfIssue(issue).Entries) {
            SCOPED_TRACE(::testing::Message() << "issue " << issue << ": " << entry.Title);
            std::vector<std::string> copied;
            if (entry.Kind == ArticleKind::Plain) {
                for (int line = entry.Range.First; line <= entry.Range.Last; ++line)
                    copied.push_back(lines[static_cast<std::size_t>(line - 1)]);
            } else {
                int position = 1;
                for (const ArticleSegment& segment : entry.Composite->Segments) {
                    const SegmentLines reached = LinesReached(segment, position);
                    for (int line = reached.First; line <= reached.Last; ++line)
                        copied.push_back(lines[static_cast<std::size_t>(line - 1)]);
                    position = reached.Last + 1;
                }
            }
            // Empty lines count as blank too, since find_first_not_of gives npos for them as well
            // as for lines of spaces.
            const auto blank = std::count_if(copied.begin(), copied.end(), [](const std::string& line) {
                return line.find_first_not_of(' ') == std::string::npos;
            });
            // Strictly less than half: of 10 lines, 4 may be blank but not 5. An article that
            // copies no lines fails as well, because 0 is not less than 0.
            EXPECT_LT(2 * blank, static_cast<long>(copied.size()));
        }
    }
}

TEST_F(SampleMagazine, EachFileHasSomeLinesThatShowTheCutAtSeventyColumns)
{
    for (int issue = 1; issue <= IssueCount; ++issue) {
        SCOPED_TRACE(issue);
        const std::vector<std::string> lines = LinesOf(FileOf(issue));
        const auto longer = std::count_if(lines.begin(), lines.end(),
                                          [](const std::string& line) { return line.size() > ReaderColumns; });
        EXPECT_GE(longer, 1);
        // Fewer than one line in fifty: a file of 1000 lines may have 19 long ones, not 20.
        EXPECT_LT(longer * 50, static_cast<long>(lines.size())); // a few, not many
    }
}

TEST_F(SampleMagazine, ASecondRunWritesTheSameBytes)
{
    ASSERT_TRUE(WriteSampleMagazine(*Directory / "again"));
    for (int issue = 1; issue <= IssueCount; ++issue) {
        SCOPED_TRACE(issue);
        const std::string name(ContentsOfIssue(issue).FileName);
        const std::string& first = FileOf(issue);
        // Two files that could not be read would both come back empty and compare equal, so the
        // first must hold something.
        EXPECT_FALSE(first.empty());
        EXPECT_TRUE(first == ReadBytes(*Directory / "again" / name));
    }
}

TEST(SampleMagazineOutput, WritingIntoAPathThatIsAFileFails)
{
    const ScratchFolder scratch("sample-magazine");
    const fs::path directory = scratch.Path();
    // The temporary stream closes at the end of this statement, so a regular file already stands
    // at the path when the writer is called.
    std::ofstream(directory / "taken") << "x";
    EXPECT_FALSE(WriteSampleMagazine(directory / "taken"));
}
