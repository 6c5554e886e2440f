#include "tools/qvl/text_output.h"

#include "platform/cp437.h"

#include <cstdio>

std::string Utf8FromCp437(std::string_view cp437)
{
    std::string text;
    text.reserve(cp437.size() + cp437.size() / 2);
    for (char byte : cp437) {
        char bytes[4];
        const int count = EncodeUtf8(Cp437ToUnicode(static_cast<std::uint8_t>(byte)), bytes);
        text.append(bytes, static_cast<std::size_t>(count));
    }
    return text;
}

std::string JsonQuoted(std::string_view utf8)
{
    std::string quoted = "\"";
    for (char c : utf8) {
        switch (c) {
        case '"': quoted += "\\\""; break;
        case '\\': quoted += "\\\\"; break;
        case '\n': quoted += "\\n"; break;
        case '\r': quoted += "\\r"; break;
        case '\t': quoted += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
                quoted += escape;
            } else {
                quoted += c;
            }
        }
    }
    return quoted + "\"";
}

std::size_t ShownWidth(std::string_view utf8)
{
    std::size_t width = 0;
    for (char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++width;
    return width;
}

std::string PadRight(std::string_view utf8, std::size_t width)
{
    std::string padded(utf8);
    for (std::size_t shown = ShownWidth(utf8); shown < width; ++shown)
        padded += ' ';
    return padded;
}

std::string PadLeft(std::string_view utf8, std::size_t width)
{
    const std::size_t shown = ShownWidth(utf8);
    return std::string(shown < width ? width - shown : 0, ' ') + std::string(utf8);
}

std::string NumberList(const std::vector<int>& ascending)
{
    std::string list;
    for (std::size_t i = 0; i < ascending.size();) {
        std::size_t end = i;
        while (end + 1 < ascending.size() && ascending[end + 1] == ascending[end] + 1)
            ++end;
        if (!list.empty()) list += ", ";
        list += std::to_string(ascending[i]);
        if (end > i) list += "-" + std::to_string(ascending[end]);
        i = end + 1;
    }
    return list;
}
