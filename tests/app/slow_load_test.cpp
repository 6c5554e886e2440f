// Opening an article from issue 2's menu on a slow disk and on a fast one: a
// load that goes on brings its notice to the screen while the file is read; a
// fast one sends no screen update of its own.
#include "app/key_reader.h"
#include "platform/pc/dos_files.h"
#include "support/headless_screen.h"
#include "support/issue_fixture.h"

#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace {

// Each open and read of the issue file takes this long on the virtual clock.
void SlowDisk() { ElapseVirtualTime(40); }

// Puts the hook on the file layer for one scope: no other test gets a slow disk.
class DiskHook {
  public:
    explicit DiskHook(FileAccessHook hook) { BeforeFileAccess = hook; }
    ~DiskHook() { BeforeFileAccess = nullptr; }
    DiskHook(const DiskHook&) = delete;
    DiskHook& operator=(const DiskHook&) = delete;
};

struct LoadCase {
    const char* Name;
    KeyCode Move; // from entry 1 of the menu, Times over
    int Times;
    const char* Notice;
    int FirstLine; // the file line on the viewer's first row
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.Name; }

// The characters of row Y of a page of char+attribute pairs.
std::string PageRow(const std::string& page, int y)
{
    std::string text;
    for (int x = 0; x < 80; ++x)
        text.push_back(page[static_cast<std::size_t>(((y - 1) * 80 + x) * 2)]);
    return text;
}

// The page holds the notice centred on row 12 in blinking white on red, and
// nothing else: neither the menu before the load nor the article after it.
void ExpectNoticePage(const std::string& page, const std::string& notice)
{
    ASSERT_EQ(page.size(), 4000u);
    const std::size_t column = 40 - notice.size() / 2; // 1-based
    std::string row12(80, ' ');
    row12.replace(column - 1, notice.size(), notice);
    for (int y = 1; y <= 25; ++y)
        EXPECT_EQ(PageRow(page, y), y == 12 ? row12 : std::string(80, ' ')) << "row " << y;
    for (std::size_t i = 0; i < notice.size(); ++i)
        EXPECT_EQ(static_cast<std::uint8_t>(page[((11 * 80) + column - 1 + i) * 2 + 1]), 0xCF) << "notice cell " << i;
}

class LoadFromMenu : public ::testing::TestWithParam<LoadCase> {
  protected:
    void SetUp() override
    {
        ResetHeadless();
        directory.WriteFile("QVL-02.TXT", NumberedLines(2100));
    }

    // Issue 2's menu, the case's entry opened; AfterLoad runs in the viewer.
    // Esc back out to the end of the program.
    void OpenEntry(const std::function<void()>& afterLoad) const
    {
        const LoadCase& c = GetParam();
        ScriptKey('b');
        ScriptKeyCode(c.Move, c.Times);
        ScriptCall([] { EXPECT_EQ(BusyPresentCount(), 0) << "nothing was slow before the load"; });
        ScriptKey(13);
        ScriptCall([&c, afterLoad] {
            ASSERT_EQ(LineNumberOnRow(1), c.FirstLine) << "the article is shown\n" << ScreenDump();
            afterLoad();
        });
        ScriptKeys("\x1B\x1B\x1B");
        EXPECT_EQ(RunReaderScripted().ExitCode, 0);
    }

    ScratchDirectory directory;
};

TEST_P(LoadFromMenu, SlowDiskShowsTheNoticeWhileTheFileIsRead)
{
    const DiskHook slow(SlowDisk);
    OpenEntry([] {
        ASSERT_GT(BusyPresentCount(), 0) << "no screen update during the load";
        ExpectNoticePage(LastBusyPage(), GetParam().Notice);
    });
}

TEST_P(LoadFromMenu, FastDiskSendsNoUpdateOfItsOwn)
{
    OpenEntry([] { EXPECT_EQ(BusyPresentCount(), 0); });
    EXPECT_EQ(BusyPresentCount(), 0);
    EXPECT_TRUE(LastBusyPage().empty());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(SlowLoad, LoadFromMenu, ::testing::Values(
    LoadCase{"PlainArticle",   KeyDown, 6, " Looking For Article ",         576},
    LoadCase{"SelectedShorts", KeyEnd,  1, " Looking For Selected Shorts ", 30}),
    [](const auto& test) { return std::string(test.param.Name); });
// clang-format on

} // namespace
