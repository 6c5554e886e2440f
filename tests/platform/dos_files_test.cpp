/*
 * Runs the text file reader, the directory search and the run-time error stops against files in a
 * scratch folder, and checks both what was read and how the run ended. RunUntilStop is the hinge:
 * it runs a body, lets a run-time error cut it short, and hands back the exit code with the
 * captured output. Because a stop leaves the body in the middle, tests keep lines and flags in
 * variables outside the lambda, whose contents then show how far it got. A file goes through bind,
 * open, read and close in that order, and several tests break the order on purpose to see the
 * error it gives.
 */
#include "platform/pc/dos_files.h"

#include "support/headless_screen.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <gtest/gtest.h>
#include <optional>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Binds, opens, makes Reads reads of at most MaxLength characters, closes.
std::vector<std::string> ReadLines(std::string_view name, std::size_t maxLength, int reads)
{
    // If one of these calls stops the run, this function does not return, so the caller's vector
    // keeps what it held before.
    TextFile file;
    BindTextFile(file, name);
    OpenTextFile(file);
    std::vector<std::string> lines;
    // Holds the longest line there can be: the length comes back in a std::uint8_t, so 255 is its
    // limit. A maxLength above that would overrun both.
    char text[255];
    for (int i = 0; i < reads; ++i) {
        std::uint8_t length = 0;
        ReadTextLine(file, text, length, maxLength);
        // The length alone says where the line ends, and text still holds older characters behind
        // it.
        lines.emplace_back(text, length);
    }
    CloseTextFile(file);
    return lines;
}

// How a run ended. Exited is false when the body ran to its end and true when a run-time error
// stopped it; Code is the exit code, which equals the DOS error number printed in Output.
struct Stop {
    bool Exited;
    int Code;
    std::string Output;
};

Stop RunUntilStop(const std::function<void()>& body)
{
    // The output is collected after the body has ended, so it includes the message of the stop
    // itself. Standard error is not part of it; OpenErrors fetches that separately through
    // CapturedErrors.
    const RunOutcome outcome = RunScripted(body, false);
    return Stop{outcome.Exited, outcome.ExitCode, CapturedOutput()};
}

// Each test gets a new fixture, so screen state and folder start fresh. Tests write through
// directory but open by bare name, which relies on the scratch folder being the current one while
// the fixture lives.
class DosFiles : public ::testing::Test {
  protected:
    void SetUp() override { ResetHeadless(); }
    ScratchDirectory directory;
};

// ---- The line reader -----------------------------------------------------------

struct LineCase {
    // Becomes the last part of the test's name, so it must be unique in the table and use only
    // letters, digits and underscores, as GoogleTest demands.
    const char* Name;
    std::string Bytes;
    // The most characters kept of a line. The rest of a longer line is dropped, not handed to the
    // next read: at 5, "abcdefgh\rnext\r" gives "abcde" and then "next".
    std::size_t MaxLength;
    std::vector<std::string> Lines; // as many reads as entries
};

// GoogleTest finds this by argument type and prints the short name in place of the raw bytes,
// which can be many thousands long.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.Name; }

class LineReader : public ::testing::TestWithParam<LineCase> {
  protected:
    void SetUp() override { ResetHeadless(); }
    ScratchDirectory directory;
};

// Most tables list more reads than the text has lines, to show that reading past the end gives
// empty lines and no error. For "one\rtwo\r" the four reads give "one", "two", "" and "".
TEST_P(LineReader, SplitsLinesAsDosTextFilesDo)
{
    const LineCase& c = GetParam();
    directory.WriteFile("issue.txt", c.Bytes);
    std::vector<std::string> lines;
    // The expected list sets the number of reads, so adding an empty entry to a case tests one
    // more read past the end.
    const int reads = static_cast<int>(c.Lines.size());
    const Stop stop = RunUntilStop([&] { lines = ReadLines("issue.txt", c.MaxLength, reads); });
    EXPECT_FALSE(stop.Exited) << stop.Output;
    EXPECT_EQ(lines, c.Lines);
}

// A file given from memory (as the fuzz targets give theirs) reads as the
// same bytes on the disk do, and only under its own name.
TEST_P(LineReader, FileInMemoryReadsAsTheSameFileOnDisk)
{
    const LineCase& c = GetParam();
    const MemoryTextFile memory{"in-memory.txt", c.Bytes};
    // A global pointer to a local object: it must stay set while the bodies run and be cleared
    // before memory goes out of scope, or a later test in this process would follow a dangling
    // pointer.
    FileInMemory = &memory;
    std::vector<std::string> lines;
    const int reads = static_cast<int>(c.Lines.size());
    const Stop stop = RunUntilStop([&] { lines = ReadLines("in-memory.txt", c.MaxLength, reads); });
    // The name differs only in case. Disk names match without regard to case but this one must
    // match exactly, so the open goes to the empty scratch folder and stops.
    const Stop other = RunUntilStop([&] { ReadLines("IN-MEMORY.TXT", c.MaxLength, 1); });
    FileInMemory = nullptr;
    EXPECT_FALSE(stop.Exited) << stop.Output;
    EXPECT_EQ(lines, c.Lines);
    EXPECT_TRUE(other.Exited) << "another name is looked for on the disk";
}

// What is left of an overlong line at the largest MaxLength. It must be defined above the table
// that copies it, since objects in one source file are initialised in order. In
// CrLfSplitByARefill, TextFileFirstRead - 1 letters put the CR in the last byte of the first read
// and its LF in the next one.
const std::string A255(255, 'a');

// clang-format off
INSTANTIATE_TEST_SUITE_P(Rules, LineReader, ::testing::Values(
    LineCase{"CrEndsALine",              "one\rtwo\r",                 255, {"one", "two", "", ""}},
    LineCase{"CrLfIsOneLineEnd",         "one\r\ntwo\r\n",             255, {"one", "two", "", ""}},
    LineCase{"BareLfIsText",             "one\ntwo\rthree",            255, {"one\ntwo", "three", ""}},
    LineCase{"OnlyOneLfBelongsToTheCr",  "a\r\n\nb\r",                 255, {"a", "\nb", ""}},
    LineCase{"CrCrIsAnEmptyLine",        "a\r\rb",                     255, {"a", "", "b", ""}},
    LineCase{"CtrlZInALineEndsTheText",  "one\rtw\x1Ao\rthree\r",      255, {"one", "tw", "", "", ""}},
    LineCase{"CtrlZAfterALineEnd",       "a\r\x1A\nb\r",               255, {"a", "", ""}},
    LineCase{"LastLineWithoutLineEnd",   "one\rlast",                  255, {"one", "last", "", ""}},
    LineCase{"EmptyFile",                "",                           255, {"", "", ""}},
    LineCase{"LongLineKeepsItsStart",    "abcdefgh\rnext\r",             5, {"abcde", "next", ""}},
    LineCase{"LongLineBeforeCrLf",       "abcdefgh\r\nnext",             5, {"abcde", "next", ""}},
    LineCase{"LineOfExactlyMaxLength",   "abcde\rx",                     5, {"abcde", "x"}},
    // These cross a refill of the reader's buffer.
    LineCase{"CrLfSplitByARefill",       std::string(TextFileFirstRead - 1, 'a') + "\r\nnext\r", 255, {A255, "next", ""}},
    LineCase{"CtrlZAfterARefill",        std::string(TextFileFirstRead + 900, 'b') + "\x1A" "more\r", 10, {std::string(10, 'b'), "", ""}},
    LineCase{"LineOverManyGrowingReads", std::string(3 * TextFileBufferSize, 'c') + "\r\nend", 3, {"ccc", "end", ""}}
), [](const auto& test) { return std::string(test.param.Name); });
// clang-format on

TEST_F(DosFiles, NamesMatchWithoutRegardToCase)
{
    directory.WriteFile("qvl-02.txt", "hello\r");
    std::vector<std::string> lines;
    const Stop stop = RunUntilStop([&] { lines = ReadLines("QVL-02.TXT", 255, 1); });
    EXPECT_FALSE(stop.Exited) << stop.Output;
    EXPECT_EQ(lines, std::vector<std::string>{"hello"});
}

// Needs a file system that tells case apart; on one that does not, the second write would replace
// the first file. Both names are asked for, so a search that just took the first match in the
// folder would get one of them wrong.
TEST_F(DosFiles, AnExactNameWinsOverOneThatDiffersInCase)
{
    directory.WriteFile("QVL-02.TXT", "upper\r");
    directory.WriteFile("qvl-02.txt", "lower\r");
    std::vector<std::string> upper, lower;
    const Stop stop = RunUntilStop([&] {
        upper = ReadLines("QVL-02.TXT", 255, 1);
        lower = ReadLines("qvl-02.txt", 255, 1);
    });
    EXPECT_FALSE(stop.Exited) << stop.Output;
    EXPECT_EQ(upper, std::vector<std::string>{"upper"});
    EXPECT_EQ(lower, std::vector<std::string>{"lower"});
}

TEST_F(DosFiles, ReopeningStartsAgainAtTheFirstLine)
{
    directory.WriteFile("issue.txt", "first\rsecond\r");
    std::vector<std::string> lines;
    const Stop stop = RunUntilStop([&] {
        TextFile file;
        BindTextFile(file, "issue.txt");
        OpenTextFile(file);
        FixedString<255> line;
        ReadTextLine(file, line);
        ReadTextLine(file, line);
        lines.emplace_back(line.View());
        // Opened again without a close between. The reader must drop what it has buffered and its
        // line count as well as go back to the start, or the next read would give an empty line
        // instead of "first".
        OpenTextFile(file);
        ReadTextLine(file, line);
        lines.emplace_back(line.View());
        CloseTextFile(file);
        // The first close succeeds and the second stops with 103. Two lines were read before the
        // reopen and one after, so the place is 0003:0001 and not 0003:0003.
        CloseTextFile(file); // names the line it had reached since the reopen
    });
    EXPECT_EQ(lines, (std::vector<std::string>{"second", "first"}));
    EXPECT_EQ(stop.Output, "Runtime error 103 at 0003:0001.\n");
}

// ---- Directory search ------------------------------------------------------------

enum class EntryKind { Regular, ReadOnly, Unreadable, Directory, Fifo };

// One entry to create and the name to look for, which may differ from it in case. The kinds show
// that a search goes by the name in the folder, whether or not the entry could be opened and read.
struct SearchCase {
    const char* Name;
    EntryKind Kind;
    const char* Created;
    const char* Searched;
};

void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.Name; }

class DirectorySearch : public ::testing::TestWithParam<SearchCase> {
  protected:
    void SetUp() override { ResetHeadless(); }
    ScratchDirectory directory;
};

TEST_P(DirectorySearch, FindsEveryKindOfEntryWithoutRegardToCase)
{
    const SearchCase& c = GetParam();
    const std::filesystem::path path = directory.Path() / c.Created;
    switch (c.Kind) {
    case EntryKind::Regular: directory.WriteFile(c.Created, "x\r"); break;
    case EntryKind::ReadOnly:
        directory.WriteFile(c.Created, "x\r");
        // The mode is changed after the write, since a file already read-only could not be filled
        // by an ordinary user.
        ASSERT_EQ(chmod(path.c_str(), 0444), 0);
        break;
    case EntryKind::Unreadable:
        directory.WriteFile(c.Created, "x\r");
        ASSERT_EQ(chmod(path.c_str(), 0000), 0);
        break;
    case EntryKind::Directory: ASSERT_TRUE(std::filesystem::create_directory(path)); break;
    // Nobody writes to this pipe, so a search that opened it for reading in the usual blocking way
    // would hang here.
    case EntryKind::Fifo: ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); break;
    }
    // Starts from a value that means failure, so a search that leaves the result untouched cannot
    // pass.
    SearchResult = 255;
    FindFirstEntry(c.Searched, 0x3F);
    EXPECT_EQ(SearchResult, 0);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Entries, DirectorySearch, ::testing::Values(
    SearchCase{"Regular",        EntryKind::Regular,    "qvl-01.txt", "QVL-01.TXT"},
    SearchCase{"RegularSameCase",EntryKind::Regular,    "QVL-01.TXT", "QVL-01.TXT"},
    SearchCase{"ReadOnly",       EntryKind::ReadOnly,   "qvl-03.txt", "QVL-03.TXT"},
    SearchCase{"Unreadable",     EntryKind::Unreadable, "qvl-04.txt", "Qvl-04.Txt"},
    SearchCase{"Directory",      EntryKind::Directory,  "Archive",    "ARCHIVE"},
    SearchCase{"Fifo",           EntryKind::Fifo,       "pipe",       "PIPE"}
), [](const auto& test) { return std::string(test.param.Name); });
// clang-format on

TEST_F(DosFiles, SearchForAMissingNameReportsAnError)
{
    directory.WriteFile("qvl-01.txt", "x\r");
    // A name that is absent, one that is only the start of an existing name, and the empty name.
    // The result is set to 0 before each search, so an error must really be reported every time.
    for (const char* name : {"QVL-02.TXT", "qvl-01.tx", ""}) {
        SearchResult = 0;
        FindFirstEntry(name, 0x3F);
        EXPECT_NE(SearchResult, 0) << '"' << name << '"';
    }
}

// ---- Run-time errors ---------------------------------------------------------------
//
// The place of a run-time error names the operation in its segment (0001 the
// open, 0002 a read, 0003 the close) and the line of the file in its offset:
// the number of the line being read, so 0 at the open, and at a close the
// last line read.

enum class Setup { Nothing, PlainFile, Directory, Fifo };

struct OpenErrorCase {
    const char* Name;
    Setup Made;
    const char* Opened;
    // The test cuts the exit code out of this text, so the three-digit number must start at
    // position 14, right after "Runtime error ".
    const char* Expected;
    const char* Said; // on standard error: the file and the system's reason
};

void PrintTo(const OpenErrorCase& c, std::ostream* os) { *os << c.Name; }

class OpenErrors : public ::testing::TestWithParam<OpenErrorCase> {
  protected:
    void SetUp() override { ResetHeadless(); }
    ScratchDirectory directory;
};

TEST_P(OpenErrors, StopWithTheDosErrorAtTheOpen)
{
    const OpenErrorCase& c = GetParam();
    switch (c.Made) {
    case Setup::Nothing: break;
    case Setup::PlainFile: directory.WriteFile("plain.txt", "x\r"); break;
    case Setup::Directory: ASSERT_TRUE(std::filesystem::create_directory(directory.Path() / "issues")); break;
    case Setup::Fifo: ASSERT_EQ(mkfifo((directory.Path() / "pipe").c_str(), 0644), 0); break;
    }
    alarm(10); // an open that blocks fails the run instead of hanging it
    // Declared outside the body so that its descriptor can still be looked at after the stop.
    TextFile file;
    bool openReturned = false;
    const Stop stop = RunUntilStop([&] {
        BindTextFile(file, c.Opened);
        OpenTextFile(file);
        openReturned = true;
    });
    // Cancels the pending alarm, which would otherwise kill the process during some later test.
    alarm(0);
    EXPECT_FALSE(openReturned);
    EXPECT_TRUE(stop.Exited);
    EXPECT_EQ(stop.Output, c.Expected);
    EXPECT_EQ(CapturedErrors(), c.Said);
    // The printed number and the exit code must agree: "Runtime error 005 at ..." yields "005",
    // which std::stoi reads in base ten as 5.
    EXPECT_EQ(stop.Code, std::stoi(std::string(c.Expected).substr(14, 3)));
    // A refused open must leave no descriptor in the file, even for the directory and the pipe,
    // which exist and which the system itself can open.
    EXPECT_EQ(file.Descriptor, -1);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Entries, OpenErrors, ::testing::Values(
    OpenErrorCase{"MissingFile",     Setup::Nothing,   "QVL-09.TXT",     "Runtime error 002 at 0001:0000.\n",
                  "quirevale: QVL-09.TXT: No such file or directory\n"},
    OpenErrorCase{"EmptyName",       Setup::Nothing,   "",               "Runtime error 002 at 0001:0000.\n",
                  "quirevale: : No such file or directory\n"},
    OpenErrorCase{"PathThroughFile", Setup::PlainFile, "plain.txt/x",    "Runtime error 003 at 0001:0000.\n",
                  "quirevale: plain.txt/x: Not a directory\n"},
    OpenErrorCase{"Directory",       Setup::Directory, "ISSUES",         "Runtime error 005 at 0001:0000.\n",
                  "quirevale: ISSUES: Is a directory\n"},
    OpenErrorCase{"FifoWithoutWriter", Setup::Fifo,    "pipe",           "Runtime error 005 at 0001:0000.\n",
                  "quirevale: pipe: not a regular file\n"}
), [](const auto& test) { return std::string(test.param.Name); });
// clang-format on

// Root reads a file of mode 000, so as root Body runs in a child that has
// become the user nobody; the stop comes back through a pipe. Nothing when
// the child cannot drop its privileges, with Why saying so.
std::optional<Stop> RunUnprivileged(const std::function<void()>& body, std::string& why)
{
    // An ordinary user is already refused by mode 000, so no child is needed.
    if (geteuid() != 0) return RunUntilStop(body);
    const passwd* nobody = getpwnam("nobody");
    // 65534 is the customary id of nobody on Linux, used when the user database has no such entry.
    const uid_t uid = nobody != nullptr ? nobody->pw_uid : 65534;
    const gid_t gid = nobody != nullptr ? nobody->pw_gid : 65534;
    int channel[2];
    if (pipe(channel) != 0) {
        why = std::strerror(errno);
        return std::nullopt;
    }
    // The child works on a copy of the memory, so whatever body stores in captured variables is
    // lost to the parent. Only the Stop travels back, which is why the caller's lambda captures
    // nothing.
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        std::string report;
        // The order matters: groups go first and the user id last, because once the process has
        // stopped being root it may no longer change its groups. Setting the real, effective and
        // saved ids together leaves no way back to root.
        if (setgroups(0, nullptr) != 0 || setresgid(gid, gid, gid) != 0 || setresuid(uid, uid, uid) != 0) {
            report = std::string("!cannot become nobody: ") + std::strerror(errno);
        } else {
            const Stop stop = RunUntilStop(body);
            // The flag, a space, the code, a newline and then the output as it stands, for example
            // "1 5\nRuntime error 005 at 0001:0000.\n".
            report = std::to_string(stop.Exited) + " " + std::to_string(stop.Code) + "\n" + stop.Output;
        }
        // A write to a pipe may take only part of the bytes, so the loop goes on from where the
        // last one ended.
        for (std::size_t at = 0; at < report.size();) {
            const ssize_t sent = write(channel[1], report.data() + at, report.size() - at);
            if (sent <= 0) break;
            at += static_cast<std::size_t>(sent);
        }
        _exit(0); // no destructors: the scratch folder is the parent's
    }
    // The parent has to give up its own write end, or the read loop below would wait for ever for
    // an end of file.
    close(channel[1]);
    std::string report;
    char chunk[4096];
    for (ssize_t got; (got = read(channel[0], chunk, sizeof chunk)) > 0;)
        report.append(chunk, static_cast<std::size_t>(got));
    close(channel[0]);
    int status = 0;
    // Waits only after the pipe is drained. The other way round, a child blocked on a full pipe
    // and a parent waiting for it would hold each other up.
    waitpid(child, &status, 0);
    // A result starts with 0 or 1, so a leading exclamation mark can only be the failure message.
    if (report.starts_with("!")) {
        why = report.substr(1);
        return std::nullopt;
    }
    const std::size_t space = report.find(' '), newline = report.find('\n');
    // A failed fork, or a child that died before writing, leaves the report empty, so no separator
    // is found.
    if (child < 0 || space == std::string::npos || newline == std::string::npos) {
        why = "the child process gave no result";
        return std::nullopt;
    }
    // The first space and the first newline both come before the output, so spaces and newlines
    // within it do no harm. In "1 5\n..." they stand at 1 and 3, and the one character between
    // them is the code.
    return Stop{report[0] == '1', std::stoi(report.substr(space + 1, newline - space - 1)), report.substr(newline + 1)};
}

TEST_F(DosFiles, UnreadableFileStopsWithAccessDenied)
{
    // Open to all, so that nobody can reach the file but not read it.
    std::filesystem::permissions(directory.Path(), std::filesystem::perms(0755));
    directory.WriteFile("locked.txt", "x\r");
    ASSERT_EQ(chmod((directory.Path() / "locked.txt").c_str(), 0000), 0);
    std::string why;
    const std::optional<Stop> ran = RunUnprivileged([] { ReadLines("LOCKED.TXT", 255, 1); }, why);
    // Being unable to drop privileges says nothing about the reader, so the test is skipped and
    // not failed.
    if (!ran) GTEST_SKIP() << why;
    const Stop& stop = *ran;
    EXPECT_TRUE(stop.Exited);
    // 5 and not 2: the name was matched in spite of its case, and only then was the file refused.
    EXPECT_EQ(stop.Code, 5);
    EXPECT_EQ(stop.Output, "Runtime error 005 at 0001:0000.\n");
}

// The file exists, so the stop can only come from the missing open. A read of an unopened file
// gives 104 where a close gives 103, and the line number is still 0.
TEST_F(DosFiles, ReadingAFileNeverOpenedStopsWith104)
{
    directory.WriteFile("issue.txt", "x\r");
    const Stop stop = RunUntilStop([] {
        TextFile file;
        BindTextFile(file, "issue.txt");
        FixedString<255> line;
        ReadTextLine(file, line);
    });
    EXPECT_TRUE(stop.Exited);
    EXPECT_EQ(stop.Code, 104);
    EXPECT_EQ(stop.Output, "Runtime error 104 at 0002:0000.\n");
}

// No such file is in the folder either, yet the error is 103 and not 002: binding only records the
// name, and the close complains of the file not being open.
TEST_F(DosFiles, ClosingAFileNeverOpenedStopsWith103)
{
    const Stop stop = RunUntilStop([] {
        TextFile file;
        BindTextFile(file, "issue.txt");
        CloseTextFile(file);
    });
    EXPECT_TRUE(stop.Exited);
    EXPECT_EQ(stop.Code, 103);
    EXPECT_EQ(stop.Output, "Runtime error 103 at 0003:0000.\n");
}

TEST_F(DosFiles, ClosingTwiceStopsWith103AtTheLastLineRead)
{
    directory.WriteFile("issue.txt", "one\rtwo\rthree\r");
    bool firstCloseReturned = false;
    const Stop stop = RunUntilStop([&] {
        TextFile file;
        BindTextFile(file, "issue.txt");
        OpenTextFile(file);
        FixedString<255> line;
        for (int i = 0; i < 3; ++i)
            ReadTextLine(file, line);
        CloseTextFile(file);
        // Proves that the stop came from the second close. The line count outlives the first
        // close, so three reads give the place 0003:0003.
        firstCloseReturned = true;
        CloseTextFile(file);
    });
    EXPECT_TRUE(firstCloseReturned);
    EXPECT_TRUE(stop.Exited);
    EXPECT_EQ(stop.Code, 103);
    EXPECT_EQ(stop.Output, "Runtime error 103 at 0003:0003.\n");
}

TEST_F(DosFiles, ReadFailureNamesTheLineBeingRead)
{
    directory.WriteFile("issue.txt", "first\rsecond\rthird\r");
    // Kept outside the body because the stop comes before any close; the test closes the
    // descriptor itself afterwards.
    TextFile file;
    std::vector<std::string> lines;
    const Stop stop = RunUntilStop([&] {
        BindTextFile(file, "issue.txt");
        OpenTextFile(file);
        FixedString<255> line;
        ReadTextLine(file, line);
        lines.emplace_back(line.View());
        // The rest of the file is already buffered; the next refill, at the
        // end of line 3, reads a directory and fails.
        const int directoryDescriptor = open(".", O_RDONLY | O_DIRECTORY);
        // A failed assertion in here leaves only the lambda, and the expectations after
        // RunUntilStop still run.
        ASSERT_GE(directoryDescriptor, 0);
        // Puts the directory under the descriptor number that the file already holds, so the
        // reader's next system read fails with EISDIR, which maps to 5.
        ASSERT_EQ(dup2(directoryDescriptor, file.Descriptor), file.Descriptor);
        close(directoryDescriptor);
        for (int i = 0; i < 3; ++i) {
            ReadTextLine(file, line);
            lines.emplace_back(line.View());
        }
    });
    if (file.Descriptor >= 0) close(file.Descriptor);
    EXPECT_EQ(lines, (std::vector<std::string>{"first", "second"}));
    EXPECT_TRUE(stop.Exited);
    EXPECT_EQ(stop.Code, 5);
    EXPECT_EQ(stop.Output, "Runtime error 005 at 0002:0003.\n");
}

// At least one errno for each DOS number listed. Several may share a number, as EACCES and EISDIR
// share 5, so the errno cannot be told from the DOS number alone.
TEST(DosErrorFor, MapsErrnoToDosErrorNumbers)
{
    struct Case {
        int Errno;
        std::uint8_t Dos;
    };
    // clang-format off
    constexpr Case cases[] = {
        {ENOENT,    2}, // file not found
        {ENOTDIR,   3}, // path not found
        {EMFILE,    4}, // too many open files
        {EACCES,    5}, // access denied
        {EISDIR,    5},
        {ENXIO,   152}, // drive not ready
        {EIO,     161}, // device read fault
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(DosErrorFor(c.Errno), c.Dos) << c.Errno;
}

} // namespace
