// The sample magazine's articles: what each entry is written as, block by block, from the vocabulary.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "app/issues/issue_contents.h"
#include "tools/magazine_text.h"

enum class TextKind {
    Essay,
    Editorial,
    Review,
    Reviews,
    Interview,
    News,
    Periodicals,
    Film,
    Awards,
    Fan,
    Letters,
    Directory,
    BackIssues,
    Quiz,
    Answers,
    Serial,
    Poem,
    Info,
    Shorts,
};

// What an article's own slots hold: the book under review, the guest, ...
// Kept as UTF-8, like the vocabulary, until a sentence is expanded.
struct ArticleFacts {
    int Issue = 0;
    std::string TheBook;
    std::string TheAuthor;
    std::string Guest;
    std::string GuestBook;
    std::string Fan;
    std::string Periodical;
};

struct ArticleWriter {
    TextKind Kind;
    ArticleFacts Facts;
    Random Choices;
    int Width;
    int Blocks = 0;            // blocks written so far
    int Chapter = 0;           // serials: chapters begun
    std::size_t NextInfo = 0;  // Important Quirevale Info: next piece
    std::size_t QuizFirst = 0; // quiz and answers: first question of the issue
    int QuizCount = 0;
    bool QuizListDone = false;
    // Sentences not yet used, per pool: a pool is used up before any of its
    // sentences comes back.
    std::vector<std::pair<const void*, std::vector<std::size_t>>> Unused;
};

// The writer of Entry (0-based) of Issue, its kind and facts settled.
ArticleWriter StartWriter(const IssueContents& issue, std::size_t entry);

// Appends exactly Count lines of Writer's blocks, a blank line between
// blocks, blank lines where nothing more fits.
void Fill(Lines& out, ArticleWriter& writer, int count);
// Count lines that end in a blank one, so that what follows stands apart.
void FillThenBlank(Lines& out, ArticleWriter& writer, int count);

// The line under the article's title, in code page 437.
std::string Byline(ArticleWriter& writer);
// The line that ends a long enough article; empty for most kinds.
std::string ClosingLine(const ArticleWriter& writer);
