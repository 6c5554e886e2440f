/*
 * Supplies the building blocks of the magazine's text: conversion to code page 437, a seeded
 * number sequence, and lines shaped to a width. RandomFor starts the sequence for one entry;
 * RandomBelow and Pick advance the Random passed in, so the order of draws decides the outcome.
 * Centred, RightAligned and Wrap count bytes as columns, which suits single-byte text such as
 * ToCp437 returns but not multi-byte UTF-8.
 */
#include "tools/magazine_text.h"

#include <algorithm>

#include "platform/charsets/cp437.h"
#include "platform/charsets/utf8.h"

namespace {

constexpr std::uint64_t MagazineSeed = 0x5157'4C45'2024'0001ull;

} // namespace

std::string ToCp437(std::string_view utf8)
{
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const Utf8Character c = DecodeUtf8At(utf8, i);
        // A byte that does not decode gives one '?' and is stepped over alone, so the loop still
        // ends.
        if (c.Length == 0) {
            out += '?';
            ++i;
            continue;
        }
        i += c.Length;
        if (c.Value < 0x80) {
            out += static_cast<char>(c.Value);
            continue;
        }
        const std::uint8_t code = UnicodeToCp437(c.Value);
        out += code != 0 ? static_cast<char>(code) : '?';
    }
    return out;
}

// ---------------------------------------------------------------------------
// Deterministic choices

std::uint64_t NextRandom(Random& random)
{
    std::uint64_t z = (random.State += 0x9E37'79B9'7F4A'7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58'476D'1CE4'E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D0'49BB'1331'11EBull;
    return z ^ (z >> 31);
}

// Bound must be above zero, as it divides; Pick therefore needs at least one phrase.
int RandomBelow(Random& random, int bound)
{
    return static_cast<int>(NextRandom(random) % static_cast<std::uint64_t>(bound));
}

Random RandomFor(int issue, int entry)
{
    // Issue and entry stay in separate bits while entry is below 2^20: issue 2, entry 3 flips bits
    // 41, 21 and 20.
    Random random{MagazineSeed ^ (static_cast<std::uint64_t>(issue) << 40) ^ (static_cast<std::uint64_t>(entry) << 20)};
    NextRandom(random);
    return random;
}

std::string_view Pick(Random& random, Phrases phrases)
{
    return phrases[static_cast<std::size_t>(RandomBelow(random, static_cast<int>(phrases.size())))];
}

// ---------------------------------------------------------------------------
// Lines: centring, rules, wrapping

std::string Centred(std::string_view text)
{
    const int pad = std::max(0, (TextWidth - static_cast<int>(text.size())) / 2);
    return std::string(static_cast<std::size_t>(pad), ' ') + std::string(text);
}

std::string RightAligned(std::string_view text)
{
    const int pad = std::max(0, TextWidth - static_cast<int>(text.size()));
    return std::string(static_cast<std::size_t>(pad), ' ') + std::string(text);
}

std::string Rule(char c) { return std::string(TextWidth, c); }

Lines Wrap(std::string_view text, int width)
{
    Lines lines;
    std::string line;
    while (!text.empty()) {
        const std::size_t space = text.find(' ');
        const std::string_view word = text.substr(0, space);
        text.remove_prefix(space == std::string_view::npos ? text.size() : space + 1);
        if (word.empty()) continue;
        // The 1 is the joining space: at width 68 a line of 60 takes a word of 7 (68) but not one
        // of 8 (69).
        if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > width) {
            lines.push_back(line);
            line.clear();
        }
        if (!line.empty()) line += ' ';
        line += word;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}
