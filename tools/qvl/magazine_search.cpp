#include "tools/qvl/magazine_search.h"

#include "app/feedback.h"
#include "app/issues/all_issues.h"
#include "platform/charsets/cp437.h"
#include "platform/charsets/utf8.h"
#include "tools/qvl/article_text.h"
#include "tools/qvl/text_output.h"

#include <array>
#include <iostream>
#include <optional>

namespace {

struct AccentedLetter {
    char32_t Letter;
    char Base;
};

// The accented small letters of code page 437 and Latin-1 and the plain
// letter each is written with.
// clang-format off
constexpr AccentedLetter AccentedLetters[] = {
    {U'à', 'a'}, {U'á', 'a'}, {U'â', 'a'}, {U'ã', 'a'}, {U'ä', 'a'}, {U'å', 'a'},
    {U'ç', 'c'},
    {U'è', 'e'}, {U'é', 'e'}, {U'ê', 'e'}, {U'ë', 'e'},
    {U'ì', 'i'}, {U'í', 'i'}, {U'î', 'i'}, {U'ï', 'i'},
    {U'ñ', 'n'},
    {U'ò', 'o'}, {U'ó', 'o'}, {U'ô', 'o'}, {U'õ', 'o'}, {U'ö', 'o'}, {U'ø', 'o'},
    {U'ù', 'u'}, {U'ú', 'u'}, {U'û', 'u'}, {U'ü', 'u'},
    {U'ý', 'y'}, {U'ÿ', 'y'},
};

struct CasePair {
    char32_t Capital;
    char32_t Small;
};

// Capitals outside ASCII and Latin-1 that code page 437 has.
constexpr CasePair GreekCapitals[] = {
    {U'Γ', U'γ'}, {U'Θ', U'θ'}, {U'Σ', U'σ'}, {U'Φ', U'φ'}, {U'Ω', U'ω'},
};
// clang-format on

char32_t LowerCase(char32_t c)
{
    if (c >= U'A' && c <= U'Z') return c + 0x20;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
    for (const CasePair& pair : GreekCapitals)
        if (pair.Capital == c) return pair.Small;
    return c;
}

char32_t BaseLetter(char32_t small)
{
    for (const AccentedLetter& letter : AccentedLetters)
        if (letter.Letter == small) return static_cast<char32_t>(letter.Base);
    return small;
}

struct FoldedCode {
    char32_t Small; // the glyph in lower case
    char32_t Base;  // and without its accent
};

std::array<FoldedCode, 256> BuildFoldedCodes()
{
    std::array<FoldedCode, 256> codes{};
    for (int code = 0; code < 256; ++code) {
        const char32_t small = LowerCase(Cp437ToUnicode(static_cast<std::uint8_t>(code)));
        codes[code] = {small, BaseLetter(small)};
    }
    return codes;
}

const std::array<FoldedCode, 256> FoldedCodes = BuildFoldedCodes();

bool Matches(std::uint8_t code, char32_t wanted)
{
    const FoldedCode& folded = FoldedCodes[code];
    return folded.Small == wanted || (wanted < 0x80 && folded.Base == wanted);
}

void WriteJson(const SearchResult& result, std::ostream& out)
{
    out << "[\n";
    for (std::size_t i = 0; i < result.Hits.size(); ++i) {
        const SearchHit& hit = result.Hits[i];
        const IssueContents& issue = ContentsOfIssue(hit.Issue);
        out << "  {\"issue\": " << hit.Issue << ", \"entry\": " << hit.Entry
            << ", \"title\": " << JsonQuoted(Utf8FromCp437(issue.Entries[hit.Entry - 1].Title))
            << ", \"line\": " << hit.Line << ", \"text\": " << JsonQuoted(Utf8FromCp437(hit.Text)) << "}"
            << (i + 1 < result.Hits.size() ? "," : "") << "\n";
    }
    out << "]\n";
}

void WriteTable(const SearchResult& result, std::ostream& out)
{
    if (result.Hits.empty()) return;
    std::size_t titleWidth = 5;
    for (const SearchHit& hit : result.Hits)
        titleWidth =
            std::max(titleWidth, ShownWidth(Utf8FromCp437(ContentsOfIssue(hit.Issue).Entries[hit.Entry - 1].Title)));
    out << "issue  entry  " << PadRight("title", titleWidth) << "   line  first matching line\n";
    for (const SearchHit& hit : result.Hits) {
        const IssueContents& issue = ContentsOfIssue(hit.Issue);
        out << PadLeft(std::to_string(hit.Issue), 5) << "  " << PadLeft(std::to_string(hit.Entry), 5) << "  "
            << PadRight(Utf8FromCp437(issue.Entries[hit.Entry - 1].Title), titleWidth) << "  "
            << PadLeft(std::to_string(hit.Line), 5) << "  " << Utf8FromCp437(hit.Text) << "\n";
    }
}

} // namespace

SearchWord FoldedWord(std::string_view utf8)
{
    std::u32string decoded(utf8.size(), U'\0');
    const std::optional<std::size_t> length = DecodeUtf8(utf8, decoded);
    if (!length) throw UsageError{"the word \"" + PrintableUtf8(utf8) + "\" is not UTF-8 text"};
    decoded.resize(*length);
    if (decoded.empty()) throw UsageError{"an empty word matches everything; give a word"};
    for (char32_t& c : decoded)
        c = LowerCase(c);
    return decoded;
}

bool LineHolds(std::string_view cp437Line, const SearchWord& word)
{
    if (word.size() > cp437Line.size()) return false;
    for (std::size_t start = 0; start + word.size() <= cp437Line.size(); ++start) {
        std::size_t k = 0;
        while (k < word.size() && Matches(static_cast<std::uint8_t>(cp437Line[start + k]), word[k]))
            ++k;
        if (k == word.size()) return true;
    }
    return false;
}

SearchResult SearchMagazine(std::span<const SearchWord> words)
{
    SearchResult result;
    for (int number = 1; number <= IssueCount; ++number) {
        const IssueContents& issue = ContentsOfIssue(number);
        if (!FilePresent(issue.FileName)) {
            result.AbsentIssues.push_back(number);
            continue;
        }
        try {
            for (int entry = 1; entry <= static_cast<int>(issue.Entries.size()); ++entry) {
                const std::vector<std::string> lines = LoadArticleText(issue, entry);
                std::vector<bool> found(words.size(), false);
                int firstLine = 0;
                for (std::size_t line = 0; line < lines.size(); ++line) {
                    bool holdsAny = false;
                    for (std::size_t w = 0; w < words.size(); ++w) {
                        if (!LineHolds(lines[line], words[w])) continue;
                        found[w] = true;
                        holdsAny = true;
                    }
                    if (holdsAny && firstLine == 0) firstLine = static_cast<int>(line) + 1;
                }
                bool all = true;
                for (bool f : found)
                    all = all && f;
                if (all) result.Hits.push_back({number, entry, firstLine, lines[firstLine - 1]});
            }
        } catch (const CommandFailure& failure) {
            result.Problems.push_back(failure.Message);
        }
    }
    return result;
}

int SearchCommand(const ParsedArguments& arguments, std::ostream& out)
{
    std::vector<SearchWord> words;
    for (const std::string& operand : arguments.Operands)
        words.push_back(FoldedWord(operand));
    const SearchResult result = SearchMagazine(words);

    if (static_cast<int>(result.AbsentIssues.size()) == IssueCount)
        throw CommandFailure{"no issue files here (QVL-01.ASC, QVL-02.TXT ... QVL-14.TXT, in any case)"};
    if (arguments.Has("--json"))
        WriteJson(result, out);
    else
        WriteTable(result, out);
    out.flush();
    if (!result.AbsentIssues.empty())
        std::cerr << "qvl: searched " << IssueCount - result.AbsentIssues.size() << " of " << IssueCount
                  << " issues; no file for " << (result.AbsentIssues.size() == 1 ? "issue " : "issues ")
                  << NumberList(result.AbsentIssues) << "\n";
    for (const std::string& problem : result.Problems)
        std::cerr << "qvl: " << problem << "\n";
    if (!result.Problems.empty()) return 2;
    return result.Hits.empty() ? 1 : 0;
}
