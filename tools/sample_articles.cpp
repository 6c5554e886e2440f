/*
 * Makes up the text of sample articles from vocabulary lists by random choices. StartWriter works
 * out an entry's kind from its title and prepares an ArticleWriter, which holds the random
 * sequence, the line width, the facts to mention and the progress so far. Fill then asks NextBlock
 * for one block after another, built for the writer's kind, and puts blank lines between them up
 * to an exact number of lines. Choosing words advances the writer, so the order of calls affects
 * the text. Sentences with slots in braces leave Expand as code page 437.
 */
#include "tools/sample_articles.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>

#include "app/issues/all_issues.h"
#include "app/issues/issue_themes.h"
#include "tools/magazine_vocabulary.h"

namespace {

constexpr int NarrowestWrap = 65;
constexpr int WidestWrap = 70; // the reader keeps 70 characters of a line
constexpr std::string_view EditorName = "Harriet Quill";
constexpr int MaxQuizQuestions = 12;

// ---------------------------------------------------------------------------
// Kinds of entry, by title

enum class Match { Exact, Prefix, Contains };

struct TitleRule {
    std::string_view Text;
    Match How;
    TextKind Kind;
};

// First match wins; a title that matches nothing is an essay. A quiz is the
// entry right before one whose title names answers (see KindOfEntry).
// clang-format off
constexpr TitleRule TitleRules[] = {
    {"Important Quirevale Info",      Match::Exact,    TextKind::Info},
    {"Distribution Directory",        Match::Exact,    TextKind::Directory},
    {"Back Issues",                   Match::Exact,    TextKind::BackIssues},
    {"Editorial",                     Match::Exact,    TextKind::Editorial},
    {"What's News",                   Match::Contains, TextKind::News},
    {"Answers",                       Match::Contains, TextKind::Answers},
    {"Review: ",                      Match::Prefix,   TextKind::Review},
    {"Random R",                      Match::Prefix,   TextKind::Reviews},
    {"Reviews",                       Match::Contains, TextKind::Reviews},
    {"In Conversation with ",         Match::Prefix,   TextKind::Interview},
    {"Number One Fan",                Match::Exact,    TextKind::Fan},
    {"#1 Fan",                        Match::Exact,    TextKind::Fan},
    {"Good Reading Periodically",     Match::Exact,    TextKind::Periodicals},
    {"Fiction Into Film",             Match::Exact,    TextKind::Film},
    {"Awards",                        Match::Exact,    TextKind::Awards},
    {"Letters ",                      Match::Prefix,   TextKind::Letters},
    {"A Serial",                      Match::Contains, TextKind::Serial},
    {"A Birthday Poem for Quirevale", Match::Exact,    TextKind::Poem},
};
// clang-format on

bool Matches(std::string_view title, const TitleRule& rule)
{
    switch (rule.How) {
    case Match::Exact: return title == rule.Text;
    case Match::Prefix: return title.starts_with(rule.Text);
    case Match::Contains: return title.find(rule.Text) != std::string_view::npos;
    }
    return false;
}

TextKind KindOfTitle(std::string_view title)
{
    // The order of the table decides between rules: a title such as Review: The Answers contains
    // Answers, whose rule stands before the one for reviews, so it gives Answers. Comparisons are
    // case-sensitive.
    for (const TitleRule& rule : TitleRules)
        if (Matches(title, rule)) return rule.Kind;
    return TextKind::Essay;
}

TextKind KindOfEntry(const IssueContents& issue, std::size_t entry)
{
    const ArticleEntry& article = issue.Entries[entry];
    if (article.Kind == ArticleKind::Composite)
        return article.Title == "Selected Shorts" ? TextKind::Shorts : TextKind::Info;
    const TextKind kind = KindOfTitle(article.Title);
    // Only a title that no rule claims can become a quiz; a News entry before the answers stays
    // News. The size check keeps the last entry from looking past the end.
    if (kind == TextKind::Essay && entry + 1 < issue.Entries.size() &&
        KindOfTitle(issue.Entries[entry + 1].Title) == TextKind::Answers)
        return TextKind::Quiz;
    return kind;
}

std::string FactSlot(std::string_view slot, ArticleWriter& writer)
{
    // Handles the slots that have no word list. A name it does not know gives an empty string, so
    // a mistyped slot disappears from the sentence without a message.
    const ArticleFacts& facts = writer.Facts;
    // The last issue has no successor, so there nextissue and nexttheme name the issue itself;
    // InfoBlock leaves out its Coming next piece for that issue.
    const int next = std::min(facts.Issue + 1, IssueCount);
    if (slot == "thebook") return facts.TheBook;
    if (slot == "theauthor") return facts.TheAuthor;
    if (slot == "guest") return facts.Guest;
    if (slot == "guestbook") return facts.GuestBook;
    if (slot == "thefan") return facts.Fan;
    if (slot == "theperiodical") return facts.Periodical;
    if (slot == "issue") return std::to_string(facts.Issue);
    if (slot == "theme") return std::string(IssueThemes[static_cast<std::size_t>(facts.Issue - 1)]);
    if (slot == "nextissue") return std::to_string(next);
    if (slot == "nexttheme") return std::string(IssueThemes[static_cast<std::size_t>(next - 1)]);
    // With RandomBelow counting from 0, the year runs from 1986 to 1994, the pages from 160 to 472
    // in steps of 8 and the price from 6.95 to 19.95.
    if (slot == "year") return std::to_string(1986 + RandomBelow(writer.Choices, 9));
    if (slot == "pages") return std::to_string(160 + 8 * RandomBelow(writer.Choices, 40));
    if (slot == "price") return std::to_string(6 + RandomBelow(writer.Choices, 14)) + ".95";
    return {};
}

// Fills the slots of Text and turns it into code page 437.
std::string Expand(std::string_view text, ArticleWriter& writer)
{
    std::string out;
    std::vector<std::string_view> used;
    while (!text.empty()) {
        const std::size_t open = text.find('{');
        const std::size_t close = text.find('}', open);
        // Text with no complete slot left is copied as it stands, a lone brace included.
        if (open == std::string_view::npos || close == std::string_view::npos) {
            out += text;
            break;
        }
        out += text.substr(0, open);
        const std::string_view slot = text.substr(open + 1, close - open - 1);
        const Phrases words = SlotWords(slot);
        if (words.empty()) {
            out += FactSlot(slot, writer);
        } else {
            std::string_view word = Pick(writer.Choices, words);
            // Tries up to four more times for a word not yet used in this text, then accepts a
            // repeat, so a short list cannot hold the loop up.
            for (int tries = 0; tries < 4 && std::find(used.begin(), used.end(), word) != used.end(); ++tries)
                word = Pick(writer.Choices, words);
            used.push_back(word);
            out += word;
        }
        text.remove_prefix(close + 1);
    }
    // From here on one character is one byte, so callers can take size() as the width on screen.
    // The result must not be converted a second time, which is why ToCp437 is applied elsewhere to
    // text that did not come from Expand.
    return ToCp437(out);
}

// A word for Slot, as UTF-8.
std::string PickWord(ArticleWriter& writer, std::string_view slot)
{
    return std::string(Pick(writer.Choices, SlotWords(slot)));
}

// An item of Pool that this article has not drawn since the pool last ran out.
template <typename Item> const Item& Draw(ArticleWriter& writer, std::span<const Item> pool)
{
    // The address of a pool's first item identifies it, so the same pool must be passed from the
    // same storage each time. The pool must not be empty, since an item is picked and read in any
    // case.
    auto bag = std::find_if(writer.Unused.begin(), writer.Unused.end(),
                            [&](const auto& unused) { return unused.first == pool.data(); });
    if (bag == writer.Unused.end()) bag = writer.Unused.insert(writer.Unused.end(), {pool.data(), {}});
    std::vector<std::size_t>& left = bag->second;
    // A fresh or used-up bag gets the numbers of all items again. With three items, three draws
    // give three different ones, and the fourth may repeat the third.
    if (left.empty())
        for (std::size_t k = pool.size(); k-- > 0;)
            left.push_back(k);
    const std::size_t pick = static_cast<std::size_t>(RandomBelow(writer.Choices, static_cast<int>(left.size())));
    const std::size_t item = left[pick];
    left.erase(left.begin() + static_cast<std::ptrdiff_t>(pick));
    return pool[item];
}

std::string DrawSentence(ArticleWriter& writer, Phrases pool) { return Expand(Draw(writer, pool), writer); }

// A paragraph of up to MaxLines lines: Prefix, then Wanted sentences (2 to 5
// when negative), the first from Pool, later ones from Pool or now and then
// from Extra. Empty when nothing fits.
Lines Paragraph(ArticleWriter& writer, Phrases pool, Phrases extra, int maxLines, std::string_view prefix = {},
                int wanted = -1)
{
    if (wanted < 0) wanted = 2 + RandomBelow(writer.Choices, 4);
    std::string text(prefix);
    Lines lines = Wrap(text, writer.Width);
    if (static_cast<int>(lines.size()) > maxLines) return {};
    // A sentence that would pass MaxLines is thrown away and another drawn, with four tries to
    // spare, so the result can hold fewer sentences than wanted. With Wanted 0 the prefix comes
    // back alone.
    for (int count = 0, tries = 0; count < wanted && tries < wanted + 4; ++tries) {
        // Extra needs one sentence from Pool before it and is then taken about one time in three.
        const Phrases from = (count > 0 && !extra.empty() && RandomBelow(writer.Choices, 3) == 0) ? extra : pool;
        const std::string sentence = DrawSentence(writer, from);
        const std::string longer = text.empty() || text.ends_with(' ') ? text + sentence : text + " " + sentence;
        Lines wrapped = Wrap(longer, writer.Width);
        if (static_cast<int>(wrapped.size()) > maxLines) continue;
        text = longer;
        lines = std::move(wrapped);
        ++count;
    }
    return lines;
}

// A line of publishing details, 80 to 120 characters: wider than the reader's
// 70 columns on purpose, so that it shows the cut.
std::string DetailsLine(ArticleWriter& writer)
{
    constexpr std::size_t Shortest = 80;
    constexpr std::size_t Longest = 120;
    std::string line =
        Expand("Details: {thebook} · {theauthor} · {publisher}, {year} · {pages} pages · £{price}", writer);
    // A line of 70 characters gets a binding of 15, reaches 85 and stops; a part that would take
    // it past 120 is left off and the next one tried.
    for (std::string_view more : {" · {binding}", " · {extra}", " · {extra}"}) {
        if (line.size() >= Shortest) break;
        const std::string longer = line + Expand(more, writer);
        if (longer.size() <= Longest) line = longer;
    }
    return line;
}

Lines Panel(int issue)
{
    constexpr std::size_t Inner = 60;
    const std::string theme(IssueThemes[static_cast<std::size_t>(issue - 1)]);
    const std::string rows[] = {
        "Q U I R E V A L E",
        "a magazine about books, on disk",
        "Issue " + std::to_string(issue) + "  ·  " + theme,
    };
    auto bar = [](std::string_view left, std::string_view right) {
        std::string line = "   " + std::string(left);
        for (std::size_t i = 0; i < Inner; ++i)
            line += "═";
        return ToCp437(line + std::string(right));
    };
    Lines panel{bar("╔", "╗")};
    for (const std::string& row : rows) {
        // Measured in code page 437, where the dot between issue and theme is one byte. The first
        // row has 17 characters: (60 - 17) / 2 = 21 spaces go on the left and 22 on the right. A
        // row must not be longer than 60, as the subtraction is unsigned.
        const std::size_t left = (Inner - ToCp437(row).size()) / 2;
        const std::size_t right = Inner - ToCp437(row).size() - left;
        panel.push_back(ToCp437("   ║" + std::string(left, ' ') + row + std::string(right, ' ') + "║"));
    }
    panel.push_back(bar("╚", "╝"));
    return panel;
}

template <typename Piece> Lines Prepend(std::string first, Piece&& rest)
{
    Lines lines{std::move(first)};
    lines.insert(lines.end(), rest.begin(), rest.end());
    return lines;
}

// A headline and a paragraph under it, or nothing when they do not fit.
Lines HeadedParagraph(ArticleWriter& writer, std::string headline, Phrases pool, Phrases extra, int maxLines,
                      int wanted = -1)
{
    if (maxLines < 2) return {};
    Lines text = Paragraph(writer, pool, extra, maxLines - 1, {}, wanted);
    if (text.empty()) return {};
    return Prepend(std::move(headline), text);
}

Lines InfoBlock(ArticleWriter& writer, int maxLines)
{
    // Goes through the pieces in turn, starting where the last call stopped, and looks at each at
    // most once. A piece too long for the room is passed over until the round comes back to it.
    for (std::size_t tries = 0; tries < InfoPieces.size(); ++tries) {
        const InfoPiece& piece = InfoPieces[writer.NextInfo];
        writer.NextInfo = (writer.NextInfo + 1) % InfoPieces.size();
        if (piece.Heading == "Coming next" && writer.Facts.Issue == IssueCount) continue;
        Lines text = Wrap(Expand(piece.Text, writer), writer.Width);
        if (static_cast<int>(text.size()) + 1 <= maxLines) return Prepend(std::string(piece.Heading), text);
    }
    return {};
}

Lines ListingBlock(ArticleWriter& writer, int maxLines)
{
    if (maxLines < 3) return {};
    Lines lines{Expand("In and around {place}", writer)};
    const int entries = std::min(maxLines - 1, 3 + RandomBelow(writer.Choices, 3));
    std::vector<std::string> shops;
    // Repeats until the shops differ, so the vocabulary must offer at least five different ones.
    while (static_cast<int>(shops.size()) < entries) {
        const std::string shop = Expand("{shop}", writer);
        if (std::find(shops.begin(), shops.end(), shop) != shops.end()) continue;
        shops.push_back(shop);
        const std::string note = Expand("{note}", writer);
        // The 4 counts two spaces of indent and one on each side of the dots. At a TextWidth of
        // 70, a shop of 20 and a note of 16 characters leave 30 dots. Shop and note must together
        // stay within TextWidth - 4, since the result is unsigned.
        const std::size_t dots = TextWidth - 4 - shop.size() - note.size();
        lines.push_back("  " + shop + " " + std::string(dots, '.') + " " + note);
    }
    return lines;
}

Lines BackIssueList(ArticleWriter& writer, int maxLines)
{
    Lines lines{"Earlier issues"};
    for (int issue = 1; issue < writer.Facts.Issue && static_cast<int>(lines.size()) < maxLines; ++issue) {
        // Three spaces after a one-digit number and two after a two-digit one start the themes in
        // the same column.
        const std::string left = "  Quirevale #" + std::to_string(issue) + (issue < 10 ? "   " : "  ") +
                                 std::string(IssueThemes[static_cast<std::size_t>(issue - 1)]);
        const std::string right(ContentsOfIssue(issue).FileName);
        lines.push_back(left + " " + std::string(TextWidth - 2 - left.size() - right.size(), '.') + " " + right);
    }
    return lines.size() > 1 ? lines : Lines{};
}

// An earlier issue and three of its own articles.
Lines BackIssueBlurb(ArticleWriter& writer, int issue, int maxLines)
{
    const IssueContents& earlier = ContentsOfIssue(issue);
    std::vector<std::string_view> articles;
    for (std::size_t k = 0; k < earlier.Entries.size(); ++k) {
        const TextKind kind = KindOfEntry(earlier, k);
        if (kind == TextKind::Essay || kind == TextKind::Review || kind == TextKind::Interview)
            articles.push_back(earlier.Entries[k].Title);
    }
    if (maxLines < 2 || articles.size() < 3) return {};

    // First, middle and last: of seven titles these are indexes 0, 3 and 6, and three is the
    // smallest count for which the picks are different entries.
    const std::string_view picked[] = {articles.front(), articles[articles.size() / 2], articles.back()};
    const std::string inside = "Inside: \"" + std::string(picked[0]) + "\", \"" + std::string(picked[1]) + "\" and \"" +
                               std::string(picked[2]) + "\". ";
    Lines text = Paragraph(writer, BackIssueSentences, {}, maxLines - 1, inside, 1);
    if (text.empty()) return {};
    return Prepend("Quirevale #" + std::to_string(issue) + ", " +
                       std::string(IssueThemes[static_cast<std::size_t>(issue - 1)]),
                   text);
}

Lines QuizList(ArticleWriter& writer, bool answers)
{
    Lines lines;
    for (int k = 0; k < writer.QuizCount; ++k) {
        // The quiz and its answers get the same QuizFirst and QuizCount from StartWriter, so
        // number k in one list belongs to number k in the other. Past the end of the pairs the
        // list goes on from the start.
        const TriviaPair& pair = TriviaPairs[(writer.QuizFirst + static_cast<std::size_t>(k)) % TriviaPairs.size()];
        lines.push_back(ToCp437(std::to_string(k + 1) + ". " + std::string(answers ? pair.Answer : pair.Question)));
    }
    return lines;
}

Lines QuizBlock(ArticleWriter& writer, int maxLines)
{
    if (writer.QuizListDone) return Paragraph(writer, QuizClosingSentences, GeneralSentences, maxLines);
    // With 20 lines and 12 questions the intro may take 20 - 12 - 1 = 7, the 1 being the blank
    // line that Fill puts between blocks.
    const int room = maxLines - writer.QuizCount - 1; // an intro must leave room for the list
    if (writer.Blocks == 0 && room >= 2) return Paragraph(writer, QuizIntroSentences, {}, room, {}, 2);
    // The list is given whole or not at all, so its numbering matches the answers.
    if (writer.QuizCount > maxLines) return {};
    writer.QuizListDone = true;
    return QuizList(writer, false);
}

Lines InterviewBlock(ArticleWriter& writer, int maxLines)
{
    if (writer.Blocks == 0)
        return Paragraph(writer, GeneralSentences, {}, maxLines,
                         Expand("We talked to {guest} about {guestbook}, about reading, and about the long "
                                "business of writing. ",
                                writer),
                         1);
    // A try uses up a pair whether it fits or not, and another is drawn when the question or the
    // answer is too long.
    for (int tries = 0; tries < 4; ++tries) {
        const InterviewPair& pair = Draw(writer, InterviewPairs);
        const Lines question = Wrap("Q: " + Expand(pair.Question, writer), writer.Width);
        const int room = maxLines - static_cast<int>(question.size());
        if (room < 1) continue;
        Lines answer = Paragraph(writer, GeneralSentences, {}, room, "A: " + Expand(pair.Answer, writer),
                                 RandomBelow(writer.Choices, 2));
        if (answer.empty()) continue;
        Lines block = question;
        block.insert(block.end(), answer.begin(), answer.end());
        return block;
    }
    return {};
}

Lines ReviewItem(ArticleWriter& writer, int maxLines)
{
    // Set before any sentence is drawn, so that the slots for book and author in this item name
    // the new book.
    writer.Facts.TheBook = PickWord(writer, "book");
    writer.Facts.TheAuthor = PickWord(writer, "author");
    Lines block{ToCp437(writer.Facts.TheBook + ", by " + writer.Facts.TheAuthor)};
    // Items 1, 4, 7 and so on, counted from 0, get a details line if four lines or more are free.
    if (writer.Blocks % 3 == 1 && maxLines >= 4) block.push_back(DetailsLine(writer));
    Lines text = Paragraph(writer, ReviewSentences, GeneralSentences, maxLines - static_cast<int>(block.size()));
    if (text.empty()) return {};
    block.insert(block.end(), text.begin(), text.end());
    return block;
}

Lines LetterBlock(ArticleWriter& writer, int maxLines)
{
    if (maxLines < 3) return {};
    const int sentences = 2 + RandomBelow(writer.Choices, 2);
    Lines text = Paragraph(writer, LetterSentences, GeneralSentences, maxLines - 2, {}, sentences);
    if (text.empty()) return {};
    Lines block = Prepend("Dear Quirevale,", text);
    block.push_back(RightAligned(Expand("{fan}, {place}", writer)));
    return block;
}

Lines ShortPiece(ArticleWriter& writer, int maxLines)
{
    return HeadedParagraph(writer, DrawSentence(writer, ShortHeadlines), ShortSentences, {}, maxLines,
                           1 + RandomBelow(writer.Choices, 2));
}

// The next block of Writer's article, at most MaxLines lines; empty when
// nothing fits (the caller leaves the rest blank).
Lines NextBlock(ArticleWriter& writer, int maxLines)
{
    if (maxLines <= 0) return {};
    // The count in writer.Blocks tells several kinds where the article stands. Fill raises it
    // after a block is taken, so it must not be changed here.
    switch (writer.Kind) {
    case TextKind::Essay:
    case TextKind::Editorial: return Paragraph(writer, GeneralSentences, {}, maxLines);
    case TextKind::Review:
        if (writer.Blocks == 1) return {DetailsLine(writer)};
        return Paragraph(writer, ReviewSentences, GeneralSentences, maxLines);
    case TextKind::Reviews: return ReviewItem(writer, maxLines);
    case TextKind::Interview: return InterviewBlock(writer, maxLines);
    case TextKind::News:
        return HeadedParagraph(writer, "* " + DrawSentence(writer, NewsHeadlines), NewsSentences, GeneralSentences,
                               maxLines);
    case TextKind::Periodicals:
        writer.Facts.Periodical = PickWord(writer, "periodical");
        return HeadedParagraph(writer, ToCp437(writer.Facts.Periodical), PeriodicalSentences, GeneralSentences,
                               maxLines);
    case TextKind::Film:
        return HeadedParagraph(writer, "* " + DrawSentence(writer, FilmHeadlines), FilmSentences, GeneralSentences,
                               maxLines);
    case TextKind::Awards:
        return HeadedParagraph(writer, "* " + DrawSentence(writer, AwardHeadlines), AwardSentences, GeneralSentences,
                               maxLines);
    case TextKind::Fan: return Paragraph(writer, FanSentences, GeneralSentences, maxLines);
    case TextKind::Letters: return LetterBlock(writer, maxLines);
    case TextKind::Directory:
        // Blocks 0, 4, 9, 14 and so on are paragraphs, the ones between them lists of shops.
        if (writer.Blocks == 0 || writer.Blocks % 5 == 4)
            return Paragraph(writer, DirectorySentences, {}, maxLines, {}, 2);
        return ListingBlock(writer, maxLines);
    case TextKind::BackIssues:
        if (writer.Blocks == 0) return BackIssueList(writer, maxLines);
        // The block number doubles as the issue number: in issue 5, blocks 1 to 4 describe issues
        // 1 to 4, and later blocks are general paragraphs.
        if (writer.Blocks < writer.Facts.Issue) return BackIssueBlurb(writer, writer.Blocks, maxLines);
        return Paragraph(writer, BackIssueSentences, GeneralSentences, maxLines);
    case TextKind::Quiz: return QuizBlock(writer, maxLines);
    case TextKind::Answers:
        if (writer.Blocks == 0 && writer.QuizCount <= maxLines) return QuizList(writer, true);
        return Paragraph(writer, QuizClosingSentences, GeneralSentences, maxLines);
    case TextKind::Serial:
        // A heading comes at blocks 0, 4, 8 and so on, with three paragraphs after it, until the
        // headings run out.
        if (writer.Blocks % 4 == 0 && writer.Chapter < static_cast<int>(ChapterHeadings.size()))
            return {std::string(ChapterHeadings[static_cast<std::size_t>(writer.Chapter++)])};
        return Paragraph(writer, StorySentences, {}, maxLines);
    case TextKind::Poem: {
        if (maxLines < 4) return {};
        Lines stanza;
        for (std::size_t k = 0; k < 4; ++k) {
            // In a long enough list, block 2 takes verses 8 to 11; past the last verse the poem
            // starts over.
            const std::size_t verse = (static_cast<std::size_t>(writer.Blocks) * 4 + k) % VerseLines.size();
            stanza.push_back("        " + std::string(VerseLines[verse]));
        }
        return stanza;
    }
    case TextKind::Info:
        // The panel has five lines: two bars and three rows.
        if (writer.Blocks == 0 && maxLines >= 5) return Panel(writer.Facts.Issue);
        return InfoBlock(writer, maxLines);
    case TextKind::Shorts: return ShortPiece(writer, maxLines);
    }
    return {};
}

// Both ends count, so 10 to 14 is 5 lines; a range whose last line lies before its first gives 0.
int RangeLength(LineRange range) { return std::max(range.Last - range.First + 1, 0); }

} // namespace

void Fill(Lines& out, ArticleWriter& writer, int count)
{
    const std::size_t end = out.size() + static_cast<std::size_t>(std::max(count, 0));
    while (out.size() < end) {
        // Looks at what Out already holds, so text from an earlier call is also set apart. A block
        // starts only at the very top or after a blank line.
        if (!out.empty() && !out.back().empty()) {
            out.emplace_back();
            continue;
        }
        Lines block = NextBlock(writer, static_cast<int>(end - out.size()));
        if (block.empty()) break;
        block.resize(std::min(block.size(), end - out.size()));
        out.insert(out.end(), block.begin(), block.end());
        ++writer.Blocks;
    }
    // Adds blank lines until exactly Count lines have been appended, also after an early stop.
    out.resize(end);
}

void FillThenBlank(Lines& out, ArticleWriter& writer, int count)
{
    if (count <= 0) return;
    // The blank line is part of Count: 10 gives nine lines from Fill and one empty.
    Fill(out, writer, count - 1);
    out.emplace_back();
}

std::string Byline(ArticleWriter& writer)
{
    switch (writer.Kind) {
    case TextKind::Info: return "from the editors";
    case TextKind::Directory: return "compiled at the Quirevale desk";
    case TextKind::BackIssues: return "from the Quirevale archive";
    case TextKind::Editorial: return "by " + std::string(EditorName);
    case TextKind::Letters: return "from our readers";
    case TextKind::Answers: return "no peeking until you have tried the quiz";
    case TextKind::News: return Expand("gathered by {author}", writer);
    case TextKind::Quiz: return Expand("set by {author}", writer);
    case TextKind::Review: {
        std::string reviewer = PickWord(writer, "author");
        // Keeps authors from reviewing their own books; the author list needs a second name for
        // the loop to end.
        while (reviewer == writer.Facts.TheAuthor)
            reviewer = PickWord(writer, "author");
        return ToCp437("reviewed by " + reviewer);
    }
    default: return Expand("by {author}", writer);
    }
}

std::string ClosingLine(const ArticleWriter& writer)
{
    if (writer.Kind == TextKind::Editorial) return RightAligned("-- " + std::string(EditorName) + ", Editor");
    if (writer.Kind == TextKind::Serial) return Centred("(To be continued.)");
    return {};
}

ArticleWriter StartWriter(const IssueContents& issue, std::size_t entry)
{
    const ArticleEntry& article = issue.Entries[entry];
    ArticleWriter writer{};
    writer.Kind = KindOfEntry(issue, entry);
    // The random sequence is chosen by issue and entry, not by which articles were written before.
    // The draws below share that sequence, so adding or moving one changes the article's later
    // choices.
    writer.Choices = RandomFor(issue.Number, static_cast<int>(entry) + 1);
    // There are 70 - 65 + 1 = 6 possible widths, 65 to 70.
    writer.Width = NarrowestWrap + RandomBelow(writer.Choices, WidestWrap - NarrowestWrap + 1);
    writer.Facts.Issue = issue.Number;
    writer.Facts.Fan = PickWord(writer, "fan");
    writer.Facts.GuestBook = PickWord(writer, "book");
    writer.Facts.TheBook = PickWord(writer, "book");
    writer.Facts.TheAuthor = PickWord(writer, "author");

    const std::string_view title = article.Title;
    if (writer.Kind == TextKind::Review) {
        // This kind comes only from the rule for the same prefix, so the cut is within the title.
        // Review: The Attic by A. Writer gives the book The Attic and the author A. Writer; with
        // no author in the title, the one drawn above stays.
        std::string_view book = title.substr(std::string_view("Review: ").size());
        const std::size_t by = book.find(" by ");
        if (by != std::string_view::npos) writer.Facts.TheAuthor = std::string(book.substr(by + 4));
        writer.Facts.TheBook = std::string(book.substr(0, by));
    }
    if (writer.Kind == TextKind::Interview)
        writer.Facts.Guest = std::string(title.substr(std::string_view("In Conversation with ").size()));

    // The quiz and its answers share one set of questions, sized to fit both.
    std::size_t quiz = entry;
    // The answers look back one entry to the quiz, so that both entries measure the same two
    // ranges.
    if (writer.Kind == TextKind::Answers && entry > 0) quiz = entry - 1;
    if (writer.Kind == TextKind::Quiz || writer.Kind == TextKind::Answers) {
        const int quizLines = RangeLength(issue.Entries[quiz].Range);
        const int answerLines =
            quiz + 1 < issue.Entries.size() ? RangeLength(issue.Entries[quiz + 1].Range) : quizLines;
        // Four lines of each range are kept back from the questions: ranges of 20 and 14 lines
        // give the least of 12, 16 and 10, which is 10. If either range has four lines or fewer,
        // the count is 0 or less and the lists are empty.
        writer.QuizCount = std::min({MaxQuizQuestions, quizLines - 4, answerLines - 4});
        writer.QuizFirst = static_cast<std::size_t>(issue.Number) * 5 % TriviaPairs.size();
    }
    return writer;
}
