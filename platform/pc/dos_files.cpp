#include "platform/pc/dos_files.h"

#include "platform/pc/exit_notes.h"
#include "platform/pc/host.h"
#include "platform/pc/program.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

std::uint8_t SearchResult = 0;
FileAccessHook BeforeFileAccess = nullptr;
const MemoryTextFile* FileInMemory = nullptr;

namespace {

constexpr std::uint8_t FileNotFound = 2;
constexpr std::uint8_t PathNotFound = 3;
constexpr std::uint8_t AccessDenied = 5;
constexpr std::uint8_t NoMoreFiles = 18;
constexpr std::uint8_t FileNotOpen = 103;
constexpr std::uint8_t FileNotOpenForInput = 104;

constexpr std::uint8_t CtrlZ = 26;
constexpr std::uint8_t CarriageReturn = 13;
constexpr std::uint8_t LineFeed = 10;

// The descriptor a file opened from memory has: no real one is that high.
constexpr int MemoryDescriptor = 0x7FFFFFFF;

bool IsFileInMemory(std::string_view name) { return FileInMemory != nullptr && FileInMemory->Name == name; }

// A read from the file in memory: at most Size bytes from where the last ended.
ssize_t ReadFromMemory(TextFile& file, std::uint8_t* buffer, std::size_t size)
{
    const std::string_view bytes = FileInMemory->Bytes;
    const std::size_t offset = std::min(file.MemoryOffset, bytes.size());
    const std::size_t got = std::min(size, bytes.size() - offset);
    std::memcpy(buffer, bytes.data() + offset, got);
    file.MemoryOffset = offset + got;
    return static_cast<ssize_t>(got);
}

// The name of the directory entry that matches Name without regard to case,
// or false. An exact match wins, so a directory with both QVL-02.TXT and
// qvl-02.txt still opens the one asked for; ExactInfo then tells what that
// entry itself is (a link not followed), when it is given.
bool ResolveName(std::string_view name, String255& found, struct stat* exactInfo = nullptr)
{
    String255 exact(name);
    char path[256];
    for (std::size_t i = 0; i < exact.Size(); ++i)
        path[i] = exact.Chars[i];
    path[exact.Size()] = '\0';
    if (exact.Size() == 0 || exact.Size() != name.size()) return false;

    struct stat info;
    if (lstat(path, &info) == 0) {
        found = exact;
        if (exactInfo != nullptr) *exactInfo = info;
        return true;
    }
    if (name.find('/') != std::string_view::npos) return false;

    DIR* directory = opendir(".");
    if (directory == nullptr) return false;
    bool matched = false;
    while (dirent* entry = readdir(directory)) {
        if (strcasecmp(entry->d_name, path) == 0) {
            found.Assign(entry->d_name);
            matched = true;
            break;
        }
    }
    closedir(directory);
    return matched;
}

void NameToPath(const String255& name, char (&path)[256])
{
    for (std::size_t i = 0; i < name.Size(); ++i)
        path[i] = name.Chars[i];
    path[name.Size()] = '\0';
}

[[noreturn]] void FailAt(std::uint16_t operation, const TextFile& file, std::uint8_t error, std::string_view reason)
{
    NoteFileFailure(file.Name.View(), reason);
    RunTimeErrorStop(error, FailPlace{operation, file.LineNumber});
}

[[noreturn]] void FailWithErrno(std::uint16_t operation, const TextFile& file, int error)
{
    FailAt(operation, file, DosErrorFor(error), std::strerror(error));
}

// Each open and read may be slow (a network or removable disk): the loading
// notice must show meanwhile.
void BeforeAccess()
{
    if (BeforeFileAccess != nullptr) BeforeFileAccess();
    HostBusy();
}

const char* NotAFile(const struct stat& info)
{
    return S_ISDIR(info.st_mode) ? std::strerror(EISDIR) : "not a regular file";
}

// The system calls that may wait on the disk, each with all it needs and
// gives in one value, for HostBlockingCall: they may run in a process of
// their own, and touch nothing else.
void ReadOnce(void* context)
{
    auto& call = *static_cast<TextFileRead*>(context);
    call.Got = read(call.Descriptor, call.Bytes.data(), std::min(call.Size, call.Bytes.size()));
    call.Error = call.Got < 0 ? errno : 0;
}

struct ResolveCall {
    String255 Name;
    String255 Found;
    bool Matched = false;
    bool FolderReadable = false;
};

void ResolveOnce(void* context)
{
    auto& call = *static_cast<ResolveCall*>(context);
    call.Matched = ResolveName(call.Name.View(), call.Found);
    if (call.Matched) return;
    DIR* directory = opendir(".");
    call.FolderReadable = directory != nullptr;
    if (directory != nullptr) closedir(directory);
}

enum class OpenOutcome : std::uint8_t { Opened, NotAFile, Failed };

struct OpenCall {
    String255 Name;
    OpenOutcome Outcome = OpenOutcome::Failed;
    int Descriptor = -1;
    int Error = 0;
    struct stat Info {};
};

// Anything but a regular file is refused before it is opened: opening a
// device or a socket can fail in ways of its own (a /dev/tty without a
// controlling terminal, ENXIO) or do something.
void OpenOnce(void* context)
{
    auto& call = *static_cast<OpenCall*>(context);
    String255 actual;
    struct stat exact {};
    if (!ResolveName(call.Name.View(), actual, &exact)) actual = call.Name;
    char path[256];
    NameToPath(actual, path);
    // An entry that is itself a regular file needs no second look; a link is followed.
    if (!S_ISREG(exact.st_mode) && stat(path, &call.Info) == 0 && !S_ISREG(call.Info.st_mode)) {
        call.Outcome = OpenOutcome::NotAFile;
        return;
    }
    // Non-blocking, so that a FIFO put there since cannot hang the open.
    const int descriptor = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        call.Error = errno;
        return;
    }
    if (fstat(descriptor, &call.Info) != 0 || !S_ISREG(call.Info.st_mode)) {
        close(descriptor);
        call.Outcome = OpenOutcome::NotAFile;
        return;
    }
    // Blocking again: the open set no other flag that F_SETFL changes.
    fcntl(descriptor, F_SETFL, 0);
    call.Descriptor = descriptor;
    call.Outcome = OpenOutcome::Opened;
}

struct CloseCall {
    int Descriptor = -1;
    int Result = 0;
    int Error = 0;
};

void CloseOnce(void* context)
{
    auto& call = *static_cast<CloseCall*>(context);
    call.Result = close(call.Descriptor);
    call.Error = call.Result != 0 ? errno : 0;
}

// A descriptor is the call's to close, where it was opened.
CloseCall CloseDescriptor(int descriptor)
{
    CloseCall call;
    call.Descriptor = descriptor;
    if (!HostBlockingCall(CloseOnce, &call, sizeof call)) call = {descriptor, -1, EIO};
    return call;
}

// Refills the buffer; false at the physical end of the file.
bool Refill(TextFile& file)
{
    for (;;) {
        BeforeAccess();
        const std::int64_t started = HostNowMs();
        ssize_t got = 0;
        if (file.Descriptor != MemoryDescriptor) {
            TextFileRead& call = file.Read;
            call.Descriptor = file.Descriptor;
            call.Size = file.ReadSize;
            // Only what this read may get comes back.
            if (!HostBlockingCall(ReadOnce, &call, TextFileReadAsked + call.Size, TextFileReadAsked)) {
                call.Got = -1;
                call.Error = EIO;
            }
            got = call.Got;
            errno = call.Error;
        } else {
            got = ReadFromMemory(file, file.Read.Bytes.data(), file.ReadSize);
        }
        const bool quick = HostNowMs() == started;
        file.ReadSize =
            quick ? static_cast<std::uint16_t>(std::min<std::size_t>(2u * file.ReadSize, file.Read.Bytes.size()))
                  : TextFileFirstRead;
        if (got > 0) {
            file.BufferPos = 0;
            file.BufferLength = static_cast<std::uint16_t>(got);
            return true;
        }
        if (got == 0) return false;
        if (errno == EINTR) continue;
        FailWithErrno(PlaceRead, file, errno);
    }
}

} // namespace

std::uint8_t DosErrorFor(int error)
{
    switch (error) {
    case ENOENT: return FileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return PathNotFound;
    case EMFILE:
    case ENFILE: return 4;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY: return AccessDenied;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
    case ESTALE: return 152; // drive not ready
    case EIO: return 161;    // device read fault
    default: return 162;     // general failure
    }
}

void FindFirstEntry(std::string_view name, std::uint8_t)
{
    ResolveCall call;
    call.Name.Assign(name);
    if (call.Name.Size() != name.size()) {
        SearchResult = NoMoreFiles; // no name that long is found
        return;
    }
    if (!HostBlockingCall(ResolveOnce, &call, sizeof call)) call.FolderReadable = false;
    SearchResult = call.Matched ? 0 : call.FolderReadable ? NoMoreFiles : PathNotFound;
}

void BindTextFile(TextFile& file, std::string_view name)
{
    if (file.Descriptor >= 0 && file.Descriptor != MemoryDescriptor) CloseDescriptor(file.Descriptor);
    static_cast<TextFileState&>(file) = TextFileState{};
    file.Name.Assign(name);
}

void OpenTextFile(TextFile& file)
{
    if (file.Descriptor >= 0) {
        if (file.Descriptor != MemoryDescriptor) CloseDescriptor(file.Descriptor);
        file.Descriptor = -1;
    }
    file.TextEnded = false;
    file.LineNumber = 0;
    file.BufferPos = file.BufferLength = 0;
    file.ReadSize = TextFileFirstRead;
    file.MemoryOffset = 0;
    if (IsFileInMemory(file.Name.View())) {
        BeforeAccess();
        file.Descriptor = MemoryDescriptor;
        return;
    }

    BeforeAccess();
    OpenCall call;
    call.Name = file.Name;
    if (!HostBlockingCall(OpenOnce, &call, sizeof call)) call.Error = EIO;
    if (call.Outcome == OpenOutcome::NotAFile) FailAt(PlaceOpen, file, AccessDenied, NotAFile(call.Info));
    if (call.Outcome == OpenOutcome::Failed) FailWithErrno(PlaceOpen, file, call.Error);
    file.Descriptor = call.Descriptor;
}

void ReadTextLine(TextFile& file, char* text, std::uint8_t& length, std::size_t maxLength)
{
    if (file.Descriptor < 0) FailAt(PlaceRead, file, FileNotOpenForInput, "file not open for reading");
    ++file.LineNumber;
    length = 0;
    if (file.TextEnded) return;
    // A block at a time: a line of gigabytes is skipped at the speed of the disk.
    for (;;) {
        if (file.BufferPos == file.BufferLength && !Refill(file)) {
            file.TextEnded = true;
            return;
        }
        const std::uint8_t* start = file.Read.Bytes.data() + file.BufferPos;
        const std::size_t available = static_cast<std::size_t>(file.BufferLength - file.BufferPos);
        const auto* lineEnd = static_cast<const std::uint8_t*>(std::memchr(start, CarriageReturn, available));
        std::size_t span = lineEnd != nullptr ? static_cast<std::size_t>(lineEnd - start) : available;
        const auto* textEnd = static_cast<const std::uint8_t*>(std::memchr(start, CtrlZ, span));
        if (textEnd != nullptr) span = static_cast<std::size_t>(textEnd - start);
        const std::size_t room = maxLength - length;
        const std::size_t copied = span < room ? span : room;
        std::memcpy(text + length, start, copied);
        length = static_cast<std::uint8_t>(length + copied);
        file.BufferPos = static_cast<std::uint16_t>(file.BufferPos + span);
        if (textEnd != nullptr) {
            file.TextEnded = true; // every later read gives an empty line
            return;
        }
        if (lineEnd != nullptr) {
            ++file.BufferPos;
            if (file.BufferPos == file.BufferLength && !Refill(file)) {
                file.TextEnded = true;
                return;
            }
            if (file.Read.Bytes[file.BufferPos] == LineFeed) ++file.BufferPos;
            return;
        }
    }
}

void CloseTextFile(TextFile& file)
{
    if (file.Descriptor < 0) FailAt(PlaceClose, file, FileNotOpen, "file not open");
    if (file.Descriptor == MemoryDescriptor) {
        file.Descriptor = -1;
        return;
    }
    const CloseCall call = CloseDescriptor(file.Descriptor);
    file.Descriptor = -1;
    if (call.Result != 0 && call.Error != EINTR) FailWithErrno(PlaceClose, file, call.Error);
}
