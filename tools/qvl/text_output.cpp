/*
 * Formats text for messages, columns and JSON: it escapes what should not be shown raw, and
 * measures and pads UTF-8 by code points. The functions share no state; both padding functions
 * rely on ShownWidth, so they count characters and not bytes.
 */
#include "tools/qvl/text_output.h"

#include "platform/charsets/cp437.h"
#include "platform/charsets/utf8.h"

#include <cstdio>

std::string PrintableUtf8(std::string_view text)
{
    std::string shown;
    for (std::size_t pos = 0; pos < text.size();) {
        const Utf8Character c = DecodeUtf8At(text, pos);
        if (c.Length == 0 || c.Value < 0x20 || (c.Value >= 0x7F && c.Value <= 0x9F)) {
            // A byte that does not decode has length 0 and is taken alone, so the loop always
            // moves on. A control of two bytes shows as both: U+0085 becomes \xC2\x85.
            const std::size_t length = c.Length == 0 ? 1 : c.Length;
            for (std::size_t k = 0; k < length; ++k) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(text[pos + k]));
                shown += escape;
            }
            pos += length;
            continue;
        }
        shown.append(text.substr(pos, c.Length));
        pos += c.Length;
    }
    return shown;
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
            // The cast matters where char is signed: bytes from 0x80 up would be negative there
            // and be escaped instead of copied as UTF-8.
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
    // Extends a run while the next number is one higher: 3, 5, 6, 7, 8, 9, 12 gives 3, 5-9, 12,
    // and a run of two such as 5, 6 gives 5-6.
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
