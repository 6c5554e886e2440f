/*
 * Builds a whole ZIP archive in one string. ZipArchive appends a local header, the name and the
 * data for each entry in the order given, and gathers the matching directory records in a second
 * string, which goes on at the end with the closing record. Sizes and offsets are held to 32 bits,
 * and breaking that limit throws.
 */
#include "tools/qvl/zip_writer.h"

#include <limits>
#include <stdexcept>
#include <zlib.h>

namespace {

constexpr std::uint16_t MethodStored = 0, MethodDeflated = 8;
constexpr std::uint16_t VersionStored = 10, VersionDeflated = 20;
// The high byte, 3, says the attributes are Unix ones; the low byte, 20, stands for version 2.0 of
// the format.
constexpr std::uint16_t MadeOnUnix = 3 << 8 | 20;
constexpr std::uint32_t RegularFileMode = 0100644;

// Low byte first, as ZIP wants its numbers whatever the machine's own order; the signature
// 0x04034B50 thus comes out as 50 4B 03 04.
void Put16(std::string& out, std::uint32_t value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void Put32(std::string& out, std::uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// The plain ZIP fields are 32 bits wide, so a larger value must stop the export rather than be cut
// short.
std::uint32_t Checked32(std::size_t value)
{
    if (value > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("the book is too large for ZIP");
    return static_cast<std::uint32_t>(value);
}

// Raw deflate (no zlib header), as ZIP's method 8 holds it.
std::string Deflated(const std::string& bytes)
{
    z_stream stream{};
    // The negative window size is how zlib is asked for raw data.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("zlib cannot start deflating");
    // The bound is large enough for the single deflate call below to finish, so no loop is needed.
    std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    // Runs before the result is tested, so that zlib's memory is released even when an exception
    // follows.
    deflateEnd(&stream);
    if (result != Z_STREAM_END) throw std::runtime_error("zlib cannot deflate an entry");
    return out;
}

struct DosStamp {
    std::uint16_t Time, Date;
};

// Packs the time as hours, minutes and half seconds: 13:45:30 gives 13 << 11 | 45 << 5 | 15, which
// is 28079, and odd seconds are rounded down. UTC keeps the archive the same whatever the
// machine's time zone.
DosStamp DosStampOf(std::time_t when)
{
    std::tm utc{};
    gmtime_r(&when, &utc);
    if (utc.tm_year < 80) return {0, 1 << 5 | 1}; // ZIP counts from 1980
    return {static_cast<std::uint16_t>(utc.tm_hour << 11 | utc.tm_min << 5 | utc.tm_sec / 2),
            static_cast<std::uint16_t>((utc.tm_year - 80) << 9 | (utc.tm_mon + 1) << 5 | utc.tm_mday)};
}

} // namespace

std::string ZipArchive(const std::vector<ZipEntry>& entries, std::time_t modified)
{
    const DosStamp stamp = DosStampOf(modified);
    std::string archive, directory;
    for (const ZipEntry& entry : entries) {
        // Comes first because zlib takes lengths as uInt, and the casts below and in Deflated rely
        // on it.
        if (entry.Bytes.size() > std::numeric_limits<uInt>::max()) throw std::length_error("an entry is too large");
        const std::uint32_t crc = static_cast<std::uint32_t>(
            crc32(0L, reinterpret_cast<const Bytef*>(entry.Bytes.data()), static_cast<uInt>(entry.Bytes.size())));
        std::string deflated;
        if (!entry.Stored) deflated = Deflated(entry.Bytes);
        // Deflating can make small data longer. An empty entry deflates to two bytes, so it is
        // stored instead.
        const bool stored = entry.Stored || deflated.size() >= entry.Bytes.size();
        const std::string& data = stored ? entry.Bytes : deflated;
        const std::uint16_t method = stored ? MethodStored : MethodDeflated;
        const std::uint16_t version = stored ? VersionStored : VersionDeflated;
        // Taken before the local header is appended, since the directory must point at the
        // header's first byte.
        const std::uint32_t offset = Checked32(archive.size());

        // The fields that the local header and the directory share.
        std::string common;
        Put16(common, version);
        Put16(common, 0); // flags: no data descriptor, ASCII names
        Put16(common, method);
        Put16(common, stamp.Time);
        Put16(common, stamp.Date);
        Put32(common, crc);
        Put32(common, Checked32(data.size()));
        Put32(common, Checked32(entry.Bytes.size()));
        Put16(common, Checked32(entry.Name.size()));
        Put16(common, 0); // no extra field

        Put32(archive, 0x04034B50);
        archive += common;
        archive += entry.Name;
        archive += data;

        Put32(directory, 0x02014B50);
        Put16(directory, MadeOnUnix);
        directory += common;
        Put16(directory, 0); // no comment
        Put16(directory, 0); // disk 0
        Put16(directory, 0); // internal attributes
        // Unix permissions sit in the upper half of the external attributes.
        Put32(directory, RegularFileMode << 16);
        Put32(directory, offset);
        directory += entry.Name;
    }
    const std::uint32_t directoryOffset = Checked32(archive.size());
    // The closing record has only 16 bits for the count, which it holds twice: for this disk and
    // for the whole archive.
    if (entries.size() > 0xFFFF) throw std::length_error("too many entries for ZIP");
    archive += directory;
    Put32(archive, 0x06054B50);
    Put16(archive, 0);
    Put16(archive, 0);
    Put16(archive, static_cast<std::uint32_t>(entries.size()));
    Put16(archive, static_cast<std::uint32_t>(entries.size()));
    Put32(archive, Checked32(directory.size()));
    Put32(archive, directoryOffset);
    Put16(archive, 0); // no comment
    Checked32(archive.size());
    return archive;
}
