#include "tools/qvl/copy_check.h"

#include "app/issues/all_issues.h"
#include "platform/dos_files.h"
#include "platform/headless_host.h"
#include "tools/qvl/article_text.h"
#include "tools/qvl/contents_listing.h"
#include "tools/qvl/issue_files.h"
#include "tools/qvl/text_output.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace {

constexpr char CarriageReturn = 13;
constexpr char LineFeed = 10;
constexpr char CtrlZ = 26;

TextFile ProbeFile;

// The reader's own open and close; its run-time error message, if any.
std::string ReaderStopOnOpen(const std::string& name)
{
    StartLoaderMachine();
    try {
        BindTextFile(ProbeFile, name);
        OpenTextFile(ProbeFile);
        CloseTextFile(ProbeFile);
    } catch (const ProgramExit&) {
        std::string message = CapturedOutput();
        while (!message.empty() && message.back() == '\n')
            message.pop_back();
        return message;
    }
    return "";
}

// Splits the text as the reader does: it ends at the first Ctrl-Z, a CR ends
// a line and takes an LF right after it along.
void CountLines(const std::string& bytes, IssueCheck& check)
{
    const std::size_t textEnd = std::min(bytes.find(CtrlZ), bytes.size());
    bool lineOpen = false;
    for (std::size_t i = 0; i < textEnd; ++i) {
        if (bytes[i] == CarriageReturn) {
            ++check.Lines;
            ++check.CarriageReturns;
            lineOpen = false;
            if (i + 1 < textEnd && bytes[i + 1] == LineFeed) ++i;
            continue;
        }
        if (bytes[i] == LineFeed) ++check.BareLineFeeds;
        lineOpen = true;
    }
    if (lineOpen) ++check.Lines;
    if (textEnd == bytes.size()) return;
    const bool textFollows = std::any_of(bytes.begin() + static_cast<std::ptrdiff_t>(textEnd), bytes.end(),
                                         [](char c) { return c != CtrlZ; });
    if (!textFollows) return;
    check.EarlyEndLine = lineOpen ? check.Lines : check.Lines + 1;
    check.UnreadBytes = static_cast<long long>(bytes.size() - textEnd - 1);
}

std::string IssueNames(const std::vector<int>& issues)
{
    return (issues.size() == 1 ? "issue " : "issues ") + NumberList(issues);
}

std::string LinesLacked(int first, int last)
{
    if (first == last) return "lacks line " + std::to_string(first);
    return "lacks lines " + std::to_string(first) + "-" + std::to_string(last);
}

} // namespace

bool IssueCheck::ReadsCompletely() const
{
    return Name && NotRegular.empty() && ReaderStop.empty() && Lines >= HighestRead && BareLineFeeds == 0;
}

IssueCheck CheckIssue(const IssueContents& issue)
{
    IssueCheck check;
    check.Issue = issue.Number;
    check.HighestRead = HighestLineRead(issue);
    check.Name = PresentFileName(issue);
    if (!check.Name) return check;
    for (const std::string& name : NamesMatching(issue.FileName))
        if (name != *check.Name) check.OtherNames.push_back(name);
    check.NotRegular = NonRegularKind(*check.Name);
    check.ReaderStop = ReaderStopOnOpen(*check.Name);
    if (!check.NotRegular.empty() || !check.ReaderStop.empty()) return check;

    std::ifstream in(*check.Name, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CountLines(bytes, check);
    for (int entry = 1; entry <= static_cast<int>(issue.Entries.size()); ++entry)
        for (const FileStretch& stretch : DescribeEntry(issue, entry).Stretches)
            if (stretch.Last > check.Lines) {
                check.ShortEntries.push_back(entry);
                break;
            }
    return check;
}

std::string Findings(const IssueCheck& check)
{
    const IssueContents& issue = ContentsOfIssue(check.Issue);
    if (!check.Name) return "missing: no " + std::string(issue.FileName) + " in any case";
    std::vector<std::string> findings;
    if (!check.NotRegular.empty()) findings.push_back(check.NotRegular + ", not a regular file");
    if (!check.ReaderStop.empty()) findings.push_back("the reader stops with \"" + check.ReaderStop + "\"");
    if (check.BareLineFeeds > 0 && check.CarriageReturns == 0)
        findings.push_back("LF line ends only: the reader sees one long line");
    else if (check.BareLineFeeds > 0)
        findings.push_back(std::to_string(check.BareLineFeeds) + " bare LF line end" +
                           (check.BareLineFeeds == 1 ? "" : "s") + ": the reader joins those lines");
    if (check.EarlyEndLine > 0)
        findings.push_back("a Ctrl-Z in line " + std::to_string(check.EarlyEndLine) + " ends the text; " +
                           std::to_string(check.UnreadBytes) + " bytes after it are never read");
    if (check.ReaderStop.empty() && check.Lines < check.HighestRead)
        findings.push_back(LinesLacked(check.Lines + 1, check.HighestRead) + ": " +
                           (check.ShortEntries.size() == 1 ? "entry " : "entries ") + NumberList(check.ShortEntries) +
                           " come" + (check.ShortEntries.size() == 1 ? "s" : "") + " out short or empty");
    for (const std::string& other : check.OtherNames)
        findings.push_back("also there as " + other + ", which the reader does not open");
    if (findings.empty()) return "ok";
    std::string joined;
    for (const std::string& finding : findings)
        joined += (joined.empty() ? "" : "; ") + finding;
    return joined;
}

int CheckCommand(const ParsedArguments&, std::ostream& out)
{
    std::vector<IssueCheck> checks;
    std::size_t nameWidth = 4;
    for (int issue = 1; issue <= IssueCount; ++issue) {
        checks.push_back(CheckIssue(ContentsOfIssue(issue)));
        if (checks.back().Name) nameWidth = std::max(nameWidth, ShownWidth(*checks.back().Name));
    }

    out << "issue  " << PadRight("file", nameWidth) << "  lines  read to  state\n";
    std::vector<int> incomplete;
    for (const IssueCheck& check : checks) {
        const bool counted = check.Name && check.ReaderStop.empty();
        out << PadLeft(std::to_string(check.Issue), 5) << "  " << PadRight(check.Name.value_or("-"), nameWidth) << "  "
            << PadLeft(counted ? std::to_string(check.Lines) : "-", 5) << "  "
            << PadLeft(std::to_string(check.HighestRead), 7) << "  " << Findings(check) << "\n";
        if (!check.ReadsCompletely()) incomplete.push_back(check.Issue);
    }
    if (incomplete.empty()) {
        out << "The copy reads completely: every issue file is there and holds every line its contents read.\n";
        return 0;
    }
    out << "The copy is incomplete: " << IssueNames(incomplete) << " do" << (incomplete.size() == 1 ? "es" : "")
        << " not read completely.\n";
    return 1;
}
