#include "tools/qvl/copy_check.h"

#include "tools/qvl_fixture.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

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
};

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

std::vector<CheckCase> CheckCases()
{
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
             mkfifo((f / Twelve).c_str(), 0600);
         },
         1, "-", Twelve, "a FIFO, not a regular file; the reader stops with \"Runtime error 005 at 0001:0000.\""},
        {"Directory",
         [](const fs::path& f, const std::string&) {
             fs::remove(f / Twelve);
             fs::create_directory(f / Twelve);
         },
         1, "-", Twelve, "a directory, not a regular file; the reader stops with \"Runtime error 005 at 0001:0000.\""},
        {"DanglingLink",
         [](const fs::path& f, const std::string&) {
             fs::remove(f / Twelve);
             fs::create_symlink(f / "gone", f / Twelve);
         },
         1, "-", Twelve,
         "a dangling link, not a regular file; the reader stops with \"Runtime error 002 at 0001:0000.\""},
        {"NameInLowerCase", [](const fs::path& f, const std::string&) { fs::rename(f / Twelve, f / "qvl-12.txt"); }, 0,
         "2650", "qvl-12.txt", "ok"},
        {"TwoNames", [](const fs::path& f, const std::string&) { fs::copy_file(f / Twelve, f / "Qvl-12.txt"); }, 0,
         "2650", Twelve, "also there as Qvl-12.txt, which the reader does not open"},
    };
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

    const ProgramResult result = RunQvl({"check"}, folder.Path());
    EXPECT_EQ(result.Status, c.Status) << result.Out << result.Err;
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
        std::string file = row.substr(fileAt, linesAt - fileAt);
        file.erase(file.find_last_not_of(' ') + 1);
        std::string lines = row.substr(linesAt, 5);
        lines.erase(0, lines.find_first_not_of(' '));
        EXPECT_EQ(file, c.FileName);
        EXPECT_EQ(lines, c.Lines);
        EXPECT_EQ(row.substr(stateAt), state);
    }
    EXPECT_EQ(rows[15], c.Status == 0 ? "The copy reads completely: every issue file is there and holds every line "
                                        "its contents read."
                                      : "The copy is incomplete: issue 12 does not read completely.");
}

INSTANTIATE_TEST_SUITE_P(IssueFiles, CheckFixture, ::testing::ValuesIn(CheckCases()),
                         [](const auto& info) { return info.param.Name; });

TEST(CheckEmptyFolder, NamesEveryIssueMissing)
{
    const TempFolder folder;
    const ProgramResult result = RunQvl({"check"}, folder.Path());
    EXPECT_EQ(result.Status, 1);
    EXPECT_NE(result.Out.find("The copy is incomplete: issues 1-14 do not read completely."), std::string::npos)
        << result.Out;
}

} // namespace
