// The words and sentence templates the sample magazine is written from.
// Text is UTF-8 here; the writer turns it into code page 437. A template names
// its slots in braces, e.g. "{book}"; SlotWords gives the words for a slot.
#pragma once

#include <span>
#include <string_view>

using Phrases = std::span<const std::string_view>;

// The words that may fill Slot ("book", "author", ...); empty for a slot that
// the writer fills from the article itself ("thebook", "guest", ...).
Phrases SlotWords(std::string_view slot);

// Sentences by what they are for.
extern const Phrases GeneralSentences;     // essays, editorials, anything about books
extern const Phrases ReviewSentences;      // one book under review: {thebook}, {theauthor}
extern const Phrases StorySentences;       // serials and fiction
extern const Phrases NewsSentences;        // follow a news headline
extern const Phrases FanSentences;         // a reader profile: {thefan}
extern const Phrases FilmSentences;        // a book on the screen
extern const Phrases AwardSentences;       // a prize and its winner
extern const Phrases PeriodicalSentences;  // a magazine about books: {theperiodical}
extern const Phrases LetterSentences;      // a reader's letter
extern const Phrases ShortSentences;       // one- or two-sentence Selected Shorts pieces
extern const Phrases DirectorySentences;   // around the list of places that carry the magazine
extern const Phrases BackIssueSentences;   // around the list of earlier issues
extern const Phrases QuizIntroSentences;   // before a quiz's questions
extern const Phrases QuizClosingSentences; // after the questions or the answers
extern const Phrases VerseLines;           // lines of light verse, each at most 40 characters

// Headlines by section; they may use slots too.
extern const Phrases NewsHeadlines;
extern const Phrases FilmHeadlines;
extern const Phrases AwardHeadlines;
extern const Phrases ShortHeadlines;
extern const Phrases ChapterHeadings;

// The fixed pieces of "Important Quirevale Info", in reading order.
struct InfoPiece {
    std::string_view Heading;
    std::string_view Text; // may use {issue}, {theme}, {nextissue}, {nexttheme}
};
extern const std::span<const InfoPiece> InfoPieces;

// A question to {guest} and the guest's answer.
struct InterviewPair {
    std::string_view Question;
    std::string_view Answer;
};
extern const std::span<const InterviewPair> InterviewPairs;

// A question and its answer for the trivia quizzes.
struct TriviaPair {
    std::string_view Question; // at most 60 characters
    std::string_view Answer;   // at most 60 characters
};
extern const std::span<const TriviaPair> TriviaPairs;
