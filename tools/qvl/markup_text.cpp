#include "tools/qvl/markup_text.h"

#include "platform/charsets/utf8.h"
#include "tools/qvl/text_output.h"

namespace {

constexpr char32_t Replacement = 0xFFFD;

// The next character of UTF-8 Text at Pos, which moves past it; U+FFFD for a
// malformed sequence (an overlong form, a surrogate, a stray byte), which
// then takes one byte.
char32_t NextCharacter(std::string_view text, std::size_t& pos)
{
    const Utf8Character c = DecodeUtf8At(text, pos);
    if (c.Length == 0) {
        ++pos;
        return Replacement;
    }
    pos += c.Length;
    return c.Value;
}

// Characters that a document may not hold, or that an HTML parser reports as
// an error: controls other than tab and line feed, and the noncharacters.
bool Forbidden(char32_t c)
{
    if (c < 0x20) return c != '\t' && c != '\n';
    if (c >= 0x7F && c <= 0x9F) return true;
    if (c >= 0xFDD0 && c <= 0xFDEF) return true;
    return (c & 0xFFFE) == 0xFFFE;
}

void AppendUnitEscape(unsigned unit, std::string& out)
{
    constexpr char Digits[] = "0123456789ABCDEF";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += Digits[(unit >> shift) & 0xF];
}

} // namespace

std::string MarkupText(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size() + utf8.size() / 8);
    for (std::size_t pos = 0; pos < utf8.size();) {
        const char32_t c = NextCharacter(utf8, pos);
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break; // also keeps "]]>" out of XHTML text
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: AppendUtf8(out, Forbidden(c) ? Replacement : c);
        }
    }
    return out;
}

std::string ScriptString(std::string_view utf8)
{
    std::string out = "\"";
    for (std::size_t pos = 0; pos < utf8.size();) {
        const char32_t c = NextCharacter(utf8, pos);
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '<' && c != '>' && c != '&') {
            out += static_cast<char>(c);
        } else if (c < 0x10000) {
            AppendUnitEscape(static_cast<unsigned>(c), out);
        } else {
            // Two UTF-16 code units, as the script's strings hold it.
            const char32_t v = c - 0x10000;
            AppendUnitEscape(static_cast<unsigned>(0xD800 + (v >> 10)), out);
            AppendUnitEscape(static_cast<unsigned>(0xDC00 + (v & 0x3FF)), out);
        }
    }
    return out + "\"";
}

std::string MarkupFromCp437(std::string_view cp437) { return MarkupText(Utf8FromCp437(cp437)); }
