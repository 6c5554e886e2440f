#include "tools/qvl/magazine_search.h"

#include "app/issues/all_issues.h"
#include "platform/charsets/cp437.h"
#include "platform/charsets/utf8.h"
#include "tools/qvl/article_text.h"
#include "tools/qvl/issue_files.h"
#include "tools/qvl/standard_output.h"
#include "tools/qvl/text_output.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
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

// The tables are looked through only from their first letter on: every
// search builds its code tables at its start.
static_assert(std::all_of(std::begin(AccentedLetters), std::end(AccentedLetters),
                          [](const AccentedLetter& letter) { return letter.Letter >= U'à'; }));
static_assert(std::all_of(std::begin(GreekCapitals), std::end(GreekCapitals),
                          [](const CasePair& pair) { return pair.Capital >= U'Γ'; }));

char32_t LowerCase(char32_t c)
{
    if (c >= U'A' && c <= U'Z') return c + 0x20;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
    if (c < U'Γ') return c;
    for (const CasePair& pair : GreekCapitals)
        if (pair.Capital == c) return pair.Small;
    return c;
}

char32_t BaseLetter(char32_t small)
{
    if (small < U'à') return small;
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

// Built once, so that comparing a character costs an array lookup and not a walk through the
// letter tables.
const std::array<FoldedCode, 256> FoldedCodes = BuildFoldedCodes();

bool Matches(std::uint8_t code, char32_t wanted)
{
    const FoldedCode& folded = FoldedCodes[code];
    // A typed e matches the byte for É through Base. A typed é matches É through Small, but not a
    // plain e, whose Small and Base are both e.
    return folded.Small == wanted || (wanted < 0x80 && folded.Base == wanted);
}

// Each code as a word typed in plain ASCII sees it: its small letter without
// the accent where that is ASCII, else a byte no such word holds.
std::array<char, 256> BuildPlainCodes()
{
    std::array<char, 256> plain{};
    for (std::size_t code = 0; code < 256; ++code)
        plain[code] = FoldedCodes[code].Base < 0x80 ? static_cast<char>(FoldedCodes[code].Base) : '\x80';
    return plain;
}

const std::array<char, 256> PlainCodes = BuildPlainCodes();

// Printable ASCII: a control character or DEL typed matches no code as it is.
bool IsPlain(const SearchWord& word)
{
    return std::all_of(word.begin(), word.end(), [](char32_t c) { return c >= 0x20 && c < 0x7F; });
}

// Each code as a plain word sees it: ASCII capitals made small, the codes
// from 0x80 and the blank 0 through the table; what else is below 0x20 or
// DEL stays, as no plain word holds it.
std::array<char, 256> BuildFoldedPlain()
{
    std::array<char, 256> folded{};
    for (int code = 0; code < 256; ++code)
        folded[static_cast<std::size_t>(code)] = code >= 0x80 || code == 0 || (code >= 'A' && code <= 'Z')
                                                     ? PlainCodes[static_cast<std::size_t>(code)]
                                                     : static_cast<char>(code);
    return folded;
}

const std::array<char, 256> FoldedPlain = BuildFoldedPlain();

// Whether a code from 0x80 or the blank 0 folds into the plain character C:
// only then must the quick test look at those codes too.
std::array<bool, 128> BuildFoldedFromSpecial()
{
    std::array<bool, 128> from{};
    for (int code = 0; code < 256; ++code)
        if ((code == 0 || code >= 0x80) &&
            static_cast<unsigned char>(FoldedPlain[static_cast<std::size_t>(code)]) < 0x80)
            from[static_cast<std::uint8_t>(FoldedPlain[static_cast<std::size_t>(code)])] = true;
    return from;
}

const std::array<bool, 128> FoldedFromSpecial = BuildFoldedFromSpecial();

// A plain character's quick test on sixteen codes: true (all ones) wherever
// the code may fold into it. Letters are tested in either case by the bit
// that tells the cases apart, which lets a few other codes through too; the
// full comparison then decides.
struct PlainTest {
    Bytes16 Either; // the character with the case bit set
    bool Special;   // also codes from 0x80 and the blank 0
    explicit PlainTest(char c)
        : Either(Bytes16{} + static_cast<std::uint8_t>(static_cast<std::uint8_t>(c) | 0x20)),
          Special(FoldedFromSpecial[static_cast<std::uint8_t>(c) & 0x7F])
    {
    }
    Bytes16 operator()(Bytes16 v) const
    {
        const Bytes16 maybe = (v | 0x20) == Either;
        return Special ? maybe | (v >= 0x80) | (v == 0) : maybe;
    }
};

// Whether the codes at At are Wanted as a plain word sees them.
bool FoldsTo(const char* at, std::string_view wanted)
{
    for (std::size_t k = 0; k < wanted.size(); ++k)
        if (FoldedPlain[static_cast<std::uint8_t>(at[k])] != wanted[k]) return false;
    return true;
}

// Where Wanted, a plain word, first is in the code page 437 Text, ignoring
// case and accents, or npos. Sixteen places at a time, those whose first
// and last codes may fold into the word's are compared in full: the text
// is never folded as a whole, so a word found early costs little.
std::size_t FindPlain(std::string_view text, std::string_view wanted)
{
    const std::size_t length = wanted.size();
    if (length == 0) return 0;
    if (length > text.size()) return std::string_view::npos;
    const PlainTest first(wanted.front()), last(wanted.back());
    const char* at = text.data();
    const std::size_t places = text.size() - length + 1; // where a match may start
    std::size_t i = 0;
    for (; i + 16 <= places; i += 16) {
        Bytes16 head, tail;
        std::memcpy(&head, at + i, 16);
        std::memcpy(&tail, at + i + length - 1, 16);
        for (unsigned both = NonZeroPlaces(first(head) & last(tail)); both != 0; both &= both - 1) {
            const std::size_t k = i + static_cast<std::size_t>(__builtin_ctz(both));
            if (FoldsTo(at + k, wanted)) return k;
        }
    }
    for (; i < places; ++i)
        if (FoldsTo(at + i, wanted)) return i;
    return std::string_view::npos;
}

// As the reader's line buffer holds an article: 70 characters of a line,
// 665 lines (the loader's own header clashes with this unit's names).
constexpr std::size_t HeldLineLength = 70;
constexpr int MostArticleLines = 665;

// The bits set in Bits, without the library call the baseline processor needs.
int BitCount(std::uint32_t bits)
{
    bits = bits - ((bits >> 1) & 0x55555555U);
    bits = (bits & 0x33333333U) + ((bits >> 2) & 0x33333333U);
    return static_cast<int>((((bits + (bits >> 4)) & 0x0F0F0F0FU) * 0x01010101U) >> 24);
}

// The CRs in the 256 bytes at Bytes: each place's match counted in its own
// byte, then the bytes summed, which is quicker than a bit count per 64.
int CrsIn256(const char* bytes)
{
    Bytes16 counts{};
    for (std::size_t k = 0; k < 256; k += 16) {
        Bytes16 v;
        std::memcpy(&v, bytes + k, 16);
        counts -= reinterpret_cast<Bytes16>(v == '\r');
    }
    // No byte above 16, so no half's sum above 128: each sums in its top byte.
    std::uint64_t halves[2];
    std::memcpy(halves, &counts, 16);
    constexpr std::uint64_t EveryByte = 0x0101010101010101U;
    return static_cast<int>((halves[0] * EveryByte) >> 56) + static_cast<int>((halves[1] * EveryByte) >> 56);
}

// The CRs in Text: 256 bytes at a time, then 16, then one.
int CountCrs(std::string_view text)
{
    int count = 0;
    std::size_t i = 0;
    for (; i + 256 <= text.size(); i += 256)
        count += CrsIn256(text.data() + i);
    for (; i + 16 <= text.size(); i += 16) {
        Bytes16 v;
        std::memcpy(&v, text.data() + i, 16);
        count += BitCount(NonZeroPlaces(v == '\r'));
    }
    for (; i < text.size(); ++i)
        count += text[i] == '\r' ? 1 : 0;
    return count;
}

// Where each of Lines (ascending, from 1) starts in Shown, as the loaders
// count them (each up to a CR, an LF right after it belonging to it); a
// line past the text starts at its end. One pass over the CRs, 256 bytes
// at a time up to those that hold the next line wanted, 64 bytes at a time
// there, with no record of the lines between.
void FindLineStarts(std::string_view shown, const std::vector<int>& lines, std::vector<std::size_t>& starts)
{
    starts.clear();
    std::size_t next = 0;
    while (next < lines.size() && lines[next] <= 1) {
        starts.push_back(0);
        ++next;
    }
    int ended = 0; // lines ended by a CR so far
    for (std::size_t block = 0; block < shown.size() && next < lines.size(); block += 64) {
        if (block % 256 == 0) {
            for (; block + 256 <= shown.size(); block += 256) {
                const int count = CrsIn256(shown.data() + block);
                if (ended + count + 1 >= lines[next]) break;
                ended += count;
            }
            if (block >= shown.size()) break;
        }
        std::uint64_t crs = 0;
        if (block + 64 <= shown.size()) {
            for (std::size_t k = 0; k < 64; k += 16) {
                Bytes16 v;
                std::memcpy(&v, shown.data() + block + k, 16);
                crs |= static_cast<std::uint64_t>(NonZeroPlaces(v == '\r')) << k;
            }
        } else {
            for (std::size_t k = block; k < shown.size(); ++k)
                crs |= static_cast<std::uint64_t>(shown[k] == '\r') << (k - block);
        }
        const int count = BitCount(static_cast<std::uint32_t>(crs)) + BitCount(static_cast<std::uint32_t>(crs >> 32));
        if (ended + count + 1 < lines[next]) {
            ended += count;
            continue;
        }
        for (; crs != 0 && next < lines.size(); crs &= crs - 1) {
            ++ended;
            if (lines[next] != ended + 1) continue;
            std::size_t at = block + static_cast<std::size_t>(__builtin_ctzll(crs)) + 1;
            if (at < shown.size() && shown[at] == '\n') ++at;
            starts.push_back(at);
            ++next;
        }
    }
    for (; next < lines.size(); ++next)
        starts.push_back(shown.size());
}

// Where the line holding Place starts, for a place in Shown from Begin, the
// start of a line, on.
std::size_t LineStartOf(std::string_view shown, std::size_t begin, std::size_t place)
{
    const void* cr = memrchr(shown.data() + begin, '\r', place - begin);
    if (cr == nullptr) return begin;
    std::size_t at = static_cast<std::size_t>(static_cast<const char*>(cr) - shown.data()) + 1;
    if (at < shown.size() && shown[at] == '\n') ++at;
    return at;
}

// The first place in Shown from Begin to End where Wanted is within what
// the line buffer holds of its line, or npos. No plain word holds a CR, so
// a match never spans two lines.
std::size_t FindHeld(std::string_view shown, std::size_t begin, std::size_t end, std::string_view wanted)
{
    for (std::size_t from = begin; from < end;) {
        const std::size_t found = FindPlain(shown.substr(from, end - from), wanted);
        if (found == std::string_view::npos) return found;
        const std::size_t place = from + found;
        if (place + wanted.size() <= LineStartOf(shown, begin, place) + HeldLineLength) return place;
        from = place + 1;
    }
    return std::string_view::npos;
}

// Calls Visit(first, end, before) for each stretch of file lines Article
// puts into the line buffer, in order: lines First to End - 1, after Before
// lines of it (665 lines in all at most, as the reader copies them).
template <class Visit> void ForEachSpan(const ArticleEntry& article, Visit visit)
{
    int copied = 0;
    const auto stretch = [&](int first, int last) {
        const int count = std::min(last - first + 1, MostArticleLines - copied);
        if (count <= 0) return;
        visit(first, first + count, copied);
        copied += count;
    };
    if (article.Kind == ArticleKind::Composite)
        ForEachStretchRead(*article.Composite, stretch);
    else
        stretch(article.Range.First, article.Range.Last);
}

// Where a word is next found in an issue's text: the articles ask
// line by line, mostly onwards, so a search reaches each match once and a
// word that no article holds costs one pass over the file.
class WordFinder {
  public:
    WordFinder(const SearchWord& word) : Word(word), Plain(IsPlain(word)), Wanted(word.begin(), word.end()) {}

    void Start(const IssueText& text)
    {
        Text = &text;
        From = Next = 0;
        Searched = false;
    }

    bool HeldBy(int n)
    {
        const std::string_view line = Text->Line(n);
        if (!Plain) return LineHolds(line, Word);
        if (line.size() < Wanted.size()) return false;
        const std::size_t start = Text->Starts[static_cast<std::size_t>(n - 1)], end = start + line.size();
        if (!Searched || start < From || (Next != std::string_view::npos && Next < start)) Find(start);
        // A match that runs past what the line buffer holds is none: look on from the one after it.
        while (Next != std::string_view::npos && Next < end && Next + Wanted.size() > end)
            Find(Next + 1);
        return Next != std::string_view::npos && Next < end;
    }

  private:
    void Find(std::size_t from)
    {
        From = from;
        Searched = true;
        const std::size_t found = FindPlain(Text->Bytes.substr(from), Wanted);
        Next = found == std::string_view::npos ? found : from + found;
    }

    const SearchWord& Word;
    bool Plain;
    std::string Wanted;
    const IssueText* Text = nullptr;
    std::size_t From = 0, Next = 0; // the search from From found Next
    bool Searched = false;
};

// Number right-aligned in Width columns.
void AppendPadded(std::string& out, int number, std::size_t width = 0)
{
    char digits[16];
    const std::size_t length =
        static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, number).ptr - digits);
    if (length < width) out.append(width - length, ' ');
    out.append(digits, length);
}

std::string JsonText(const SearchResult& result)
{
    std::string json = "[\n";
    for (std::size_t i = 0; i < result.Hits.size(); ++i) {
        const SearchHit& hit = result.Hits[i];
        const IssueContents& issue = ContentsOfIssue(hit.Issue);
        json += "  {\"issue\": ";
        AppendPadded(json, hit.Issue);
        json += ", \"entry\": ";
        AppendPadded(json, hit.Entry);
        json += ", \"title\": ";
        json += JsonQuoted(Utf8FromCp437(issue.Entries[hit.Entry - 1].Title));
        json += ", \"line\": ";
        AppendPadded(json, hit.Line);
        json += ", \"text\": ";
        json += JsonQuoted(Utf8FromCp437(hit.Text));
        json += i + 1 < result.Hits.size() ? "},\n" : "}\n";
    }
    return json + "]\n";
}

// The whole table in one string, written at once: the common words list
// hundreds of articles.
std::string TableText(const SearchResult& result)
{
    if (result.Hits.empty()) return {};
    // A code page 437 title shows one column a byte.
    std::size_t titleWidth = 5;
    for (const SearchHit& hit : result.Hits)
        titleWidth = std::max(titleWidth, ContentsOfIssue(hit.Issue).Entries[hit.Entry - 1].Title.size());
    std::string table;
    table.reserve((titleWidth + 100) * (result.Hits.size() + 1));
    table += "issue  entry  ";
    table += PadRight("title", titleWidth);
    table += "   line  first matching line\n";
    for (const SearchHit& hit : result.Hits) {
        const std::string_view title = ContentsOfIssue(hit.Issue).Entries[hit.Entry - 1].Title;
        AppendPadded(table, hit.Issue, 5);
        table += "  ";
        AppendPadded(table, hit.Entry, 5);
        table += "  ";
        table += Utf8FromCp437(title);
        table.append(titleWidth - title.size(), ' ');
        table += "  ";
        AppendPadded(table, hit.Line, 5);
        table += "  ";
        table += Utf8FromCp437(hit.Text);
        table += '\n';
    }
    return table;
}

} // namespace

SearchWord FoldedWord(std::string_view utf8)
{
    // A UTF-8 character takes at least one byte, so the byte count is room enough. Brontë has 7
    // bytes and 6 characters; the resize below drops the spare place.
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
    // Tries the places where the word still fits: 3 characters in a line of 5 are tried at 0, 1
    // and 2. An empty word would match at once, which is why FoldedWord refuses it.
    for (std::size_t start = 0; start + word.size() <= cp437Line.size(); ++start) {
        std::size_t k = 0;
        while (k < word.size() && Matches(static_cast<std::uint8_t>(cp437Line[start + k]), word[k]))
            ++k;
        if (k == word.size()) return true;
    }
    return false;
}

// Each issue file is read once, and every article scanned from that one
// copy: a load per article would read the file from its start each time.
SearchResult SearchMagazine(std::span<const SearchWord> words)
{
    SearchResult result;
    IssueText text;
    std::vector<WordFinder> finders(words.begin(), words.end());
    std::vector<bool> found(words.size());
    std::vector<std::string> plainWords;
    for (const SearchWord& word : words)
        plainWords.emplace_back(word.begin(), word.end());
    std::vector<int> spanLines;
    std::vector<std::size_t> spanStarts;
    std::vector<std::size_t> startByLine; // where each span line starts, by its number; the others unset
    for (int number = 1; number <= IssueCount; ++number) {
        const IssueContents& issue = ContentsOfIssue(number);
        const std::optional<std::string> name = PresentFileName(issue);
        if (!name) {
            result.AbsentIssues.push_back(number);
            continue;
        }
        try {
            ReadIssueText(issue, *name, text, false);
        } catch (const CommandFailure& failure) {
            result.Problems.push_back(failure.Message);
            continue;
        }
        const std::string_view shown =
            std::string_view(text.Bytes).substr(0, std::min(text.Bytes.find('\x1A'), text.Bytes.size()));
        // A plain word nowhere in the text: no article of it holds every word.
        if (std::any_of(words.begin(), words.end(), [&](const SearchWord& word) {
                if (!IsPlain(word)) return false;
                const std::string wanted(word.begin(), word.end());
                return FindPlain(shown, wanted) == std::string_view::npos;
            }))
            continue;
        // For plain words, a plain article is looked through as the one span of
        // the file its lines are, from where its first line starts to where the
        // line after its last one does: the file's other lines are never split.
        const bool allPlain = std::all_of(words.begin(), words.end(), IsPlain);
        if (allPlain) {
            spanLines.clear();
            for (const ArticleEntry& article : issue.Entries)
                ForEachSpan(article, [&](int first, int end, int) {
                    spanLines.push_back(first);
                    spanLines.push_back(end);
                });
            std::sort(spanLines.begin(), spanLines.end());
            spanLines.erase(std::unique(spanLines.begin(), spanLines.end()), spanLines.end());
            FindLineStarts(shown, spanLines, spanStarts);
            if (!spanLines.empty() && startByLine.size() <= static_cast<std::size_t>(spanLines.back()))
                startByLine.resize(static_cast<std::size_t>(spanLines.back()) + 1);
            for (std::size_t i = 0; i < spanLines.size(); ++i)
                startByLine[static_cast<std::size_t>(spanLines[i])] = spanStarts[i];
        }
        const auto startOf = [&](int line) { return startByLine[static_cast<std::size_t>(line)]; };
        bool split = false;
        for (int entry = 1; entry <= static_cast<int>(issue.Entries.size()); ++entry) {
            const ArticleEntry& article = issue.Entries[static_cast<std::size_t>(entry - 1)];
            if (allPlain) {
                // For each word the first line of the article holding it, where it starts, and where in it the word is.
                int firstSlot = 0;
                std::size_t firstBegin = 0, firstPlace = 0;
                bool all = true;
                for (const std::string& wanted : plainWords) {
                    int slot = 0;
                    ForEachSpan(article, [&](int first, int end, int before) {
                        if (slot != 0) return;
                        const std::size_t begin = startOf(first);
                        const std::size_t place = FindHeld(shown, begin, startOf(end), wanted);
                        if (place == std::string_view::npos) return;
                        slot = before + 1 + CountCrs(shown.substr(begin, place - begin));
                        if (firstSlot == 0 || slot < firstSlot) {
                            firstSlot = slot;
                            firstBegin = begin;
                            firstPlace = place;
                        }
                    });
                    if (slot == 0) {
                        all = false;
                        break;
                    }
                }
                if (!all) continue;
                const std::size_t lineStart = LineStartOf(shown, firstBegin, firstPlace);
                const std::size_t lineEnd = std::min(shown.find('\r', firstPlace), shown.size());
                result.Hits.push_back(
                    {number, entry, firstSlot,
                     std::string(shown.substr(lineStart, std::min(lineEnd - lineStart, HeldLineLength)))});
                continue;
            }
            if (!split) {
                SplitIssueText(issue, text);
                for (WordFinder& finder : finders)
                    finder.Start(text);
                split = true;
            }
            std::fill(found.begin(), found.end(), false);
            std::size_t missing = words.size();
            int slot = 0, firstLine = 0, firstFileLine = 0;
            // Until a line holds any word, every word is tried; then only those still missing.
            ForEachArticleLine(issue.Entries[static_cast<std::size_t>(entry - 1)], [&](int n) {
                ++slot;
                if (missing == 0 || n > text.LineCount()) return;
                for (std::size_t w = 0; w < finders.size(); ++w) {
                    if (found[w] || !finders[w].HeldBy(n)) continue;
                    found[w] = true;
                    --missing;
                    if (firstLine == 0) {
                        firstLine = slot;
                        firstFileLine = n;
                    }
                }
            });
            if (missing == 0) result.Hits.push_back({number, entry, firstLine, std::string(text.Line(firstFileLine))});
        }
    }
    return result;
}

int SearchCommand(const ParsedArguments& arguments)
{
    std::vector<SearchWord> words;
    for (const std::string& operand : arguments.Operands)
        words.push_back(FoldedWord(operand));
    const SearchResult result = SearchMagazine(words);

    if (static_cast<int>(result.AbsentIssues.size()) == IssueCount)
        throw CommandFailure{"no issue files here (QVL-01.ASC, QVL-02.TXT ... QVL-14.TXT, in any case)"};
    WriteOutput(arguments.Has("--json") ? JsonText(result) : TableText(result));
    if (!result.AbsentIssues.empty())
        WriteError("qvl: searched " + std::to_string(IssueCount - result.AbsentIssues.size()) + " of " +
                   std::to_string(IssueCount) + " issues; no file for " +
                   (result.AbsentIssues.size() == 1 ? "issue " : "issues ") + NumberList(result.AbsentIssues) + "\n");
    for (const std::string& problem : result.Problems)
        WriteError("qvl: " + problem + "\n");
    if (!result.Problems.empty()) return 2;
    return result.Hits.empty() ? 1 : 0;
}
