// The strict terminal model against terminals that others wrote: libvterm,
// an xterm-like terminal with background erase and the deferred wrap, fed
// random streams of what xterm-256color declares and the real reader's own
// output under many entries; and tmux, fed random streams of what
// tmux-256color declares and what the reader sends for tmux's own entries.
#include "support/param_names.h"
#include "support/strict_terminal.h"
#include "terminal/pty_terminal.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

namespace Strict = StrictTerminal;
using TerminalTest::CellContent;
using TerminalTest::Key;
using TerminalTest::LaunchOptions;
using TerminalTest::PtyTerminal;
using TerminalTest::ScratchDirectory;

Strict::Quirks QuirksFor(const char* entry)
{
    Strict::Quirks quirks;
    std::string error;
    EXPECT_TRUE(Strict::QuirksOf(entry, quirks, error)) << error;
    return quirks;
}

// A model's cell as the pseudo-terminal harness reads libvterm's cells.
int ColourValue(const Strict::Colour& colour)
{
    switch (colour.Kind) {
    case Strict::ColourKind::Default: return TerminalTest::DefaultColour;
    case Strict::ColourKind::Indexed: return colour.Index;
    case Strict::ColourKind::Rgb: break;
    }
    return TerminalTest::RgbColour | colour.Red << 16 | colour.Green << 8 | colour.Blue;
}

CellContent AsRead(const Strict::Cell& cell)
{
    CellContent content;
    content.Glyph = cell.Glyph;
    content.Fore = ColourValue(cell.Look.Fore);
    content.BackIsDefault = cell.Look.Back.Kind == Strict::ColourKind::Default;
    content.Back = content.BackIsDefault ? 0 : ColourValue(cell.Look.Back);
    content.Bold = cell.Look.Bold;
    content.Blink = cell.Look.Blink;
    content.Reverse = cell.Look.Reverse;
    content.Underline = cell.Look.Underline;
    return content;
}

// The first few cells that differ, 1-based; empty when none does.
// The cells where the model and the reference differ; for the reader's own
// output only what shows, as its presenter leaves a blank's foreground.
enum class Compare { Exactly, WhatShows };

template <class ReadCell>
std::string Differences(const Strict::Model& model, ReadCell reference, Compare compare = Compare::Exactly)
{
    std::string text;
    int count = 0;
    for (int row = 0; row < model.Rows && count < 4; ++row)
        for (int column = 0; column < model.Columns && count < 4; ++column) {
            const CellContent expected = reference(row, column);
            const CellContent modelled = AsRead(Strict::CellAt(model, row, column));
            if (compare == Compare::WhatShows ? LooksAlike(expected, modelled) : expected == modelled) continue;
            ++count;
            text += "row " + std::to_string(row + 1) + " column " + std::to_string(column + 1) + ": reference " +
                    DescribeCell(expected) + ", model " + DescribeCell(modelled) + "\n";
        }
    return text;
}

// ---- libvterm, fed directly -------------------------------------------------------

class Libvterm {
  public:
    Libvterm(int rows, int columns) : terminal_(vterm_new(rows, columns))
    {
        vterm_set_utf8(terminal_, 1);
        screen_ = vterm_obtain_screen(terminal_);
        vterm_screen_reset(screen_, 1);
    }
    ~Libvterm() { vterm_free(terminal_); }
    Libvterm(const Libvterm&) = delete;
    Libvterm& operator=(const Libvterm&) = delete;

    void Feed(const std::string& bytes) { vterm_input_write(terminal_, bytes.data(), bytes.size()); }

    CellContent Cell(int row, int column) const
    {
        VTermScreenCell cell{};
        CellContent content;
        if (!vterm_screen_get_cell(screen_, {.row = row, .col = column}, &cell)) return content;
        content.Glyph = cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
        const auto value = [](const VTermColor& colour) {
            if (VTERM_COLOR_IS_INDEXED(&colour)) return static_cast<int>(colour.indexed.idx);
            return TerminalTest::RgbColour | colour.rgb.red << 16 | colour.rgb.green << 8 | colour.rgb.blue;
        };
        content.Fore = VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) ? TerminalTest::DefaultColour : value(cell.fg);
        content.BackIsDefault = VTERM_COLOR_IS_DEFAULT_BG(&cell.bg);
        content.Back = content.BackIsDefault ? 0 : value(cell.bg);
        content.Bold = cell.attrs.bold;
        content.Blink = cell.attrs.blink;
        content.Reverse = cell.attrs.reverse;
        content.Underline = cell.attrs.underline != 0;
        return content;
    }

    VTermPos Cursor() const
    {
        VTermPos at{};
        vterm_state_get_cursorpos(vterm_obtain_state(terminal_), &at);
        return at;
    }

  private:
    VTerm* terminal_;
    VTermScreen* screen_ = nullptr;
};

// ---- Random streams of what an entry declares --------------------------------------

constexpr int SmallRows = 6, SmallColumns = 10;

// Glyphs the reader writes: ASCII and code page 437's graphic forms.
constexpr std::array<const char*, 14> Glyphs = {"a",
                                                "Z",
                                                "0",
                                                " ",
                                                "~",
                                                "\xe2\x96\x91",
                                                "\xe2\x96\x88",
                                                "\xe2\x94\x80",
                                                "\xe2\x94\x82",
                                                "\xe2\x94\x8c",
                                                "\xe2\x98\xba",
                                                "\xe2\x99\xa5",
                                                "\xc3\xa9",
                                                "\xe2\x96\xa0"};

// clang-format off
constexpr std::array<const char*, 24> RenditionParameters = {
    "0", "1", "3", "4", "5", "7", "23", "24", "27", "30", "33", "37", "39", "40", "44", "47", "49",
    "91", "96", "101", "107", "38;5;130", "48;5;248", "38;2;170;85;0",
};
// clang-format on

class StreamWriter {
  public:
    explicit StreamWriter(unsigned seed) : random_(seed) {}

    // One item of the stream, chosen with the model's state in mind: where
    // the wrap is pending only what every terminal agrees on there, and
    // only what the model's entry declares.
    std::string Next(const Strict::Model& m)
    {
        const int kind = Pick(m.WrapPending ? 4 : 20);
        // libvterm erases with the pen's attributes too, where other
        // terminals take only its colours; tmux erases in the pen's colours
        // though its entry has no bce: the pen is plain for an erase.
        const bool erases = kind >= 7 || (kind == 0 && m.CursorRow == m.RegionBottom);
        const std::string item = (erases ? PlainPen(m.Pen, m.Entry.BackColourErase) : std::string()) + Item(kind, m);
        Strict::Model trial = m;
        Strict::Feed(trial, item);
        return trial.Failure.empty() ? item : "\r";
    }

  private:
    std::string Item(int kind, const Strict::Model& m)
    {
        switch (kind) {
        case 0: return Text();
        case 1: return Printed("\x1b[%d;%dH", Pick(SmallRows) + 1, Pick(SmallColumns) + 1);
        case 2: return "\r";
        case 3: return Rendition();
        case 4: return Printed("\x1b[%dG", Pick(SmallColumns) + 1);
        case 5: return Printed("\x1b[%dd", Pick(SmallRows) + 1);
        case 6: return Move(m);
        case 7: return "\n";
        case 8: return "\b";
        case 9: return "\t";
        case 10: return Pick(2) ? "\x1b[K" : "\x1b[1K";
        case 11: return Pick(3) ? "\x1b[J" : "\x1b[H\x1b[2J";
        case 12: return Count('X');
        case 13: {
            const int top = Pick(SmallRows - 1);
            return Printed("\x1b[%d;%dr", top + 1, top + 2 + Pick(SmallRows - top - 1));
        }
        case 14: return "\x1bM";
        case 15: return Count(Pick(2) ? 'S' : 'T');
        case 16:
            if (!InRegion(m)) return "\r";
            return Count(Pick(2) ? 'L' : 'M');
        // libvterm inserts no blanks outside the region, where others do.
        case 17: return InRegion(m) ? Count('@') : "\r";
        case 18: return "\x1b[4h" + Text() + "\x1b[4l";
        default: return Text();
        }
    }

    static bool InRegion(const Strict::Model& m) { return m.CursorRow >= m.RegionTop && m.CursorRow <= m.RegionBottom; }

    static std::string PlainPen(const Strict::Rendition& pen, bool backColourErase)
    {
        if (!backColourErase) return pen == Strict::Rendition{} ? "" : "\x1b[0m";
        Strict::Rendition colours;
        colours.Fore = pen.Fore;
        colours.Back = pen.Back;
        if (pen == colours) return {};
        const auto colour = [](const Strict::Colour& c, int base) {
            if (c.Kind == Strict::ColourKind::Default) return std::to_string(base + 9);
            if (c.Kind == Strict::ColourKind::Indexed)
                return std::to_string(base + 8) + ";5;" + std::to_string(c.Index);
            return std::to_string(base + 8) + ";2;" + std::to_string(c.Red) + ";" + std::to_string(c.Green) + ";" +
                   std::to_string(c.Blue);
        };
        return "\x1b[0;" + colour(pen.Fore, 30) + ";" + colour(pen.Back, 40) + "m";
    }

    int Pick(int choices) { return std::uniform_int_distribution<int>(0, choices - 1)(random_); }

    static std::string Printed(const char* format, int first, int second = 0)
    {
        char text[32];
        std::snprintf(text, sizeof text, format, first, second);
        return text;
    }

    std::string Text()
    {
        std::string text;
        for (int i = Pick(6); i >= 0; --i)
            text += Glyphs[static_cast<std::size_t>(Pick(Glyphs.size()))];
        return text;
    }

    // A count left out, 1, or up to past the screen's size.
    std::string Count(char final)
    {
        const int count = Pick(4) == 0 ? 0 : Pick(12) + 1;
        return count == 0 ? std::string("\x1b[") + final : Printed("\x1b[%d", count) + final;
    }

    // Terminals differ on a move up or down across the region's margin: such
    // a move stops at the margin here.
    std::string Move(const Strict::Model& m)
    {
        const char final = "ABCD"[Pick(4)];
        const int count = Pick(12) + 1;
        if (final == 'A' && m.CursorRow >= m.RegionTop && m.CursorRow - count < m.RegionTop)
            return m.CursorRow == m.RegionTop ? "\r" : Printed("\x1b[%dA", m.CursorRow - m.RegionTop);
        if (final == 'B' && m.CursorRow <= m.RegionBottom && m.CursorRow + count > m.RegionBottom)
            return m.CursorRow == m.RegionBottom ? "\r" : Printed("\x1b[%dB", m.RegionBottom - m.CursorRow);
        return Printed("\x1b[%d", count) + final;
    }

    std::string Rendition()
    {
        std::string text = "\x1b[";
        for (int i = Pick(3); i >= 0; --i)
            text += std::string(RenditionParameters[static_cast<std::size_t>(Pick(RenditionParameters.size()))]) +
                    (i > 0 ? ";" : "");
        return text + "m";
    }

    std::mt19937 random_;
};

} // namespace

TEST(StrictTerminalReferences, RandomStreamsShowAsLibvtermShowsThem)
{
    Strict::Quirks quirks = QuirksFor("xterm-256color");
    quirks.DirectColour = true;
    for (unsigned seed = 1; seed <= 500; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Strict::Model model = Strict::MakeModel(quirks, SmallRows, SmallColumns);
        Libvterm reference(SmallRows, SmallColumns);
        StreamWriter writer(seed);
        std::string sent;
        for (int item = 0; item < 300; ++item) {
            const std::string bytes = writer.Next(model);
            sent += bytes;
            Strict::Feed(model, bytes);
            reference.Feed(bytes);
            ASSERT_EQ(model.Failure, "");
            const std::string differences =
                Differences(model, [&](int row, int column) { return reference.Cell(row, column); });
            const VTermPos at = reference.Cursor();
            ASSERT_EQ(differences, "") << "after item " << item << ", the stream:\n"
                                       << ::testing::PrintToString(sent) << "\n"
                                       << Strict::Dump(model);
            ASSERT_EQ(model.CursorRow, at.row) << ::testing::PrintToString(sent);
            ASSERT_EQ(model.CursorColumn, at.col) << ::testing::PrintToString(sent);
        }
    }
}

// A read of the pty may end inside a character the program wrote whole; the
// screen the tests read shows it as a terminal would, not as U+FFFD (as
// libvterm does when the start of the character follows plain text).
TEST(StrictTerminalReferences, ACharacterCutBetweenTwoReadsShowsWhole)
{
    struct Cut {
        std::string Before, After;
        char32_t Glyph;
    };
    const Cut cuts[] = {
        {"-\xe2", "\x96\x80", U'\u2580'}, {"-\xe2\x96", "\x80", U'\u2580'}, {"-\xc3", "\xa9", U'\u00e9'}};
    for (const Cut& cut : cuts) {
        SCOPED_TRACE(::testing::PrintToString(cut.Before) + " | " + ::testing::PrintToString(cut.After));
        LaunchOptions options;
        options.Program = "/bin/sh";
        // The rest of the character goes out only once the start was read.
        options.Args = {"-c", "stty -echo; printf %s \"$1\"; read x; printf %s. \"$2\"; read x", "sh", cut.Before,
                        cut.After};
        PtyTerminal term(options);
        ASSERT_TRUE(term.WaitFor([&] { return term.Output().ends_with(cut.Before); }, "the start of the character"));
        term.SendBytes("\n");
        ASSERT_TRUE(term.WaitFor([&] { return term.Output().ends_with(cut.After + "."); }, "the rest of it"));
        EXPECT_EQ(term.Cell(2, 1).Glyph, cut.Glyph) << TerminalTest::DescribeCell(term.Cell(2, 1));
        EXPECT_EQ(term.Cell(3, 1).Glyph, U'.') << TerminalTest::DescribeCell(term.Cell(3, 1));
        term.SendBytes("\n");
        EXPECT_EQ(term.WaitExit(), 0);
    }
}

// ---- The real reader's output --------------------------------------------------

namespace {

struct ReaderCase {
    const char* Term;
    const char* ColourTerm = nullptr; // COLORTERM
    int Columns = 80, Rows = 25;      // a larger window centres the page
};

std::ostream& operator<<(std::ostream& out, const ReaderCase& c)
{
    out << c.Term << (c.ColourTerm ? " direct" : "");
    if (c.Columns != 80 || c.Rows != 25) out << " " << c.Columns << "x" << c.Rows;
    return out;
}

// clang-format off
const ReaderCase ReaderCases[] = {
    {"xterm-256color"}, {"xterm-256color", "truecolor"}, {"xterm"}, {"rxvt-unicode-256color"}, {"linux"},
    {"screen"}, {"tmux-256color"}, {"vt100"}, {"vt220"}, {"ansi"}, {"rxvt"}, {"screen-256color"}, {"cons25"},
    {"xterm-256color", nullptr, 101, 30}, {"screen", nullptr, 81, 26}, {"ansi", nullptr, 90, 25}, {"vt100", nullptr, 80, 27},
};
// clang-format on

// The reader paging an article of issue 2 up and down, then leaving.
class ReaderSession {
  public:
    explicit ReaderSession(const ReaderCase& c)
    {
        directory_.WriteFile("QVL-02.TXT", TerminalTest::NumberedIssueFile(1300));
        LaunchOptions options;
        options.Program = QUIREVALE_BINARY;
        options.WorkingDirectory = directory_.Path();
        options.Environment = {{"TERM", c.Term}};
        options.Columns = c.Columns;
        options.Rows = c.Rows;
        if (c.ColourTerm != nullptr) options.Environment.emplace_back("COLORTERM", c.ColourTerm);
        term_ = std::make_unique<PtyTerminal>(options);
    }

    PtyTerminal& Terminal() { return *term_; }

    // Each step ends with the screen settled; Check runs after each, and
    // Resize, where given, just before the window changes size.
    using Check = std::function<void(const char* where)>;
    void Run(const Check& check, const std::function<void(int columns, int rows)>& resize = {})
    {
        PtyTerminal& term = *term_;
        ASSERT_TRUE(term.WaitForText(" Press any key when ready "));
        ASSERT_TRUE(term.WaitSettled(50));
        check("title");
        term.SendBytes("b");
        ASSERT_TRUE(term.WaitForText(" Article Selection: 1 of 18 "));
        Press(Key::Down, 6, check);
        term.SendKey(Key::Enter);
        ASSERT_TRUE(term.WaitForText("Esc-Return to menu"));
        ASSERT_TRUE(term.WaitSettled(50));
        check("article");
        Press(Key::Down, 30, check);
        Press(Key::Up, 10, check);
        Press(Key::PageDown, 5, check);
        Press(Key::PageUp, 2, check);
        // The window one column and row larger, and back: all of it again.
        const int columns = term.Columns(), rows = term.Rows();
        for (const int grow : {1, 0}) {
            if (!resize) break;
            resize(columns + grow, rows + grow);
            term.Resize(columns + grow, rows + grow);
            ASSERT_TRUE(term.WaitSettled(50));
            check("resized");
        }
        Press(Key::End, 1, check);
        Press(Key::Up, 3, check);
        Press(Key::Home, 1, check);
        term.SendKey(Key::Escape);
        ASSERT_TRUE(term.WaitForText(" <Esc> Magazine Selection Menu "));
        Press(Key::Down, 3, check);
        term.SendKey(Key::Escape);
        ASSERT_TRUE(term.WaitForText(" <Esc> Return to DOS "));
        ASSERT_TRUE(term.WaitSettled(50));
        check("main menu");
        term.SendKey(Key::Escape);
        EXPECT_EQ(term.WaitExit(), 0);
        check("after leaving");
    }

  private:
    void Press(Key key, int times, const Check& check)
    {
        for (int i = 0; i < times; ++i) {
            term_->SendKey(key);
            ASSERT_TRUE(term_->WaitSettled(10));
            check("a key");
        }
    }

    ScratchDirectory directory_;
    std::unique_ptr<PtyTerminal> term_;
};

class ReaderOutput : public ::testing::TestWithParam<ReaderCase> {};

} // namespace

// What the reader sends is only what the entry declares, and shows on the
// strict terminal as libvterm shows it, cell for cell, all the way.
TEST_P(ReaderOutput, IsDeclaredAndShowsAsLibvtermShowsIt)
{
    Strict::Quirks quirks = QuirksFor(GetParam().Term);
    quirks.DirectColour = quirks.DirectColour || GetParam().ColourTerm != nullptr;
    Strict::Model model = Strict::MakeModel(quirks, GetParam().Rows, GetParam().Columns);
    ReaderSession session(GetParam());
    PtyTerminal& term = session.Terminal();
    std::size_t fed = 0;
    bool differed = false;
    // The colour question is the one thing sent beyond the entry, on purpose.
    const auto catchUp = [&] {
        const std::string output = TerminalTest::WithoutColourQuestion(term.Output());
        Strict::Feed(model, std::string_view(output).substr(fed));
        fed = output.size();
    };
    const auto resize = [&](int columns, int rows) {
        catchUp();
        Strict::Resize(model, rows, columns);
    };
    session.Run(
        [&](const char* where) {
            catchUp();
            ASSERT_EQ(model.Failure, "") << where;
            if (differed) return;
            const std::string differences = Differences(
                model, [&](int row, int column) { return term.Cell(column + 1, row + 1); }, Compare::WhatShows);
            const TerminalTest::CursorPosition cursor = term.Cursor();
            if (differences.empty() && cursor.Row == model.CursorRow + 1 && cursor.Column == model.CursorColumn + 1)
                return;
            differed = true;
            ADD_FAILURE() << where << ": " << differences << "cursor " << cursor << ", model's row "
                          << model.CursorRow + 1 << " column " << model.CursorColumn + 1 << "\nlibvterm:\n"
                          << term.Dump() << "model:\n"
                          << Strict::Dump(model);
        },
        resize);
}

INSTANTIATE_TEST_SUITE_P(Entries, ReaderOutput, ::testing::ValuesIn(ReaderCases), PrintedParamName());

// ---- tmux ----------------------------------------------------------------------

namespace {

bool TmuxInstalled() { return std::system("command -v tmux > /dev/null 2>&1") == 0; }

std::string CommandOutput(const std::string& command)
{
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            output.append(buffer, got);
        pclose(pipe);
    }
    return output;
}

// A tmux server of its own, its socket in Directory, with one pane the size
// of the window that replays Bytes and waits; gone at scope end.
class TmuxPane {
  public:
    TmuxPane(const ScratchDirectory& directory, const std::string& bytes, int columns, int rows)
        : socket_(directory.Path() + "/tmux.socket")
    {
        directory.WriteFile("replay.bin", bytes);
        directory.WriteFile("tmux.conf", "set -g status off\n");
        const std::string tmux = "tmux -S " + socket_;
        // The pane's line discipline would turn each line feed into a return and a line feed.
        const std::string shown =
            "stty -opost -echo; cat " + directory.Path() + "/replay.bin; " + tmux + " wait-for -S replayed; sleep 60";
        std::system((tmux + " -f " + directory.Path() + "/tmux.conf new-session -d -x " + std::to_string(columns) +
                     " -y " + std::to_string(rows) + " '" + shown + "'")
                        .c_str());
        replayed_ = std::system(("timeout 20 " + tmux + " wait-for replayed").c_str()) == 0;
        capture_ = CommandOutput(tmux + " capture-pane -p -e -N");
        cursor_ = CommandOutput(tmux + " display-message -p '#{cursor_x},#{cursor_y}'");
        if (!cursor_.empty() && cursor_.back() == '\n') cursor_.pop_back();
    }
    ~TmuxPane()
    {
        std::system(("tmux -S " + socket_ + " kill-server > /dev/null 2>&1").c_str());
        std::remove(socket_.c_str());
    }
    TmuxPane(const TmuxPane&) = delete;
    TmuxPane& operator=(const TmuxPane&) = delete;

    bool Replayed() const { return replayed_; }
    // What the pane shows, as capture-pane writes it: a line a row, with SGR.
    const std::string& Capture() const { return capture_; }
    const std::string& Cursor() const { return cursor_; } // "column,row", 0-based

  private:
    std::string socket_;
    bool replayed_ = false;
    std::string capture_;
    std::string cursor_;
};

// The capture read back by a strict terminal of its own: each line at its row.
Strict::Model ReadCapture(const std::string& capture, int rows, int columns)
{
    Strict::Quirks quirks = QuirksFor("tmux-256color");
    quirks.DirectColour = true;
    Strict::Model shown = Strict::MakeModel(quirks, rows, columns);
    std::size_t at = 0;
    for (int row = 0; row < rows && at < capture.size(); ++row) {
        const std::size_t end = std::min(capture.find('\n', at), capture.size());
        Strict::Feed(shown, "\x1b[" + std::to_string(row + 1) + ";1H" + capture.substr(at, end - at));
        at = end + 1;
    }
    return shown;
}

class TmuxReplay : public ::testing::TestWithParam<ReaderCase> {};

} // namespace

// What the reader sends for tmux's own entries, replayed into a tmux pane,
// shows there as it shows on the strict terminal.
TEST_P(TmuxReplay, ReaderOutputShowsAsTmuxShowsIt)
{
    if (!TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
    const ReaderCase& c = GetParam();
    ReaderSession session(c);
    PtyTerminal& term = session.Terminal();
    std::vector<std::pair<std::string, std::size_t>> moments;
    session.Run([&](const char* where) { moments.emplace_back(where, term.Output().size()); });
    ASSERT_FALSE(moments.empty());

    const Strict::Quirks quirks = QuirksFor(c.Term);
    ScratchDirectory directory;
    // Every seventh moment, and the main menu's, before the reader leaves.
    for (std::size_t i = 0; i + 1 < moments.size(); ++i) {
        if (i % 7 != 0 && i + 2 != moments.size()) continue;
        const auto& [where, length] = moments[i];
        SCOPED_TRACE(where + (" at byte " + std::to_string(length)));
        const std::string bytes = term.Output().substr(0, length);
        Strict::Model model = Strict::MakeModel(quirks, c.Rows, c.Columns);
        Strict::Feed(model, bytes);
        ASSERT_EQ(model.Failure, "");
        const TmuxPane pane(directory, bytes, c.Columns, c.Rows);
        ASSERT_TRUE(pane.Replayed());
        const Strict::Model shown = ReadCapture(pane.Capture(), c.Rows, c.Columns);
        ASSERT_EQ(shown.Failure, "") << pane.Capture();
        const std::string differences = Differences(
            model, [&](int row, int column) { return AsRead(Strict::CellAt(shown, row, column)); }, Compare::WhatShows);
        ASSERT_EQ(differences, "") << "tmux:\n" << Strict::Dump(shown) << "model:\n" << Strict::Dump(model);
    }
}

// Random streams of what tmux-256color declares, replayed into a pane: the
// same cells and cursor there as on the strict terminal.
TEST(StrictTerminalReferences, RandomStreamsShowAsTmuxShowsThem)
{
    if (!TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
    Strict::Quirks quirks = QuirksFor("tmux-256color");
    quirks.DirectColour = true;
    ScratchDirectory directory;
    // Short streams: what a long one does early, it mostly overwrites later.
    for (unsigned seed = 1; seed <= 80; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Strict::Model model = Strict::MakeModel(quirks, SmallRows, SmallColumns);
        StreamWriter writer(seed);
        std::string sent;
        for (int item = 0; item < 60; ++item) {
            const std::string bytes = writer.Next(model);
            sent += bytes;
            Strict::Feed(model, bytes);
        }
        ASSERT_EQ(model.Failure, "");
        const TmuxPane pane(directory, sent, SmallColumns, SmallRows);
        ASSERT_TRUE(pane.Replayed());
        const Strict::Model shown = ReadCapture(pane.Capture(), SmallRows, SmallColumns);
        ASSERT_EQ(shown.Failure, "") << pane.Capture();
        const std::string differences =
            Differences(model, [&](int row, int column) { return AsRead(Strict::CellAt(shown, row, column)); });
        EXPECT_EQ(differences, "") << "the stream:\n"
                                   << ::testing::PrintToString(sent) << "\ntmux:\n"
                                   << Strict::Dump(shown) << "model:\n"
                                   << Strict::Dump(model);
        // tmux keeps the cursor past the last column while the wrap waits.
        const int column = model.WrapPending ? model.Columns : model.CursorColumn;
        EXPECT_EQ(pane.Cursor(), std::to_string(column) + "," + std::to_string(model.CursorRow))
            << ::testing::PrintToString(sent);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Entries, TmuxReplay,
                         ::testing::Values(ReaderCase{"tmux-256color"}, ReaderCase{"screen"},
                                           ReaderCase{"tmux-256color", nullptr, 100, 30}),
                         PrintedParamName());
// clang-format on
