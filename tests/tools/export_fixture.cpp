/*
 * Exports magazines with qvl, runs outside checkers on the results and takes pages and books apart
 * for comparison. The sample is exported at first use into one temporary folder kept for the rest
 * of the run, so the tests share those files and must only read them. ZipRecords unpacks a book
 * and ZipEntryBytes picks one entry; PreText then cuts out the article and has Unescaped decode
 * it, ready to compare with QvlReadText. WriteHostileMagazine puts HostileLines into an issue
 * file, so a test can hold the pages against the same list. Broken pages and archives are reported
 * as test failures, a failed sample export as an exception.
 */
#include "tools/export_fixture.h"

#include "platform/charsets/cp437.h"
#include "platform/charsets/utf8.h"
#include "support/issue_fixture.h"

#include <charconv>
#include <fstream>
#include <gtest/gtest.h>
#include <stdexcept>
#include <unistd.h>
#include <zlib.h>

namespace fs = std::filesystem;

namespace {

// The outside programs are found on the PATH by the shell, which exits 77
// when one is not there.
ProgramResult RunShell(const std::string& script, const std::vector<std::string>& arguments,
                       const fs::path& folder = {})
{
    // The script sees the arguments as "$@", so paths with blanks or quotes arrive whole and are
    // never read as shell code.
    std::vector<std::string> all{"-c", script, "sh"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return RunProgram("/bin/sh", all, folder);
}

std::uint32_t Get16(const std::string& bytes, std::size_t at)
{
    // Every field of the archive is read through here, so a record cut short ends in an exception,
    // which ZipRecords turns into a test failure.
    if (at + 2 > bytes.size()) throw std::out_of_range("past the end of the archive");
    return static_cast<std::uint8_t>(bytes[at]) | static_cast<std::uint8_t>(bytes[at + 1]) << 8;
}

// ZIP numbers have their low byte first. The bytes 50 4B 01 02 give 0x4B50 and 0x0201, and
// together 0x02014B50, the mark of a directory record.
std::uint32_t Get32(const std::string& bytes, std::size_t at) { return Get16(bytes, at) | Get16(bytes, at + 2) << 16; }

std::string Inflated(const std::string& data, std::size_t size)
{
    std::string out(size, '\0');
    z_stream stream{};
    // Negative window bits select raw deflate data. ZIP entries have no zlib header or checksum,
    // and without the minus sign inflate would refuse them.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) throw std::runtime_error("inflateInit2");
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    // One call is enough, because the whole input is there and the output has its full size from
    // the start.
    const int result = inflate(&stream, Z_FINISH);
    // Both tests are needed: data longer than size does not reach Z_STREAM_END, and shorter data
    // reaches it with a smaller total_out. The answer is kept first, so that inflateEnd frees the
    // stream before the throw.
    const bool whole = result == Z_STREAM_END && stream.total_out == size;
    inflateEnd(&stream);
    if (!whole) throw std::runtime_error("an entry does not inflate to its size");
    return out;
}

fs::path ExportedSample(const std::string& format, const std::string& name)
{
    // One folder for both formats, so each export needs a name of its own.
    static const TempFolder folder;
    const fs::path target = folder / name;
    const ProgramResult result = RunQvl({"-C", SampleMagazine().string(), "export", format, target.string()});
    if (result.Status != 0) throw std::runtime_error("qvl export " + format + " failed: " + result.Err);
    return target;
}

} // namespace

const fs::path& SampleSite()
{
    // If the export throws, the variable counts as not yet initialised, so the next test that asks
    // tries again and fails with the same kind of message instead of using an empty path.
    static const fs::path site = ExportedSample("html", "site");
    return site;
}

const fs::path& SampleBook()
{
    static const fs::path book = ExportedSample("epub", "magazine.epub");
    return book;
}

std::string QvlReadText(int issue, int entry)
{
    const ProgramResult result =
        RunQvl({"-C", SampleMagazine().string(), "read", std::to_string(issue), std::to_string(entry)});
    // A failed command is recorded but does not stop the caller, which still gets whatever was
    // printed.
    EXPECT_EQ(result.Status, 0) << result.Err;
    return result.Out;
}

// The order matters: line i of the list becomes line i of the article, and the test compares them
// by that index. The null byte is added as a string of its own, because text taken from a plain
// literal ends at the first null.
const std::vector<std::string>& HostileLines()
{
    // Each within the 70 characters that the reader keeps of a line.
    static const std::vector<std::string> lines = {
        "",
        "<script>document.body.className='data-ran'</script>",
        "</script><script>document.body.className='data-ran'</script>",
        "<!--<img src=x onerror=\"document.body.className='data-ran'\">-->",
        "<img src=x onerror=document.body.className='data-ran'>",
        "\"double\" 'single' `back` \\ \\\\ &amp; &lt; ]]> </pre></textarea>",
        std::string("controls:\x01\x02\x07\x08\x09\x0B\x0C\x0E\x1B\x7F|", 20) + std::string(1, '\0') + "|\x0A|\xFF|end",
        "box \xC9\xCD\xCD\xBB accents \x82t\x82 na\x8Bve \x8E \xE1 \x9B\xAB \xFB",
        "<style>body{display:none}</style><b>bold?</b><!-- </script><!--",
        "\"); document.body.className='data-ran'; (\"\\u2028 */ //",
    };
    return lines;
}

void WriteHostileMagazine(const fs::path& folder)
{
    std::string bytes;
    const std::vector<std::string>& hostile = HostileLines();
    for (int n = 1; n <= 2078; ++n) {
        const int k = n - 69;
        bytes +=
            (k >= 0 && k < static_cast<int>(hostile.size()) ? hostile[static_cast<std::size_t>(k)] : NumberedLine(n)) +
            "\r\n";
    }
    // Binary mode keeps the control bytes and the "\r\n" just as they were put together.
    std::ofstream(folder / "QVL-02.TXT", std::ios::binary) << bytes;
}

// Decodes in a single pass and never looks again at what it has written, so "&amp;lt;" becomes
// "&lt;" and not "<".
std::string Unescaped(std::string_view markup)
{
    std::string text;
    for (std::size_t i = 0; i < markup.size();) {
        if (markup[i] != '&') {
            text += markup[i++];
            continue;
        }
        const std::size_t end = markup.find(';', i);
        // An ampersand with no semicolon anywhere after it is no reference, so the rest is copied
        // as it stands.
        if (end == std::string_view::npos) {
            text += markup.substr(i);
            break;
        }
        const std::string_view name = markup.substr(i + 1, end - i - 1);
        char32_t c = 0;
        if (name == "amp")
            c = '&';
        else if (name == "lt")
            c = '<';
        else if (name == "gt")
            c = '>';
        else if (name == "quot")
            c = '"';
        else if (name == "apos")
            c = '\'';
        else if (name == "nbsp")
            c = 0xA0;
        else if (name.size() > 1 && name[0] == '#') {
            // Both "#x41" and "#65" give the letter A: the first drops two characters and reads
            // base 16, the second drops one and reads base 10.
            const bool hex = name[1] == 'x' || name[1] == 'X';
            const std::string_view digits = name.substr(hex ? 2 : 1);
            unsigned value = 0;
            // When from_chars finds no number, or one too large, it leaves value at 0. The
            // reference then counts as unknown below.
            std::from_chars(digits.data(), digits.data() + digits.size(), value, hex ? 16 : 10);
            c = value;
        }
        if (c == 0) {
            ADD_FAILURE() << "an unknown reference &" << name << ";";
            text += markup.substr(i, end - i + 1);
        } else {
            // Four bytes hold the longest UTF-8 sequence.
            char bytes[4];
            text.append(bytes, static_cast<std::size_t>(EncodeUtf8(c, bytes)));
        }
        i = end + 1;
    }
    return text;
}

std::string PreText(const std::string& page, bool forHtml)
{
    const std::size_t open = page.find("<pre");
    // A missing <pre> is carried on as npos, so the one test below covers all three searches. The
    // tag may have attributes, hence the separate search for its ">".
    const std::size_t start = open == std::string::npos ? open : page.find('>', open);
    const std::size_t close = page.find("</pre>", start);
    if (start == std::string::npos || close == std::string::npos) {
        ADD_FAILURE() << "no <pre> element in the page";
        return "";
    }
    std::string markup(std::string_view(page).substr(start + 1, close - start - 1));
    // The book's lines are each a block of their own; the text holds no markup.
    for (const std::string_view tag : {std::string_view("<span class=\"line\">"), std::string_view("</span>")})
        for (std::size_t at; (at = markup.find(tag)) != std::string::npos;)
            markup.erase(at, tag.size());
    // The tags must go before the decoding. An article that itself shows "</span>" has it escaped
    // in the page, and decoding first would turn it into a tag to be erased.
    std::string text = Unescaped(markup);
    // Only one newline goes, the one an HTML parser ignores after <pre>. An article that begins
    // with an empty line keeps that line: "\n\nabc" becomes "\nabc".
    if (forHtml && text.starts_with('\n')) text.erase(0, 1);
    return text;
}

std::vector<ZipRecord> ZipRecords(const std::string& archive)
{
    std::vector<ZipRecord> records;
    try {
        if (archive.size() < 22) throw std::runtime_error("too short for an archive");
        // The end record has 22 bytes when it carries no comment, so it is looked for only at the
        // very end of the file.
        const std::size_t end = archive.size() - 22;
        if (Get32(archive, end) != 0x06054B50) throw std::runtime_error("no end record where it belongs");
        const std::uint32_t count = Get16(archive, end + 10);
        std::size_t at = Get32(archive, end + 16);
        for (std::uint32_t i = 0; i < count; ++i) {
            if (Get32(archive, at) != 0x02014B50) throw std::runtime_error("a broken directory record");
            ZipRecord record;
            record.Method = static_cast<int>(Get16(archive, at + 10));
            record.Time = static_cast<std::uint16_t>(Get16(archive, at + 12));
            record.Date = static_cast<std::uint16_t>(Get16(archive, at + 14));
            record.Crc = Get32(archive, at + 16);
            const std::uint32_t packed = Get32(archive, at + 20), size = Get32(archive, at + 24);
            const std::uint32_t nameLength = Get16(archive, at + 28);
            const std::uint32_t skip = Get16(archive, at + 30) + Get16(archive, at + 32);
            const std::size_t local = Get32(archive, at + 42);
            record.Name = archive.substr(at + 46, nameLength);
            // A directory record has 46 fixed bytes, then its name, extra field and comment; skip
            // holds the lengths of the last two.
            at += 46 + nameLength + skip;

            if (Get32(archive, local) != 0x04034B50) throw std::runtime_error("no local header for " + record.Name);
            if (archive.compare(local + 30, nameLength, record.Name) != 0)
                throw std::runtime_error("the local header names another entry than " + record.Name);
            // The local header has to repeat the checksum and packed size. An archive that leaves
            // them at zero there and writes them after the data is refused.
            if (Get32(archive, local + 14) != record.Crc || Get32(archive, local + 18) != packed)
                throw std::runtime_error("the local header of " + record.Name + " disagrees with the directory");
            // The length of the extra field comes from the local header, because it may differ
            // from the one in the directory.
            const std::size_t data = local + 30 + nameLength + Get16(archive, local + 28);
            // Needed because substr would quietly return fewer bytes for an entry that runs past
            // the end.
            if (data + packed > archive.size()) throw std::runtime_error(record.Name + " runs past the end");
            const std::string stored = archive.substr(data, packed);
            record.Bytes = record.Method == 8 ? Inflated(stored, size) : stored;
            records.push_back(std::move(record));
        }
    } catch (const std::exception& error) {
        ADD_FAILURE() << "not a readable ZIP archive: " << error.what();
    }
    // After a failure this holds the entries read up to then, and the test is already marked as
    // failed.
    return records;
}

std::string ZipEntryBytes(const std::vector<ZipRecord>& records, std::string_view name)
{
    for (const ZipRecord& record : records)
        if (record.Name == name) return record.Bytes;
    // A missing entry looks the same as an empty one, so callers notice it when they search or
    // compare the bytes.
    return "";
}

std::string ChromiumMissing()
{
    // The empty text means that chromium is there; otherwise the text is ready to be shown as the
    // reason for a skip.
    if (RunShell("command -v chromium >/dev/null", {}).Status == 0) return "";
    return "chromium is not installed (Debian: chromium)";
}

ProgramResult RunChromium(const fs::path& page, std::string_view query, const std::vector<std::string>& extra)
{
    // A new profile for each run, so nothing stored by one page reaches the next. It has to
    // outlive the call at the end.
    const TempFolder profile;
    std::vector<std::string> arguments{"--headless",
                                       "--disable-gpu",
                                       "--no-first-run",
                                       "--disable-background-networking",
                                       "--disable-component-update",
                                       "--disable-sync",
                                       "--user-data-dir=" + profile.Path().string()};
    // Chromium will not start as root with its sandbox on.
    if (geteuid() == 0) arguments.push_back("--no-sandbox");
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    // A file URL needs an absolute path. The query is added after that, so it does not become part
    // of the path.
    arguments.push_back("file://" + fs::absolute(page).string() + std::string(query));
    return RunShell("exec chromium \"$@\" 2>/dev/null", arguments);
}

ProgramResult CheckSite(const fs::path& site)
{
    const fs::path script = fs::path(QVL_EXPECTED_DIR).parent_path() / "check_site.py";
    // The shell tests only for the interpreter, so a status of 77 for a missing html5lib has to
    // come from the script itself.
    return RunShell("[ -x /usr/bin/python3 ] || exit 77; exec /usr/bin/python3 \"$@\"",
                    {script.string(), site.string()});
}

ProgramResult EpubCheck(const fs::path& book)
{
    // Status 77 stands for either gap, no java on the PATH or no jar in its place. Otherwise exec
    // hands over to java, and the status is the one epubcheck ends with.
    return RunShell("jar=/usr/share/java/epubcheck.jar; command -v java >/dev/null && [ -f $jar ] || exit 77; "
                    "exec java -jar $jar \"$@\"",
                    {book.string()});
}
