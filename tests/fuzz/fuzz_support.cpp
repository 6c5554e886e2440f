/*
 * Splits text lazily into views of the caller's bytes, which must outlive them.
 */
#include "fuzz_support.h"

TextModel::TextModel(std::string_view bytes) : text_(bytes.substr(0, bytes.find('\x1a'))) {}

bool TextModel::Next(std::string_view& line)
{
    // A final CR adds no empty line after it.
    if (position_ >= text_.size()) return false;
    const std::size_t end = text_.find('\r', position_);
    if (end == std::string_view::npos) {
        line = text_.substr(position_);
        position_ = text_.size();
        return true;
    }
    line = text_.substr(position_, end - position_);
    position_ = end + 1;
    // In "a\r\nb", position_ steps from 2 to 3 here.
    if (position_ < text_.size() && text_[position_] == '\n') ++position_;
    return true;
}
