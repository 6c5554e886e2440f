// A ZIP archive in memory, as an EPUB container is one: entries in the order
// given, each stored or deflated (zlib), with its CRC-32.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

struct ZipEntry {
    std::string Name; // with / between folders
    std::string Bytes;
    bool Stored = false; // true: kept as it is; else deflated where that makes it smaller
};

// The archive's bytes, every entry dated Modified (UTC, to the two seconds
// that ZIP counts), so that the same entries give the same bytes. Throws
// std::length_error past the 4 GiB that an archive without ZIP64 holds.
std::string ZipArchive(const std::vector<ZipEntry>& entries, std::time_t modified);
