/*
 * Damages a copy of the sample magazine, runs qvl check in it, and compares the exit status, the
 * row of issue 12 and the closing verdict with what the damage should give. For the table of cases
 * the fixture copies the magazine, applies one Damage and hands the result to
 * ExpectIssueTwelveRow, which also requires the other thirteen issues to be ok. A failing close,
 * an empty folder and a file of more than 4 GiB have a setup of their own.
 */
#include "tools/qvl/copy_check.h"

#include "tools/qvl_fixture.h"

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A copy of the sample magazine with issue 12 (2650 lines, entries 1-16,
// entry 3 from line 120, entry 16 lines 2560-2650) damaged one way.
struct CheckCase {
    std::string Name;
    std::function<void(const fs::path& folder, const std::string& text)> Damage;
    int Status;
    std::string Lines;    // the lines column of issue 12
    std::string FileName; // the file column
    std::string State;    // the state column; {unread}: the count of bytes after the Ctrl-Z
    // Where a normal user gets another answer than root: that one (status -1: the same).
    int StatusForAUser = -1;
    // Used by the Unreadable case: root may read a file without permission bits, while a normal
    // user's open is refused. The file column is the same for both.
    std::string LinesForAUser = "";
    std::string StateForAUser = "";
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.Name; }

constexpr char Twelve[] = "QVL-12.TXT";

void Replace(const fs::path& file, const std::string& text)
{
    fs::remove_all(file);
    std::ofstream(file, std::ios::binary) << text;
}

// Text with every CR LF line end replaced by End.
std::string WithLineEnds(const std::string& text, std::string_view end)
{
    std::string changed;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "\r\n") == 0) {
            changed += end;
            ++i;
        } else {
            changed += text[i];
        }
    }
    return changed;
}

// Where line N starts.
std::size_t LineStart(const std::string& text, int n)
{
    std::size_t at = 0;
    for (int line = 1; line < n; ++line)
        at = text.find("\r\n", at) + 2;
    return at;
}

// Filler lines ended by End, laid out so that End's byte At falls on each
// power of two from 4 KiB to 1 MiB: line ends across the edge of any block
// the file may be read in.
std::string FillerAcrossBoundaries(std::string_view end, std::size_t at)
{
    std::string filler;
    // The edges are 4096, 8192 and so on to 1048576, nine in all, so the filler adds nine lines
    // and 2650 become 2659.
    for (std::size_t boundary = 4096; boundary <= (1u << 20); boundary *= 2) {
        // Fills up to the place that is at bytes before the edge. With CR LF and at = 1, 4095 x's
        // put the CR on byte 4095 and the LF on 4096; the next round adds 8192 - 1 - 4097 = 4094.
        filler.append(boundary - at - filler.size(), 'x');
        filler += end;
    }
    return filler;
}

std::vector<CheckCase> CheckCases()
{
    // A note in the state column does not by itself mean status 1: TwoNames has a note and status
    // 0. Nor does a full count mean status 0: BareLineFeedsOnBlockEdges has lines enough, but some
    // of them are joined.
    return {
        {"Complete", [](const fs::path&, const std::string&) {}, 0, "2650", Twelve, "ok"},
        {"Missing", [](const fs::path& f, const std::string&) { fs::remove(f / Twelve); }, 1, "-", "-",
         "missing: no QVL-12.TXT in any case"},
        {"Short", [](const fs::path& f, const std::string& t) { Replace(f / Twelve, t.substr(0, LineStart(t, 101))); },
         1, "100", Twelve, "lacks lines 101-2650: entries 3-16 come out short or empty"},
        {"LineFeedsOnly", [](const fs::path& f, const std::string& t) { Replace(f / Twelve, WithLineEnds(t, "\n")); },
         1, "1", Twelve,
         "LF line ends only: the reader sees one long line; lacks lines 2-2650: entries 1-16 come out short or empty"},
        {"OneBareLineFeed",
         [](const fs::path& f, const std::string& t) {
             std::string changed = t;
             changed.erase(LineStart(t, 51) - 2, 1);
             Replace(f / Twelve, changed);
         },
         1, "2649", Twelve,
         "1 bare LF line end: the reader joins those lines; lacks line 2650: entry 16 comes out short or empty"},
        {"CarriageReturnsOnly",
         [](const fs::path& f, const std::string& t) { Replace(f / Twelve, WithLineEnds(t, "\r")); }, 0, "2650", Twelve,
         "ok"},
        {"CtrlZAtLine2001",
         [](const fs::path& f, const std::string& t) {
             std::string changed = t;
             changed.insert(LineStart(t, 2001), 1, '\x1A');
             Replace(f / Twelve, changed);
         },
         1, "2000", Twelve,
         "a Ctrl-Z in line 2001 ends the text; {unread} bytes after it are never read; lacks lines 2001-2650: "
         "entries 12-16 come out short or empty"},
        {"Fifo",
         [](const fs::path& f, const std::string&) {
             fs::remove(f / Twelve);
             // A plain open for reading would wait here for a writer that never comes, so the case
             // passes only if the check does not do that.
             mkfifo((f / Twelve).c_str(), 0600);
         },
         1, "-", Twelve, "a FIFO, not a regular file; the reader stops with \"Runtime error 005 at 0001:0000.\""},
        {"Directory",
         [](const fs::path& f, const std::string&) {
             fs::remove(f / Twelve);
             fs::create_directory(f / Twelve);
         },
         1, "-", Twelve, "a directory, not a regular file; the reader stops with \"Runtime error 005 at 0001:0000.\""},
        {"LinkToProcSelfMem",
         [](const fs::path& f, const std::string&) {
             fs::remove(f / Twelve);
             // Offset 0 stands for address 0 of the reading process, where nothing is mapped, so
             // the read gives an input/output error rather than data.
             fs::create_symlink("/proc/self/mem", f / Twelve); // a regular file whose first read fails
         },
         1, "-", Twelve,
         "a read fails at byte 0, in line 1: Input/output error; the reader stops with "
         "\"Runtime error 161 at 0002:0001.\""},
        {"SymlinkLoop",
         [](const fs::path& f, const std::string&) {
             fs::remove(f / Twelve);
             // A relative target is taken from the link's own folder, so the link leads to itself.
             fs::create_symlink(Twelve, f / Twelve);
         },
         1, "-", Twelve,
         "a symlink loop, not a regular file; the reader stops with \"Runtime error 003 at 0001:0000.\""},
        {"CrLfAcrossBlockEdges",
         [](const fs::path& f, const std::string& t) { Replace(f / Twelve, FillerAcrossBoundaries("\r\n", 1) + t); }, 0,
         "2659", Twelve, "ok"},
        {"BareLineFeedsOnBlockEdges",
         [](const fs::path& f, const std::string& t) { Replace(f / Twelve, FillerAcrossBoundaries("\n\r\n", 0) + t); },
         1, "2659", Twelve, "9 bare LF line ends: the reader joins those lines"},
        {"DanglingLink",
         [](const fs::path& f, const std::string&) {
             fs::remove(f / Twelve);
             fs::create_symlink(f / "gone", f / Twelve);
         },
         1, "-", Twelve,
         "a dangling link, not a regular file; the reader stops with \"Runtime error 002 at 0001:0000.\""},
        {"Unreadable", [](const fs::path& f, const std::string&) { fs::permissions(f / Twelve, fs::perms::none); }, 0,
         "2650", Twelve, "ok", 1, "-",
         "the open fails: Permission denied; the reader stops with \"Runtime error 005 at 0001:0000.\""},
        {"NameInLowerCase", [](const fs::path& f, const std::string&) { fs::rename(f / Twelve, f / "qvl-12.txt"); }, 0,
         "2650", "qvl-12.txt", "ok"},
        {"TwoNames", [](const fs::path& f, const std::string&) { fs::copy_file(f / Twelve, f / "Qvl-12.txt"); }, 0,
         "2650", Twelve, "also there as Qvl-12.txt, which the reader does not open"},
    };
}

// The table of qvl check, with every issue but 12 ok and issue 12's row and
// the exit status as expected.
void ExpectIssueTwelveRow(const ProgramResult& result, int status, const std::string& fileName,
                          const std::string& lines, const std::string& state)
{
    EXPECT_EQ(result.Status, status) << "signal " << result.Signal << "\n" << result.Out << result.Err;
    const std::vector<std::string> rows = LinesOf(result.Out);
    ASSERT_EQ(rows.size(), 16u) << result.Out; // header, fourteen issues, the verdict
    const std::string& header = rows[0];
    const std::size_t fileAt = header.find("file"), linesAt = header.find("lines"), stateAt = header.find("state");
    for (int issue = 1; issue <= 14; ++issue) {
        const std::string& row = rows[issue];
        EXPECT_EQ(std::stoi(row.substr(0, 5)), issue);
        if (issue != 12) {
            EXPECT_EQ(row.substr(stateAt), "ok") << row;
            continue;
        }
        // The file name is padded on the right and the count on the left, hence the two ways of
        // trimming.
        std::string file = row.substr(fileAt, linesAt - fileAt);
        file.erase(file.find_last_not_of(' ') + 1);
        std::string shownLines = row.substr(linesAt, 5);
        shownLines.erase(0, shownLines.find_first_not_of(' '));
        EXPECT_EQ(file, fileName);
        EXPECT_EQ(shownLines, lines);
        EXPECT_EQ(row.substr(stateAt), state);
    }
    EXPECT_EQ(rows[15], status == 0 ? "The copy reads completely: every issue file is there and holds every line "
                                      "its contents read."
                                    : "The copy is incomplete: issue 12 does not read completely.");
}

class CheckFixture : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CheckFixture, TellsWhatStandsInTheWayOfReadingIssueTwelve)
{
    const CheckCase& c = GetParam();
    const TempFolder folder;
    CopySampleMagazine(folder.Path());
    const std::string original = FileBytes(folder / Twelve);
    c.Damage(folder.Path(), original);
    std::string state = c.State;
    if (const std::size_t at = state.find("{unread}"); at != std::string::npos)
        state.replace(at, 8, std::to_string(original.size() - LineStart(original, 2001)));

    if (geteuid() != 0 && c.StatusForAUser >= 0)
        ExpectIssueTwelveRow(RunQvl({"check"}, folder.Path()), c.StatusForAUser, c.FileName, c.LinesForAUser,
                             c.StateForAUser);
    else
        ExpectIssueTwelveRow(RunQvl({"check"}, folder.Path()), c.Status, c.FileName, c.Lines, state);
}

// qvl, and the reader's loader in it, with the close of issue 12's file
// failing: the qvl that takes the preloaded library, linked against the
// shared C library.
ProgramResult RunQvlWithFailingClose(const std::vector<std::string>& arguments, const fs::path& folder)
{
    const char* given = std::getenv("ASAN_OPTIONS");
    // Going through env sets the variables for this one run and leaves the test's own environment
    // alone. Options already given to AddressSanitizer are kept in front; the added one stops it
    // from refusing a run in which the preloaded library is loaded before its runtime.
    std::vector<std::string> all{
        std::string("LD_PRELOAD=") + FAILING_CLOSE_SHIM, std::string("QVL_FAILING_CLOSE=") + Twelve,
        "ASAN_OPTIONS=" + (given != nullptr && *given != '\0' ? std::string(given) + ":" : "") +
            "verify_asan_link_order=0",
        QVL_DYNAMIC_BINARY};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return RunProgram("/usr/bin/env", all, folder);
}

TEST(CheckFailingClose, NamesTheReasonAndTheStopTheReaderGivesAfterItsLastLine)
{
    const TempFolder folder;
    CopySampleMagazine(folder.Path());
    // Entry 16, lines 2560-2650, is the last the reader reads: its close fails at line 2650 (0A5A).
    const std::string stop = "Runtime error 161 at 0003:0A5A.";
    ExpectIssueTwelveRow(RunQvlWithFailingClose({"check"}, folder.Path()), 1, Twelve, "2650",
                         "the close fails: Input/output error; the reader stops with \"" + stop + "\"");
    // qvl read runs into the same failing close, so the stop it reports must be the one that check
    // foretold.
    const ProgramResult read = RunQvlWithFailingClose({"read", "12", "16"}, folder.Path());
    EXPECT_EQ(read.Status, 2);
    EXPECT_NE(read.Err.find(stop), std::string::npos) << read.Err;
}

INSTANTIATE_TEST_SUITE_P(IssueFiles, CheckFixture, ::testing::ValuesIn(CheckCases()),
                         [](const auto& test) { return test.param.Name; });

TEST(CheckEmptyFolder, NamesEveryIssueMissing)
{
    const TempFolder folder;
    const ProgramResult result = RunQvl({"check"}, folder.Path());
    EXPECT_EQ(result.Status, 1);
    EXPECT_NE(result.Out.find("The copy is incomplete: issues 1-14 do not read completely."), std::string::npos)
        << result.Out;
}

#if defined(__SANITIZE_ADDRESS__)
#define QVL_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang answers through __has_feature, asked on a line of its own because a preprocessor without
// it cannot parse the call in the condition above.
#define QVL_SANITIZED 1
#endif
#endif

// Issue 12 grown past 4 GiB without taking the disk space: a hole of 512 MiB
// in its text after line 2000 (NULs, which join line 2001), and 4 GiB after
// the Ctrl-Z that ends it, more than 32 bits count. qvl check runs on it once.
class CheckSparseFile : public ::testing::Test {
  protected:
    static constexpr off_t TextHole = off_t{512} << 20;
    static constexpr off_t TailHole = off_t{4} << 30;

    // Runs once, ahead of the first test, and only records what happened; SetUp then fails or
    // skips each test by it.
    static void SetUpTestSuite()
    {
        const TempFolder folder; // and the file with it, once qvl has run
        CopySampleMagazine(folder.Path());
        const std::string text = FileBytes(folder / Twelve);
        const std::size_t split = LineStart(text, 2001);
        const int file = open((folder / Twelve).c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        struct stat info {};
        if (file < 0 || ftruncate(file, static_cast<off_t>(text.size()) + TextHole + TailHole) != 0 ||
            fstat(file, &info) != 0) {
            Failure = "cannot make the sparse file";
        } else if (info.st_blocks > 2048) {
            // st_blocks counts units of 512 bytes, so the limit is 1 MiB. Nothing has been written
            // yet, so more than that means the file system gave the hole real space.
            SkipReason = "the temporary folder's file system makes no sparse files";
        } else if (pwrite(file, text.data(), split, 0) != static_cast<ssize_t>(split) ||
                   pwrite(file, text.data() + split, text.size() - split, static_cast<off_t>(split) + TextHole) !=
                       static_cast<ssize_t>(text.size() - split)) {
            Failure = "cannot write the sparse file";
        }
        if (file >= 0) close(file);
        if (Failure.empty() && SkipReason.empty()) Result = RunQvl({"check"}, folder.Path());
    }

    void SetUp() override
    {
        if (!Failure.empty()) FAIL() << Failure;
        if (!SkipReason.empty()) GTEST_SKIP() << SkipReason;
    }

    // Static because GoogleTest makes a new fixture object for each test, while the one run of qvl
    // serves both.
    static inline ProgramResult Result;
    static inline std::string Failure;
    static inline std::string SkipReason;
};

TEST_F(CheckSparseFile, CountsEveryLineAndEveryByte)
{
    ExpectIssueTwelveRow(Result, 0, Twelve, "2650",
                         "a Ctrl-Z in line 2651 ends the text; " + std::to_string(TailHole) +
                             " bytes after it are never read");
}

TEST_F(CheckSparseFile, TakesUnderEightMegabytesOfMemory)
{
#ifdef QVL_SANITIZED
    GTEST_SKIP() << "AddressSanitizer's shadow memory makes the sanitized qvl's size meaningless";
#endif
    EXPECT_LT(Result.PeakResidentKb, 8 * 1024) << "KiB at the peak";
}

} // namespace
