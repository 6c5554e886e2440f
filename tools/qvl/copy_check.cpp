#include "tools/qvl/copy_check.h"

#include "app/issues/all_issues.h"
#include "platform/batch/batch_host.h"
#include "platform/pc/dos_files.h"
#include "tools/qvl/article_text.h"
#include "tools/qvl/contents_listing.h"
#include "tools/qvl/issue_files.h"
#include "tools/qvl/text_output.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char CarriageReturn = 13;
constexpr char LineFeed = 10;
constexpr char CtrlZ = 26;

TextFile ProbeFile;

// Large blocks keep a file of gigabytes quick to go through; the block is
// all the memory a file of any size takes.
std::array<char, 64 * 1024> Block;

// The reader's own open, reads of Lines lines and close; its run-time error
// message, if any. Like the reader, it reads on past the end of the text
// (empty lines, no disk access), so that a failing close names the line the
// reader's would.
std::string ReaderStopOnReading(const std::string& name, int lines)
{
    StartLoaderMachine();
    try {
        BindTextFile(ProbeFile, name);
        OpenTextFile(ProbeFile);
        String255 line;
        for (int n = 0; n < lines; ++n)
            ReadTextLine(ProbeFile, line);
        CloseTextFile(ProbeFile);
    } catch (const BatchExit&) {
        std::string message = BatchOutput();
        while (!message.empty() && message.back() == '\n')
            message.pop_back();
        return message;
    }
    return "";
}

// Splits the text as the reader does, a block at a time: it ends at the
// first Ctrl-Z, a CR ends a line and takes an LF right after it along.
class LineCounter {
  public:
    // Results are written straight into the caller's check, which must outlive the counter. Blocks
    // have to be added in file order, followed by one call of Finish.
    explicit LineCounter(IssueCheck& check) : check_(check) {}

    void Add(const char* block, std::size_t size)
    {
        // Until a Ctrl-Z turns up, each block is searched for one and counted up to it. After that
        // the bytes matter only as possible text behind the end, and no more lines are counted.
        if (textEnd_ < 0) {
            const auto* ctrlZ = static_cast<const char*>(std::memchr(block, CtrlZ, size));
            const std::size_t textSize = ctrlZ != nullptr ? static_cast<std::size_t>(ctrlZ - block) : size;
            CountText(block, textSize);
            if (ctrlZ != nullptr) {
                // offset_ still holds the block's start here, as it is advanced at the end of Add.
                // A Ctrl-Z at index 100 after 65536 earlier bytes gives 65636.
                textEnd_ = offset_ + static_cast<long long>(textSize);
                LookForTextAfterEnd(ctrlZ + 1, size - textSize - 1);
            }
        } else {
            LookForTextAfterEnd(block, size);
        }
        offset_ += static_cast<long long>(size);
    }

    void Finish()
    {
        // Text after the last CR is one more line: "A", CR, "B" has one CR and counts two lines.
        check_.Lines = check_.CarriageReturns + (lineOpen_ ? 1 : 0);
        if (textEnd_ < 0 || !textFollows_) return;
        // A Ctrl-Z right after a finished line stands in the next one. For the five bytes "A", CR,
        // Ctrl-Z, "X", "Y", Lines is 1, EarlyEndLine 2 and UnreadBytes 5 - 2 - 1 = 2.
        check_.EarlyEndLine = lineOpen_ ? check_.Lines : check_.Lines + 1;
        check_.UnreadBytes = offset_ - textEnd_ - 1;
    }

    long long Offset() const { return offset_; }
    bool TextEnded() const { return textEnd_ >= 0; }

  private:
    void CountText(const char* text, std::size_t size)
    {
        // A Ctrl-Z at the start of a block leaves no text to count. Going on would read before the
        // block and lose the last byte remembered from the block before.
        if (size == 0) return;
        const char* end = text + size;
        for (const char* cr = text; (cr = static_cast<const char*>(std::memchr(cr, CarriageReturn, end - cr))); ++cr)
            ++check_.CarriageReturns;
        // An LF at the start of a block is compared with the last byte of the previous one, so a
        // CR LF pair split between two reads is not taken for a bare LF.
        for (const char* lf = text; (lf = static_cast<const char*>(std::memchr(lf, LineFeed, end - lf))); ++lf)
            if ((lf == text ? last_ : lf[-1]) != CarriageReturn) ++check_.BareLineFeeds;
        // Has to be read before last_ is overwritten: in a one-byte block the byte before the last
        // is still the previous block's.
        const char before = size > 1 ? end[-2] : last_;
        last_ = end[-1];
        // The line is closed after a CR or a CR LF pair. A bare LF leaves it open, since the
        // reader treats that as text.
        lineOpen_ = last_ != CarriageReturn && !(last_ == LineFeed && before == CarriageReturn);
    }

    // Ctrl-Zs after the end are padding; any other byte there is text the reader never shows.
    void LookForTextAfterEnd(const char* bytes, std::size_t size)
    {
        // Once other text has been found the answer cannot change, so later blocks are not
        // scanned.
        if (!textFollows_) textFollows_ = std::any_of(bytes, bytes + size, [](char c) { return c != CtrlZ; });
    }

    IssueCheck& check_;
    long long offset_ = 0;
    long long textEnd_ = -1; // where the first Ctrl-Z is; -1 while the text goes on
    bool textFollows_ = false;
    bool lineOpen_ = false;
    char last_ = 0; // the text's last byte so far
};

void NoteReadError(IssueCheck& check, const LineCounter& counter, const char* reason)
{
    check.ReadError = reason;
    check.ReadErrorAt = counter.Offset();
    check.ReadErrorLine = counter.TextEnded() ? 0 : check.CarriageReturns + 1;
}

// Reads the file through to its end, counting as it goes.
void CountLines(const std::string& name, IssueCheck& check)
{
    LineCounter counter(check);
    // Non-blocking, so that a FIFO put there since the reader's open cannot hang it.
    const int descriptor = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) return NoteReadError(check, counter, std::strerror(errno));
    struct stat info;
    if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(descriptor);
        return NoteReadError(check, counter, "no longer a regular file");
    }
    fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    posix_fadvise(descriptor, 0, 0, POSIX_FADV_SEQUENTIAL);
    for (;;) {
        const ssize_t got = read(descriptor, Block.data(), Block.size());
        if (got > 0) {
            counter.Add(Block.data(), static_cast<std::size_t>(got));
            continue;
        }
        if (got == 0) break;
        if (errno == EINTR) continue;
        NoteReadError(check, counter, std::strerror(errno));
        break;
    }
    if (close(descriptor) != 0 && errno != EINTR) check.CloseError = std::strerror(errno);
    counter.Finish();
}

// The system's reason when the reader's open of a regular file fails.
std::string OpenError(const std::string& name)
{
    const int descriptor = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) return std::strerror(errno);
    close(descriptor);
    return "";
}

bool StopsAtTheClose(const std::string& stop) { return stop.find(" at 0003:") != std::string::npos; }

std::string IssueNames(const std::vector<int>& issues)
{
    return (issues.size() == 1 ? "issue " : "issues ") + NumberList(issues);
}

std::string LinesLacked(long long first, long long last)
{
    if (first == last) return "lacks line " + std::to_string(first);
    return "lacks lines " + std::to_string(first) + "-" + std::to_string(last);
}

} // namespace

bool IssueCheck::ReadsCompletely() const
{
    // Other names and an early Ctrl-Z do not count against the copy by themselves; a Ctrl-Z
    // matters once it leaves fewer lines than the contents read. Bare LFs fail the file even when
    // it has enough lines, because they join lines and shift the numbering.
    return Name && NotRegular.empty() && ReaderStop.empty() && ReadError.empty() && Lines >= HighestRead &&
           BareLineFeeds == 0;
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
    check.ReaderStop = ReaderStopOnReading(*check.Name, 0);
    if (!check.NotRegular.empty()) return check;
    if (!check.ReaderStop.empty() && !StopsAtTheClose(check.ReaderStop)) {
        check.OpenError = OpenError(*check.Name);
        return check;
    }

    CountLines(*check.Name, check);
    if (!check.ReadError.empty() || !check.ReaderStop.empty()) {
        // Whether the reader comes to the failing read, and how it stops
        // there; or where, after its last line, its close fails.
        check.ReaderStop = ReaderStopOnReading(*check.Name, check.HighestRead);
        if (!check.ReadError.empty()) return check;
    }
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
    if (!check.OpenError.empty()) findings.push_back("the open fails: " + check.OpenError);
    if (!check.ReadError.empty())
        findings.push_back("a read fails at byte " + std::to_string(check.ReadErrorAt) +
                           (check.ReadErrorLine > 0 ? ", in line " + std::to_string(check.ReadErrorLine) : "") + ": " +
                           check.ReadError);
    if (!check.CloseError.empty()) findings.push_back("the close fails: " + check.CloseError);
    if (!check.ReaderStop.empty()) findings.push_back("the reader stops with \"" + check.ReaderStop + "\"");
    // The counts of a file not read through say nothing about its whole text.
    const bool readThrough = check.ReadError.empty();
    if (readThrough && check.BareLineFeeds > 0 && check.CarriageReturns == 0)
        findings.push_back("LF line ends only: the reader sees one long line");
    else if (readThrough && check.BareLineFeeds > 0)
        findings.push_back(std::to_string(check.BareLineFeeds) + " bare LF line end" +
                           (check.BareLineFeeds == 1 ? "" : "s") + ": the reader joins those lines");
    if (readThrough && check.EarlyEndLine > 0)
        findings.push_back("a Ctrl-Z in line " + std::to_string(check.EarlyEndLine) + " ends the text; " +
                           std::to_string(check.UnreadBytes) + " bytes after it are never read");
    if (readThrough && check.ReaderStop.empty() && check.Lines < check.HighestRead)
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
        // A file whose only fault is its close was read through and counted.
        const bool counted =
            check.Name && check.ReadError.empty() && (check.ReaderStop.empty() || !check.CloseError.empty());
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
