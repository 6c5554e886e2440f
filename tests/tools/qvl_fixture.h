// Helpers for the qvl tests: running qvl and the reader as programs, folders
// of issue files, and the reader's own view of an article.
#pragma once

#include "support/pty/scratch_folder.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

struct ProgramResult {
    int Status = -1; // the exit status, or -1 when the program did not exit
    std::string Out;
    std::string Err;
    int Signal = 0;          // the signal that ended it, if one did
    long PeakResidentKb = 0; // its peak resident memory, in KiB
};

// A program still running after this long is killed (SIGALRM), so that one
// that hangs fails its test instead of stalling the run.
constexpr unsigned ProgramHangLimitSeconds = 60;

// Runs Binary with Arguments in Folder (the current one when empty), with
// standard input from /dev/null. Environment: the test's own, with Path
// replacing PATH when it is not empty.
ProgramResult RunProgram(const std::string& binary, const std::vector<std::string>& arguments,
                         const std::filesystem::path& folder = {}, const std::string& path = {});
ProgramResult RunQvl(const std::vector<std::string>& arguments, const std::filesystem::path& folder = {});

// A fresh empty folder, removed with everything in it at the end.
class TempFolder {
  public:
    TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }
    void Write(std::string_view name, const std::string& bytes) const;

  private:
    ScratchFolder folder_;
    std::filesystem::path path_;
};

// The sample magazine, written once per test program.
const std::filesystem::path& SampleMagazine();
// A copy of the sample magazine in Folder.
void CopySampleMagazine(const std::filesystem::path& folder);

std::string FileBytes(const std::filesystem::path& file);
// Lines "line 1".."line Count", each ended by LineEnd.
std::string NumberedText(int count, std::string_view lineEnd = "\r\n");

// Entry of Issue loaded by the reader's own loaders from the issue files of
// the current folder: its line buffer, slots 1..ArticleLineCount.
std::vector<std::string> ReaderBuffer(int issue, int entry);
// Code page 437 text as UTF-8 through the reader's glyph table.
std::string GlyphsOf(std::string_view cp437);

// True when Text is one well-formed JSON value.
bool IsJson(std::string_view text);
// The lines of Text, without their line ends.
std::vector<std::string> LinesOf(const std::string& text);
