#include "tools/qvl/article_text.h"

#include "app/article_loader.h"
#include "app/reader.h"
#include "platform/batch/batch_host.h"
#include "platform/pc/console.h"
#include "toolkit/cursor_control.h"
#include "toolkit/screen_writing.h"
#include "tools/qvl/issue_files.h"
#include "tools/qvl/text_output.h"

#include <filesystem>

namespace {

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
        if (!exit.Error)
            throw CommandFailure{*name + ": the reader stops with exit status " + std::to_string(exit.Code)};
        throw CommandFailure{
            RunTimeErrorInWords(*exit.Error, std::string_view(BatchOutput()).substr(outputBefore), *name)};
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
