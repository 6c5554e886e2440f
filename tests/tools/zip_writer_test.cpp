/*
 * Builds archives in memory with ZipArchive and checks them in two ways: parsed back into records
 * by ZipRecords, and byte by byte at the offsets where EPUB readers look for the media type. A
 * fixed time goes into each call, so the dates and the archive bytes can be predicted.
 */
#include "tools/qvl/zip_writer.h"

#include "tools/export_fixture.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace {

// The expected checksum, from zlib with its start value 0; an empty entry therefore expects 0.
std::uint32_t Crc(const std::string& bytes)
{
    return static_cast<std::uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

std::string Repeated(std::string_view text, int times)
{
    std::string bytes;
    for (int i = 0; i < times; ++i)
        bytes += text;
    return bytes;
}

// 2021-03-04 05:06:08 UTC.
constexpr std::time_t SomeTime = 1614834368;

TEST(ZipArchive, ReadsBackEveryEntryInOrderWithItsCrc)
{
    // The flag asks for an entry to be stored uncompressed. The binary entry contains a local
    // header signature, so a reader that searched for signatures instead of following sizes would
    // split it. Its explicit length of 7 keeps the leading NUL from ending the string.
    const std::vector<ZipEntry> entries = {
        {"mimetype", "application/epub+zip", true},
        {"META-INF/container.xml", Repeated("<rootfile/>\n", 50), false},
        {"EPUB/empty.txt", "", false},
        {"EPUB/binary.bin", std::string("\0\xFF\x01PK\x03\x04", 7), false},
    };
    const std::vector<ZipRecord> records = ZipRecords(ZipArchive(entries, SomeTime));
    // Must hold before the loop, which indexes both lists together.
    ASSERT_EQ(records.size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(entries[i].Name);
        EXPECT_EQ(records[i].Name, entries[i].Name);
        EXPECT_EQ(records[i].Bytes, entries[i].Bytes);
        EXPECT_EQ(records[i].Crc, Crc(entries[i].Bytes));
    }
    EXPECT_EQ(records[0].Method, 0);
    EXPECT_EQ(records[1].Method, 8); // repetitive text deflates
}

TEST(ZipArchive, StartsWithTheStoredFirstEntryAsEpubReadersLookForIt)
{
    const std::string archive = ZipArchive({{"mimetype", "application/epub+zip", true}, {"a", "b", false}}, SomeTime);
    // Signature, then version 10, no flags, method 0; the name at 30, the
    // bytes right after it with no extra field.
    EXPECT_EQ(archive.substr(0, 4), "PK\x03\x04");
    EXPECT_EQ(archive.substr(8, 2), std::string("\0\0", 2));
    EXPECT_EQ(archive.substr(28, 2), std::string("\0\0", 2));
    EXPECT_EQ(archive.substr(30, 8), "mimetype");
    // The name starts at 30 and is 8 bytes long, so the stored content begins at 38.
    EXPECT_EQ(archive.substr(38, 20), "application/epub+zip");
}

TEST(ZipArchive, DatesEveryEntryAndGivesTheSameBytesForTheSameEntries)
{
    const std::vector<ZipEntry> entries = {{"a.txt", Repeated("tea ", 100), false}, {"b.txt", "winter", false}};
    const std::string archive = ZipArchive(entries, SomeTime);
    EXPECT_EQ(archive, ZipArchive(entries, SomeTime));
    for (const ZipRecord& record : ZipRecords(archive)) {
        // A ZIP date packs years since 1980, month and day: 41 << 9 | 3 << 5 | 4 is 21092. The
        // fields are expected in UTC, whatever the machine's time zone.
        EXPECT_EQ(record.Date, (2021 - 1980) << 9 | 3 << 5 | 4) << record.Name;
        // Seconds are kept in units of two, so 8 seconds is stored as 4.
        EXPECT_EQ(record.Time, 5 << 11 | 6 << 5 | 8 / 2) << record.Name;
    }
    // Two seconds is the step that surely changes the field, from 4 to 5; one second more would
    // still give 9 / 2 = 4.
    EXPECT_NE(archive, ZipArchive(entries, SomeTime + 2));
}

} // namespace
