// The real reader opening an article of issue 2 on a slow disk (a preloaded
// library delays each read of a regular file) and on a fast one: the slow
// load sends its notice to the terminal before the article; the fast one
// never sends the notice at all.
#include "terminal/pty_terminal.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <string_view>

using namespace TerminalTest;

namespace {

// A sanitizer build insists on its run-time coming first among the loaded
// libraries; the preloaded one comes before it, which is harmless here.
std::string SanitizerOptions()
{
    const char* given = std::getenv("ASAN_OPTIONS");
    return (given != nullptr && *given != '\0' ? std::string(given) + ":" : "") + "verify_asan_link_order=0";
}

struct LoadCase {
    const char* Name;
    bool SlowDisk;
    Key Move; // from entry 1 of the menu, Times over
    int Times;
    const char* Status; // the menu's status line on the entry
    const char* Notice;
    const char* FirstLine; // the text on the viewer's first row
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.Name; }

class SlowLoads : public ::testing::TestWithParam<LoadCase> {};

TEST_P(SlowLoads, NoticeReachesTheTerminalBeforeTheArticleOnlyWhenTheLoadIsSlow)
{
    const LoadCase& c = GetParam();
    ScratchDirectory directory;
    directory.WriteFile("QVL-02.TXT", NumberedIssueFile(2100));
    LaunchOptions options;
    options.Program = QUIREVALE_BINARY;
    options.WorkingDirectory = directory.Path();
    options.Environment = {{"ASAN_OPTIONS", SanitizerOptions()}};
    if (c.SlowDisk) options.Environment.emplace_back("LD_PRELOAD", SLOW_READS_SHIM);
    PtyTerminal term(options);
    ASSERT_TRUE(term.WaitForText(" Press any key when ready ", 10000));
    term.SendBytes("b");
    ASSERT_TRUE(term.WaitForText(" Article Selection: 1 of 18 "));
    for (int i = 0; i < c.Times; ++i)
        term.SendKey(c.Move);
    ASSERT_TRUE(term.WaitForText(c.Status));
    ASSERT_TRUE(term.WaitSettled());

    const std::size_t before = term.BytesReceived();
    term.SendKey(Key::Enter);
    std::string firstRow = std::string("     ") + c.FirstLine;
    firstRow.resize(80, ' ');
    ASSERT_TRUE(term.WaitFor([&] { return term.RowText(1) == firstRow; }, "the article's first page", 10000));
    const std::string sent = term.Output().substr(before);
    // The notice's blank ends may stand on the screen already, and are not sent.
    const std::string_view words = std::string_view(c.Notice).substr(1, std::string_view(c.Notice).size() - 2);
    const std::size_t notice = sent.find(words);
    const std::size_t article = sent.find(c.FirstLine);
    ASSERT_NE(article, std::string::npos);
    if (c.SlowDisk) {
        ASSERT_NE(notice, std::string::npos) << "the notice never reached the terminal";
        EXPECT_LT(notice, article) << "the notice came only after the article";
    } else {
        EXPECT_EQ(notice, std::string::npos) << "a fast load sent its notice";
    }

    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            ASSERT_TRUE(term.WaitSettled(100));
        }
        term.SendKey(Key::Escape);
    }
    EXPECT_EQ(term.WaitExit(), 0);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Reader, SlowLoads, ::testing::Values(
    LoadCase{"PlainArticleSlowDisk",   true,  Key::Down, 6, " Article Selection: 7 of 18 ",  " Looking For Article ",         "line 576"},
    LoadCase{"SelectedShortsSlowDisk", true,  Key::End,  1, " Article Selection: 18 of 18 ", " Looking For Selected Shorts ", "line 30"},
    LoadCase{"PlainArticleFastDisk",   false, Key::Down, 6, " Article Selection: 7 of 18 ",  " Looking For Article ",         "line 576"}),
    [](const auto& test) { return std::string(test.param.Name); });
// clang-format on

} // namespace
