// The benchmark's report: the table of figures against their marks, as
// Markdown, and the dated "Latest run" block of the benchmark's README.
#pragma once

#include <optional>
#include <string>
#include <vector>

// A figure for the reader and, where it has one, less, with the mark it is
// held to and whether it passed (none: a figure without a mark).
void AddRow(const std::string& figure, double reader, std::optional<double> less, int decimals, const std::string& mark,
            std::optional<bool> passed);
// The rows so far as a Markdown table, lined up in a terminal.
std::string TableText();
// Any table so: the first column and the last TextColumns left-aligned, the figures between right-aligned.
std::string MarkdownTable(const std::vector<std::string>& heads, const std::vector<std::vector<std::string>>& cells,
                          std::size_t textColumns);
// A mark checked outside AddRow's table.
void CountMark(bool passed);
// How many marks the rows missed.
int MarksMissed();
// Value with that many decimals.
std::string FormatNumber(double value, int decimals);

// Puts Report between the README's "latest run" markers (or in a section of
// its own at the end); false when the file cannot be written.
bool WriteLatestRun(const std::string& readme, const std::string& report);
// The micro-benchmarks' output file as a block for the README; empty when
// there is none.
std::string MicroResultsBlock(const std::string& path);
