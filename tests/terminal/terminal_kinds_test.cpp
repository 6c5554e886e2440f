// Terminals told apart by what they are, not by their names: TERM=linux
// outside a console gets no palette sequence, in a pseudo-terminal and in
// tmux; an unknown TERM runs as the entry its name begins with; the colours
// a terminal takes are asked of it, and its answer, early, late or never,
// reaches neither the keys nor the screen; a real xterm with TERM=xterm
// shows the PC's brown.
#include "terminal/pty_terminal.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace TerminalTest;

namespace {

const std::string TitlePrompt = " Press any key when ready ";
const std::string SelectionFooter = " <Esc> Return to DOS ";
const std::string IssueTwoMenu = " Article Selection: 1 of 18 ";
const std::string RunTimeErrorLine = "Runtime error 005 at 0001:0000.";
const std::string ReasonLine = "quirevale: QVL-02.TXT: Is a directory";

std::string CommandOutput(const std::string& command)
{
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            output.append(buffer, got);
        pclose(pipe);
    }
    return output;
}

bool Installed(const char* program)
{
    return std::system(("command -v " + std::string(program) + " > /dev/null 2>&1").c_str()) == 0;
}

template <typename Done> bool WaitUntil(int timeoutMs, Done done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        usleep(20 * 1000);
    }
    return true;
}

// ---- TERM=linux where the terminal is not a console ---------------------------

enum class LinuxWayOut { RunTimeError, CtrlC };

struct LinuxCase {
    const char* Name;
    LinuxWayOut Does;
    int ExitCode;
    std::vector<std::string> Lines; // visible after the reader, each on a line of its own
};

void PrintTo(const LinuxCase& c, std::ostream* os) { *os << c.Name; }

// clang-format off
const LinuxCase LinuxCases[] = {
    {"RunTimeError", LinuxWayOut::RunTimeError, 5,   {RunTimeErrorLine, ReasonLine}},
    {"CtrlC",        LinuxWayOut::CtrlC,        255, {"^C"}},
};
// clang-format on

void MakeFolder(const ScratchDirectory& directory, LinuxWayOut does)
{
    if (does == LinuxWayOut::RunTimeError)
        std::filesystem::create_directory(directory.Path() + "/QVL-02.TXT");
    else
        directory.WriteFile("QVL-02.TXT", "line 1\r\n");
}

class LinuxNameInAPseudoTerminal : public ::testing::TestWithParam<LinuxCase> {};

// The kernel says the pseudo-terminal is no console: no palette sequence (it
// has no terminator), and what the reader and the shell write after it shows.
TEST_P(LinuxNameInAPseudoTerminal, SendsNoPaletteAndLosesNoLine)
{
    const LinuxCase& c = GetParam();
    ScratchDirectory directory;
    MakeFolder(directory, c.Does);
    LaunchOptions options;
    options.Program = QUIREVALE_BINARY;
    options.WorkingDirectory = directory.Path();
    options.Environment = {{"TERM", "linux"}};
    PtyTerminal term(options);
    ASSERT_TRUE(term.WaitForText(TitlePrompt));
    term.SendBytes("b");
    ASSERT_TRUE(term.WaitForText(IssueTwoMenu));
    if (c.Does == LinuxWayOut::RunTimeError)
        term.SendKey(Key::Enter);
    else
        term.SendKey(Key::CtrlC);
    EXPECT_EQ(term.WaitExit(), c.ExitCode);
    EXPECT_EQ(term.Output().find("\x1b]"), std::string::npos) << "an operating system command was sent";
    for (const std::string& line : c.Lines)
        EXPECT_TRUE(term.Contains(line)) << "\"" << line << "\" is not shown" << term.Dump();
}

INSTANTIATE_TEST_SUITE_P(Reader, LinuxNameInAPseudoTerminal, ::testing::ValuesIn(LinuxCases),
                         [](const auto& test) { return std::string(test.param.Name); });

// A tmux server of its own, its socket in the scratch folder, with one pane
// of 80x25 that runs Command; gone at scope end.
class TmuxPane {
  public:
    TmuxPane(const ScratchDirectory& directory, const std::string& command)
        : tmux_("tmux -S " + directory.Path() + "/tmux.socket")
    {
        directory.WriteFile("tmux.conf", "set -g status off\n");
        started_ = std::system((tmux_ + " -f " + directory.Path() + "/tmux.conf new-session -d -x 80 -y 25 '" +
                                command + "' > /dev/null 2>&1")
                                   .c_str()) == 0;
    }
    ~TmuxPane() { std::system((tmux_ + " kill-server > /dev/null 2>&1").c_str()); }
    TmuxPane(const TmuxPane&) = delete;
    TmuxPane& operator=(const TmuxPane&) = delete;

    bool Started() const { return started_; }
    std::string Shown() const { return CommandOutput(tmux_ + " capture-pane -p"); }
    bool WaitShown(const std::string& text, int timeoutMs = 5000) const
    {
        return WaitUntil(timeoutMs, [&] { return Shown().find(text) != std::string::npos; });
    }
    void Keys(const std::string& keys) const { std::system((tmux_ + " send-keys " + keys).c_str()); }

  private:
    std::string tmux_;
    bool started_ = false;
};

class LinuxNameInTmux : public ::testing::TestWithParam<LinuxCase> {};

// tmux takes an unterminated ESC ] for the start of a string and swallows
// what follows; the reader sends none, so the pane keeps every line.
TEST_P(LinuxNameInTmux, PaneKeepsEveryLineAfterTheReader)
{
    if (!Installed("tmux")) GTEST_SKIP() << "tmux is not installed";
    const LinuxCase& c = GetParam();
    ScratchDirectory directory;
    MakeFolder(directory, c.Does);
    TmuxPane pane(directory,
                  "cd " + directory.Path() + " && TERM=linux " + QUIREVALE_BINARY + "; echo \"status $?\"; sleep 60");
    ASSERT_TRUE(pane.Started());
    // capture-pane leaves out a line's trailing blanks.
    ASSERT_TRUE(pane.WaitShown("Press any key when ready")) << pane.Shown();
    pane.Keys("b");
    ASSERT_TRUE(pane.WaitShown("Article Selection: 1 of 18")) << pane.Shown();
    pane.Keys(c.Does == LinuxWayOut::RunTimeError ? "Enter" : "C-c");
    const std::string status = "status " + std::to_string(c.ExitCode);
    ASSERT_TRUE(pane.WaitShown(status)) << "the shell's line after the reader is lost:\n" << pane.Shown();
    const std::string shown = pane.Shown();
    for (const std::string& line : c.Lines)
        EXPECT_NE(shown.find(line + "\n"), std::string::npos) << "\"" << line << "\" is not in the pane:\n" << shown;
}

INSTANTIATE_TEST_SUITE_P(Reader, LinuxNameInTmux, ::testing::ValuesIn(LinuxCases),
                         [](const auto& test) { return std::string(test.param.Name); });

// ---- Inside GNU screen ---------------------------------------------------------------

// With "term xterm-256color" in the screenrc, as is common, TERM names an
// xterm; STY tells the reader it is inside screen: it asks for no size and
// puts no question to the terminal. screen logs what the reader writes.
TEST(GnuScreen, InsideItTheReaderAsksNothing)
{
    if (!Installed("screen")) GTEST_SKIP() << "GNU screen is not installed (Debian: screen)";
    ScratchDirectory directory;
    directory.WriteFile("QVL-02.TXT", "line 1\r\n");
    const std::string sockets = directory.Path() + "/sockets";
    std::filesystem::create_directory(sockets);
    std::filesystem::permissions(sockets, std::filesystem::perms::owner_all);
    const std::string log = directory.Path() + "/window.log";
    directory.WriteFile("screenrc",
                        "term xterm-256color\nlogfile " + log + "\nlogfile flush 0\ndeflog on\nstartup_message off\n");
    const std::string screen = "cd " + directory.Path() + " && SCREENDIR=" + sockets + " screen";
    // Detached, its window is 80x24: too small, so the reader would ask an xterm to grow.
    ASSERT_EQ(std::system((screen + " -d -m -S qvltest -c " + directory.Path() + "/screenrc " + QUIREVALE_BINARY +
                           " > /dev/null 2>&1")
                              .c_str()),
              0);
    const auto logged = [&] {
        std::ifstream file(log, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    };
    const bool shown = WaitUntil(5000, [&] { return logged().find("Ctrl-C") != std::string::npos; });
    std::system((screen + " -S qvltest -X quit > /dev/null 2>&1").c_str());
    ASSERT_TRUE(shown) << "the size notice did not show inside screen: " << logged();
    EXPECT_EQ(logged().find("\x1b[8;"), std::string::npos) << "a size request inside screen";
    EXPECT_EQ(logged().find("\x1bP$q"), std::string::npos) << "a question inside screen";
}

// ---- A TERM this system does not know ---------------------------------------------

// xterm-16color is not among Debian's own entries, only in ncurses-term: it
// runs as xterm, and the user is told so on the way out.
TEST(UnknownTerm, RunsAsTheEntryItsNameBeginsWith)
{
    ScratchDirectory directory;
    directory.WriteFile("QVL-02.TXT", "line 1\r\n");
    for (const std::string term : {"xterm-qvltest", "xterm-16color"}) {
        const std::string check = "infocmp " + term + " > /dev/null 2>&1";
        if (std::system(check.c_str()) == 0) continue; // known here after all
        LaunchOptions options;
        options.Program = QUIREVALE_BINARY;
        options.WorkingDirectory = directory.Path();
        options.Environment = {{"TERM", term}};
        options.CaptureStderr = true;
        PtyTerminal screen(options);
        ASSERT_TRUE(screen.WaitForText(TitlePrompt)) << term;
        screen.SendBytes(" ");
        ASSERT_TRUE(screen.WaitForText(SelectionFooter));
        screen.SendKey(Key::Escape);
        EXPECT_EQ(screen.WaitExit(), 0);
        EXPECT_EQ(screen.StandardError(), "quirevale: the terminal type \"" + term +
                                              "\" in TERM is not known to this system; the reader ran as \"xterm\"\n");
    }
}

// ---- Asking the terminal for its colours ----------------------------------------

enum class Asked { Yes, No };

struct ColourAnswerCase {
    const char* Name;
    const char* Term;
    std::vector<std::pair<std::string, std::string>> Environment;
    QueryAnswers Answers;
    Asked Question;
    bool Rgb; // the colours come as 24-bit ones; else as the entry has them
};

void PrintTo(const ColourAnswerCase& c, std::ostream* os) { *os << c.Name; }

class ColourAnswers : public ::testing::TestWithParam<ColourAnswerCase> {};

// The article window's brown in issue 2's article menu (column 15, row 6 is its frame).
constexpr int BrownColumn = 15, BrownRow = 6;

TEST_P(ColourAnswers, DecideTheColoursAndReachNeitherKeysNorScreen)
{
    const ColourAnswerCase& c = GetParam();
    ScratchDirectory directory;
    directory.WriteFile("QVL-02.TXT", NumberedIssueFile(40));
    LaunchOptions options;
    options.Program = QUIREVALE_BINARY;
    options.WorkingDirectory = directory.Path();
    options.Environment = c.Environment;
    options.Environment.emplace_back("TERM", c.Term);
    for (const char* multiplexer : {"TMUX", "STY"})
        if (std::none_of(c.Environment.begin(), c.Environment.end(),
                         [&](const auto& v) { return v.first == multiplexer; }))
            options.UnsetEnvironment.push_back(multiplexer);
    options.Answers = c.Answers;
    PtyTerminal term(options);
    ASSERT_TRUE(term.WaitForText(TitlePrompt));
    const bool asked = term.Output().find("\x1bP$qm") != std::string::npos;
    EXPECT_EQ(asked, c.Question == Asked::Yes);
    if (c.Answers == QueryAnswers::LateDirectColour) {
        // Well after the late answer: the title still waits for a key, and
        // nothing of the answer shows.
        poll(nullptr, 0, 800);
        ASSERT_TRUE(term.WaitSettled());
        EXPECT_TRUE(term.Contains(TitlePrompt)) << "the answer was taken for a key" << term.Dump();
    }
    for (const std::string leak : {"$r", "64;1", "1;2;3", "1:2:3"})
        EXPECT_FALSE(term.Contains(leak)) << "the answer shows" << term.Dump();
    // The first screen is planned while the answer is awaited: one that
    // changes the colours has it planned again, and it goes out once.
    ASSERT_TRUE(term.WaitSettled());
    const std::string output = term.Output();
    int paints = 0;
    for (std::size_t at = output.find("Press"); at != std::string::npos; at = output.find("Press", at + 1))
        ++paints;
    EXPECT_EQ(paints, 1) << "the title screen went out " << paints << " times";
    term.SendBytes("b");
    ASSERT_TRUE(term.WaitForText(IssueTwoMenu));
    ASSERT_TRUE(term.WaitSettled());
    const CellContent frame = term.Cell(BrownColumn, BrownRow);
    if (c.Rgb)
        EXPECT_EQ(frame.Back, RgbColour | 0xAA5500) << DescribeCell(frame);
    else
        EXPECT_EQ(frame.Back & RgbColour, 0) << "24-bit colour without an answer that says so: " << DescribeCell(frame);
    term.SendKey(Key::Escape);
    ASSERT_TRUE(term.WaitForText(SelectionFooter));
    term.SendKey(Key::Escape);
    EXPECT_EQ(term.WaitExit(), 0);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Terminals, ColourAnswers, ::testing::Values(
    ColourAnswerCase{"AnswersDirectColour",     "xterm",          {},                         QueryAnswers::DirectColour,     Asked::Yes, true},
    ColourAnswerCase{"TwoHundredFiftySixToo",   "xterm-256color", {},                         QueryAnswers::DirectColour,     Asked::Yes, true},
    ColourAnswerCase{"AnswersOnlyAttributes",   "xterm",          {},                         QueryAnswers::DeviceAttributes, Asked::Yes, false},
    ColourAnswerCase{"AnswersNothing",          "xterm",          {},                         QueryAnswers::None,             Asked::Yes, false},
    ColourAnswerCase{"AnswersLate",             "xterm",          {},                         QueryAnswers::LateDirectColour, Asked::Yes, false},
    ColourAnswerCase{"ColortermNeedsNoQuestion","xterm",          {{"COLORTERM", "truecolor"}}, QueryAnswers::DirectColour,   Asked::No,  true},
    ColourAnswerCase{"NoColourAsksNothing",     "xterm-256color", {{"NO_COLOR", "1"}},        QueryAnswers::DirectColour,     Asked::No,  false},
    ColourAnswerCase{"InsideTmux",              "xterm-256color", {{"TMUX", "/tmp/tmux-0/default,1,0"}}, QueryAnswers::DirectColour, Asked::No, false},
    ColourAnswerCase{"InsideGnuScreen",         "xterm-256color", {{"STY", "4242.pts-0.host"}}, QueryAnswers::DirectColour,   Asked::No,  false},
    ColourAnswerCase{"TmuxEntry",               "tmux-256color",  {},                         QueryAnswers::DirectColour,     Asked::No,  false},
    ColourAnswerCase{"LinuxName",               "linux",          {},                         QueryAnswers::DirectColour,     Asked::No,  false}
), [](const auto& test) { return std::string(test.param.Name); });
// clang-format on

// Keys typed while the answer is awaited are kept, in their order.
TEST(ColourQuestion, KeysTypedMeanwhileAreKept)
{
    ScratchDirectory directory;
    directory.WriteFile("QVL-02.TXT", NumberedIssueFile(40));
    LaunchOptions options;
    options.Program = QUIREVALE_BINARY;
    options.WorkingDirectory = directory.Path();
    options.Environment = {{"TERM", "xterm"}};
    options.Answers = QueryAnswers::LateDirectColour;
    options.LateAnswerMs = 60;
    PtyTerminal term(options);
    // Before the answer: "b" and an arrow, which opens issue 2 and moves its bar.
    term.SendBytes("b\x1b[B");
    ASSERT_TRUE(term.WaitForText(" Article Selection: 2 of 18 "));
    term.SendKey(Key::CtrlC);
    EXPECT_EQ(term.WaitExit(), 255);
}

// A way out before a slow answer came waits a moment for it: the shell that
// reads the terminal next gets none of it. So does one that comes before the
// answer was read at all (a signal while the title screen is made).
struct LateAnswerCase {
    const char* Name;
    int LateAnswerMs;
    bool SignalOnceAsked; // SIGTERM as soon as the question is out, else Ctrl-C at the title
};

class LateAnswer : public ::testing::TestWithParam<LateAnswerCase> {};

TEST_P(LateAnswer, DoesNotReachTheShell)
{
    const LateAnswerCase& c = GetParam();
    ScratchDirectory directory;
    directory.WriteFile("QVL-02.TXT", NumberedIssueFile(40));
    LaunchOptions options;
    options.Program = "/bin/sh";
    // What the terminal holds after the reader, as the shell would read it.
    options.Args = {"-c", "\"$0\"; stty -icanon -echo min 0 time 3; cat > " + directory.Path() + "/leaked",
                    QUIREVALE_BINARY};
    options.WorkingDirectory = directory.Path();
    options.Environment = {{"TERM", "xterm"}};
    options.Answers = QueryAnswers::LateDirectColour;
    options.LateAnswerMs = c.LateAnswerMs;
    PtyTerminal term(options);
    if (c.SignalOnceAsked) {
        ASSERT_TRUE(term.WaitFor([&] { return term.Output().find("\x1bP$qm") != std::string::npos; }, "the question"));
        const std::string children =
            "/proc/" + std::to_string(term.ProgramPid()) + "/task/" + std::to_string(term.ProgramPid()) + "/children";
        pid_t reader = 0;
        std::ifstream(children) >> reader;
        ASSERT_GT(reader, 0) << "the reader under the shell";
        ASSERT_EQ(kill(reader, SIGTERM), 0);
    } else {
        ASSERT_TRUE(term.WaitForText(TitlePrompt));
        term.SendKey(Key::CtrlC);
    }
    EXPECT_EQ(term.WaitExit(), 0);
    std::ifstream leaked(directory.Path() + "/leaked", std::ios::binary);
    const std::string held{std::istreambuf_iterator<char>(leaked), {}};
    EXPECT_EQ(held.find("$r"), std::string::npos) << "the shell got the answer: " << held;
    EXPECT_EQ(held.find("64;1"), std::string::npos) << "the shell got the answer: " << held;
}

INSTANTIATE_TEST_SUITE_P(ColourQuestion, LateAnswer,
                         ::testing::Values(LateAnswerCase{"AfterTheWait", 250, false},
                                           LateAnswerCase{"BeforeItWasRead", 40, true}),
                         [](const auto& test) { return std::string(test.param.Name); });

} // namespace
