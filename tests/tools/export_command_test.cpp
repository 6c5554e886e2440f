// qvl export as a user meets it: where it writes, what it refuses, what it
// says about missing issues, its progress line and a book made twice.
#include "tools/export_fixture.h"

#include "app/issues/all_issues.h"
#include "tools/qvl/magazine_copy.h"
#include "tools/qvl/magazine_export.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Every file under Folder with its bytes, to tell that a refusal changed nothing.
std::vector<std::pair<std::string, std::string>> Snapshot(const fs::path& folder)
{
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        // Folders and links that lead nowhere get a fixed text instead of bytes, so one that
        // appears or vanishes still changes the result.
        files.emplace_back(name, entry.is_regular_file() ? FileBytes(entry.path()) : std::string("<not a file>"));
    }
    // The order in which a directory is walked is unspecified, so two walks of the same files can
    // be compared only after sorting.
    std::sort(files.begin(), files.end());
    return files;
}

// A folder to stand in, holding a copy of the sample magazine under "magazine".
struct Workplace {
    // Must stay above Magazine: members are initialised in the order of declaration, and the path
    // of Magazine is built from Here.
    TempFolder Here;
    fs::path Magazine = Here / "magazine";
    Workplace()
    {
        fs::create_directory(Magazine);
        CopySampleMagazine(Magazine);
    }
};

// An environment variable set for one test, put back as it was after it.
class ScopedVariable {
  public:
    ScopedVariable(const char* name, const std::string& value) : name_(name)
    {
        // The old value is copied before setenv runs, because the pointer from getenv may no
        // longer be valid once the environment changes.
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable()
    {
        // An empty old_ means that the variable was not set at all, which differs from set to
        // nothing, so it is removed again instead of being set to an empty text.
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    // A copy would put the old value back a second time, perhaps in the middle of another test.
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

  private:
    // Only the pointer is kept, so the name has to outlive the object; the tests here pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

// Replaces what the file held. The stream is a temporary that closes at the end of the statement,
// so the bytes are in the file before the next line runs qvl or reads them.
void Write(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

// A stand-in for the web reader, for the tests that look at what qvl says.
fs::path SmallWebReader(const Workplace& place)
{
    // The folder lies beside the magazine, not in it. Tests name it in QVL_WEB_READER, so that
    // they need no built reader and standard error stays free of the line about a missing one.
    const fs::path folder = place.Here / "reader";
    fs::create_directory(folder);
    Write(folder / "quirevale.html", "<!doctype html>\n<title>reader</title>\n<!-- site link -->\n");
    Write(folder / "quirevale.js", "// the reader\n");
    return folder;
}

// Prepare sets up what stands in the way before the first snapshot is taken. ErrorHolds is only a
// part of the message, since full messages may hold the path of the temporary folder.
struct RefusalCase {
    std::string Name;
    std::function<void(const Workplace&)> Prepare;
    std::vector<std::string> Arguments; // after "-C magazine", run where the user stands
    std::string ErrorHolds;
    std::string ErrorHoldsForAUser = ""; // where a normal user is refused otherwise than root; empty: the same
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.Name; }

class ExportRefuses : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(ExportRefuses, WithStatusTwoAndOneLineAndWritesNothing)
{
    const RefusalCase& c = GetParam();
    const Workplace place;
    c.Prepare(place);
    // Taken after Prepare, so that the files a case puts there belong to the state that must
    // survive.
    const auto before = Snapshot(place.Here.Path());
    std::vector<std::string> arguments{"-C", "magazine"};
    arguments.insert(arguments.end(), c.Arguments.begin(), c.Arguments.end());
    // qvl runs inside the workplace, so both "magazine" and the target in the case's arguments are
    // relative to it.
    const ProgramResult result = RunQvl(arguments, place.Here.Path());
    EXPECT_EQ(result.Status, 2);
    EXPECT_EQ(result.Out, "");
    EXPECT_TRUE(result.Err.starts_with("qvl: ")) << result.Err;
    // Exactly one newline means one message: a refusal followed by a second complaint fails here.
    EXPECT_EQ(std::count(result.Err.begin(), result.Err.end(), '\n'), 1) << result.Err;
    // Root passes permission checks that stop a normal user, so the same target can fail at a
    // later step with another message. The second text is used only when the test is not run as
    // root and the case gives one.
    const std::string& holds = geteuid() != 0 && !c.ErrorHoldsForAUser.empty() ? c.ErrorHoldsForAUser : c.ErrorHolds;
    EXPECT_NE(result.Err.find(holds), std::string::npos) << result.Err;
    // Compares the whole workplace, the magazine included, so a folder made or a temporary file
    // left before the refusal shows up as well.
    EXPECT_EQ(Snapshot(place.Here.Path()), before);
}

// For cases where the sample magazine and the target's name alone bring about the refusal.
void Nothing(const Workplace&) {}

// clang-format off
const RefusalCase RefusalCases[] = {
    {"SiteIndexThere", [](const Workplace& p) { fs::create_directory(p.Here / "site"); Write(p.Here / "site/index.html", "mine"); },
     {"export", "html", "site"}, "/site already holds index.html; give --force"},
    {"SiteArticleThere", [](const Workplace& p) { fs::create_directory(p.Here / "site"); Write(p.Here / "site/issue-02-07.html", "mine"); },
     {"export", "html", "site"}, "/site already holds issue-02-07.html; give --force"},
    {"SiteFilesThere", [](const Workplace& p) { fs::create_directory(p.Here / "site"); Write(p.Here / "site/style.css", "");
                                                // With two of the site's files in the folder, the
                                                // message names style.css and counts this one as the
                                                // "1 more".
                                                Write(p.Here / "site/search.js", ""); },
     {"export", "html", "site"}, "already holds style.css and 1 more of the site's files"},
    {"SiteLinkThere", [](const Workplace& p) { fs::create_directory(p.Here / "site"); fs::create_symlink("/nowhere", p.Here / "site/index.html"); },
     {"export", "html", "site"}, "already holds index.html"},
    {"SiteIsAFile", [](const Workplace& p) { Write(p.Here / "site", "a file"); },
     {"export", "html", "site"}, "/site is not a folder"},
    {"SiteUnderAFile", [](const Workplace& p) { Write(p.Here / "file", "a file"); },
     {"export", "html", "file/site"}, "cannot make the folder"},
    {"BookThere", [](const Workplace& p) { Write(p.Here / "book.epub", "mine"); },
     {"export", "epub", "book.epub"}, "/book.epub exists already; give --force to replace it"},
    {"BookIsAFolder", [](const Workplace& p) { fs::create_directory(p.Here / "book.epub"); },
     {"export", "epub", "book.epub", "--force"}, "/book.epub is a folder"},
    {"BookFolderMissing", Nothing, {"export", "epub", "nowhere/book.epub"}, "no folder "},
    // Folders that refuse even root, found late (at the write) but refused all the same; a
    // normal user is refused the book's temporary file beside it first.
    {"SiteInProc", Nothing, {"export", "html", "/proc/qvl-site"}, "cannot make the folder /proc/qvl-site: "},
    {"BookInProc", Nothing, {"export", "epub", "/proc/qvl-book.epub"},
     "cannot write /proc/qvl-book.epub: No such file or directory", "cannot write into /proc: Permission denied"},
    {"NoIssueFiles", [](const Workplace& p) { fs::remove_all(p.Magazine); fs::create_directory(p.Magazine); },
     {"export", "html", "site"}, "no issue files here"},
    {"NoIssueFilesForTheBook", [](const Workplace& p) { fs::remove_all(p.Magazine); fs::create_directory(p.Magazine); },
     {"export", "epub", "book.epub"}, "no issue files here"},
    {"IssueAskedIsMissing", [](const Workplace& p) { fs::remove(p.Magazine / "QVL-03.TXT"); },
     {"export", "epub", "book.epub", "--issue", "c"}, "issue 3: no file QVL-03.TXT (in any case) in "},
    {"IssueUnreadable", [](const Workplace& p) { fs::remove(p.Magazine / "QVL-03.TXT"); fs::create_directory(p.Magazine / "QVL-03.TXT"); },
     {"export", "html", "site"}, "QVL-03.TXT: access denied while opening it, as it is a directory"},
    {"IssueUnreadableForTheBook", [](const Workplace& p) { fs::remove(p.Magazine / "QVL-03.TXT"); fs::create_directory(p.Magazine / "QVL-03.TXT"); },
     {"export", "epub", "book.epub"}, "QVL-03.TXT: access denied while opening it"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, ExportRefuses, ::testing::ValuesIn(RefusalCases),
                         [](const ::testing::TestParamInfo<RefusalCase>& test) { return test.param.Name; });

TEST(ExportRefuses, AFolderItCannotWriteInto)
{
    if (geteuid() == 0) GTEST_SKIP() << "root writes into any folder; the folder's permissions cannot refuse it";
    const Workplace place;
    fs::create_directory(place.Here / "locked");
    // Without the write permission the folder can still be listed and entered, but nothing can be
    // created in it.
    fs::permissions(place.Here / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    // The three targets are the locked folder itself, a folder to be made inside it and a book to
    // be written into it.
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"export", "html", "locked"},
                                                      {"export", "html", "locked/site"},
                                                      {"export", "epub", "locked/book.epub"}}) {
        std::vector<std::string> all{"-C", "magazine"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        const ProgramResult result = RunQvl(all, place.Here.Path());
        EXPECT_EQ(result.Status, 2) << arguments[2];
        EXPECT_NE(result.Err.find("Permission denied"), std::string::npos) << result.Err;
    }
    // Gives the permissions back, so that the temporary folder can be cleared even if an export
    // did leave something inside.
    fs::permissions(place.Here / "locked", fs::perms::owner_all);
    EXPECT_TRUE(fs::is_empty(place.Here / "locked"));
}

TEST(Export, TakesTheTargetFromWhereTheUserStandsAndSaysNothingWhenAllIsWell)
{
    const Workplace place;
    // Without a web reader the export prints a line about it, and the check for an empty standard
    // error would fail.
    const ScopedVariable reader("QVL_WEB_READER", SmallWebReader(place).string());
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"export", "html", "site"}, {"export", "epub", "book.epub"}}) {
        const ProgramResult result =
            RunQvl({"-C", "magazine", arguments[0], arguments[1], arguments[2]}, place.Here.Path());
        EXPECT_EQ(result.Status, 0) << result.Err;
        EXPECT_EQ(result.Out, "");
        EXPECT_EQ(result.Err, ""); // no progress line: standard error is not a terminal
        EXPECT_TRUE(fs::exists(place.Here / arguments[2]));
        // The target belongs to the folder qvl was started in, not to the one given with -C. A
        // program that entered the magazine folder before resolving the target would write it
        // here.
        EXPECT_FALSE(fs::exists(place.Magazine / arguments[2]));
    }
    EXPECT_TRUE(fs::is_regular_file(place.Here / "site/index.html"));
}

TEST(Export, ReplacesWithForceAndReplacesALinkInsteadOfWritingThroughIt)
{
    const Workplace place;
    fs::create_directory(place.Here / "site");
    Write(place.Here / "outside.html", "keep me");
    // The site's index is a link to a file outside. Opening it for writing would follow the link
    // and overwrite outside.html, so the export has to replace the link itself.
    fs::create_symlink(place.Here / "outside.html", place.Here / "site/index.html");
    Write(place.Here / "site/style.css", "old");
    Write(place.Here / "site/notes.txt", "not the site's");
    Write(place.Here / "book.epub", "old");

    // QVL_WEB_READER is left as it is, because only the status is checked and a missing reader
    // does not change it.
    EXPECT_EQ(RunQvl({"-C", "magazine", "export", "html", "site", "--force"}, place.Here.Path()).Status, 0);
    EXPECT_EQ(RunQvl({"-C", "magazine", "export", "epub", "book.epub", "--force"}, place.Here.Path()).Status, 0);

    EXPECT_EQ(FileBytes(place.Here / "outside.html"), "keep me");
    EXPECT_FALSE(fs::is_symlink(place.Here / "site/index.html"));
    EXPECT_TRUE(FileBytes(place.Here / "site/index.html").starts_with("<!DOCTYPE html>"));
    EXPECT_NE(FileBytes(place.Here / "site/style.css"), "old");
    // --force covers the site's own files; a file that merely lies in the same folder keeps its
    // bytes.
    EXPECT_EQ(FileBytes(place.Here / "site/notes.txt"), "not the site's");
    // These four bytes open the first entry of a ZIP file, which is what an EPUB is.
    EXPECT_TRUE(FileBytes(place.Here / "book.epub").starts_with("PK\x03\x04"));
    // Looks for the dash form of the name, so the site's own .qvl_manifest does not count as a
    // leftover.
    for (const auto& entry : fs::directory_iterator(place.Here / "site"))
        EXPECT_EQ(entry.path().string().find(".qvl-"), std::string::npos) << "a temporary file left: " << entry.path();
}

TEST(ExportSite, WithoutTheWebReaderLeavesItsLinksOutAndSaysSoInOneLine)
{
    const Workplace place;
    fs::create_directory(place.Here / "empty");
    // An empty variable gives the general message, while a folder without a reader in it is named
    // in the message.
    for (const auto& [folder, said] : std::vector<std::pair<std::string, std::string>>{
             {"", "qvl: no web reader (make web builds it): the pages have no links to it\n"},
             {(place.Here / "empty").string(), "qvl: no web reader in " + (place.Here / "empty").string() +
                                                   " (make web builds it): the pages have no links to it\n"}}) {
        const ScopedVariable reader("QVL_WEB_READER", folder);
        // The second round meets the site that the first one wrote, and without --force it would
        // be refused.
        const ProgramResult result = RunQvl({"-C", "magazine", "export", "html", "site", "--force"}, place.Here.Path());
        EXPECT_EQ(result.Status, 0) << result.Err;
        EXPECT_EQ(result.Err, said);
        EXPECT_FALSE(fs::exists(place.Here / "site/quirevale.html"));
        EXPECT_FALSE(fs::exists(place.Here / "site/quirevale.js"));
        for (const auto& entry : fs::directory_iterator(place.Here / "site")) {
            if (entry.path().extension() != ".html") continue;
            // An ASSERT, so that the first page with a stray link ends the test instead of every
            // page reporting the same fault.
            ASSERT_EQ(FileBytes(entry.path()).find("quirevale.html"), std::string::npos) << entry.path();
        }
    }
}

TEST(ExportSite, CarriesTheWebReaderOnceAndLinksEveryIssueAndArticleIntoIt)
{
    const fs::path built = QUIREVALE_WEB_BUILD;
    // The real reader comes from a separate build step, so where that has not been run the test is
    // skipped instead of failing.
    if (!fs::exists(built / "quirevale.html")) GTEST_SKIP() << "no web reader in " << built << ": make web builds it";
    const Workplace place;
    const ScopedVariable reader("QVL_WEB_READER", built.string());
    const ProgramResult result = RunQvl({"-C", "magazine", "export", "html", "site"}, place.Here.Path());
    ASSERT_EQ(result.Status, 0) << result.Err;
    EXPECT_EQ(result.Err, "");
    const fs::path site = place.Here / "site";
    EXPECT_EQ(FileBytes(site / "quirevale.js"), FileBytes(built / "quirevale.js"));
    const std::string page = FileBytes(site / "quirevale.html");
    // The way back: the reader's page in the site leads to the site's index.
    EXPECT_NE(page.find("<a href=\"index.html\">"), std::string::npos);
    int scripts = 0;
    // Counts the .js files other than the two of the search, so a second copy of the reader's
    // script under another name is noticed.
    for (const auto& entry : fs::directory_iterator(site))
        scripts += entry.path().extension() == ".js" && entry.path().filename() != "search.js" &&
                   entry.path().filename() != "search-index.js";
    EXPECT_EQ(scripts, 1) << "one copy of the reader's script";
    for (int issue = 1; issue <= IssueCount; ++issue) {
        const IssueContents& contents = ContentsOfIssue(issue);
        // Entry 0 asks PageName for the page of the issue itself; the articles below count from 1.
        EXPECT_NE(FileBytes(site / PageName(issue, 0, ".html"))
                      .find("<a href=\"quirevale.html#issue=" + std::to_string(issue) + "\">Read on the PC screen</a>"),
                  std::string::npos)
            << issue;
        // In the page's source the ampersand of the address is escaped, so the link for issue 2,
        // article 3 reads quirevale.html#issue=2&amp;article=3.
        for (std::size_t entry = 1; entry <= contents.Entries.size(); ++entry)
            ASSERT_NE(FileBytes(site / PageName(issue, static_cast<int>(entry), ".html"))
                          .find("<a href=\"quirevale.html#issue=" + std::to_string(issue) +
                                "&amp;article=" + std::to_string(entry) + "\">Read on the PC screen</a>"),
                      std::string::npos)
                << issue << " " << entry;
    }
}

TEST(Export, ForceRemovesThePagesAnEarlierExportWroteAndNothingElse)
{
    const Workplace place;
    const ScopedVariable reader("QVL_WEB_READER", SmallWebReader(place).string());
    const fs::path site = place.Here / "site";
    ASSERT_EQ(RunQvl({"-C", "magazine", "export", "html", "site"}, place.Here.Path()).Status, 0);
    // Makes sure that the page whose removal is checked below was there to begin with.
    ASSERT_TRUE(fs::exists(site / "issue-03-05.html"));
    // The user's files are made to look like the site's: one has the same ending, and one further
    // down has the very name of an issue's page but lies in a subfolder.
    Write(site / "notes.html", "mine");
    Write(place.Here / "outside.html", "keep me");
    fs::create_directory(site / "pictures");
    Write(site / "pictures/issue-03.html", "mine too");

    fs::remove(place.Magazine / "QVL-03.TXT");
    // Status 1, not 0, because issue 3 now has no file. The pages of the other issues are written
    // all the same.
    EXPECT_EQ(RunQvl({"-C", "magazine", "export", "html", "site", "--force"}, place.Here.Path()).Status, 1);
    // This export writes no pages for issue 3, so the old ones can go only by the record that the
    // first export left in the folder.
    EXPECT_FALSE(fs::exists(site / "issue-03.html"));
    EXPECT_FALSE(fs::exists(site / "issue-03-05.html"));
    EXPECT_TRUE(fs::exists(site / "issue-02-05.html"));
    EXPECT_EQ(FileBytes(site / "notes.html"), "mine");
    EXPECT_EQ(FileBytes(site / "pictures/issue-03.html"), "mine too");

    // A manifest that names files outside the folder, in a folder inside it
    // or the folder itself removes none of them; without --force, nothing goes.
    Write(site / ".qvl_manifest", "../outside.html\npictures/issue-03.html\npictures\n.\n..\n/etc/hostname\n");
    EXPECT_EQ(RunQvl({"-C", "magazine", "export", "html", "site", "--force"}, place.Here.Path()).Status, 1);
    EXPECT_EQ(FileBytes(place.Here / "outside.html"), "keep me");
    EXPECT_EQ(FileBytes(site / "pictures/issue-03.html"), "mine too");
    // Stops here if the folder is gone, since "pictures" and "." in the manifest name folders, not
    // pages.
    ASSERT_TRUE(fs::is_directory(site / "pictures"));
    // Puts QVL-03.TXT back, so that the refusal below cannot come from the missing issue.
    CopySampleMagazine(place.Magazine);
    // This time the manifest names a file directly in the site's folder, so neither its path nor
    // its kind protects it. It must survive because the export is refused before anything is
    // removed.
    Write(site / ".qvl_manifest", "notes.html\n");
    EXPECT_EQ(RunQvl({"-C", "magazine", "export", "html", "site"}, place.Here.Path()).Status, 2);
    EXPECT_EQ(FileBytes(site / "notes.html"), "mine");
}

struct MissingCase {
    std::string Format;
    std::string Target;
};

void PrintTo(const MissingCase& c, std::ostream* os) { *os << c.Format; }

class ExportWithMissingIssues : public ::testing::TestWithParam<MissingCase> {};

TEST_P(ExportWithMissingIssues, ExportsTheRestAndNamesThemWithStatusOne)
{
    const Workplace place;
    const ScopedVariable reader("QVL_WEB_READER", SmallWebReader(place).string());
    // One issue alone and two neighbours, to show both forms in the message: 3 stands by itself
    // and 7 and 8 become 7-8. With three of the 14 gone, 11 are exported.
    for (const char* name : {"QVL-03.TXT", "QVL-07.TXT", "QVL-08.TXT"})
        fs::remove(place.Magazine / name);
    const ProgramResult result =
        RunQvl({"-C", "magazine", "export", GetParam().Format, GetParam().Target}, place.Here.Path());
    EXPECT_EQ(result.Status, 1);
    // The whole of standard error is compared, so this line must be the only one. The target was
    // given relative to the workplace, but the message shows its full path.
    EXPECT_EQ(result.Err, "qvl: exported 11 of 14 issues to " + (place.Here / GetParam().Target).string() +
                              "; no file for issues 3, 7-8\n");
}

INSTANTIATE_TEST_SUITE_P(Formats, ExportWithMissingIssues,
                         ::testing::Values(MissingCase{"html", "site"}, MissingCase{"epub", "book.epub"}),
                         [](const ::testing::TestParamInfo<MissingCase>& test) { return test.param.Format; });

TEST(ExportWithMissingIssues, TheIndexMarksThemAndNoPageLinksToThem)
{
    const Workplace place;
    fs::remove(place.Magazine / "QVL-03.TXT");
    ASSERT_EQ(RunQvl({"-C", "magazine", "export", "html", "site"}, place.Here.Path()).Status, 1);
    const std::string index = FileBytes(place.Here / "site/index.html");
    // The entry stays in the list with its key and title but holds no link. C is the letter of
    // issue 3, the one that --issue c asks for as well.
    EXPECT_NE(index.find("<li class=\"missing\"><span class=\"key\">&lt;C&gt;</span> #3 - Mystery Month "
                         "<span class=\"missing-note\">missing: no QVL-03.TXT</span></li>"),
              std::string::npos)
        << index;
    EXPECT_NE(index.find("<a href=\"issue-04.html\">"), std::string::npos);
    EXPECT_FALSE(fs::exists(place.Here / "site/issue-03.html"));
    EXPECT_FALSE(fs::exists(place.Here / "site/issue-03-01.html"));
    // Goes through all files at the top of the site, not just the pages, so the search index may
    // not name a page of the missing issue either.
    for (const auto& entry : fs::directory_iterator(place.Here / "site"))
        EXPECT_EQ(FileBytes(entry.path()).find("issue-03"), std::string::npos) << entry.path().filename();
    // The issues on either side now lead to each other.
    EXPECT_NE(FileBytes(place.Here / "site/issue-02.html").find("<a href=\"issue-04.html\" rel=\"next\">"),
              std::string::npos);
}

TEST(ExportWithMissingIssues, OneIssueAloneMakesABookOfIt)
{
    const Workplace place;
    fs::remove(place.Magazine / "QVL-03.TXT");
    const ProgramResult result =
        RunQvl({"-C", "magazine", "export", "epub", "two.epub", "--issue", "2"}, place.Here.Path());
    // Status 0 although issue 3 has no file: only the issue asked for counts, and that one is
    // there.
    EXPECT_EQ(result.Status, 0) << result.Err;
    const std::vector<ZipRecord> records = ZipRecords(FileBytes(place.Here / "two.epub"));
    std::vector<std::string> issues;
    for (const ZipRecord& record : records)
        if (record.Name.starts_with("EPUB/issue-")) issues.push_back(record.Name.substr(5, 8));
    // unique drops only equal neighbours, which is enough here: when the records all belong to
    // issue 2 a single name is left, and a record of another issue would remain beside it.
    issues.erase(std::unique(issues.begin(), issues.end()), issues.end());
    EXPECT_EQ(issues, std::vector<std::string>{"issue-02"});
    EXPECT_NE(ZipEntryBytes(records, "EPUB/package.opf").find("<dc:title>Quirevale #2 - Winter Classics</dc:title>"),
              std::string::npos);
}

// qvl with standard error on a pseudo-terminal: what it wrote there.
std::string StandardErrorOnATerminal(const std::vector<std::string>& arguments, const fs::path& folder, int& status)
{
    // With O_NOCTTY the terminal does not become the controlling terminal of the test program
    // itself.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    // The other end of the terminal can be opened only after grantpt and unlockpt have succeeded.
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        ADD_FAILURE() << "no pseudo-terminal";
        return "";
    }
    // Copied into a string because ptsname may return a buffer that a later call overwrites.
    const std::string terminal = ptsname(master);
    const pid_t child = fork();
    if (child == 0) {
        // Takes the child out of the test program's session, so that it is no longer tied to the
        // terminal the tests were started from.
        setsid();
        const int slave = open(terminal.c_str(), O_RDWR);
        const int null = open("/dev/null", O_RDWR);
        // _exit ends the child without running exit handlers or flushing buffers copied from the
        // test program, which would otherwise print pending output twice.
        if (slave < 0 || null < 0 || chdir(folder.c_str()) != 0) _exit(126);
        dup2(null, 0);
        dup2(null, 1);
        dup2(slave, 2);
        close(master);
        // The alarm stays in force across execv. A program that hangs is ended by its signal,
        // which closes the terminal and lets the parent's read loop finish; the status then comes
        // out as -1.
        alarm(ProgramHangLimitSeconds);
        std::vector<char*> argv{const_cast<char*>(QVL_BINARY)};
        // execv takes pointers to char that are not const but does not write through them. The
        // strings stay alive in arguments until the program is replaced.
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(QVL_BINARY, argv.data());
        // Reached only when execv has failed, since on success it does not return.
        _exit(127);
    }
    std::string written;
    char buffer[4096];
    for (;;) {
        // Reads until the terminal is closed and only then waits for the child. Waiting first
        // could block for good, with the program stuck on a full terminal buffer that nobody
        // empties.
        const ssize_t count = read(master, buffer, sizeof buffer);
        if (count > 0)
            written.append(buffer, static_cast<std::size_t>(count));
        else if (count < 0 && errno == EINTR)
            continue;
        else
            break; // EIO once the program has closed the terminal
    }
    close(master);
    int wait = 0;
    waitpid(child, &wait, 0);
    // -1 stands for a program ended by a signal, which no exit status can be mistaken for.
    status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
    return written;
}

TEST(ExportProgress, ShowsOnATerminalAndLeavesNothingBehind)
{
    const Workplace place;
    const ScopedVariable reader("QVL_WEB_READER", SmallWebReader(place).string());
    int status = -1;
    const std::string shown =
        StandardErrorOnATerminal({"-C", "magazine", "export", "html", "site"}, place.Here.Path(), status);
    EXPECT_EQ(status, 0);
    // The carriage return goes back to the start of the line and \x1b[K clears from the cursor to
    // its end, so each message takes the place of a longer one without leaving a tail.
    EXPECT_NE(shown.find("\rqvl: reading issue 2 (2 of 14), article 7 of 18\x1b[K"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\rqvl: writing file 1 of "), std::string::npos);
    // The last thing written is a cleared line, so the shell's prompt starts on an empty one.
    EXPECT_TRUE(shown.ends_with("\r\x1b[K")) << shown.substr(shown.size() > 80 ? shown.size() - 80 : 0);
    // A newline would leave a message standing on the screen. This also needs the reader set
    // above, as the line about a missing one ends in a newline.
    EXPECT_EQ(shown.find('\n'), std::string::npos);

    const std::string book =
        StandardErrorOnATerminal({"-C", "magazine", "export", "epub", "book.epub"}, place.Here.Path(), status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(book.find("\rqvl: writing the book\x1b[K"), std::string::npos);
}

TEST(ExportProgress, IsQuietWithQuietEvenOnATerminal)
{
    const Workplace place;
    const ScopedVariable reader("QVL_WEB_READER", SmallWebReader(place).string());
    int status = -1;
    EXPECT_EQ(
        StandardErrorOnATerminal({"-C", "magazine", "export", "html", "site", "--quiet"}, place.Here.Path(), status),
        "");
    EXPECT_EQ(status, 0);
    // --quiet takes away the progress line, not the result: issues left out are still named, and
    // the status is still 1.
    fs::remove(place.Magazine / "QVL-05.TXT");
    const std::string missing = StandardErrorOnATerminal({"-C", "magazine", "export", "epub", "book.epub", "--quiet"},
                                                         place.Here.Path(), status);
    EXPECT_EQ(status, 1);
    // Only the start is compared. Apart from the path that follows, a terminal by default turns
    // the newline at the end into a carriage return and a newline.
    EXPECT_TRUE(missing.starts_with("qvl: exported 13 of 14 issues")) << missing;
}

std::string PackageOf(const fs::path& book) { return ZipEntryBytes(ZipRecords(FileBytes(book)), "EPUB/package.opf"); }

std::string Between(const std::string& text, const std::string& open, const std::string& close)
{
    // Gives the text between the first open and the next close after it, and an empty text when
    // open is not found. Between("<a>7</a>", "<a>", "<") is "7": start is 0, end is 4, and 4 - 0 -
    // 3 leaves one character.
    const std::size_t start = text.find(open);
    if (start == std::string::npos) return "";
    const std::size_t end = text.find(close, start + open.size());
    return text.substr(start + open.size(), end - start - open.size());
}

TEST(ExportBook, IsTheSameBookWhenMadeAgainAndDatedByItsNewestIssueFile)
{
    const Workplace place;
    // Sets the access and modification times together. An ASSERT leaves only the function it
    // stands in, here the lambda, so a failure is recorded but the test itself goes on.
    const auto date = [](const fs::path& file, std::time_t seconds) {
        const timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0) << file;
    };
    // All files get the same old date first and one is then made newer, in this order, as the loop
    // would otherwise set that one back too. Issue 9 is neither first nor last, so a book dated by
    // either end of the list would show 2010.
    for (const auto& entry : fs::directory_iterator(place.Magazine))
        date(entry.path(), 1262304000);              // 2010-01-01 00:00:00 UTC
    date(place.Magazine / "QVL-09.TXT", 1300000000); // 2011-03-13 07:06:40 UTC

    ASSERT_EQ(RunQvl({"-C", "magazine", "export", "epub", "one.epub"}, place.Here.Path()).Status, 0);
    ASSERT_EQ(RunQvl({"-C", "magazine", "export", "epub", "two.epub"}, place.Here.Path()).Status, 0);
    ASSERT_EQ(RunQvl({"-C", "magazine", "export", "epub", "five.epub", "--issue", "5"}, place.Here.Path()).Status, 0);
    // Equal byte for byte, so neither the time of the export nor anything random may get into the
    // book.
    EXPECT_EQ(FileBytes(place.Here / "one.epub"), FileBytes(place.Here / "two.epub"));

    const std::string package = PackageOf(place.Here / "one.epub");
    EXPECT_NE(package.find("<meta property=\"dcterms:modified\">2011-03-13T07:06:40Z</meta>"), std::string::npos)
        << package;
    const std::string whole = Between(package, "<dc:identifier id=\"book-id\">", "</dc:identifier>");
    const std::string five = Between(PackageOf(place.Here / "five.epub"), "<dc:identifier id=\"book-id\">", "<");
    EXPECT_TRUE(whole.starts_with("urn:uuid:")) << whole;
    // A UUID in text form has 32 hexadecimal digits and 4 hyphens, 36 characters in all.
    EXPECT_EQ(whole.size(), std::string("urn:uuid:").size() + 36);
    // A book of one issue needs an identifier of its own, or a library could take it for the whole
    // magazine.
    EXPECT_NE(whole, five);
}

TEST(ExportBook, IsDatedBySourceDateEpochWhenSetAndShowsTheMagazineOnALibrarysShelf)
{
    const Workplace place;
    {
        // Lives only to the end of this block, so the checks below run without it and the loop at
        // the end sets its own values.
        const ScopedVariable epoch("SOURCE_DATE_EPOCH", "1500000000"); // 2017-07-14 02:40:00 UTC
        ASSERT_EQ(RunQvl({"-C", "magazine", "export", "epub", "one.epub"}, place.Here.Path()).Status, 0);
        ASSERT_EQ(RunQvl({"-C", "magazine", "export", "epub", "two.epub"}, place.Here.Path()).Status, 0);
        // Replaces the whole magazine just written to two.epub with a book of issue 2 alone, which
        // is what the checks on that file look at.
        ASSERT_EQ(RunQvl({"-C", "magazine", "export", "epub", "two.epub", "--issue", "2", "--force"}, place.Here.Path())
                      .Status,
                  0);
    }
    const std::string package = PackageOf(place.Here / "one.epub");
    for (std::string_view holds :
         {"<meta property=\"dcterms:modified\">2017-07-14T02:40:00Z</meta>", "<dc:date>2017-07-14</dc:date>",
          "<dc:title>Quirevale</dc:title>", "<dc:publisher>Quirevale</dc:publisher>", "<dc:language>en</dc:language>",
          "<dc:subject>#2 Winter Classics</dc:subject>", "<dc:subject>#14 Anniversary Issue</dc:subject>",
          "<meta property=\"belongs-to-collection\" id=\"magazine\">Quirevale</meta>",
          "<meta refines=\"#magazine\" property=\"collection-type\">series</meta>"})
        EXPECT_NE(package.find(holds), std::string::npos) << holds << "\n" << package;
    // The book of the whole magazine has no place within the series, whereas the book of one issue
    // carries its number there.
    EXPECT_EQ(package.find("group-position"), std::string::npos);
    const std::string one = PackageOf(place.Here / "two.epub");
    EXPECT_NE(one.find("<meta refines=\"#magazine\" property=\"group-position\">2</meta>"), std::string::npos) << one;
    EXPECT_NE(one.find("<dc:subject>#2 Winter Classics</dc:subject>"), std::string::npos);
    // The space after the number belongs to the search: a subject reads "#3 " and then the title,
    // so this finds an issue that does not belong in the book.
    EXPECT_EQ(one.find("#3 "), std::string::npos);

    // A word, a negative number, a number with a letter behind it and one with a space before it.
    // Functions such as strtol would take the last two without complaint, so the whole text has to
    // be checked.
    for (const std::string bad : {"soon", "-5", "12x", " 7"}) {
        const ScopedVariable epoch("SOURCE_DATE_EPOCH", bad);
        const ProgramResult result =
            RunQvl({"-C", "magazine", "export", "epub", "bad.epub", "--force"}, place.Here.Path());
        EXPECT_EQ(result.Status, 2) << bad;
        EXPECT_EQ(result.Err, "qvl: SOURCE_DATE_EPOCH is not a number of seconds: " + bad + "\n");
        // The value is refused before a book is written, and --force does not change that.
        EXPECT_FALSE(fs::exists(place.Here / "bad.epub"));
    }
}

} // namespace
