// Issue files that are not what they seem: entries that match the name but
// are no regular file, files that change between the menu and the load, and
// contents no real issue has. None may hang, crash or read without bound.
#include "app/article_loader.h"
#include "app/issues/issue_02.h"
#include "support/headless_screen.h"
#include "support/issue_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* IssueTwo = "QVL-02.TXT";
// Issue 2's second entry, "Editorial": a plain range, loaded under the notice.
constexpr std::int16_t EditorialFirst = 69, EditorialLast = 104;
// From 69 to 104, both included, makes 36 lines. That is above the 25-line minimum, so the loader
// has no empty lines to add and the count stays 36.
constexpr int EditorialLines = EditorialLast - EditorialFirst + 1;
// An open or a read that blocks fails the test run instead of hanging it.
constexpr unsigned HangLimitSeconds = 20;

bool ArticleMenuOnScreen() { return RowText(2).find(Issue02Contents.HeaderText) != std::string::npos; }
// Compares columns 30 to 50 exactly, with the blank on each side, so a notice that is shifted or
// worded differently does not count.
bool LoadingNoticeOnScreen() { return RowText(12, 30, 21) == " Looking For Article "; }
bool ViewerOnScreen() { return RowText(25).find("Esc-Return to menu") != std::string::npos; }

// The lines of Bytes by the issue-file rules, each cut to 70 characters.
std::vector<std::string> LinesOf(const std::string& bytes)
{
    // The text stops at the first 0x1A byte. Without one, find gives npos and substr keeps the
    // whole input.
    const std::string text = bytes.substr(0, bytes.find('\x1a'));
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        // Only a carriage return ends a line. A line feed is swallowed directly after one and is
        // otherwise part of the text: "a\nb\r\nc" gives "a\nb" and "c". A return as the last byte
        // adds no empty line after it, so "a\r" is one line.
        std::size_t end = text.find('\r', at);
        if (end == std::string::npos) end = text.size();
        // The cut shortens only what is stored. The next search starts from the line's real end,
        // so the rest of a long line is dropped and never becomes a line of its own.
        lines.push_back(text.substr(at, std::min<std::size_t>(end - at, ArticleLineLength)));
        at = end + 1;
        if (at < text.size() && text[at] == '\n') ++at;
    }
    return lines;
}

// ---------------------------------------------------------------------------
// Names that match but are no regular file

enum class Kind { Fifo, LinkToDevZero, LinkToDevTty, Directory, Socket, DanglingLink };

void Make(Kind kind, const fs::path& path)
{
    switch (kind) {
    // Opening a pipe for reading normally waits for a writer, and none comes here.
    case Kind::Fifo: ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); break;
    // The device never ends and gives neither a carriage return nor 0x1A, so a read that waited
    // for a line end would go on forever.
    case Kind::LinkToDevZero: fs::create_symlink("/dev/zero", path); break;
    case Kind::LinkToDevTty: fs::create_symlink("/dev/tty", path); break;
    case Kind::Directory: fs::create_directory(path); break;
    // bind creates the directory entry, and the entry stays after the descriptor is closed. The
    // reader then meets a socket's name with nobody listening behind it.
    case Kind::Socket: {
        const int socketFd = socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(socketFd, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // snprintf cuts the path to the size of sun_path, so the scratch path has to be shorter
        // than that for the entry to get the issue's name.
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        ASSERT_EQ(bind(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        close(socketFd);
        break;
    }
    // The link itself is in the directory but leads to no file, which is why this kind alone
    // expects error 002 and not 005.
    case Kind::DanglingLink: fs::create_symlink("no-such-file", path); break;
    }
}

struct OddEntryCase {
    const char* Name;
    Kind Made;
    const char* Output; // what the run-time error writes
};

void PrintTo(const OddEntryCase& c, std::ostream* os) { *os << c.Name; }

class OddEntries : public ::testing::TestWithParam<OddEntryCase> {
  protected:
    void SetUp() override { ResetHeadless(); }
    // A failed ASSERT can leave a test early, and an alarm still pending would then end the
    // process during a later test.
    void TearDown() override { alarm(0); }
    ScratchDirectory directory;
};

TEST_P(OddEntries, CountAsPresentThenStopWithTheirErrorAtTheOpen)
{
    const OddEntryCase& c = GetParam();
    Make(c.Made, directory.Path() / IssueTwo);
    bool menuShown = false;
    // B opens issue 2 and the call looks at its menu. Down then moves to the second entry and
    // Enter starts the load, which is where the open must fail.
    ScriptKey('B');
    ScriptCall([&] { menuShown = ArticleMenuOnScreen(); });
    ScriptExtendedKey(Scan::Down);
    ScriptKey(13);
    alarm(HangLimitSeconds);
    const RunOutcome outcome = RunReaderScripted();
    alarm(0);
    EXPECT_TRUE(menuShown) << "the selection menu takes any entry of the name as the issue";
    ASSERT_TRUE(outcome.Exited);
    EXPECT_EQ(CapturedOutput(), c.Output);
    // "Runtime error " is 14 characters long, so the three digits start at index 14. For "005" the
    // exit code has to be 5.
    EXPECT_EQ(outcome.ExitCode, std::stoi(std::string(c.Output).substr(14, 3)));
    EXPECT_TRUE(LoadingNoticeOnScreen()) << "the notice is the last thing drawn\n" << ScreenDump();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Reader, OddEntries, ::testing::Values(
    OddEntryCase{"Fifo",          Kind::Fifo,          "Runtime error 005 at 0001:0000.\n"},
    OddEntryCase{"LinkToDevZero", Kind::LinkToDevZero, "Runtime error 005 at 0001:0000.\n"},
    OddEntryCase{"LinkToDevTty",  Kind::LinkToDevTty,  "Runtime error 005 at 0001:0000.\n"},
    OddEntryCase{"Directory",     Kind::Directory,     "Runtime error 005 at 0001:0000.\n"},
    OddEntryCase{"Socket",        Kind::Socket,        "Runtime error 005 at 0001:0000.\n"},
    OddEntryCase{"DanglingLink",  Kind::DanglingLink,  "Runtime error 002 at 0001:0000.\n"}
), [](const auto& test) { return std::string(test.param.Name); });
// clang-format on

// ---------------------------------------------------------------------------
// Files that change between the menu and the load

enum class Change { Vanishes, BecomesDirectory, BecomesFifo, ShrinksTo80Lines, ShrinksToNothing, GrowsTo2100Lines };

struct ChangeCase {
    const char* Name;
    int LinesBefore;
    Change Made;
    const char* Output;     // a run-time error, or empty when the article loads
    int FileLinesInArticle; // the Editorial's lines that still exist; the rest are empty
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.Name; }

class ChangedFiles : public ::testing::TestWithParam<ChangeCase> {
  protected:
    void SetUp() override { ResetHeadless(); }
    void TearDown() override { alarm(0); }

    // Called from the script while the article menu is up: the reader has already accepted the
    // issue and has not yet opened it for the load.
    void Apply(Change change) const
    {
        const fs::path path = directory.Path() / IssueTwo;
        switch (change) {
        case Change::Vanishes: fs::remove(path); break;
        case Change::BecomesDirectory:
            // The old file has to go first, because neither a directory nor a pipe can be created
            // under a name that is taken.
            fs::remove(path);
            fs::create_directory(path);
            break;
        case Change::BecomesFifo:
            fs::remove(path);
            mkfifo(path.c_str(), 0644);
            break;
        case Change::ShrinksTo80Lines: fs::resize_file(path, NumberedLines(80).size()); break;
        case Change::ShrinksToNothing: fs::resize_file(path, 0); break;
        case Change::GrowsTo2100Lines: {
            std::ofstream out(path, std::ios::binary | std::ios::app);
            // Numbering goes on at 51 because the case that uses this change starts with 50 lines.
            // Another LinesBefore there would leave a gap or a repeat in the numbers.
            for (int n = 51; n <= 2100; ++n)
                out << NumberedLine(n) << "\r\n";
            break;
        }
        }
    }

    ScratchDirectory directory;
};

TEST_P(ChangedFiles, LoadWhatIsThereAtTheLoad)
{
    const ChangeCase& c = GetParam();
    directory.WriteFile(IssueTwo, NumberedLines(c.LinesBefore));
    bool viewerShown = false;
    std::vector<int> rows;
    int count = 0;
    ScriptKey('B');
    ScriptCall([&] {
        ASSERT_TRUE(ArticleMenuOnScreen()) << ScreenDump();
        Apply(c.Made);
    });
    ScriptExtendedKey(Scan::Down);
    ScriptKey(13);
    // The page is read while the viewer is still up, since the Esc presses that follow replace it.
    // The values are checked only after the run.
    ScriptCall([&] {
        viewerShown = ViewerOnScreen();
        count = ArticleLineCount;
        for (int y = 1; y <= 24; ++y)
            rows.push_back(LineNumberOnRow(y));
    });
    // One Esc leaves the viewer, one the article menu and one the reader. When the load stops with
    // an error, the run ends before they are used.
    ScriptKeyCode(KeyEsc, 3);
    alarm(HangLimitSeconds);
    const RunOutcome outcome = RunReaderScripted();
    alarm(0);
    ASSERT_TRUE(outcome.Exited);
    EXPECT_EQ(CapturedOutput(), c.Output);
    if (*c.Output != '\0') {
        EXPECT_EQ(outcome.ExitCode, std::stoi(std::string(c.Output).substr(14, 3)));
        EXPECT_FALSE(viewerShown);
        return;
    }
    EXPECT_EQ(outcome.ExitCode, 0);
    ASSERT_TRUE(viewerShown);
    // The count comes from the range and not from the file, so it is 36 even when the file has
    // shrunk to nothing.
    EXPECT_EQ(count, EditorialLines);
    for (int row = 1; row <= 24; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(rows[row - 1], row <= c.FileLinesInArticle ? EditorialFirst + row - 1 : 0);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Reader, ChangedFiles, ::testing::Values(
    ChangeCase{"Vanishes",         2100, Change::Vanishes,         "Runtime error 002 at 0001:0000.\n", 0},
    ChangeCase{"BecomesDirectory", 2100, Change::BecomesDirectory, "Runtime error 005 at 0001:0000.\n", 0},
    ChangeCase{"BecomesFifo",      2100, Change::BecomesFifo,      "Runtime error 005 at 0001:0000.\n", 0},
    ChangeCase{"ShrinksTo80Lines", 2100, Change::ShrinksTo80Lines, "",  80 - EditorialFirst + 1},
    ChangeCase{"ShrinksToNothing", 2100, Change::ShrinksToNothing, "",  0},
    ChangeCase{"GrowsTo2100Lines",   50, Change::GrowsTo2100Lines, "",  24}
), [](const auto& test) { return std::string(test.param.Name); });
// clang-format on

// ---------------------------------------------------------------------------
// Contents no issue has

class OddContents : public ::testing::Test {
  protected:
    void SetUp() override
    {
        StartHeadlessScreen();
        BindTextFile(IssueFile, IssueTwo);
        // Old text in the slots shows up any slot that the load should have emptied but did not
        // touch.
        SpoilArticleLines("stale");
    }
    void TearDown() override { alarm(0); }

    // Loads First..Last and compares every slot with the file's lines.
    void ExpectLoad(const std::vector<std::string>& lines, std::int16_t first, std::int16_t last)
    {
        SCOPED_TRACE(std::to_string(first) + ".." + std::to_string(last));
        alarm(HangLimitSeconds);
        LoadArticle(first, last);
        alarm(0);
        const int copied = last - first + 1;
        // A range shorter than the minimum is filled up with empty lines: 1..1 gives 25 and
        // 576..1240 gives 665. Ranges passed here must fit the buffer, because no upper limit is
        // applied to the expected count.
        ASSERT_EQ(ArticleLineCount, std::max(copied, int{MinArticleLines}));
        for (int k = 1; k <= ArticleLineCount; ++k) {
            const std::size_t line = static_cast<std::size_t>(first + k - 1);
            // Slot k stands for file line first + k - 1. It is empty when it lies past the range
            // or past the end of the file, and the second test also keeps the index inside lines.
            const std::string want = k <= copied && line <= lines.size() ? lines[line - 1] : "";
            ASSERT_EQ(ArticleSlot(k), want) << "slot " << k;
        }
        EXPECT_EQ(IssueFile.Descriptor, -1);
    }

    ScratchDirectory directory;
};

TEST_F(OddContents, BinaryFileReadsByTheLineRules)
{
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(6);
    std::string bytes(1 << 20, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(random() % 256);
        if (byte == '\x1a') byte = 'z'; // kept for the end
    }
    // The ten readable lines after the end mark would show up in the last load if reading went
    // past it.
    bytes += "\x1a" + NumberedLines(10);
    directory.WriteFile(IssueTwo, bytes);
    const std::vector<std::string> lines = LinesOf(bytes);
    // One byte in 256 is a carriage return on average, so a megabyte gives about 4096 lines. The
    // ranges below need more than 1240 to stay inside the text.
    ASSERT_GT(lines.size(), 1240u);
    ExpectLoad(lines, 1, 665);
    ExpectLoad(lines, 576, 1240);
    // The range straddles the end: the last six lines of the text, then 30 slots that must be
    // empty.
    ExpectLoad(lines, static_cast<std::int16_t>(lines.size() - 5), static_cast<std::int16_t>(lines.size() + 30));
}

TEST_F(OddContents, EmptyFileGivesEmptyLines)
{
    directory.WriteFile(IssueTwo, "");
    // One line is asked for and none exists, so all 25 slots of the filled-up result must be
    // empty.
    ExpectLoad({}, 1, 1);
    ExpectLoad({}, 576, 1240);
}

TEST_F(OddContents, EndlessLineGivesItsFirst70CharactersThenEmptyLines)
{
    // 50 MB without a line end: the load must skip it without holding it.
    const std::size_t length = 50u << 20;
    {
        std::ofstream out(directory.Path() / IssueTwo, std::ios::binary);
        const std::string block(1 << 20, 'x');
        for (std::size_t done = 0; done < length; done += block.size())
            out << block;
    }
    ExpectLoad({std::string(ArticleLineLength, 'x')}, 1, 30);
    // The whole file is one line, so skipping 575 lines runs into the end of the file and all 665
    // slots stay empty.
    ExpectLoad({std::string(ArticleLineLength, 'x')}, 576, 1240);
}

TEST_F(OddContents, MillionLineFileLoadsItsRanges)
{
    constexpr int lineCount = 1000000;
    std::vector<std::string> lines;
    lines.reserve(lineCount);
    {
        std::ofstream out(directory.Path() / IssueTwo, std::ios::binary);
        for (int n = 1; n <= lineCount; ++n) {
            lines.push_back(NumberedLine(n));
            out << lines.back() << "\r\n";
        }
    }
    ExpectLoad(lines, 576, 1240);
    // The last lines a 16-bit line number reaches.
    ExpectLoad(lines, 32767 - 664, 32767);
}

} // namespace
