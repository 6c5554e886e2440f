// The reader only ever reads: the real binary goes through a whole session
// under strace, and every call that could write, make or remove a file is
// looked at. Only the terminal may be opened for writing.
#include "terminal/pty_terminal.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace TerminalTest;

namespace {

constexpr const char* Strace = "/usr/bin/strace";
// Every call that opens, makes, changes or removes a directory entry or a file's data.
constexpr const char* WatchedCalls = "trace=open,openat,openat2,creat,truncate,ftruncate,rename,renameat,renameat2,"
                                     "unlink,unlinkat,mkdir,mkdirat,rmdir,link,linkat,symlink,symlinkat,mknod,"
                                     "mknodat,chmod,fchmod,fchmodat,chown,fchown,fchownat,lchown,utimensat,utimes";

bool IsTerminal(const std::string& path)
{
    if (path == "/dev/tty" || path == "/dev/ptmx") return true;
    const std::string pts = "/dev/pts/";
    return path.starts_with(pts) && path.size() > pts.size() &&
           path.find_first_not_of("0123456789", pts.size()) == std::string::npos;
}

// One line of strace's log: "PID NAME(ARGUMENTS) = RESULT". Other lines
// (signals, exits) give false.
bool SplitCall(const std::string& line, std::string& name, std::string& arguments)
{
    const std::size_t nameStart = line.find_first_not_of("0123456789 ");
    const std::size_t open = line.find('(', nameStart);
    const std::size_t close = line.rfind(") = ");
    if (nameStart == std::string::npos || nameStart == 0 || open == std::string::npos || close == std::string::npos ||
        close < open)
        return false;
    name = line.substr(nameStart, open - nameStart);
    arguments = line.substr(open + 1, close - open - 1);
    return name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") == std::string::npos;
}

// The path and flags of an open call's arguments: "[DIRFD, ]"PATH", FLAGS...".
bool OpenedPathAndFlags(const std::string& arguments, std::string& path, std::string& flags)
{
    const std::size_t quote = arguments.find('"');
    const std::size_t endQuote = quote == std::string::npos ? quote : arguments.find('"', quote + 1);
    if (endQuote == std::string::npos) return false;
    path = arguments.substr(quote + 1, endQuote - quote - 1);
    const std::size_t flagsStart = arguments.find_first_not_of(", ", endQuote + 1);
    if (flagsStart == std::string::npos) return false;
    flags = arguments.substr(flagsStart, arguments.find_first_of(", ", flagsStart) - flagsStart);
    return true;
}

bool OpensForWriting(const std::string& flags)
{
    for (const char* flag : {"O_WRONLY", "O_RDWR", "O_CREAT", "O_TRUNC", "O_APPEND", "O_TMPFILE"})
        if (flags.find(flag) != std::string::npos) return true;
    return false;
}

TEST(DosFilesTerminal, WholeSessionOpensNothingForWriting)
{
    if (access(Strace, X_OK) != 0) GTEST_SKIP() << Strace << " is not installed";
    ScratchDirectory logs;
    const std::string probe = "'" + std::string(Strace) + "' -qq -o /dev/null /bin/true 2>" + logs.Path() + "/probe";
    if (std::system(probe.c_str()) != 0) {
        std::ifstream why(logs.Path() + "/probe");
        std::string reason;
        std::getline(why, reason);
        GTEST_SKIP() << "strace cannot trace here (ptrace not permitted?): " << reason;
    }

    ScratchDirectory directory;
    directory.WriteFile("QVL-02.TXT", NumberedIssueFile(2100));
    directory.WriteFile("QVL-14.TXT", NumberedIssueFile(4311));
    const std::string log = logs.Path() + "/calls";
    LaunchOptions options;
    options.Program = Strace;
    options.Args = {"-f", "-qq", "-o", log, "-e", WatchedCalls, QUIREVALE_BINARY};
    options.WorkingDirectory = directory.Path();
    // In a sanitizer build: the leak check cannot run under a tracer, and
    // would end the program with an error of its own.
    options.Environment = {{"ASAN_OPTIONS", "detect_leaks=0"}};
    PtyTerminal term(options);
    ASSERT_TRUE(term.WaitForText(" Press any key when ready ", 10000));
    const auto wait = [&](const std::string& text) { ASSERT_TRUE(term.WaitForText(text, 10000)); };

    // Title, menu, issue 2's menu, an article paged through, back; issue 14's list, an article, back; out.
    term.SendBytes(" ");
    wait(" <Esc> Return to DOS ");
    term.SendBytes("b");
    wait(" Article Selection: 1 of 18 ");
    for (int i = 0; i < 6; ++i)
        term.SendKey(Key::Down);
    wait(" Article Selection: 7 of 18 ");
    term.SendKey(Key::Enter);
    wait("Esc-Return to menu");
    term.SendKey(Key::PageDown);
    term.SendKey(Key::End);
    wait("  End  ");
    term.SendKey(Key::Escape);
    wait(" Article Selection: 7 of 18 ");
    term.SendKey(Key::Escape);
    wait(" <Esc> Return to DOS ");
    term.SendBytes("n");
    wait(" <Esc> Magazine Selection Menu ");
    term.SendKey(Key::Enter);
    wait("Esc-Return to menu");
    term.SendKey(Key::Escape);
    wait(" <Esc> Magazine Selection Menu ");
    term.SendKey(Key::Escape);
    wait(" <Esc> Return to DOS ");
    term.SendKey(Key::Escape);
    ASSERT_EQ(term.WaitExit(10000), 0);

    std::ifstream calls(log);
    ASSERT_TRUE(calls) << "no strace log at " << log;
    int issueOpens = 0;
    std::vector<std::string> offences;
    for (std::string line; std::getline(calls, line);) {
        std::string name, arguments;
        if (!SplitCall(line, name, arguments)) continue; // signals, the exit
        if (name == "open" || name == "openat" || name == "openat2") {
            std::string path, flags;
            if (!OpenedPathAndFlags(arguments, path, flags)) {
                offences.push_back("unreadable: " + line);
                continue;
            }
            if (path == "QVL-02.TXT" || path == "QVL-14.TXT") ++issueOpens;
            if (OpensForWriting(flags) && !IsTerminal(path)) offences.push_back(line);
        } else {
            offences.push_back(line); // whatever it is, the reader has no business with it
        }
    }
    EXPECT_GE(issueOpens, 2) << "the trace saw the issue files opened";
    for (const std::string& offence : offences)
        ADD_FAILURE() << "writes to disk: " << offence;
}

} // namespace
