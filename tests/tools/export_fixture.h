// Helpers for the tests of qvl export: the sample magazine exported, a
// magazine whose lines are made to break pages, reading pages and books back,
// and the outside checkers (a browser, epubcheck, html5lib), each skipped
// with its reason where it is not installed.
#pragma once

#include "tools/qvl_fixture.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The sample magazine exported by the qvl program, once per test program:
// the site's folder and the book's file.
const std::filesystem::path& SampleSite();
const std::filesystem::path& SampleBook();

// What "qvl read ISSUE ENTRY" prints in the sample magazine.
std::string QvlReadText(int issue, int entry);

// Issue 2 alone, its Editorial (entry 2, file lines 69-104) made of the lines
// of HostileLines: markup, script endings, quotes and control bytes.
void WriteHostileMagazine(const std::filesystem::path& folder);
// Those lines, code page 437, as the Editorial starts.
const std::vector<std::string>& HostileLines();
// The script text those lines would set if any of them ran.
constexpr std::string_view HostileMark = "data-ran";

// The text of the first <pre> of an HTML page, an XHTML document or a
// browser's DOM, references resolved. ForHtml: an HTML page as written,
// whose line feed right after <pre> a parser drops; an XHTML document keeps
// it, and a browser writes its DOM out with the text as it holds it.
std::string PreText(const std::string& page, bool forHtml);
// Markup text with its character references (the ones qvl and a browser
// write) resolved.
std::string Unescaped(std::string_view markup);

struct ZipRecord {
    std::string Name;
    int Method; // 0 stored, 8 deflated
    std::uint32_t Crc;
    std::string Bytes; // inflated
    std::uint16_t Time, Date;
};
// The entries of a ZIP archive by its central directory, each read from its
// local header and inflated. Fails the test on anything malformed.
std::vector<ZipRecord> ZipRecords(const std::string& archive);
// The entry Name of Records, or empty.
std::string ZipEntryBytes(const std::vector<ZipRecord>& records, std::string_view name);

// The browser: "" when it is there, else why not, for GTEST_SKIP.
std::string ChromiumMissing();
// Runs the browser headless on a file:// address with the flags a plain run
// needs (and --no-sandbox as root, which its sandbox needs), a fresh profile,
// and Extra (--dump-dom, --screenshot=FILE).
ProgramResult RunChromium(const std::filesystem::path& page, std::string_view query,
                          const std::vector<std::string>& extra);

// Runs check_site.py (html5lib) on a site: status 0 clean, 77 html5lib missing.
ProgramResult CheckSite(const std::filesystem::path& site);
// Runs epubcheck on a book: status 77 when it is not installed.
ProgramResult EpubCheck(const std::filesystem::path& book);
