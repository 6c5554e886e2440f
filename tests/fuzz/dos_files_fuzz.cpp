// The issue-file line reader over any bytes: CR, LF, Ctrl-Z, NUL, no line end
// at all, and (by repeating the input) lines longer than any 16-bit count.
// Every read must give the model's line cut to the asked length, and once the
// text has ended every read must be empty. Megabyte lines cost too much to
// try on every run; the start-up checks a few of them once. The file is read
// from memory through the file layer's own buffer, and the buffers that build
// it are kept from run to run.
#include "fuzz_support.h"

#include "platform/headless/headless_host.h"
#include "platform/pc/dos_files.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <string>

namespace {

// The lengths of the long first line a run may build by repetition: one
// that spans a few read buffers, and one past what 16 bits can count.
constexpr std::size_t LongLineBytes = 9000;
constexpr std::size_t VeryLongLineBytes = 65537;
constexpr std::size_t MegabyteLineBytes = 3 * 1024 * 1024 + 7;
// Reads past the end of the text, to see that they stay empty.
constexpr int ReadsPastTheEnd = 3;

MemoryTextFile File{"QVL-FUZZ.TXT", {}};
TextFile Reader;

void ReadAndCompare(TextFile& file, std::string_view bytes, std::size_t maxLength, std::size_t reopenAfter)
{
    TextModel model(bytes);
    char text[255];
    std::size_t reads = 0;
    int pastTheEnd = 0;
    bool reopened = false;
    for (;;) {
        std::string_view want;
        const bool more = model.Next(want);
        if (!more && ++pastTheEnd > ReadsPastTheEnd) break;
        std::uint8_t length = 0xEE;
        ReadTextLine(file, text, length, maxLength);
        ++reads;
        FUZZ_CHECK(length <= maxLength);
        FUZZ_CHECK(file.LineNumber == static_cast<std::uint16_t>(reads));
        const std::string_view got(text, length);
        FUZZ_CHECK(got == want.substr(0, std::min(maxLength, want.size())));
        if (!reopened && reads == reopenAfter) {
            // Opening again starts at line 1 whatever was read before.
            OpenTextFile(file);
            model = TextModel(bytes);
            reads = 0;
            pastTheEnd = 0;
            reopened = true;
        }
    }
}

void CheckFile(std::string_view bytes, std::size_t maxLength, std::size_t reopenAfter)
{
    File.Bytes = bytes;
    ResetHeadless();
    TextFile& file = Reader;
    BindTextFile(file, File.Name);
    OpenTextFile(file);
    FUZZ_CHECK(file.Descriptor >= 0);
    ReadAndCompare(file, bytes, maxLength, reopenAfter);
    CloseTextFile(file);
    FUZZ_CHECK(file.Descriptor == -1);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FileInMemory = &File;
    const std::string megabyteLine(MegabyteLineBytes, 'x');
    CheckFile(megabyteLine, 255, 0);
    CheckFile(megabyteLine + "\r\n" + megabyteLine + "\r" + megabyteLine + "\x1a" + megabyteLine, 70, 2);
    CheckFile("a\r\n" + std::string(MegabyteLineBytes, '\0') + "\n\r\nz", 80, 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const std::size_t maxLength = input.ConsumeIntegralInRange<std::size_t>(0, 255);
    const std::size_t reopenAfter = input.ConsumeIntegralInRange<std::size_t>(0, 64);
    const std::uint8_t repeat = input.ConsumeIntegral<std::uint8_t>();
    const std::size_t longLine = repeat == 255 ? VeryLongLineBytes : repeat >= 240 ? LongLineBytes : 0;
    // The provider takes its numbers from the end: what is left is the front.
    const std::string_view rest(reinterpret_cast<const char*>(data), input.remaining_bytes());
    if (longLine == 0) {
        CheckFile(rest, maxLength, reopenAfter);
        return 0;
    }
    // A long line made of the input's text bytes, then the input itself.
    static std::string text, bytes;
    text.clear();
    for (char c : rest)
        if (c != '\r' && c != '\x1a') text += c;
    bytes.clear();
    if (!text.empty()) {
        while (bytes.size() < longLine)
            bytes += text;
        bytes += "\r\n";
    }
    bytes += rest;
    CheckFile(bytes, maxLength, reopenAfter);
    return 0;
}
