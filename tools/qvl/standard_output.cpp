/*
 * Writes text to standard output and standard error with the system's write call. A command can
 * take a buffered stream, made when first asked for, or pass text to WriteOutput, which flushes
 * the stream first so that both come out in the order written. A failed flush or output write sets
 * OutputFailed for good: from then on FlushOutput returns false and WriteOutput writes nothing.
 */
#include "tools/qvl/standard_output.h"

#include <cerrno>
#include <memory>
#include <streambuf>
#include <unistd.h>

namespace {

bool OutputFailed = false;

} // namespace

bool WriteAll(int descriptor, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t n = write(descriptor, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // write may take only part of the text; the loop goes on with the rest.
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

namespace {

// Standard output through a buffer of its own; a failed write fails the stream.
class OutputBuffer : public std::streambuf {
  public:
    OutputBuffer() { setp(Bytes, Bytes + sizeof Bytes); }

  protected:
    int_type overflow(int_type c) override
    {
        if (!Drain()) return traits_type::eof();
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
        return c;
    }
    std::streamsize xsputn(const char* text, std::streamsize size) override
    {
        // Large pieces go out as they are, not through the buffer.
        if (size < epptr() - pptr()) {
            traits_type::copy(pptr(), text, static_cast<std::size_t>(size));
            pbump(static_cast<int>(size));
            return size;
        }
        if (!Drain() || !WriteAll(STDOUT_FILENO, {text, static_cast<std::size_t>(size)})) return 0;
        return size;
    }
    int sync() override { return Drain() ? 0 : -1; }

  private:
    bool Drain()
    {
        const std::string_view held(pbase(), static_cast<std::size_t>(pptr() - pbase()));
        // The pointers are reset before the write, but the bytes stay in place for it. Text that
        // fails to go out is dropped, not tried again.
        setp(Bytes, Bytes + sizeof Bytes);
        return WriteAll(STDOUT_FILENO, held);
    }

    char Bytes[8192];
};

struct Output {
    OutputBuffer Buffer;
    std::ostream Stream{&Buffer};
};
// Destroying the stream does not write what its buffer still holds, so FlushOutput has to be
// called before the program ends.
std::unique_ptr<Output> MadeOutput;

} // namespace

std::ostream& OutputStream()
{
    if (!MadeOutput) MadeOutput = std::make_unique<Output>();
    return MadeOutput->Stream;
}

void WriteOutput(std::string_view text)
{
    if (!FlushOutput()) return;
    if (!WriteAll(STDOUT_FILENO, text)) OutputFailed = true;
}

bool FlushOutput()
{
    if (MadeOutput && !MadeOutput->Stream.flush()) OutputFailed = true;
    return !OutputFailed;
}

void WriteError(std::string_view text) { WriteAll(STDERR_FILENO, text); }
