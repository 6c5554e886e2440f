#include "fuzz_support.h"

#include <sys/mman.h>
#include <unistd.h>

MemoryFile::MemoryFile()
{
    descriptor_ = memfd_create("issue-file", MFD_CLOEXEC);
    FUZZ_CHECK(descriptor_ >= 0);
    name_ = "/proc/self/fd/" + std::to_string(descriptor_);
}

void MemoryFile::Fill(std::string_view bytes)
{
    FUZZ_CHECK(ftruncate(descriptor_, 0) == 0);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = pwrite(descriptor_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        FUZZ_CHECK(written > 0);
        done += static_cast<std::size_t>(written);
    }
}

TextModel::TextModel(std::string_view bytes) : text_(bytes.substr(0, bytes.find('\x1a'))) {}

bool TextModel::Next(std::string_view& line)
{
    if (position_ >= text_.size()) return false;
    const std::size_t end = text_.find('\r', position_);
    if (end == std::string_view::npos) {
        line = text_.substr(position_);
        position_ = text_.size();
        return true;
    }
    line = text_.substr(position_, end - position_);
    position_ = end + 1;
    if (position_ < text_.size() && text_[position_] == '\n') ++position_;
    return true;
}
