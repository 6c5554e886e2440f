// Text as the sample magazine writes it: code page 437 from UTF-8, seeded choices, shaped lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/magazine_vocabulary.h"

using Lines = std::vector<std::string>;

constexpr int TextWidth = 68; // for centring, rules and listings

// UTF-8 text as code page 437 bytes; a character the code page lacks, or a
// byte that is not UTF-8, becomes '?'.
std::string ToCp437(std::string_view utf8);

// Deterministic choices: every article draws from its own seeded sequence, so
// one article's text does not shift when another one changes.
struct Random {
    std::uint64_t State;
};

std::uint64_t NextRandom(Random& random);
int RandomBelow(Random& random, int bound);
// The sequence of Entry of Issue.
Random RandomFor(int issue, int entry);
std::string_view Pick(Random& random, Phrases phrases);

// Text centred or right-aligned in TextWidth columns.
std::string Centred(std::string_view text);
std::string RightAligned(std::string_view text);
// A rule of TextWidth copies of C.
std::string Rule(char c);
// Greedy word wrap; no line is wider than Width unless one word is.
Lines Wrap(std::string_view text, int width);
