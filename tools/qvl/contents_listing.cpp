/*
 * Works out from the contents tables which file lines each entry copies and how long the loaded
 * article becomes, then prints this as a table or as JSON. DescribeEntry is the one source of
 * these figures: both writers use it, and HighestLineRead takes from it the line number that a
 * copy of the file must reach. The issue files themselves are not opened, so the figures say what
 * the contents ask for and not what a given copy holds.
 */
#include "tools/qvl/contents_listing.h"

#include "app/article_loader.h"
#include "app/issues/all_issues.h"
#include "tools/qvl/text_output.h"

#include <algorithm>

namespace {

// Longer lists of stretches are summed up; --json gives them all.
constexpr std::size_t ListedStretches = 3;

// Both ends are inclusive, so 5 to 5 is one line; a last line before the first means an empty
// range and gives 0. The subtraction is done in int, so 16-bit ends cannot overflow it.
int CopiedLines(std::int16_t first, std::int16_t last) { return last < first ? 0 : last - first + 1; }

// The lines the composite loader reaches: each skip is counted from where the
// last stretch ended, whatever line the definition records.
std::vector<FileStretch> CompositeStretches(const CompositeArticle& composite)
{
    std::vector<FileStretch> stretches;
    ForEachStretchRead(composite, [&stretches](int first, int last) { stretches.push_back({first, last}); });
    return stretches;
}

std::string KindName(ArticleKind kind) { return kind == ArticleKind::Composite ? "composite" : "plain"; }

// Up to three stretches are written out, as in "1-5, 9-12". Four or more become a count with the
// start of the first and the end of the last, such as "4 stretches, 1-90"; gaps between them do
// not show.
std::string StretchText(const std::vector<FileStretch>& stretches)
{
    if (stretches.empty()) return "none";
    auto one = [](const FileStretch& s) { return std::to_string(s.First) + "-" + std::to_string(s.Last); };
    if (stretches.size() <= ListedStretches) {
        std::string text;
        for (const FileStretch& stretch : stretches)
            text += (text.empty() ? "" : ", ") + one(stretch);
        return text;
    }
    return std::to_string(stretches.size()) + " stretches, " + std::to_string(stretches.front().First) + "-" +
           std::to_string(stretches.back().Last);
}

void WriteJson(const std::vector<const IssueContents*>& issues, std::ostream& out)
{
    out << "[\n";
    for (std::size_t i = 0; i < issues.size(); ++i) {
        const IssueContents& issue = *issues[i];
        // Header and titles are CP437 bytes, so they are converted before quoting to make the JSON
        // valid UTF-8.
        out << "  {\"issue\": " << int(issue.Number) << ", \"file\": " << JsonQuoted(issue.FileName)
            << ", \"header\": " << JsonQuoted(Utf8FromCp437(issue.HeaderText)) << ", \"entries\": [\n";
        for (int entry = 1; entry <= static_cast<int>(issue.Entries.size()); ++entry) {
            const EntryDescription description = DescribeEntry(issue, entry);
            out << "    {\"entry\": " << entry
                << ", \"title\": " << JsonQuoted(Utf8FromCp437(issue.Entries[entry - 1].Title)) << ", \"kind\": \""
                << KindName(description.Kind) << "\", \"lines\": " << description.Lines << ", \"file_lines\": [";
            // Each stretch is a pair of first and last line. An entry that copies nothing gets an
            // empty array, so the key is present for every entry.
            for (std::size_t s = 0; s < description.Stretches.size(); ++s)
                out << (s ? ", " : "") << "[" << description.Stretches[s].First << ", " << description.Stretches[s].Last
                    << "]";
            out << "]}" << (entry < static_cast<int>(issue.Entries.size()) ? "," : "") << "\n";
        }
        out << "  ]}" << (i + 1 < issues.size() ? "," : "") << "\n";
    }
    out << "]\n";
}

void WriteTable(const std::vector<const IssueContents*>& issues, std::ostream& out)
{
    // Starts at the width of the heading "title", so the column fits it even when all titles are
    // shorter. Titles are measured after conversion, since that is the text printed and one CP437
    // byte can become several in UTF-8.
    std::size_t titleWidth = 5;
    for (const IssueContents* issue : issues)
        for (const ArticleEntry& entry : issue->Entries)
            titleWidth = std::max(titleWidth, ShownWidth(Utf8FromCp437(entry.Title)));

    out << "issue  entry  " << PadRight("title", titleWidth) << "  kind       lines  file lines\n";
    for (const IssueContents* issue : issues) {
        for (int entry = 1; entry <= static_cast<int>(issue->Entries.size()); ++entry) {
            const EntryDescription description = DescribeEntry(*issue, entry);
            out << PadLeft(std::to_string(issue->Number), 5) << "  " << PadLeft(std::to_string(entry), 5) << "  "
                << PadRight(Utf8FromCp437(issue->Entries[entry - 1].Title), titleWidth) << "  "
                << PadRight(KindName(description.Kind), 9) << "  " << PadLeft(std::to_string(description.Lines), 5)
                << "  " << StretchText(description.Stretches) << "\n";
        }
    }
}

} // namespace

// Entry must lie between 1 and the entry count: it indexes the table without a check. The
// commands' callers loop within that range.
EntryDescription DescribeEntry(const IssueContents& issue, int entry)
{
    const ArticleEntry& article = issue.Entries[entry - 1];
    EntryDescription description{entry, article.Kind, 0, {}};
    // A plain article is filled up to the minimum length in every case; a composite one decides by
    // its own FillUp flag.
    bool fillsUp = true;
    if (article.Kind == ArticleKind::Composite) {
        description.Stretches = CompositeStretches(*article.Composite);
        fillsUp = article.Composite->FillUp;
    } else if (const int count = CopiedLines(article.Range.First, article.Range.Last); count > 0) {
        // An empty plain range adds no stretch, so Stretches stays empty and Lines starts from 0.
        description.Stretches.push_back({article.Range.First, article.Range.Last});
    }
    for (const FileStretch& stretch : description.Stretches)
        description.Lines += stretch.Last - stretch.First + 1;
    // The sum is capped first, then raised to the minimum if the article is filled up. A plain
    // range 10-14 sums to 5 and comes out as the larger of 5 and MinArticleLines. Stretches are
    // left as they are, so their lines need not add up to Lines.
    description.Lines = std::min<int>(description.Lines, MaxArticleLines);
    if (fillsUp) description.Lines = std::max<int>(description.Lines, MinArticleLines);
    return description;
}

int HighestLineRead(const IssueContents& issue)
{
    // The maximum is taken over all stretches of all entries, because neither entries nor
    // stretches have to be in ascending file order.
    int highest = 0;
    for (int entry = 1; entry <= static_cast<int>(issue.Entries.size()); ++entry)
        for (const FileStretch& stretch : DescribeEntry(issue, entry).Stretches)
            highest = std::max(highest, stretch.Last);
    return highest;
}

int ContentsCommand(const ParsedArguments& arguments, std::ostream& out)
{
    std::vector<const IssueContents*> issues;
    if (arguments.Operands.empty()) {
        for (int issue = 1; issue <= IssueCount; ++issue)
            issues.push_back(&ContentsOfIssue(issue));
    } else {
        // An unknown issue throws here, before anything has been written to the output.
        issues.push_back(&IssueFromArgument(arguments.Operands[0]));
    }
    if (arguments.Has("--json"))
        WriteJson(issues, out);
    else
        WriteTable(issues, out);
    return 0;
}
