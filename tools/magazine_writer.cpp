// The sample magazine's writer. An issue file is first planned line by line
// from the contents tables (which entry reads which line); then each plain
// article, each stretch of a composite article and each gap that nobody reads
// is written into its own lines.
#include "tools/magazine_writer.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/issues/all_issues.h"
#include "app/issues/issue_themes.h"
#include "tools/magazine_plan.h"
#include "tools/magazine_text.h"
#include "tools/sample_articles.h"

namespace {

constexpr std::string_view LineEnd = "\r\n";
constexpr char EndOfText = 26; // Ctrl-Z

// Lays an article's text over the lines it owns, flowing past lines other entries own within its
// range. The text is built first, run by run, each sized to the room it has in the file, and then
// dealt out in order.
void WritePlainArticle(const IssueContents& issue, std::size_t entry, const std::vector<LineOwner>& owners,
                       std::vector<std::string>& file)
{
    const ArticleEntry& article = issue.Entries[entry];
    auto owns = [&](int line) {
        return owners[static_cast<std::size_t>(line)].Use == LineUse::Plain &&
               owners[static_cast<std::size_t>(line)].Entry == entry;
    };
    // Lines at the end of the range that went to other entries are dropped, so last is the final
    // line this article writes. With none left there is nothing to write.
    int last = article.Range.Last;
    while (last >= article.Range.First && !owns(last))
        --last;
    if (last < article.Range.First) return;

    ArticleWriter writer = StartWriter(issue, entry);
    Lines tail;
    if (last - article.Range.First + 1 >= 12) {
        const std::string closing = ClosingLine(writer);
        if (!closing.empty()) tail.push_back(closing);
    }
    if (last < article.Range.Last) {
        // The rest of this range is another article, which this one leads into.
        const LineOwner& next = owners[static_cast<std::size_t>(last + 1)];
        tail.push_back(Centred("(Read on: the " + std::string(issue.Entries[next.Entry].Title) + " follows.)"));
    }

    // The article's first line is always its own: only a range that starts
    // later takes lines over, and a shared run never includes a first line.
    Lines text{Centred(article.Title), Centred(Byline(writer)), ""};
    const std::size_t header = text.size();
    for (int line = article.Range.First; line <= last;) {
        if (!owns(line)) {
            ++line;
            continue;
        }
        int end = line;
        while (end + 1 <= last && owns(end + 1))
            ++end;
        // The header lines are already in text and use up part of the first run. For a range 10 to
        // 40 owning 10 to 24 and 30 to 40, the rooms are 15 - 3 = 12 and then 11.
        int room = end - line + 1 - (line == article.Range.First ? static_cast<int>(header) : 0);
        if (end < last) {
            FillThenBlank(text, writer, room); // a piece of another article follows
        } else if (tail.empty()) {
            Fill(text, writer, room);
        } else {
            // The tail has to end on the last owned line, so its lines come off the room: with 11
            // lines and a tail of 2, nine are filled first.
            FillThenBlank(text, writer, room - static_cast<int>(tail.size()));
            text.insert(text.end(), tail.begin(), tail.end());
        }
        line = end + 1;
    }

    // next moves only on an owned line, so the text skips other entries' runs without losing a
    // line; owned lines beyond its end stay empty.
    std::size_t next = 0;
    for (int line = article.Range.First; line <= last; ++line)
        if (owns(line) && next < text.size()) file[static_cast<std::size_t>(line)] = text[next++];
}

// Writes each owned run of a composite's stretches separately. One writer serves them all, so its
// state carries from run to run in the order the stretches are read.
void WriteComposite(const IssueContents& issue, std::size_t entry, const std::vector<LineOwner>& owners,
                    std::vector<std::string>& file)
{
    const ArticleEntry& article = issue.Entries[entry];
    ArticleWriter writer = StartWriter(issue, entry);
    auto owns = [&](int line) {
        return owners[static_cast<std::size_t>(line)].Use == LineUse::Composite &&
               owners[static_cast<std::size_t>(line)].Entry == entry;
    };
    auto insidePlain = [&](int line) {
        for (const ArticleEntry& other : issue.Entries)
            if (other.Kind == ArticleKind::Plain && other.Range.First <= line && line <= other.Range.Last) return true;
        return false;
    };

    bool headed = false;
    for (const Stretch& stretch : StretchesRead(*article.Composite)) {
        for (int line = stretch.First; line <= stretch.Last;) {
            if (!owns(line)) {
                ++line;
                continue;
            }
            int end = line;
            while (end + 1 <= stretch.Last && owns(end + 1))
                ++end;
            // The article's heading opens its first stretch of its own; a
            // stretch inside another article's text goes without.
            Lines run;
            // A run under four lines gets no heading, and headed stays false, so a later run that
            // is long enough can still take it.
            const bool heading = !headed && !insidePlain(line) && end - line + 1 >= 4;
            if (heading) {
                run.push_back(Centred(writer.Kind == TextKind::Shorts
                                          ? "Selected Shorts from Quirevale #" + std::to_string(issue.Number)
                                          : std::string(article.Title)));
                headed = true;
            }
            if (!heading && writer.Blocks == 0) writer.Blocks = 1; // the panel belongs under the heading only
            // The run must come out at end - line + 1 lines, heading included, because the copy
            // below indexes it for each of them.
            FillThenBlank(run, writer, end - line + 1 - static_cast<int>(run.size()));
            for (int l = line; l <= end; ++l)
                file[static_cast<std::size_t>(l)] = run[static_cast<std::size_t>(l - line)];
            line = end + 1;
        }
    }
}

// Length must be at least 1. Five lines give blank, rule, mark, rule, blank; four give rule,
// blank, mark, rule; one or two hold only the mark, at index 0 or 1.
Lines Separator(const IssueContents& issue, int length, bool topOfFile)
{
    Lines lines(static_cast<std::size_t>(length));
    if (length >= 5) {
        lines[1] = Rule('=');
        lines[static_cast<std::size_t>(length - 2)] = Rule('=');
    } else if (length >= 3) {
        lines[0] = Rule('-');
        lines[static_cast<std::size_t>(length - 1)] = Rule('-');
    }
    // Converted before centring, since Centred counts bytes and each dot takes two in UTF-8.
    const std::string mark = topOfFile ? ToCp437("QUIREVALE  ·  Issue " + std::to_string(issue.Number) + "  ·  " +
                                                 std::string(IssueThemes[issue.Number - 1u]))
                                       : "* * *";
    lines[static_cast<std::size_t>(length / 2)] = Centred(mark);
    return lines;
}

void WriteSeparators(const IssueContents& issue, const std::vector<LineOwner>& owners, std::vector<std::string>& file)
{
    const int lastLine = static_cast<int>(owners.size()) - 1;
    for (int line = 1; line <= lastLine;) {
        if (owners[static_cast<std::size_t>(line)].Use != LineUse::Unread) {
            ++line;
            continue;
        }
        int end = line;
        while (end + 1 <= lastLine && owners[static_cast<std::size_t>(end + 1)].Use == LineUse::Unread)
            ++end;
        const Lines gap = Separator(issue, end - line + 1, line == 1);
        for (int l = line; l <= end; ++l)
            file[static_cast<std::size_t>(l)] = gap[static_cast<std::size_t>(l - line)];
        line = end + 1;
    }
}

} // namespace

std::string SampleIssueText(const IssueContents& issue)
{
    const std::vector<LineOwner> owners = PlanLines(issue);
    // As long as owners, so a line number indexes both and slot 0 stays unused. Articles write
    // only lines their own entry owns and separators only unread ones, so none overwrites
    // another's lines.
    std::vector<std::string> file(owners.size());
    for (std::size_t k = 0; k < issue.Entries.size(); ++k) {
        if (issue.Entries[k].Kind == ArticleKind::Plain)
            WritePlainArticle(issue, k, owners, file);
        else
            WriteComposite(issue, k, owners, file);
    }
    WriteSeparators(issue, owners, file);

    std::string text;
    for (std::size_t line = 1; line < file.size(); ++line) {
        text += file[line];
        text += LineEnd;
    }
    text += EndOfText;
    return text;
}

namespace {

// Folds only A to Z. The four-iterator equal also compares lengths, so a name that is merely a
// prefix does not match.
bool SameNameInAnyCase(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

// Where Issue's file goes: its own name, or a name already there that
// matches it in another case.
std::filesystem::path IssueFileTarget(const std::filesystem::path& directory, std::string_view fileName)
{
    const std::filesystem::path exact = directory / std::string(fileName);
    std::error_code ignored;
    // The exact name goes first. A check that fails counts as absent and falls through to the
    // scan, where the first match in sorted order wins.
    if (std::filesystem::exists(exact, ignored)) return exact;
    for (const std::filesystem::path& present : IssueFilesIn(directory))
        if (SameNameInAnyCase(present.filename().string(), fileName)) return present;
    return exact;
}

} // namespace

std::vector<std::filesystem::path> IssueFilesIn(const std::filesystem::path& directory)
{
    std::vector<std::filesystem::path> found;
    std::error_code error;
    // A directory that cannot be opened sets error and ends the loop before its first pass; an
    // error while stepping ends it with the names found so far.
    for (std::filesystem::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        for (int issue = 1; issue <= IssueCount; ++issue)
            if (SameNameInAnyCase(name, ContentsOfIssue(issue).FileName)) found.push_back(it->path());
    }
    std::sort(found.begin(), found.end());
    return found;
}

// Stops at the first failure, leaving the issues already written in place.
bool WriteSampleMagazine(const std::filesystem::path& directory)
{
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error) return false;
    for (int issue = 1; issue <= IssueCount; ++issue) {
        const IssueContents& contents = ContentsOfIssue(issue);
        // Binary mode keeps the CRLFs as they are on platforms that translate line ends; trunc
        // drops what is left of a longer old file.
        std::ofstream out(IssueFileTarget(directory, contents.FileName), std::ios::binary | std::ios::trunc);
        const std::string text = SampleIssueText(contents);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Closing flushes the buffer, so a write that fails only then, as on a full disk, still
        // shows in the test below.
        out.close();
        if (!out) return false;
    }
    return true;
}
