/*
 * Runs programs in a child process, reporting their output, ending and peak memory, and gives the
 * qvl tests issue folders, text conversions and a JSON check. RunQvl goes through RunProgram,
 * which keeps the output in files of a TempFolder until they are read back. SampleMagazine fills
 * one shared folder that lasts until the test program ends, and CopySampleMagazine copies from it.
 * ReaderBuffer works on the reader's global state.
 */
#include "tools/qvl_fixture.h"

#include "app/article_loader.h"
#include "app/issues/all_issues.h"
#include "app/reader.h"
#include "platform/batch/batch_host.h"
#include "platform/charsets/cp437.h"
#include "platform/charsets/utf8.h"
#include "support/issue_fixture.h"
#include "tools/magazine_writer.h"

#include <cctype>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// A file that was never created reads as empty and fails to be removed without throwing, so
// RunProgram still returns a result when fork fails.
std::string ReadAndRemove(const fs::path& file)
{
    std::string bytes = FileBytes(file);
    std::error_code ignored;
    fs::remove(file, ignored);
    return bytes;
}

// A minimal JSON reader: true when a value starts at Pos, which then lies
// past it.
struct JsonReader {
    std::string_view Text;
    std::size_t Pos = 0;

    void Space()
    {
        while (Pos < Text.size() && (Text[Pos] == ' ' || Text[Pos] == '\n' || Text[Pos] == '\t' || Text[Pos] == '\r'))
            ++Pos;
    }
    bool Take(char c)
    {
        Space();
        if (Pos < Text.size() && Text[Pos] == c) {
            ++Pos;
            return true;
        }
        return false;
    }
    bool String()
    {
        if (!Take('"')) return false;
        while (Pos < Text.size() && Text[Pos] != '"') {
            // Without the cast, bytes from 0x80 up would be negative where char is signed, and
            // UTF-8 text would be refused as control characters.
            if (static_cast<unsigned char>(Text[Pos]) < 0x20) return false;
            if (Text[Pos] == '\\') {
                ++Pos;
                if (Pos >= Text.size() || std::string_view("\"\\/bfnrtu").find(Text[Pos]) == std::string_view::npos)
                    return false;
            }
            ++Pos;
        }
        return Take('"');
    }
    bool Number()
    {
        Space();
        const std::size_t start = Pos;
        if (Pos < Text.size() && Text[Pos] == '-') ++Pos;
        while (Pos < Text.size() && std::isdigit(static_cast<unsigned char>(Text[Pos])))
            ++Pos;
        return Pos > start;
    }
    bool Value()
    {
        Space();
        if (Pos >= Text.size()) return false;
        if (Text[Pos] == '"') return String();
        if (Text[Pos] == '[') return List(']', [this] { return Value(); });
        if (Text[Pos] == '{') return List('}', [this] { return String() && Take(':') && Value(); });
        for (std::string_view word : {"true", "false", "null"})
            if (Text.substr(Pos, word.size()) == word) {
                Pos += word.size();
                return true;
            }
        return Number();
    }
    // Pos must be at the opening bracket, which is passed unchecked. "[]" ends at the first Take;
    // in "[1,]" the comma calls for another item, Value finds none at the bracket, and the list
    // fails.
    template <typename Item> bool List(char close, Item item)
    {
        ++Pos;
        if (Take(close)) return true;
        do {
            if (!item()) return false;
        } while (Take(','));
        return Take(close);
    }
};

} // namespace

ProgramResult RunProgram(const std::string& binary, const std::vector<std::string>& arguments, const fs::path& folder,
                         const std::string& path)
{
    TempFolder outputs;
    // Files rather than pipes: the child cannot block on a full pipe while the parent sits in
    // wait4.
    const fs::path out = outputs / "out", err = outputs / "err";
    const pid_t child = fork();
    // The child leaves only through execve or _exit, so the test program's exit handlers do not
    // run here and its buffered output is not written twice. A failed chdir shows as status 126, a
    // failed execve as 127.
    if (child == 0) {
        if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(126);
        const int in = open("/dev/null", O_RDONLY);
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(in, 0);
        dup2(o, 1);
        dup2(e, 2);
        // Changes only the child's environment. execve does no PATH search, so this affects what
        // the program looks up, not how binary is found.
        if (!path.empty()) setenv("PATH", path.c_str(), 1);
        alarm(ProgramHangLimitSeconds); // kept across the exec
        std::vector<char*> argv{const_cast<char*>(binary.c_str())};
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execve(binary.c_str(), argv.data(), environ);
        _exit(127);
    }
    ProgramResult result;
    int status = 0;
    // ru_maxrss is the larger of the program's peak and the forked copy's
    // before the exec: an upper bound of the program's own, never too low.
    struct rusage usage {};
    // If fork or wait4 fails, Status stays -1 and Signal 0. A program stopped by the alarm gives
    // Status -1 and Signal SIGALRM.
    if (child > 0 && wait4(child, &status, 0, &usage) == child) {
        if (WIFEXITED(status)) result.Status = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) result.Signal = WTERMSIG(status);
        result.PeakResidentKb = usage.ru_maxrss;
    }
    result.Out = ReadAndRemove(out);
    result.Err = ReadAndRemove(err);
    return result;
}

ProgramResult RunQvl(const std::vector<std::string>& arguments, const fs::path& folder)
{
    return RunProgram(QVL_BINARY, arguments, folder);
}

// path_ is read from folder_, so folder_ must stay declared first in the class.
TempFolder::TempFolder() : folder_("qvl-test"), path_(folder_.Path()) {}

void TempFolder::Write(std::string_view name, const std::string& bytes) const
{
    std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Both statics are set on the first call. A write that returned false is remembered, so later
// calls throw again without another attempt.
const fs::path& SampleMagazine()
{
    static TempFolder folder;
    static const bool written = WriteSampleMagazine(folder.Path());
    if (!written) throw std::runtime_error("cannot write the sample magazine");
    return folder.Path();
}

void CopySampleMagazine(const fs::path& folder)
{
    for (const auto& file : fs::directory_iterator(SampleMagazine()))
        fs::copy_file(file.path(), folder / file.path().filename(), fs::copy_options::overwrite_existing);
}

std::string FileBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string NumberedText(int count, std::string_view lineEnd)
{
    std::string text;
    for (int n = 1; n <= count; ++n)
        text += NumberedLine(n) + std::string(lineEnd);
    return text;
}

// Entry counts from 1, so entry 1 is Entries[0]; neither number is checked here. The file is bound
// before a loader runs, and the lines are copied out, so a later call cannot change them.
std::vector<std::string> ReaderBuffer(int issue, int entry)
{
    ResetBatchHost();
    StartServices();
    const IssueContents& contents = ContentsOfIssue(issue);
    const ArticleEntry& article = contents.Entries[entry - 1];
    BindTextFile(IssueFile, contents.FileName);
    if (article.Kind == ArticleKind::Composite)
        LoadCompositeArticle(*article.Composite);
    else
        LoadArticle(article.Range.First, article.Range.Last);
    std::vector<std::string> lines;
    for (int slot = 1; slot <= ArticleLineCount; ++slot)
        lines.emplace_back(ArticleLines[slot].View());
    return lines;
}

std::string GlyphsOf(std::string_view cp437)
{
    std::string text;
    for (char byte : cp437) {
        char bytes[4];
        text.append(bytes,
                    static_cast<std::size_t>(EncodeUtf8(Cp437ToUnicode(static_cast<std::uint8_t>(byte)), bytes)));
    }
    return text;
}

// White space may follow the value, but "{} {}" fails because Pos stops at the second brace.
bool IsJson(std::string_view text)
{
    JsonReader reader{text};
    if (!reader.Value()) return false;
    reader.Space();
    return reader.Pos == text.size();
}

// Only \n splits, so a \r before it stays. "a\n\nb\n" gives a, an empty line and b, with no extra
// line for the final \n.
std::vector<std::string> LinesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}
