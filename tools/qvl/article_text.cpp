#include "tools/qvl/article_text.h"

#include "app/article_loader.h"
#include "app/reader.h"
#include "platform/batch/batch_host.h"
#include "platform/pc/console.h"
#include "toolkit/cursor_control.h"
#include "toolkit/screen_writing.h"
#include "tools/qvl/issue_files.h"
#include "tools/qvl/text_output.h"

#include <charconv>
#include <filesystem>

namespace {

bool MachineStarted = false;

constexpr std::string_view ErrorLead = "Runtime error ";

std::string PlaceInWords(std::uint16_t segment, std::uint16_t offset)
{
    switch (segment) {
    case 0x0001: return "while opening it";
    case 0x0002: return "while reading line " + std::to_string(offset);
    case 0x0003: return "while closing it";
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

std::string RunTimeErrorInWords(const std::string& output, const std::string& file)
{
    const std::size_t lead = output.find(ErrorLead);
    if (lead == std::string::npos) return "";
    const std::string_view message = std::string_view(output).substr(lead);
    // "Runtime error NNN at SSSS:OOOO."
    const std::size_t numberAt = ErrorLead.size();
    const std::size_t placeAt = numberAt + 3 + 4;
    int number = 0;
    unsigned segment = 0, offset = 0;
    if (message.size() < placeAt + 10) return "";
    std::from_chars(message.data() + numberAt, message.data() + numberAt + 3, number);
    std::from_chars(message.data() + placeAt, message.data() + placeAt + 4, segment, 16);
    std::from_chars(message.data() + placeAt + 5, message.data() + placeAt + 9, offset, 16);

    std::string words = file + ": " + DosErrorText(number);
    const std::string place = PlaceInWords(static_cast<std::uint16_t>(segment), static_cast<std::uint16_t>(offset));
    if (!place.empty()) words += " " + place;
    if (const std::string kind = NonRegularKind(file); !kind.empty())
        words += ", as it is " + kind + ", not a regular file";
    const std::size_t end = message.find('\n');
    words += " (the reader stops with \"" + std::string(message.substr(0, end)) + "\")";
    return words;
}

std::vector<std::string> LoadArticleText(const IssueContents& issue, int entry)
{
    const std::optional<std::string> name = PresentFileName(issue);
    if (!name)
        throw CommandFailure{"issue " + std::to_string(issue.Number) + ": no file " + std::string(issue.FileName) +
                             " (in any case) in " + CurrentFolder()};
    if (!MachineStarted) StartLoaderMachine();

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
        std::string words = RunTimeErrorInWords(BatchOutput().substr(outputBefore), *name);
        if (words.empty()) words = *name + ": the reader stops with exit status " + std::to_string(exit.Code);
        throw CommandFailure{words};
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
    for (const std::string& line : LoadArticleText(issue, entry))
        out << Utf8FromCp437(line) << '\n';
    return 0;
}
