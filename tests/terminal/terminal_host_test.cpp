// Every way out of the real reader, and every fault it must ride out, in a
// pseudo-terminal: each ends with its exit code and what it prints, and with
// the terminal as the shell left it (main screen with the shell's lines,
// cursor shown, no mouse reports). A terminal it cannot use it refuses in
// one line on stderr without touching it.
#include "terminal/pty_terminal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace TerminalTest;

namespace {

// Runs the program in a pseudo-terminal through two parameterized tests. WaysOut takes one table
// row at a time: Start fills a scratch folder and launches, GoTo types its way to a screen, the
// row's action follows, and the exit code is read before the restored screen is compared. Refusals
// launches with an unusable TERM or a redirected stream and expects exit code 1 and a terminal
// that received nothing. Both start from the two lines of ShellOutput, which the checks look for
// again on rows 1 and 2 or on row 1 alone.
const std::string ShellOutput = "before-line\r\n$ quirevale\r\n";
const std::string TitlePrompt = " Press any key when ready ";
const std::string SelectionFooter = " <Esc> Return to DOS ";
// The article menu and the pick list share this footer, so it cannot tell the two apart; the pick
// list is recognised by its mouse reports as well.
const std::string ArticleMenuFooter = " <Esc> Magazine Selection Menu ";
const std::string ViewerLegend = "Esc-Return to menu";
const std::string SizeNotice = "needs a terminal of 80x25";

// Where a case does what it does.
enum class Place {
    Menu,        // the issue selection menu
    ArticleMenu, // issue 2's article menu
    Viewer,      // issue 2's seventh article, lines 576-1240
    PickList,    // issue 14's list, which reads the mouse
};

// An action says only what is done to the program; the place it is done at comes from the same
// table row. Those that leave the program running end with EscapeFrom, so they too finish with an
// exit code to compare.
enum class Action {
    Esc,              // Esc at every level down to the shell
    CtrlC,            // byte 3 from the keyboard
    OpenDirectory,    // issue 2's name is a directory: a run-time error at the load
    Signal,           // a signal from outside
    Hangup,           // the terminal goes away
    StopAndContinue,  // SIGTSTP from outside, then fg
    CtrlZAndContinue, // Ctrl-Z from the keyboard, then fg
    ResizeStorm,      // fifty sizes in a row while pages are drawn, then 80x25 again
    ShrinkAndGrow,    // below 80x25, then back
};

struct WayOutCase {
    const char* Name;
    Place At;
    Action Does;
    int SignalSent; // for Signal and Hangup
    // For SIGTERM, SIGHUP and SIGQUIT this is 128 plus the signal number, as shells count it: 128
    // + 15 = 143 for SIGTERM. SIGINT is the exception: it shares 255 with Ctrl-C.
    int ExitCode;
    // Several lines are parted by \n, with none needed after the last. Empty stands for nothing
    // printed; null is not allowed, since a std::string is built from it.
    const char* Printed; // the line the program leaves below the shell's, if any
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name in a failure
// instead of the bytes of the struct.
void PrintTo(const WayOutCase& c, std::ostream* os) { *os << c.Name; }

// Start must come first in a test: it creates term_, which the other helpers dereference without a
// check.
class WaysOut : public ::testing::TestWithParam<WayOutCase> {
  protected:
    PtyTerminal& Start(bool jobControl, bool issueTwoIsDirectory)
    {
        // A directory under the issue's file name still lets the menus come up, and the load fails
        // only when an article is opened. Otherwise the file gets 2100 numbered lines, enough to
        // hold the seventh article's 576-1240.
        if (issueTwoIsDirectory)
            std::filesystem::create_directory(directory_.Path() + "/QVL-02.TXT");
        else
            directory_.WriteFile("QVL-02.TXT", NumberedIssueFile(2100));
        directory_.WriteFile("QVL-14.TXT", NumberedIssueFile(4311));
        LaunchOptions options;
        options.Program = QUIREVALE_BINARY;
        options.WorkingDirectory = directory_.Path();
        options.ShellOutput = ShellOutput;
        options.JobControl = jobControl;
        term_ = std::make_unique<PtyTerminal>(options);
        return *term_;
    }

    ::testing::AssertionResult GoTo(Place place)
    {
        PtyTerminal& term = *term_;
        // Each wait that fails is returned at once with its own message, so the caller's
        // ASSERT_TRUE tells which screen did not come. Keys are sent only after the screen that
        // takes them is seen.
        if (auto r = term.WaitForText(TitlePrompt); !r) return r;
        switch (place) {
        case Place::Menu:
            // A space only leaves the title for the menu; the letters used below go straight on to
            // an issue, "b" to the second and "n" to the fourteenth.
            term.SendBytes(" ");
            if (auto r = term.WaitForText(SelectionFooter); !r) return r;
            break;
        case Place::ArticleMenu:
            term.SendBytes("b");
            if (auto r = term.WaitForText(" Article Selection: 1 of 18 "); !r) return r;
            break;
        case Place::Viewer:
            term.SendBytes("b");
            if (auto r = term.WaitForText(" Article Selection: 1 of 18 "); !r) return r;
            for (int i = 0; i < 6; ++i)
                term.SendKey(Key::Down);
            // The bar starts at 1, so six Downs put it on 7. Waiting for that number before Enter
            // makes sure that the seventh article is the one opened.
            if (auto r = term.WaitForText(" Article Selection: 7 of 18 "); !r) return r;
            term.SendKey(Key::Enter);
            if (auto r = term.WaitForText(ViewerLegend); !r) return r;
            break;
        case Place::PickList:
            term.SendBytes("n");
            if (auto r = term.WaitForText(ArticleMenuFooter); !r) return r;
            // The footer does not prove that the mouse is on yet, so this is waited for
            // separately.
            if (auto r = term.WaitFor([&] { return term.MouseMode() != 0; }, "mouse reports on"); !r) return r;
            break;
        }
        // Output still on its way would otherwise mix with what the test's action brings about.
        return term.WaitSettled();
    }

    // Esc at each level until the program has gone.
    void EscapeFrom(Place place)
    {
        // The viewer lies under the article menu and the issue menu, which makes three; the issue
        // menu itself takes one; the article menu and the pick list take two.
        const int levels = place == Place::Viewer ? 3 : place == Place::Menu ? 1 : 2;
        for (int i = 0; i < levels; ++i) {
            term_->SendKey(Key::Escape);
            // Between two Escs the screen must settle, so that each is taken by its own level.
            // After the last one there is no screen to wait for, as the program is leaving.
            if (i + 1 < levels) {
                ASSERT_TRUE(term_->WaitSettled(100));
            }
        }
    }

    // What is on screen where the case left the program, once it is back.
    ::testing::AssertionResult ShowsAgain(Place place)
    {
        const std::string& text = place == Place::Menu     ? SelectionFooter
                                  : place == Place::Viewer ? ViewerLegend
                                                           : ArticleMenuFooter;
        if (auto r = term_->WaitForText(text); !r) return r;
        if (auto r = term_->WaitSettled(); !r) return r;
        if (place == Place::Viewer && term_->Text(1, 1, 13) != "     line 576")
            return ::testing::AssertionFailure() << "the page is not drawn again\n" << term_->Dump();
        // Mouse reports leave nothing on the screen, so a correct-looking list could still be deaf
        // to the mouse; the mode is checked on its own.
        if (place == Place::PickList && term_->MouseMode() == 0)
            return ::testing::AssertionFailure() << "the list reads the mouse again";
        return ::testing::AssertionSuccess();
    }

    // Stopped: the shell's screen is back and usable; then fg.
    void ExpectStoppedThenContinue(Place place)
    {
        PtyTerminal& term = *term_;
        // The checks below make sense only once the program has really stopped; before that it may
        // still be handing the screen back.
        ASSERT_TRUE(term.WaitStopped());
        EXPECT_FALSE(term.AltScreen()) << "the shell gets its screen while the program is stopped";
        EXPECT_TRUE(term.CursorVisible());
        EXPECT_EQ(term.MouseMode(), 0);
        EXPECT_EQ(term.RowText(1).substr(0, 11), "before-line") << term.Dump();
        term.Continue();
        // The program takes its screen back in its own time after being continued, so this is a
        // wait and not a plain check.
        ASSERT_TRUE(term.WaitFor([&] { return term.AltScreen(); }, "the program's screen again"));
        EXPECT_TRUE(ShowsAgain(place));
        // Checked after ShowsAgain has let the output settle, so the cursor is judged on the
        // finished screen and not halfway through the redraw.
        EXPECT_FALSE(term.CursorVisible());
    }

    // Expects a terminal of 80x25, which is why the resizing actions return to that size before
    // they leave. Rows are compared at their full width, so a stray character behind the text is
    // noticed too.
    void ExpectShellScreenRestored(const std::string& printed) const
    {
        const PtyTerminal& term = *term_;
        EXPECT_FALSE(term.AltScreen());
        EXPECT_TRUE(term.CursorVisible());
        EXPECT_EQ(term.MouseMode(), 0) << "mouse reporting left on";
        // The text must not exceed 80 characters, or the unsigned subtraction wraps around.
        const auto padded = [](const std::string& text) { return text + std::string(80 - text.size(), ' '); };
        EXPECT_EQ(term.RowText(1), padded("before-line")) << term.Dump();
        EXPECT_EQ(term.RowText(2), padded("$ quirevale")) << term.Dump();
        // The lines the program printed, one a row.
        int row = 3;
        // The <= gives an empty text one pass, which expects row 3 blank. With "^C", find yields
        // npos, min makes end 2, row 3 is compared, and from becomes 3, which ends the loop. The
        // two lines of the run-time error take rows 3 and 4.
        for (std::size_t from = 0; from <= printed.size(); ++row) {
            const std::size_t end = std::min(printed.find('\n', from), printed.size());
            EXPECT_EQ(term.RowText(row), padded(printed.substr(from, end - from))) << term.Dump();
            from = end + 1;
        }
        // Goes on from the row where the loop above stopped, so leftovers of the program's pages
        // further down are found as well.
        for (; row <= 25; ++row)
            EXPECT_EQ(term.RowText(row), padded("")) << "row " << row;
    }

    // Declared before term_ and so destroyed after it: the folder outlasts the terminal whose
    // program works in it.
    ScratchDirectory directory_;
    std::unique_ptr<PtyTerminal> term_;
};

TEST_P(WaysOut, EndWithTheirCodeAndTheTerminalRestored)
{
    const WayOutCase& c = GetParam();
    // Only the cases that stop the program and continue it are launched with job control.
    const bool jobControl = c.Does == Action::StopAndContinue || c.Does == Action::CtrlZAndContinue;
    PtyTerminal& term = Start(jobControl, c.Does == Action::OpenDirectory);
    ASSERT_TRUE(term.Started());
    ASSERT_TRUE(GoTo(c.At));

    switch (c.Does) {
    case Action::Esc: EscapeFrom(c.At); break;
    case Action::CtrlC: term.SendKey(Key::CtrlC); break;
    case Action::OpenDirectory: term.SendKey(Key::Enter); break;
    case Action::Signal: term.Signal(c.SignalSent); break;
    case Action::Hangup:
        term.Hangup();
        // With the terminal gone there is no screen to compare, so the exit code is checked here:
        // 129, the same as for a SIGHUP sent from outside.
        EXPECT_EQ(term.WaitExit(), c.ExitCode);
        return; // nothing is left to look at
    case Action::StopAndContinue:
        term.Signal(SIGTSTP);
        ExpectStoppedThenContinue(c.At);
        EscapeFrom(c.At);
        break;
    case Action::CtrlZAndContinue:
        // Byte 26 is Ctrl-Z. It has to lead to the same stop as the SIGTSTP above, so both share
        // the same expectations.
        term.SendBytes("\x1a");
        ExpectStoppedThenContinue(c.At);
        EscapeFrom(c.At);
        break;
    case Action::ResizeStorm:
        // Pages are asked for in the middle of it, so sizes change while they are drawn.
        for (int i = 0; i < 50; ++i) {
            // Five PageDowns in all, at i = 0, 10, 20, 30 and 40, each sent just before a resize.
            if (i % 10 == 0) term.SendKey(Key::PageDown);
            // Widths run from 80 to 134 and heights from 25 to 41, so the size never falls below
            // 80x25 and the size notice plays no part. The last step, i = 49, gives 80x41, so the
            // return to 80x25 is a real change.
            term.Resize(80 + i % 7 * 9, 25 + i % 5 * 4);
        }
        term.SendKey(Key::Home);
        term.Resize(80, 25);
        EXPECT_TRUE(ShowsAgain(c.At));
        EscapeFrom(c.At);
        break;
    case Action::ShrinkAndGrow:
        term.Resize(70, 20);
        EXPECT_TRUE(term.WaitForText(SizeNotice));
        term.Resize(80, 25);
        // The notice must be gone before the page is looked for, so that the two are not judged on
        // one half-changed screen.
        EXPECT_TRUE(term.WaitForTextGone(SizeNotice));
        EXPECT_TRUE(ShowsAgain(c.At));
        EscapeFrom(c.At);
        break;
    }
    EXPECT_EQ(term.WaitExit(), c.ExitCode);
    // Comes after WaitExit, because the program may still be restoring the terminal until it has
    // ended.
    ExpectShellScreenRestored(c.Printed);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Reader, WaysOut, ::testing::Values(
    WayOutCase{"EscFromTheMenu",          Place::Menu,     Action::Esc,              0,       0,   ""},
    WayOutCase{"EscFromTheViewer",        Place::Viewer,   Action::Esc,              0,       0,   ""},
    WayOutCase{"EscFromThePickList",      Place::PickList, Action::Esc,              0,       0,   ""},
    WayOutCase{"CtrlCOnTheMenu",          Place::Menu,     Action::CtrlC,            0,       255, "^C"},
    WayOutCase{"CtrlCInTheViewer",        Place::Viewer,   Action::CtrlC,            0,       255, "^C"},
    WayOutCase{"CtrlCInThePickList",      Place::PickList, Action::CtrlC,            0,       255, "^C"},
    WayOutCase{"RunTimeErrorAtTheLoad",   Place::ArticleMenu, Action::OpenDirectory,    0,       5,   "Runtime error 005 at 0001:0000.\nquirevale: QVL-02.TXT: Is a directory"},
    WayOutCase{"SigtermOnTheMenu",        Place::Menu,     Action::Signal,           SIGTERM, 143, ""},
    WayOutCase{"SigtermInThePickList",    Place::PickList, Action::Signal,           SIGTERM, 143, ""},
    WayOutCase{"SighupInTheViewer",       Place::Viewer,   Action::Signal,           SIGHUP,  129, ""},
    WayOutCase{"SigquitOnTheMenu",        Place::Menu,     Action::Signal,           SIGQUIT, 131, ""},
    WayOutCase{"SigintOnTheMenu",         Place::Menu,     Action::Signal,           SIGINT,  255, "^C"},
    WayOutCase{"SigintInTheViewer",       Place::Viewer,   Action::Signal,           SIGINT,  255, "^C"},
    WayOutCase{"SigintInThePickList",     Place::PickList, Action::Signal,           SIGINT,  255, "^C"},
    WayOutCase{"TerminalClosed",          Place::Viewer,   Action::Hangup,           0,       129, ""},
    WayOutCase{"StoppedInTheViewer",      Place::Viewer,   Action::StopAndContinue,  0,       0,   ""},
    WayOutCase{"StoppedInThePickList",    Place::PickList, Action::StopAndContinue,  0,       0,   ""},
    WayOutCase{"CtrlZOnTheMenu",          Place::Menu,     Action::CtrlZAndContinue, 0,       0,   ""},
    WayOutCase{"ResizeStormInTheViewer",  Place::Viewer,   Action::ResizeStorm,      0,       0,   ""},
    WayOutCase{"ShrinkAndGrowInTheViewer",Place::Viewer,   Action::ShrinkAndGrow,    0,       0,   ""},
    WayOutCase{"ShrinkAndGrowInPickList", Place::PickList, Action::ShrinkAndGrow,    0,       0,   ""}
), [](const auto& test) { return std::string(test.param.Name); });
// clang-format on

// ---- Terminals it cannot use -------------------------------------------------

struct RefusalCase {
    const char* Name;
    std::vector<std::pair<std::string, std::string>> Environment;
    // Kept apart from Environment because a TERM that is not set and one set to an empty string
    // are different cases with different messages.
    std::vector<std::string> Unset;
    bool StdinFromFile;
    bool StdoutToFile;
    // Fragments, each searched for by itself, so their order and the words between them are left
    // open.
    std::vector<std::string> Says; // each in the line on stderr
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.Name; }

class Refusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refusals, ExitWithOneLineOnStderrAndLeaveTheTerminalAlone)
{
    const RefusalCase& c = GetParam();
    ScratchDirectory directory;
    LaunchOptions options;
    options.Program = QUIREVALE_BINARY;
    options.WorkingDirectory = directory.Path();
    options.ShellOutput = ShellOutput;
    options.Environment = c.Environment;
    options.UnsetEnvironment = c.Unset;
    // Keeps the message apart from the terminal's own output, so that it can be read as text while
    // the terminal is expected to have received nothing.
    options.CaptureStderr = true;
    // /dev/null can be read but is not a terminal, which is what this case needs.
    if (c.StdinFromFile) options.StdinPath = "/dev/null";
    const std::string output = directory.Path() + "/stdout";
    if (c.StdoutToFile) options.StdoutPath = output;
    PtyTerminal term(options);
    ASSERT_TRUE(term.Started());
    EXPECT_EQ(term.WaitExit(), 1);

    const std::string& message = term.StandardError();
    // Has to stop the test on an empty message: there find gives npos and size() - 1 wraps to the
    // same value, so the one-line check below would pass.
    ASSERT_GT(message.size(), std::string("quirevale: ").size()) << "a reason is given";
    EXPECT_TRUE(message.starts_with("quirevale: ")) << message;
    // The first newline must also be the last character, which rules out both a second line and a
    // missing line end.
    EXPECT_EQ(message.find('\n'), message.size() - 1) << "one line: " << message;
    for (const std::string& words : c.Says)
        EXPECT_NE(message.find(words), std::string::npos) << "\"" << words << "\" not in: " << message;
    EXPECT_EQ(term.BytesReceived(), 0u) << "nothing reached the terminal: " << term.Output();
    // Asks about the whole run, since a switch to the other screen and back would not show in the
    // final state.
    EXPECT_FALSE(term.AltScreenEverEntered());
    EXPECT_EQ(term.RowText(1).substr(0, 11), "before-line");
    if (c.StdoutToFile) {
        // The reason belongs on stderr alone; a redirected stdout must stay empty, without even a
        // control sequence in it.
        EXPECT_EQ(std::filesystem::file_size(output), 0u);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Reader, Refusals, ::testing::Values(
    RefusalCase{"TermUnset",          {},                             {"TERM"}, false, false, {"TERM is not set", "TERM=xterm-256color"}},
    RefusalCase{"TermEmpty",          {{"TERM", ""}},                 {},       false, false, {"TERM is empty", "TERM=xterm-256color"}},
    RefusalCase{"TermDumb",           {{"TERM", "dumb"}},             {},       false, false, {"\"dumb\" in TERM cannot place the cursor", "TERM=xterm-256color"}},
    RefusalCase{"TermUnknown",        {{"TERM", "no-such-terminal"}}, {},       false, false, {"\"no-such-terminal\" in TERM is not known", "TERM=xterm-256color", "ncurses-term"}},
    RefusalCase{"PrefixCannotAddress",{{"TERM", "dumb-qvltest"}},     {},       false, false, {"\"dumb-qvltest\" in TERM is not known", "\"dumb\" cannot place the cursor"}},
    RefusalCase{"TermControlBytes",   {{"TERM", "qvl\x1b]0;x\a"}},    {},       false, false, {"\"qvl\\x1b]0;x\\x07\" in TERM"}},
    RefusalCase{"StdinNotATerminal",  {},                             {},       true,  false, {"must be a terminal"}},
    RefusalCase{"StdoutNotATerminal", {},                             {},       false, true,  {"must be a terminal"}}
), [](const auto& test) { return std::string(test.param.Name); });
// clang-format on

} // namespace
