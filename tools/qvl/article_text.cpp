#include "tools/qvl/article_text.h"

#include "app/article_loader.h"
#include "app/reader.h"
#include "platform/batch/batch_host.h"
#include "platform/pc/console.h"
#include "toolkit/cursor_control.h"
#include "toolkit/screen_writing.h"
#include "tools/qvl/issue_files.h"
#include "tools/qvl/text_output.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <string_view>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Set by StartLoaderMachine and not cleared here, so later loads go on with the same machine.
bool MachineStarted = false;

std::string PlaceInWords(FailPlace place)
{
    switch (place.Segment) {
    case PlaceOpen: return "while opening it";
    case PlaceRead: return "while reading line " + std::to_string(place.Offset);
    case PlaceClose: return "while closing it";
    default: return "";
    }
}

std::string CurrentFolder()
{
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    return error ? std::string(".") : folder.string();
}

} // namespace

void StartLoaderMachine()
{
    ResetBatchHost();
    StartServices();
    MachineStarted = true;
}

std::string RunTimeErrorInWords(const RunTimeError& error, std::string_view message, const std::string& file)
{
    std::string words = file + ": " + DosErrorText(error.Number);
    const std::string place = PlaceInWords(error.Place);
    if (!place.empty()) words += " " + place;
    if (const std::string kind = NonRegularKind(file); !kind.empty())
        words += ", as it is " + kind + ", not a regular file";
    const std::size_t end = message.find('\n');
    words += " (the reader stops with \"" + std::string(message.substr(0, end)) + "\")";
    return words;
}

namespace {

std::string PresentNameOf(const IssueContents& issue)
{
    const std::optional<std::string> name = PresentFileName(issue);
    if (!name)
        throw CommandFailure{"issue " + std::to_string(issue.Number) + ": no file " + std::string(issue.FileName) +
                             " (in any case) in " + CurrentFolder()};
    if (!MachineStarted) StartLoaderMachine();
    return *name;
}

[[noreturn]] void FailAsTheReaderStops(const BatchExit& exit, std::size_t outputBefore, const std::string& name)
{
    if (!exit.Error) throw CommandFailure{name + ": the reader stops with exit status " + std::to_string(exit.Code)};
    throw CommandFailure{RunTimeErrorInWords(*exit.Error, std::string_view(BatchOutput()).substr(outputBefore), name)};
}

// The last line of the file the loaders read for any entry of Issue.
int LastLineRead(const IssueContents& issue)
{
    int last = 0;
    for (const ArticleEntry& entry : issue.Entries) {
        if (entry.Kind == ArticleKind::Composite) {
            int copied = 0;
            ForEachStretchRead(*entry.Composite, [&](int first, int end) {
                const int room = MaxArticleLines - copied;
                const int count = std::min(end - first + 1, std::max(room, 0));
                copied += count;
                last = std::max(last, count > 0 ? first + count - 1 : first - 1);
            });
            continue;
        }
        const int count = std::min(std::max(entry.Range.Last - entry.Range.First + 1, 0), int{MaxArticleLines});
        last = std::max(last, entry.Range.First - 1 + count);
    }
    return last;
}

// Room for at least Size bytes in Text, the first Kept of them kept; not
// cleared, as a read fills it.
void MakeRoom(IssueText& text, std::size_t size, std::size_t kept)
{
    if (text.RoomSize >= size) return;
    const std::size_t grown = std::max({size, 2 * text.RoomSize, std::size_t{256 * 1024}});
    std::unique_ptr<char[]> room(new char[grown]);
    if (kept > 0) std::memcpy(room.get(), text.Room.get(), kept);
    text.Room = std::move(room);
    text.RoomSize = grown;
}

// The whole of an open file, read into the text's room, which is kept for
// the next file: mapping a file this size costs more in setting up and
// tearing down than the copy; false on a read error.
bool ReadWhole(int descriptor, IssueText& text)
{
    text.Bytes = {};
    struct stat info;
    if (fstat(descriptor, &info) != 0) return false;
    const auto size = static_cast<std::size_t>(info.st_size);
    if (size == 0) return true;
    MakeRoom(text, size + 1, 0);
    std::size_t got = 0;
    // A regular file is read up to the size it had when opened, as a mapping of it would be.
    while (!(S_ISREG(info.st_mode) && got == size)) {
        if (got == text.RoomSize) MakeRoom(text, got + 1, got);
        const ssize_t n = read(descriptor, text.Room.get() + got, text.RoomSize - got);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        got += static_cast<std::size_t>(n);
    }
    text.Bytes = std::string_view(text.Room.get(), got);
    return true;
}

// Lines 1..Last of Bytes as ReadTextLine reads them into the line buffer:
// each up to a CR (an LF right after it belongs to it), cut to the buffer's
// length; a Ctrl-Z or the end ends the text, and every line after it is empty.
void SplitLines(int last, IssueText& text)
{
    const std::string_view bytes = text.Bytes;
    if (bytes.empty()) return;
    const std::string_view shown = bytes.substr(0, std::min(bytes.find('\x1A'), bytes.size()));
    // Room for every line at once, cut to those there are at the end.
    text.Starts.resize(static_cast<std::size_t>(std::max(last, 0)));
    text.Lengths.resize(text.Starts.size());
    std::uint32_t* starts = text.Starts.data();
    std::uint8_t* lengths = text.Lengths.data();
    std::size_t at = 0;
    int n = 0; // lines ended
    const auto endLine = [&](std::size_t end) {
        starts[n] = static_cast<std::uint32_t>(at);
        lengths[n] = static_cast<std::uint8_t>(std::min(end - at, ArticleLineLength));
        ++n;
    };
    // The CRs sixteen bytes at a time: a search for each line's own would
    // cost a call per line.
    for (std::size_t block = 0; block < shown.size() && n < last; block += 16) {
        std::uint32_t crs = 0;
        if (block + 16 <= shown.size()) {
            Bytes16 v;
            std::memcpy(&v, shown.data() + block, 16);
            crs = NonZeroPlaces(v == '\r');
        } else {
            for (std::size_t k = block; k < shown.size(); ++k)
                crs |= static_cast<std::uint32_t>(shown[k] == '\r') << (k - block);
        }
        for (; crs != 0 && n < last; crs &= crs - 1) {
            const std::size_t cr = block + static_cast<std::size_t>(__builtin_ctz(crs));
            endLine(cr);
            at = cr + 1;
            if (at < shown.size() && bytes[at] == '\n') ++at;
        }
    }
    if (n < last) endLine(shown.size());
    text.Starts.resize(static_cast<std::size_t>(n));
    text.Lengths.resize(static_cast<std::size_t>(n));
}

} // namespace

void SplitIssueText(const IssueContents& issue, IssueText& text)
{
    text.Starts.clear();
    text.Lengths.clear();
    SplitLines(LastLineRead(issue), text);
}

void ReadIssueText(const IssueContents& issue, IssueText& text, bool split)
{
    ReadIssueText(issue, PresentNameOf(issue), text, split);
}

void ReadIssueText(const IssueContents& issue, const std::string& name, IssueText& text, bool split)
{
    if (!MachineStarted) StartLoaderMachine();
    const std::size_t outputBefore = BatchOutput().size();
    const int last = LastLineRead(issue);
    text.Starts.clear();
    text.Lengths.clear();
    try {
        // Opened by the reader's own text file, bound as the article menus
        // bind it, so that what it refuses is refused alike; then read at once.
        BindTextFile(IssueFile, issue.FileName);
        OpenTextFile(IssueFile);
        if (ReadWhole(IssueFile.Descriptor, text)) {
            if (split) SplitLines(last, text);
        } else {
            // A read that fails fails again line by line, where the reader's own words say where.
            OpenTextFile(IssueFile);
            ArticleLine line;
            for (int n = 1; n <= last && !IssueFile.TextEnded; ++n)
                ReadTextLine(IssueFile, line);
        }
        CloseTextFile(IssueFile);
    } catch (const BatchExit& exit) {
        FailAsTheReaderStops(exit, outputBefore, name);
    }
}

std::vector<std::string> ArticleTextOf(const IssueText& text, const IssueContents& issue, int entry)
{
    const ArticleEntry& article = issue.Entries[static_cast<std::size_t>(entry - 1)];
    std::vector<std::string> lines;
    ForEachArticleLine(article, [&](int n) { lines.emplace_back(text.Line(n)); });
    const bool fill = article.Kind == ArticleKind::Plain || article.Composite->FillUp;
    if (fill && lines.size() < static_cast<std::size_t>(MinArticleLines))
        lines.resize(static_cast<std::size_t>(MinArticleLines));
    return lines;
}

std::vector<std::string> LoadArticleText(const IssueContents& issue, int entry)
{
    const std::string name = PresentNameOf(issue);

    const ArticleEntry& article = issue.Entries[entry - 1];
    const std::size_t outputBefore = BatchOutput().size();
    try {
        // As the article menu does: bound to the contents' name, opened in any case.
        BindTextFile(IssueFile, issue.FileName);
        if (article.Kind == ArticleKind::Composite)
            LoadCompositeArticle(*article.Composite);
        else
            LoadArticle(article.Range.First, article.Range.Last);
    } catch (const BatchExit& exit) {
        FailAsTheReaderStops(exit, outputBefore, name);
    }

    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(ArticleLineCount));
    for (int slot = 1; slot <= ArticleLineCount; ++slot)
        lines.emplace_back(ArticleLines[slot].View());
    return lines;
}

int ReadCommand(const ParsedArguments& arguments, std::ostream& out)
{
    const IssueContents& issue = IssueFromArgument(arguments.Operands.at(0));
    const int entry = EntryFromArgument(issue, arguments.Operands.at(1));
    // The whole article is loaded before the first line is printed, so a load that fails prints no
    // part of it.
    for (const std::string& line : LoadArticleText(issue, entry))
        out << Utf8FromCp437(line) << '\n';
    return 0;
}
