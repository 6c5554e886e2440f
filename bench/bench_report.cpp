/*
 * Gathers benchmark figures as rows of text, counts the marks that were missed, and puts the
 * finished report into a README. Rows and the count are held for the whole process and are not
 * reset, so TableText and MarksMissed answer for the calls made before them. Figures are formatted
 * when a row is added; MarkdownTable later works on text alone.
 */
#include "bench/bench_report.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

namespace {

struct TableRow {
    std::string Figure, Reader, Less, Ratio, Mark, Verdict;
};

std::vector<TableRow> Table;
int Missed = 0;

// Zero cannot be divided by: 0 against 0 gives a dash and 3 against 0 the infinity sign, while 3
// against 2 gives "1.50".
std::string Ratio(double reader, double less)
{
    if (less <= 0) return reader <= 0 ? "—" : "∞";
    return FormatNumber(reader / less, 2);
}

} // namespace

std::string FormatNumber(double value, int decimals)
{
    // A longer number is cut to 63 characters by snprintf, not written past the end.
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

void AddRow(const std::string& figure, double reader, std::optional<double> less, int decimals, const std::string& mark,
            std::optional<bool> passed)
{
    TableRow row;
    row.Figure = figure;
    row.Reader = FormatNumber(reader, decimals);
    row.Less = less ? FormatNumber(*less, decimals) : "—";
    row.Ratio = less ? Ratio(reader, *less) : "—";
    row.Mark = mark;
    // An empty Passed differs from one holding false: it shows a dash and leaves the count of
    // misses alone.
    row.Verdict = passed ? (*passed ? "pass" : "FAIL") : "—";
    if (passed && !*passed) ++Missed;
    Table.push_back(row);
}

void CountMark(bool passed)
{
    if (!passed) ++Missed;
}

std::string TableText()
{
    const std::vector<std::string> heads = {"Figure", "Reader", "less", "Reader / less", "Mark", "Pass"};
    std::vector<std::vector<std::string>> cells;
    for (const TableRow& r : Table)
        cells.push_back({r.Figure, r.Reader, r.Less, r.Ratio, r.Mark, r.Verdict});
    // The 2 makes Mark and Pass text columns, so they are left-aligned like Figure.
    return MarkdownTable(heads, cells, 2);
}

std::string MarkdownTable(const std::vector<std::string>& heads, const std::vector<std::vector<std::string>>& cells,
                          std::size_t textColumns)
{
    // The first column and the last TextColumns are text, the rest figures.
    const auto isText = [&](std::size_t i) { return i == 0 || i + textColumns >= heads.size(); };
    // Widths in characters, not bytes, so the table lines up in a terminal.
    auto width = [](const std::string& s) {
        // In UTF-8 each byte after a character's first has the form 10xxxxxx and is not counted,
        // so the three bytes of "—" are one character.
        std::size_t n = 0;
        for (unsigned char c : s)
            n += (c & 0xC0) != 0x80;
        return n;
    };
    // One width per heading, so no row may have more cells than there are headings.
    std::vector<std::size_t> widths;
    for (const std::string& h : heads)
        widths.push_back(width(h));
    for (const auto& row : cells)
        for (std::size_t i = 0; i < row.size(); ++i)
            widths[i] = std::max(widths[i], width(row[i]));
    auto line = [&](const std::vector<std::string>& row) {
        std::string text = "|";
        for (std::size_t i = 0; i < row.size(); ++i) {
            const std::string pad(widths[i] - width(row[i]), ' ');
            text += ' ';
            text.append(isText(i) ? row[i] : pad).append(isText(i) ? pad : row[i]);
            text += " |";
        }
        return text + "\n";
    };
    std::string text = line(heads);
    std::string rule = "|";
    // The colon marks the aligned side. With it the rule is width + 2 long, as is a cell with its
    // two spaces: 8 for "Reader".
    for (std::size_t i = 0; i < widths.size(); ++i) {
        if (isText(i)) rule += ':';
        rule.append(widths[i] + 1, '-');
        if (!isText(i)) rule += ':';
        rule += '|';
    }
    text += rule + "\n";
    for (const auto& row : cells)
        text += line(row);
    return text;
}

int MarksMissed() { return Missed; }

// Reads the whole file before opening it for writing, which empties it. A file that cannot be read
// counts as empty and gets the section as its only text.
bool WriteLatestRun(const std::string& readme, const std::string& report)
{
    constexpr std::string_view Begin = "<!-- latest run: begin -->";
    constexpr std::string_view End = "<!-- latest run: end -->";
    std::ifstream in(readme, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t begin = text.find(Begin);
    const std::size_t end = text.find(End);
    // The block carries both markers itself, so the next run finds them again and replaces this
    // report.
    std::string block = std::string(Begin) + "\n" + report + std::string(End);
    if (begin == std::string::npos || end == std::string::npos || end < begin)
        text += "\n## Latest run\n\n" + block + "\n";
    else
        text.replace(begin, end + End.size() - begin, block);
    std::ofstream out(readme, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

// An empty path, an unreadable file and an empty file all give an empty block, so no bare heading
// appears.
std::string MicroResultsBlock(const std::string& path)
{
    if (path.empty()) return {};
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text.empty() ? std::string() : "Micro-benchmarks (Google Benchmark):\n\n```\n" + text + "```\n";
}
