/*
 * Keeps up to three closing lines in fixed static buffers, so building them allocates nothing.
 * Each setter overwrites its own line, and ClosingNotes joins those that are set. The folder must
 * be set before a file failure is noted, because its path is built at that moment.
 */
#include "platform/pc/exit_notes.h"

#include <array>
#include <cstddef>

namespace {

std::array<char, 1024> Folder{};
std::size_t FolderLength = 0;
std::array<char, 1024> RunNote{};
std::size_t RunNoteLength = 0;
std::array<char, 1024> TerminalNote{};
std::size_t TerminalNoteLength = 0;
std::array<char, 1024> FileNote{};
std::size_t FileNoteLength = 0;
// 3 × 1024 bytes: all three notes fit even when full, so joining them cuts nothing.
std::array<char, 3072> Notes{};
std::size_t NotesLength = 0;

constexpr char HexDigits[] = "0123456789abcdef";

void Append(std::string_view text, char* out, std::size_t capacity, std::size_t& length)
{
    for (char c : text)
        if (length < capacity) out[length++] = c;
}

} // namespace

void AppendPrintable(std::string_view text, char* out, std::size_t capacity, std::size_t& length)
{
    for (char c : text) {
        // Unsigned, so that bytes from 0x80 up do not turn negative and pass for control codes;
        // they go out unchanged.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            // Byte 0x1B gives \x1b: high digit 1, low digit b.
            const char escaped[] = {'\\', 'x', HexDigits[byte >> 4], HexDigits[byte & 15]};
            Append({escaped, sizeof escaped}, out, capacity, length);
        } else {
            Append({&c, 1}, out, capacity, length);
        }
    }
}

void SetIssueFolder(std::string_view folder)
{
    FolderLength = 0;
    Append(folder, Folder.data(), Folder.size(), FolderLength);
}

std::string_view IssueFolder() { return {Folder.data(), FolderLength}; }

void SetRunNote(std::string_view line)
{
    RunNoteLength = 0;
    // One byte is held back for the line end: a line of 2000 characters keeps 1023, then the
    // newline.
    Append(line, RunNote.data(), RunNote.size() - 1, RunNoteLength);
    RunNote[RunNoteLength++] = '\n';
}

void SetTerminalNote(std::string_view line)
{
    TerminalNoteLength = 0;
    Append(line, TerminalNote.data(), TerminalNote.size() - 1, TerminalNoteLength);
    TerminalNote[TerminalNoteLength++] = '\n';
}

void NoteFileFailure(std::string_view fileName, std::string_view reason)
{
    std::size_t& n = FileNoteLength;
    char* out = FileNote.data();
    const std::size_t capacity = FileNote.size() - 1;
    n = 0;
    Append("quirevale: ", out, capacity, n);
    if (FolderLength > 0) {
        AppendPrintable(IssueFolder(), out, capacity, n);
        // "news" and "news/" both give "news/" before the file name.
        if (Folder[FolderLength - 1] != '/') Append("/", out, capacity, n);
    }
    AppendPrintable(fileName, out, capacity, n);
    Append(": ", out, capacity, n);
    AppendPrintable(reason, out, capacity, n);
    out[n++] = '\n';
}

std::string_view ClosingNotes()
{
    NotesLength = 0;
    Append({FileNote.data(), FileNoteLength}, Notes.data(), Notes.size(), NotesLength);
    Append({RunNote.data(), RunNoteLength}, Notes.data(), Notes.size(), NotesLength);
    Append({TerminalNote.data(), TerminalNoteLength}, Notes.data(), Notes.size(), NotesLength);
    // The view points into Notes, so the next call overwrites it.
    return {Notes.data(), NotesLength};
}

// Zero lengths are enough, since bytes past a length are not read.
void ClearClosingNotes() { FolderLength = RunNoteLength = FileNoteLength = TerminalNoteLength = 0; }
