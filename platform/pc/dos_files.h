// DOS directory search and sequential text files, in the current directory.
// Names match case-insensitively, as on DOS. Failures stop the program with
// the DOS error number (see RunTimeErrorStop).
#pragma once

#include "platform/pc/fixed_string.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <sys/types.h>

// 0 when the last FindFirstEntry found an entry, else the DOS error number.
extern std::uint8_t SearchResult;

// Looks for a directory entry of that name. Any kind of entry counts
// (file, directory, device...); Mask is accepted for the caller's sake.
void FindFirstEntry(std::string_view name, std::uint8_t mask);

// Large reads keep a line of gigabytes quick to skip; the positions in the
// buffer must fit their 16 bits. A file is read in small pieces at first,
// larger while the reads come back at once: on a slow disk the loading
// notice is then shown between two short reads (HostBusy).
constexpr std::size_t TextFileBufferSize = 32 * 1024;
constexpr std::uint16_t TextFileFirstRead = 4 * 1024;
static_assert(TextFileBufferSize <= 0xFFFF);

// A read of a text file as one value, its bytes with it: it may be made in
// a process of its own (see HostBlockingCall), and what it got then comes
// back straight into the file's buffer.
struct TextFileRead {
    int Descriptor = -1;
    std::size_t Size = 0;
    ssize_t Got = 0;
    int Error = 0;
    std::array<std::uint8_t, TextFileBufferSize> Bytes{};
};
// What a read is given; the rest is what it gives back.
constexpr std::size_t TextFileReadAsked = offsetof(TextFileRead, Bytes);

// What a text file variable knows but its buffer, whose bytes count only up
// to BufferLength: a bind resets this much and leaves the 32 KiB alone.
struct TextFileState {
    String255 Name;
    int Descriptor = -1;
    bool TextEnded = false;
    std::uint16_t LineNumber = 0; // of the line being read, for error places
    std::uint16_t BufferPos = 0;
    std::uint16_t BufferLength = 0;
    std::uint16_t ReadSize = TextFileFirstRead; // of the next read
    std::size_t MemoryOffset = 0;               // where the next read starts, for a file in memory
};

// A text file variable. Lines end at CR, with an optional LF after it; a
// bare LF is text. Ctrl-Z or the end of the file ends the text: every read
// after that gives an empty line, without error.
struct TextFile : TextFileState {
    TextFileRead Read; // its Bytes are the buffer
};

void BindTextFile(TextFile& file, std::string_view name);
// Opens read-only at the start. Only regular files open: a directory, a
// FIFO or a device gives error 5 rather than a read that never ends.
void OpenTextFile(TextFile& file);
// Reads at most MaxLength characters of the current line into Text, then
// skips the rest of the line and its end.
void ReadTextLine(TextFile& file, char* text, std::uint8_t& length, std::size_t maxLength);
void CloseTextFile(TextFile& file);

template <std::size_t N> void ReadTextLine(TextFile& file, FixedString<N>& line)
{
    ReadTextLine(file, line.Chars.data(), line.Length, N);
}

// For tests: called before each open and read of a text file, to make the
// disk slow. Nothing by default.
using FileAccessHook = void (*)();
extern FileAccessHook BeforeFileAccess;

// For fuzzing: a text file that opens from memory instead of the disk, by
// exactly this name, and is read through the same buffer, line rules and
// read sizes. Null by default.
struct MemoryTextFile {
    std::string_view Name;
    std::string_view Bytes;
};
extern const MemoryTextFile* FileInMemory;

// The DOS error number for a C library errno.
std::uint8_t DosErrorFor(int error);
