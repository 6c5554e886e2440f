// Nothing from an issue file reaches the terminal but as a glyph: the real
// reader shows a file of every byte value, escape sequences, broken UTF-8
// and the bytes of terminal replies, and the byte stream it sends holds no
// control of the file's. What a run on a hostile file sends is compared with
// a run on a clean file that is read the same way.
#include "terminal/pty_terminal.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace TerminalTest;

namespace {

constexpr int FirstArticleLine = 576; // issue 2's seventh article: lines 576-1240
constexpr int TextColumn = 6;

// Every byte value that can stand inside a line: CR ends a line, Ctrl-Z the text.
std::string EveryLineByte()
{
    std::string bytes;
    for (int value = 0; value < 256; ++value)
        if (value != 13 && value != 26) bytes += static_cast<char>(value);
    return bytes;
}

// The hostile lines, each at most 70 bytes so that all of it is shown.
std::vector<std::string> HostileLines()
{
    std::vector<std::string> lines;
    const std::string every = EveryLineByte();
    for (std::size_t at = 0; at < every.size(); at += 64)
        lines.push_back(every.substr(at, 64));
    // Clear screen, leave the alternate screen, set the title, mouse on, query
    // terminfo, reset, ask for the cursor position, ring the bell.
    lines.push_back("\x1b[2J\x1b[?1049l\x1b]0;owned\x07\x1b[?1000h\x1bP+q544e\x1b\\\x1b"
                    "c\x1b[6n\x07");
    // Broken UTF-8: bad continuations, overlong forms, surrogates, five-byte leads.
    lines.push_back("\xc3\x28\xa0\xa1\xe2\x28\xa1\xe2\x82\x28\xf0\x28\x8c\xbc\xf8\xa1\xa1\xa1\xa1\xed\xa0\x80\xc0\xaf");
    // What terminals send back: a cursor report, device attributes, a mode
    // report, a colour report; and C1 controls as single bytes.
    lines.push_back("\x1b[24;80R\x1b[?1;2c\x1b[>0;276;0c\x1bP1$r0m\x1b\\\x1b]11;rgb:0/0/0\x07");
    lines.push_back("\x9b"
                    "2J\x9d"
                    "0;x\x9c\x90q\x9c\x84\x85\x8d\x9b?1049l");
    return lines;
}

std::string IssueFile(const std::vector<std::string>& special)
{
    std::string text;
    for (int n = 1; n <= 2100; ++n) {
        const int k = n - FirstArticleLine;
        text += (k >= 0 && k < static_cast<int>(special.size()) ? special[k] : "line " + std::to_string(n)) + "\r\n";
    }
    return text;
}

// The glyph a PC shows for a byte, as a terminal should show it: code page
// 437's graphic forms for the controls, and a blank for 0 and 255.
char32_t Glyph(unsigned char byte)
{
    // clang-format off
    static constexpr char32_t Controls[32] = {
        U' ',    U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
        U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
        U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
        U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
    };
    // clang-format on
    if (byte < 32) return Controls[byte];
    if (byte == 127) return U'\u2302';
    if (byte == 255) return U' ';
    if (byte < 128) return byte;
    // The upper half as the C library's own code page 437 table has it.
    iconv_t convert = iconv_open("UTF-32LE", "IBM437");
    if (convert == reinterpret_cast<iconv_t>(-1)) return U'?';
    char in[1] = {static_cast<char>(byte)};
    unsigned char out[4] = {};
    char* inAt = in;
    char* outAt = reinterpret_cast<char*>(out);
    std::size_t inLeft = 1, outLeft = 4;
    const std::size_t done = iconv(convert, &inAt, &inLeft, &outAt, &outLeft);
    iconv_close(convert);
    if (done == static_cast<std::size_t>(-1)) return U'?';
    return static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
}

std::string Hex(char32_t c)
{
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
    return text;
}

// ---- The shape of an output stream ---------------------------------------------

// What kinds of control a stream uses: each escape sequence by its kind
// (introducer, private marker, intermediates, final byte, and for mode
// changes the modes), and each C0 control byte. Broken pieces are problems.
struct StreamShape {
    std::set<std::string> Sequences;
    std::set<int> Controls;
    std::vector<std::string> Problems;
};

StreamShape ShapeOf(const std::string& out)
{
    StreamShape shape;
    const auto byte = [&](std::size_t i) { return i < out.size() ? static_cast<unsigned char>(out[i]) : 0u; };
    for (std::size_t i = 0; i < out.size();) {
        const unsigned b = byte(i);
        if (b == 0x1b) {
            const unsigned next = byte(i + 1);
            if (next == '[') {
                std::size_t j = i + 2;
                std::string parameters, intermediates;
                while (byte(j) >= 0x30 && byte(j) <= 0x3f)
                    parameters += out[j++];
                while (byte(j) >= 0x20 && byte(j) <= 0x2f)
                    intermediates += out[j++];
                const unsigned final = byte(j);
                if (final < 0x40 || final > 0x7e) {
                    shape.Problems.push_back("a CSI without its final byte at " + std::to_string(i));
                    i = j;
                    continue;
                }
                std::string marker;
                for (char c : parameters)
                    if (c >= '<' && c <= '?') marker += c;
                const bool mode = final == 'h' || final == 'l';
                shape.Sequences.insert("CSI " + (mode ? parameters : marker) + intermediates + char(final));
                i = j + 1;
            } else if (next == ']' || next == 'P' || next == 'X' || next == '^' || next == '_') {
                shape.Sequences.insert(std::string("string ESC ") + char(next));
                std::size_t j = i + 2;
                while (j < out.size() && byte(j) != 0x07 && !(byte(j) == 0x1b && byte(j + 1) == '\\'))
                    ++j;
                i = j + 2;
            } else if (next >= '(' && next <= '+') {
                shape.Sequences.insert(std::string("ESC ") + char(next) + char(byte(i + 2)));
                i += 3;
            } else if (next >= 0x20 && next <= 0x7e) {
                shape.Sequences.insert(std::string("ESC ") + char(next));
                i += 2;
            } else {
                shape.Problems.push_back("an ESC that starts nothing at " + std::to_string(i));
                ++i;
            }
        } else if (b < 0x20 || b == 0x7f) {
            shape.Controls.insert(static_cast<int>(b));
            ++i;
        } else if (b < 0x80) {
            ++i;
        } else {
            // Text beyond ASCII must be whole UTF-8: a lone byte of 80-9F would be a C1 control.
            const int length = b >= 0xf0 && b <= 0xf4 ? 4 : b >= 0xe0 && b <= 0xef ? 3 : b >= 0xc2 && b <= 0xdf ? 2 : 0;
            bool whole = length > 0;
            for (int k = 1; k < length && whole; ++k)
                whole = (byte(i + k) & 0xc0) == 0x80;
            if (!whole) {
                shape.Problems.push_back("a byte " + std::to_string(b) + " outside UTF-8 at " + std::to_string(i));
                ++i;
                continue;
            }
            i += static_cast<std::size_t>(length);
        }
    }
    return shape;
}

std::string Listed(const std::set<std::string>& items)
{
    std::string text;
    for (const std::string& item : items)
        text += "\n  " + item;
    return text;
}

// ---- Sessions --------------------------------------------------------------------

class TerminalScreen : public ::testing::Test {
  protected:
    // Opens the article, pages down and back, and leaves with Esc.
    void RunSession(const std::vector<std::string>& special, const std::function<void(PtyTerminal&)>& onFirstPage)
    {
        ScratchDirectory directory;
        directory.WriteFile("QVL-02.TXT", IssueFile(special));
        LaunchOptions options;
        options.Program = QUIREVALE_BINARY;
        options.WorkingDirectory = directory.Path();
        options.ShellOutput = "$ quirevale\r\n";
        PtyTerminal term(options);
        ASSERT_TRUE(term.WaitForText(" Press any key when ready "));
        term.SendBytes("b");
        ASSERT_TRUE(term.WaitForText(" Article Selection: 1 of 18 "));
        for (int i = 0; i < 6; ++i)
            term.SendKey(Key::Down);
        ASSERT_TRUE(term.WaitForText(" Article Selection: 7 of 18 "));
        term.SendKey(Key::Enter);
        ASSERT_TRUE(term.WaitForText("Esc-Return to menu"));
        ASSERT_TRUE(term.WaitSettled());
        onFirstPage(term);
        for (const Key key : {Key::Down, Key::PageDown, Key::Up, Key::Home}) {
            term.SendKey(key);
            ASSERT_TRUE(term.WaitSettled());
        }
        EXPECT_EQ(term.Text(1, 1, 5), "     ") << "back on the first page\n" << term.Dump();
        for (int i = 0; i < 3; ++i) {
            term.SendKey(Key::Escape);
            ASSERT_TRUE(term.WaitSettled(100));
        }
        EXPECT_EQ(term.WaitExit(), 0);
        EXPECT_FALSE(term.AltScreen());
        EXPECT_TRUE(term.CursorVisible());
        EXPECT_EQ(term.MouseMode(), 0);
        EXPECT_EQ(term.TitleChanges(), 0) << "title set to \"" << term.Title() << "\"";
        EXPECT_FALSE(term.ReverseVideo());
        EXPECT_EQ(term.RowText(1).substr(0, 11), "$ quirevale") << term.Dump();
        output_ = WithoutColourQuestion(term.Output());
        bells_ = term.BellCount();
    }

    std::string output_;
    int bells_ = 0;
};

TEST_F(TerminalScreen, HostileFileShowsAsGlyphsAndSendsNoControlOfItsOwn)
{
    const std::vector<std::string> hostile = HostileLines();
    RunSession(hostile, [&](PtyTerminal& term) {
        for (std::size_t k = 0; k < hostile.size(); ++k) {
            const int row = static_cast<int>(k) + 1;
            const std::string& line = hostile[k];
            for (std::size_t i = 0; i < line.size(); ++i) {
                const int column = TextColumn + static_cast<int>(i);
                const char32_t shown = term.Cell(column, row).Glyph;
                const char32_t want = Glyph(static_cast<unsigned char>(line[i]));
                EXPECT_EQ(Hex(shown), Hex(want))
                    << "byte " << int(static_cast<unsigned char>(line[i])) << " at column " << column << " row " << row;
            }
            EXPECT_EQ(term.Text(TextColumn + static_cast<int>(line.size()), row, 5), "     ")
                << "row " << row << " ends with its line";
        }
        EXPECT_EQ(term.Text(1, static_cast<int>(hostile.size()) + 1, 13),
                  "     line " + std::to_string(FirstArticleLine + hostile.size()))
            << term.Dump();
    });
    const std::string hostileOutput = output_;
    EXPECT_EQ(bells_, 0);
    EXPECT_EQ(hostileOutput.find('\x07'), std::string::npos) << "a BEL reached the terminal";

    std::vector<std::string> clean;
    for (const std::string& line : hostile)
        clean.push_back(std::string(line.size(), 'x'));
    RunSession(clean, [](PtyTerminal&) {});
    const std::string cleanOutput = output_;

    const StreamShape hostileShape = ShapeOf(hostileOutput);
    const StreamShape cleanShape = ShapeOf(cleanOutput);
    ASSERT_TRUE(cleanShape.Problems.empty()) << cleanShape.Problems.front();
    for (const std::string& problem : hostileShape.Problems)
        ADD_FAILURE() << problem;
    std::set<std::string> extra;
    for (const std::string& sequence : hostileShape.Sequences)
        if (!cleanShape.Sequences.contains(sequence)) extra.insert(sequence);
    EXPECT_TRUE(extra.empty()) << "sequences only the hostile file brought:" << Listed(extra)
                               << "\nthe clean run sent:" << Listed(cleanShape.Sequences);
    for (const int control : hostileShape.Controls)
        EXPECT_TRUE(cleanShape.Controls.contains(control))
            << "control byte " << control << " only with the hostile file";
    for (const std::string& sequence : hostileShape.Sequences)
        EXPECT_FALSE(sequence.starts_with("string")) << "a control string reached the terminal: " << sequence;
}

} // namespace
