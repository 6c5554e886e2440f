// The reader and less side by side in 80x25 pseudo-terminals, on the same
// text: bytes and time per key, start-up, idling and peak memory, and the
// reader's article menu and pick list. Prints one table; with --readme it
// also writes the table, dated, into the benchmark's README.
//
// The text is the benchmark article, put in place of issue 2's entry 7 in a
// copy of the sample magazine, so that the figures are those of a known text.
//
//   terminal_bench [--reader PATH] [--magazine DIR] [--article FILE] [--idle-seconds S]
//                  [--start-ups N] [--readme FILE] [--micro FILE] [--strict]
//                  [--term NAME] [--colorterm VALUE] [--terminal-palette] [--answers none|attributes|direct]
//                  [--only memory|start-ups|keys]
#include "app/issues/all_issues.h"
#include "app/issues/issue_contents.h"
#include "bench/bench_report.h"
#include "bench/pty_session.h"
#include "bench/screen_cost.h"
#include "platform/charsets/cp437.h"
#include "support/pty/scratch_folder.h"
#include "tools/qvl/article_text.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

// ---- Settings ----------------------------------------------------------------

struct BenchOptions {
    std::string Reader = QUIREVALE_BINARY;
    std::string Magazine = BENCH_MAGAZINE_DIR;
    std::string ArticleFile = BENCH_ARTICLE_FILE;
    int IdleSeconds = 10;
    int StartUps = 15;
    // Device Attributes, as every terminal answers them: the reader's colour
    // question then costs one round trip.
    Pty::QueryAnswers Answers = Pty::QueryAnswers::DeviceAttributes;
    std::string Readme;
    std::string MicroResults;
    std::string WebFigures; // web_start_time.py --figures

    bool Strict = false;
    std::string SamplesFile; // every press, one line each
    // The terminal both programs are told they run in; COLORTERM is for the reader's colours.
    std::string Term = "xterm-256color";
    std::string ColourTerm;       // empty: unset
    bool TerminalPalette = false; // the reader keeps the terminal's sixteen colours
    std::string Only;             // memory or start-ups: only those runs, for trying a change
};

BenchOptions Options;

// A press has settled when its screen is there and then nothing came for this long.
constexpr int PressQuietMs = 50;
// Longer than for a press; it also decides when a session is quiet enough for idling to be
// measured.
constexpr int StartQuietMs = 150;
// Expect applies this limit twice, once to the wait for the screen and once to the wait for quiet.
constexpr int StepTimeoutMs = 5000;

// less: chopped lines and no tildes, like the reader's blank rows; a page of
// 23 lines (one less than its 24-line window), like the reader's page step;
// no bell; no history file; and nothing from the user's own set-up.
const std::vector<std::string> LessOptions = {"-S", "-~", "-z23", "-Q"};
// StartSession takes an empty value as a request to unset the variable, so these entries remove
// what the user's shell may have exported.
const std::vector<std::pair<std::string, std::string>> LessEnvironment = {
    {"LESS", ""}, {"LESSOPEN", ""}, {"LESSCLOSE", ""}, {"LESSKEYIN", ""}, {"LESSHISTFILE", "-"}, {"LESSCHARSET", ""},
};

// The entry whose lines the benchmark article takes: issue 2's entry 7, the
// longest, so the article's 665 lines fit its line range exactly.
constexpr int LongestIssue = 2;
constexpr int LongestEntry = 7;
constexpr int ArticleIndent = 5; // the viewer's text starts in column 6
// Row 25 is left out of page comparisons: the reader keeps its position indicator there and less
// its prompt.
constexpr int PageRows = 24;
// Must agree with -z23 in LessOptions and with the reader's own page step, or TopAfter predicts
// the wrong page for one of them.
constexpr int PageStep = 23;
// The windowed menu shows 13 entries, the pick list 17.
constexpr int MenuIssue = 8;
constexpr int MenuWindowRows = 13;
constexpr int PickIssue = 14;
constexpr int PickWindowRows = 17;
// Rows 5 to 21 are the 17 rows of PickWindowRows; change them together.
constexpr int PickFirstRow = 5, PickLastRow = 21;

enum class Move { Down, Up, PgDn, PgUp, Home, End };
constexpr std::size_t MoveCount = 6;
constexpr const char* MoveNames[] = {"Down", "Up", "PgDn", "PgUp", "Home", "End"};
constexpr VTermKey MoveKeys[] = {VTERM_KEY_DOWN,   VTERM_KEY_UP,   VTERM_KEY_PAGEDOWN,
                                 VTERM_KEY_PAGEUP, VTERM_KEY_HOME, VTERM_KEY_END};
// Home and End are each pressed from the article's middle, so that each
// changes the whole page: End, back to the middle with PgUp, Home, back with PgDn.
constexpr int EndRounds = 3;
constexpr int BackFromEnd = 12, BackFromHome = 14;

// The presses the article's figures are measured with, in this order from its
// first page; none of them reaches either end of the 665 lines.
struct MoveRun {
    Move Key;
    int Presses;
};
constexpr MoveRun MoveSequence[] = {{Move::Down, 50}, {Move::PgDn, 25}, {Move::Up, 20}, {Move::PgUp, 10}};

// "Down x50, PgDn x25, Up x20, PgUp x10"
std::string MoveSequenceText()
{
    std::string text;
    for (const MoveRun& run : MoveSequence)
        text += (text.empty() ? "" : ", ") + std::string(MoveNames[static_cast<std::size_t>(run.Key)]) + " x" +
                std::to_string(run.Presses);
    return text + ", then " + std::to_string(EndRounds) + " times End and Home from the middle (PgUp x" +
           std::to_string(BackFromEnd) + " and PgDn x" + std::to_string(BackFromHome) + " between, not measured)";
}

std::optional<ScratchFolder> Scratch; // holds the magazine copy and the article file for less
std::string ScratchDir;

// Ends the run with status 2, which keeps a broken run apart from the 1 that --strict returns for
// missed marks. Given a session, it also prints that session's screen, which shows where a wait
// got stuck.
[[noreturn]] void Fail(const std::string& what, const PtySession* session = nullptr)
{
    std::fprintf(stderr, "terminal_bench: %s\n", what.c_str());
    if (session != nullptr) std::fprintf(stderr, "%s", ScreenDump(*session).c_str());
    Scratch.reset();
    std::exit(2);
}

// ---- The article as both programs show it -------------------------------------

std::u32string Cp437ToGlyphs(std::string_view bytes)
{
    std::u32string glyphs;
    for (unsigned char c : bytes)
        glyphs += Cp437ToUnicode(c);
    return glyphs;
}

std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) Fail("cannot read " + path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Where each line of Bytes starts, by the loader's rules, and one past the
// last line's end: line N is Starts[N-1] up to Starts[N].
std::vector<std::size_t> LineStarts(const std::string& bytes)
{
    // The result has one element more than there are lines: "ab\r\ncd" gives 0, 4, 6, and an empty
    // file gives just 0. A CR ends a line, with the LF after it if there is one; an LF on its own
    // stays inside its line.
    std::vector<std::size_t> starts = {0};
    std::size_t at = 0;
    // The byte 0x1A ends the text, as it did in DOS files. Text that ends in CR LF gets no extra
    // empty line, because the loop stops at the end of the bytes.
    while (at < bytes.size() && bytes[at] != '\x1a') {
        std::size_t end = bytes.find_first_of("\r\x1a", at);
        if (end == std::string::npos || bytes[end] == '\x1a') {
            // A last line without a CR ends at the end of the bytes or just before the 0x1A: "ab"
            // followed by 0x1A gives 0, 2.
            starts.push_back(end == std::string::npos ? bytes.size() : end);
            break;
        }
        at = end + 1;
        if (at < bytes.size() && bytes[at] == '\n') ++at;
        starts.push_back(at);
    }
    return starts;
}

// The sample magazine copied into Directory, with the benchmark article's
// lines in place of the entry's; the entry keeps its line range, so the
// reader's own contents table opens the article.
std::string WriteMagazineCopy(const std::string& directory)
{
    const std::string copy = directory + "/magazine";
    std::error_code error;
    std::filesystem::create_directory(copy, error);
    if (error) Fail("cannot make " + copy + ": " + error.message());
    std::filesystem::copy(Options.Magazine, copy, std::filesystem::copy_options::recursive, error);
    if (error) Fail("cannot copy " + Options.Magazine + ": " + error.message());

    // The article is read and checked before the issue file is touched.
    const std::string article = ReadWholeFile(Options.ArticleFile);
    const std::vector<std::size_t> articleStarts = LineStarts(article);
    const IssueContents& issue = ContentsOfIssue(LongestIssue);
    const LineRange range = issue.Entries[LongestEntry - 1].Range;
    const std::size_t lines = articleStarts.size() - 1;
    // The line count must match exactly, or the ranges of the entries after this one would point
    // at the wrong lines. Without a final CR LF, the article's last line would run into the line
    // that follows it in the issue file.
    if (lines != static_cast<std::size_t>(range.Last - range.First + 1) || !article.ends_with("\r\n"))
        Fail(Options.ArticleFile + ": " + std::to_string(lines) + " lines; the entry takes " +
             std::to_string(range.Last - range.First + 1) + ", each ending in CR LF");

    const std::string issuePath = copy + "/" + std::string(issue.FileName);
    std::string bytes = ReadWholeFile(issuePath);
    const std::vector<std::size_t> starts = LineStarts(bytes);
    // Starts holds one more element than there are lines, so it needs more than range.Last
    // elements for the index range.Last used below to exist.
    if (starts.size() <= static_cast<std::size_t>(range.Last)) Fail(issuePath + " is shorter than its contents");
    const std::size_t from = starts[static_cast<std::size_t>(range.First - 1)];
    const std::size_t to = starts[static_cast<std::size_t>(range.Last)];
    bytes.replace(from, to - from, article);
    std::ofstream out(issuePath, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) Fail("cannot write " + issuePath);
    return copy;
}

// Expected rows go through this because the RowText they are compared with drops trailing blanks
// too.
std::string TrimRight(std::string text)
{
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

struct ArticleText {
    std::vector<std::string> Rows; // as shown: indented UTF-8, trailing blanks dropped
    int MaxTop = 1;                // the top line of the last page
};

// Filled once by LoadArticleText; less's file and each page comparison are made from these rows,
// so both programs are held to the same text.
ArticleText Article;

// The article's lines as the reader's own loader puts them into its buffer,
// run headless on the magazine copy, as qvl read runs it.
void LoadArticleText()
{
    std::vector<std::string> lines;
    std::error_code error;
    const std::filesystem::path here = std::filesystem::current_path(error);
    std::filesystem::current_path(Options.Magazine, error);
    if (error) Fail("cannot go to " + Options.Magazine + ": " + error.message());
    try {
        lines = ::LoadArticleText(ContentsOfIssue(LongestIssue), LongestEntry);
    } catch (const CommandFailure& failure) {
        Fail(failure.Message);
    }
    std::filesystem::current_path(here, error);
    for (const std::string& line : lines)
        Article.Rows.push_back(TrimRight(std::string(ArticleIndent, ' ') + Utf8FromCp437(line)));
    Article.MaxTop = static_cast<int>(Article.Rows.size()) - PageRows + 1;
}

// Less gets the finished rows, already indented and in UTF-8, so ShowsPage can compare both
// programs with Article.Rows. LoadArticleText must have run first.
std::string WriteArticleForLess(const std::string& directory)
{
    const std::string path = directory + "/article.txt";
    std::ofstream out(path, std::ios::binary);
    for (const std::string& row : Article.Rows)
        out << row << '\n';
    if (!out) Fail("cannot write " + path);
    return path;
}

// Rows 1-24 show the article from line Top.
bool ShowsPage(const PtySession& session, int top)
{
    // Top and row both count from 1, hence the 2: row 1 with top 1 is Rows[0]. Top must lie
    // between 1 and MaxTop, or the index runs past the rows.
    for (int row = 1; row <= PageRows; ++row)
        if (RowText(session, row) != Article.Rows[static_cast<std::size_t>(top + row - 2)]) return false;
    return true;
}

// Keeps blanks at the end, unlike RowText, so that a fixed-width field such as " Begin " can be
// compared whole.
std::string CellsText(const PtySession& session, int column, int row, int length)
{
    std::string text;
    for (int x = column; x < column + length; ++x)
        AppendUtf8(text, CellAt(session, x, row).Glyph);
    return text;
}

// The reader's page, with its position indicator in columns 73-79 of row 25.
bool ReaderShowsPage(const PtySession& session, int top)
{
    // All three texts are seven cells wide, to match the length read below. Asking for the
    // indicator as well as the page means a press has not arrived until row 25 is up to date too.
    const char* indicator = top == 1 ? " Begin " : top == Article.MaxTop ? "  End  " : " More  ";
    return CellsText(session, 73, 25, 7) == indicator && ShowsPage(session, top);
}

// Column (1-based) where Glyphs start in Row, or 0.
int FindInRow(const PtySession& session, int row, const std::u32string& glyphs)
{
    // The cells are joined as code points, not UTF-8, so that a position in the string is a
    // column: a match at index 9 starts in column 10.
    std::u32string cells;
    for (int column = 1; column <= SessionColumns; ++column)
        cells += CellAt(session, column, row).Glyph;
    const std::size_t at = cells.find(glyphs);
    return at == std::u32string::npos ? 0 : static_cast<int>(at) + 1;
}

// ---- Sessions ------------------------------------------------------------------

std::string LessFile;
// Both stay -1 when there are no two CPUs to choose from; then neither the benchmark nor the
// programs are pinned.
int BenchCpu = -1, ProgramCpu = -1;

std::vector<std::pair<std::string, std::string>> TerminalEnvironment()
{
    // An empty ColourTerm makes StartSession unset COLORTERM, so the value of the terminal the
    // benchmark was started from does not reach the reader.
    return {{"TERM", Options.Term}, {"COLORTERM", Options.ColourTerm}};
}

// --answers: how the terminal answers the reader's colour question.
Pty::QueryAnswers AnswersNamed(const std::string& name)
{
    if (name == "none") return Pty::QueryAnswers::None;
    if (name == "attributes") return Pty::QueryAnswers::DeviceAttributes;
    if (name == "direct") return Pty::QueryAnswers::DirectColour;
    Fail("--answers takes none, attributes or direct");
}

void StartReader(PtySession& session)
{
    std::vector<std::string> argv = {Options.Reader};
    if (Options.TerminalPalette) argv.push_back("--terminal-palette");
    if (!StartSession(session, {argv, Options.Magazine, TerminalEnvironment(), ProgramCpu, Options.Answers}))
        Fail("cannot start " + Options.Reader);
}

void StartLess(PtySession& session)
{
    std::vector<std::string> argv = {"less"};
    argv.insert(argv.end(), LessOptions.begin(), LessOptions.end());
    argv.push_back(LessFile);
    std::vector<std::pair<std::string, std::string>> environment = LessEnvironment;
    environment.push_back({"TERM", Options.Term});
    if (!StartSession(session, {argv, ScratchDir, environment, ProgramCpu})) Fail("cannot start less");
}

// Waits in two steps: the expected screen may be complete before the last bytes have come, for
// instance a cursor move, and the quiet time afterwards brings those in as well. Callers can
// therefore read byte counts and the time of the last byte right after it. A timeout in either
// step ends the whole run.
void Expect(PtySession& session, const std::function<bool()>& condition, const std::string& what,
            int quietMs = PressQuietMs)
{
    if (!WaitUntil(session, condition, StepTimeoutMs)) Fail("timed out waiting for " + what, &session);
    if (!WaitQuiet(session, quietMs, StepTimeoutMs)) Fail("no pause after " + what, &session);
}

void ExpectText(PtySession& session, const std::string& text, int quietMs = PressQuietMs)
{
    Expect(
        session, [&] { return ScreenContains(session, text); }, "\"" + text + "\"", quietMs);
}

// Must match the reader's status line to the letter. The blank at the end keeps "of 1 " from
// matching "of 12 ".
std::string ArticleMenuStatus(int selection, int count)
{
    return std::string(" Article Selection: ") + std::to_string(selection) + " of " + std::to_string(count) + " ";
}

// From the title screen to the longest article's first page.
void ReaderOpensArticle(PtySession& reader)
{
    const IssueContents& issue = ContentsOfIssue(LongestIssue);
    const int entries = static_cast<int>(issue.Entries.size());
    // The letter is that of issue 2 and is not derived from LongestIssue; the two have to change
    // together.
    SendText(reader, "b");
    ExpectText(reader, ArticleMenuStatus(1, entries));
    // Six presses take the bar from entry 1 to entry 7. They are sent without a wait in between;
    // the status line for entry 7 shows that all of them were handled.
    for (int i = 1; i < LongestEntry; ++i)
        SendKey(reader, VTERM_KEY_DOWN);
    ExpectText(reader, ArticleMenuStatus(LongestEntry, entries));
    SendKey(reader, VTERM_KEY_ENTER);
    Expect(
        reader, [&] { return ReaderShowsPage(reader, 1); }, "the article's first page");
}

// ---- Measuring -----------------------------------------------------------------

struct PressSample {
    long Bytes = 0;
    double Ms = 0;
    long Floor = 0; // the least any program could have sent for the change
};

PressSample MeasurePress(PtySession& session, const std::function<void()>& press, const std::function<bool()>& arrived,
                         const std::string& what)
{
    PumpOutput(session, 0);
    const std::size_t before = BytesReceived(session);
    const auto sent = BenchClock::now();
    press();
    Expect(session, arrived, what);
    PressSample sample;
    sample.Bytes = static_cast<long>(BytesReceived(session) - before);
    if (sample.Bytes > 0) sample.Ms = std::chrono::duration<double, std::milli>(LastByteAt(session) - sent).count();
    return sample;
}

struct StartSample {
    long Bytes = 0;
    double Ms = 0;
};

// Call it only once the first screen has settled: it takes the latest byte so far as the end of
// the start-up.
StartSample StartFigures(const PtySession& session)
{
    return {static_cast<long>(BytesReceived(session)),
            std::chrono::duration<double, std::milli>(LastByteAt(session) - StartedAt(session)).count()};
}

// Takes its own copy of the values because it sorts them. For five values, 0.5 gives rank 3, the
// middle one, and 0.9 gives rank 5, the largest; for 50 values, 0.5 gives the 25th, with no
// averaging of the middle two.
double Percentile(std::vector<double> values, double fraction)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    // Nearest rank.
    std::size_t rank = static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(values.size())));
    // A fraction of 0 would give rank 0, and the index below would wrap around.
    rank = std::clamp<std::size_t>(rank, 1, values.size());
    return values[rank - 1];
}

double MeanBytes(const std::vector<PressSample>& samples)
{
    double total = 0;
    for (const PressSample& s : samples)
        total += static_cast<double>(s.Bytes);
    return samples.empty() ? 0 : total / static_cast<double>(samples.size());
}

std::vector<double> Times(const std::vector<PressSample>& samples)
{
    std::vector<double> times;
    for (const PressSample& s : samples)
        times.push_back(s.Ms);
    return times;
}

// What was added during the idle time, not totals; Ticks are clock ticks, which main turns into
// seconds.
struct IdleFigures {
    long Bytes = 0;
    long Ticks = 0;
};

// Needed is what a plain painter would send for the same change of the screen, and so the limit
// for Bytes.
struct MenuMove {
    long Bytes = 0;
    ChangeCost Needed;
};

std::vector<std::string> Notes;
std::string PeersText; // each peer's version and command line

// Gives the first line only, without trailing blanks; a command that cannot be run or prints
// nothing gives an empty string. Lines longer than the buffer are put together from several reads.
std::string CommandOutput(const std::string& command)
{
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            text += buffer;
        pclose(pipe);
    }
    return TrimRight(text.substr(0, text.find('\n')));
}

std::string RunDescription()
{
    char date[64];
    const std::time_t now = std::time(nullptr);
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M %Z", std::localtime(&now));
    utsname system{};
    uname(&system);
    return std::string("Run of ") + date + " on " + system.sysname + " " + system.release + " " + system.machine +
           ", " + std::to_string(sysconf(_SC_NPROCESSORS_ONLN)) +
           " CPUs; the peers (Debian package versions): " + PeersText + "; the article " +
           std::filesystem::path(Options.ArticleFile).filename().string() + ", " + MoveSequenceText() + "; " +
           std::to_string(Options.IdleSeconds) + " s of idling, " + std::to_string(Options.StartUps) +
           " start-ups each; TERM=" + Options.Term +
           (Options.ColourTerm.empty() ? std::string() : " COLORTERM=" + Options.ColourTerm) +
           (Options.TerminalPalette ? "; the reader with --terminal-palette" : "") +
           (ProgramCpu >= 0 ? "; the programs on CPU " + std::to_string(ProgramCpu) + ", the benchmark on CPU " +
                                  std::to_string(BenchCpu)
                            : std::string()) +
           ".";
}

// ---- The phases ----------------------------------------------------------------

struct StartUpFigures {
    // The times are kept one by one for the median; of the byte counts only the largest of the
    // rounds is kept, so the worst start is what the mark is applied to.
    std::vector<double> ReaderMs, LessMs;
    long ReaderBytes = 0, LessBytes = 0;
    long FullPaint = 0; // the title screen painted cell by cell
};

StartUpFigures MeasureStartUps()
{
    StartUpFigures figures;
    // Each round starts both programs afresh, the reader and then less, so a change in the
    // machine's load during the phase touches both.
    for (int i = 0; i < Options.StartUps; ++i) {
        PtySession reader;
        StartReader(reader);
        ExpectText(reader, " Press any key when ready ", StartQuietMs);
        const StartSample r = StartFigures(reader);
        figures.ReaderMs.push_back(r.Ms);
        figures.ReaderBytes = std::max(figures.ReaderBytes, r.Bytes);
        // Taken while the settled title screen is still up; it becomes the limit for the reader's
        // start-up bytes.
        figures.FullPaint = FullScreenCost(CaptureScreen(reader));
        SendKey(reader, VTERM_KEY_ESCAPE);
        if (WaitForExit(reader, StepTimeoutMs) != 0) Fail("the reader did not end with 0 after Esc", &reader);
        EndSession(reader);

        PtySession less;
        StartLess(less);
        Expect(
            less, [&] { return ShowsPage(less, 1); }, "less's first page", StartQuietMs);
        const StartSample l = StartFigures(less);
        figures.LessMs.push_back(l.Ms);
        figures.LessBytes = std::max(figures.LessBytes, l.Bytes);
        SendText(less, "q");
        WaitForExit(less, StepTimeoutMs);
        EndSession(less);
    }
    return figures;
}

// ---- The pagers side by side ------------------------------------------------------

// A program that shows the article: the reader (in the 256-colour way and
// with the terminal's own palette) and the pagers a reader would use instead.
struct Pager {
    std::string Name;    // as the table heads it
    std::string Command; // as bench/README.md gives it
    std::string Package; // the Debian package it comes from
    std::vector<std::string> Argv;
    std::vector<std::pair<std::string, std::string>> Environment;
    std::string Directory;
    int FirstRow = 1, Rows = PageRows;         // the article's lines stand in these rows
    int EndSlack = 0;                          // blank rows its End leaves below the last line
    std::array<std::string, MoveCount> Keys{}; // empty: the terminal's own key
    bool IsReader = false;
    PtySession Session;
    int Top = 1;
    std::array<std::vector<PressSample>, MoveCount> Samples;
};

int EndTop(const Pager& pager) { return static_cast<int>(Article.Rows.size()) - pager.Rows + 1 + pager.EndSlack; }

bool PagerShows(const Pager& pager, int top)
{
    if (pager.IsReader) return ReaderShowsPage(pager.Session, top);
    for (int row = 0; row < pager.Rows; ++row) {
        const std::size_t line = static_cast<std::size_t>(top + row - 1);
        const std::string want = line < Article.Rows.size() ? Article.Rows[line] : std::string();
        if (RowText(pager.Session, pager.FirstRow + row) != want) return false;
    }
    return true;
}

int TopAfter(const Pager& pager, Move move, int top)
{
    switch (move) {
    case Move::Down: return top + 1;
    case Move::Up: return top - 1;
    case Move::PgDn: return std::min(top + PageStep, EndTop(pager));
    case Move::PgUp: return std::max(top - PageStep, 1);
    case Move::Home: return 1;
    case Move::End: return EndTop(pager);
    }
    return top;
}

void SendMove(Pager& pager, Move move)
{
    const auto index = static_cast<std::size_t>(move);
    if (pager.Keys[index].empty())
        SendKey(pager.Session, MoveKeys[index]);
    else
        SendText(pager.Session, pager.Keys[index]);
}

// The programs, in the table's order; those not installed are left out with a note.
std::vector<Pager> MakePagers()
{
    std::vector<Pager> pagers;
    const std::string home = ScratchDir + "/home";
    std::filesystem::create_directories(home + "/mc");
    const std::vector<std::pair<std::string, std::string>> plain = {{"TERM", Options.Term}, {"HOME", home}};
    for (const bool palette : {false, true}) {
        Pager reader;
        reader.Name = palette ? "Reader, own palette" : "Reader";
        reader.Argv = {Options.Reader};
        if (palette || Options.TerminalPalette) reader.Argv.push_back("--terminal-palette");
        reader.Environment = TerminalEnvironment();
        reader.Directory = Options.Magazine;
        reader.IsReader = true;
        pagers.push_back(std::move(reader));
    }
    Pager less;
    less.Name = "less";
    less.Package = "less";
    less.Argv = {"less"};
    less.Argv.insert(less.Argv.end(), LessOptions.begin(), LessOptions.end());
    less.Environment = LessEnvironment;
    less.Environment.push_back({"TERM", Options.Term});
    less.Keys[static_cast<std::size_t>(Move::Home)] = "g";
    less.Keys[static_cast<std::size_t>(Move::End)] = "G";
    pagers.push_back(std::move(less));

    Pager most;
    most.Name = "most";
    most.Package = "most";
    most.Argv = {"most"};
    most.Environment = plain;
    most.Environment.push_back({"MOST_INITFILE", "/dev/null"});
    most.Rows = 23;
    most.EndSlack = 1;
    most.Keys[static_cast<std::size_t>(Move::Home)] = "T";
    most.Keys[static_cast<std::size_t>(Move::End)] = "B";
    pagers.push_back(std::move(most));

    // Its lines scroll with CTRL-E and CTRL-Y; CTRL-D and CTRL-U by 'scroll', 23 lines.
    Pager vim;
    vim.Name = "vim";
    vim.Package = "vim";
    vim.Argv = {"vim", "-R", "-X", "-u", "DEFAULTS", "-i", "NONE", "-c", "set scroll=23"};
    vim.Environment = plain;
    vim.Keys = {"\x05", "\x19", "\x04", "\x15", "gg", "G"};
    pagers.push_back(std::move(vim));

    Pager mcview;
    mcview.Name = "mcview";
    mcview.Package = "mc";
    mcview.Argv = {"mcview"};
    mcview.Environment = plain;
    mcview.Environment.push_back({"MC_HOME", home + "/mc"});
    mcview.FirstRow = 2;
    mcview.Rows = 23;
    pagers.push_back(std::move(mcview));

    std::vector<Pager> found;
    for (Pager& pager : pagers) {
        if (!pager.IsReader) {
            if (CommandOutput("command -v " + pager.Argv[0]).empty()) {
                Notes.push_back(pager.Name + " is not installed: its column is left out.");
                continue;
            }
            pager.Argv.push_back(LessFile);
            pager.Directory = ScratchDir;
        }
        for (const std::string& a : pager.Argv)
            pager.Command += (pager.Command.empty() ? "" : " ") + (a.find(' ') != std::string::npos ? "'" + a + "'"
                                                                   : a == LessFile       ? std::string("FILE")
                                                                   : a == Options.Reader ? std::string("quirevale")
                                                                                         : a);
        // Named once, however often the peers are made.
        if (!pager.IsReader && PeersText.find(pager.Name + " ") == std::string::npos)
            PeersText += (PeersText.empty() ? "" : "; ") + pager.Name + " " +
                         CommandOutput("dpkg-query -W -f='${Version}' " + pager.Package + " 2>/dev/null") + " as `" +
                         pager.Command + "`";
        found.push_back(std::move(pager));
    }
    return found;
}

void StartPager(Pager& pager)
{
    if (!StartSession(pager.Session, {pager.Argv, pager.Directory, pager.Environment, ProgramCpu}))
        Fail("cannot start " + pager.Name);
    if (pager.IsReader) {
        ExpectText(pager.Session, " Press any key when ready ");
        ReaderOpensArticle(pager.Session);
    } else {
        Expect(
            pager.Session, [&] { return PagerShows(pager, 1); }, pager.Name + "'s first page");
    }
    pager.Top = 1;
}

// One press for each program in turn, each once the one before settled, so
// that all see the same load; measured ones keep their bytes, time and floor.
void PressAll(std::vector<Pager>& pagers, Move move, bool measured)
{
    const auto index = static_cast<std::size_t>(move);
    for (Pager& pager : pagers) {
        const int next = TopAfter(pager, move, pager.Top);
        const ScreenImage before = CaptureScreen(pager.Session);
        const auto [row, column] = CursorOf(pager.Session);
        PressSample sample = MeasurePress(
            pager.Session, [&] { SendMove(pager, move); }, [&] { return PagerShows(pager, next); },
            pager.Name + ": " + MoveNames[index] + " to line " + std::to_string(next));
        if (measured) {
            ScrolledBand band{pager.FirstRow - 1, pager.FirstRow + pager.Rows - 2, next - pager.Top};
            sample.Floor = FloorCost(before, CaptureScreen(pager.Session), {row, column}, band);
            pager.Samples[index].push_back(sample);
        }
        pager.Top = next;
    }
}

void MeasureMoves(std::vector<Pager>& pagers)
{
    for (const MoveRun& run : MoveSequence)
        for (int i = 0; i < run.Presses; ++i)
            PressAll(pagers, run.Key, true);
    for (int round = 0; round < EndRounds; ++round) {
        PressAll(pagers, Move::End, true);
        for (int i = 0; i < BackFromEnd; ++i)
            PressAll(pagers, Move::PgUp, false);
        PressAll(pagers, Move::Home, true);
        for (int i = 0; i < BackFromHome; ++i)
            PressAll(pagers, Move::PgDn, false);
    }
}

// Peak memory moves by up to a hundred KiB from one run to the next with
// where the libraries happen to be mapped (which pages the kernel maps
// around each one touched): the reader and less each run PeakRuns times, in
// turn, to the article's end and back, and the medians count.
constexpr int PeakRuns = 15;

struct PeakFigures {
    std::vector<double> Reader, Less;
};

// What the reader's children (the helper that makes its file calls) hold
// of their own: the pages they share with the reader are counted there.
long ChildrenPrivateKiB(pid_t pid)
{
    long total = 0;
    std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    for (pid_t child; children >> child;) {
        std::ifstream rollup("/proc/" + std::to_string(child) + "/smaps_rollup");
        for (std::string line; std::getline(rollup, line);)
            if (line.starts_with("Private_Clean:") || line.starts_with("Private_Dirty:"))
                total += std::stol(line.substr(line.find(':') + 1));
    }
    return total;
}

PeakFigures MeasurePeaks()
{
    PeakFigures peaks;
    std::vector<Pager> pagers = MakePagers();
    Pager& reader = pagers[0];
    Pager& less = *std::find_if(pagers.begin(), pagers.end(), [](const Pager& p) { return p.Name == "less"; });
    for (int run = 0; run < PeakRuns; ++run)
        for (Pager* pager : {&reader, &less}) {
            StartPager(*pager);
            for (const Move move : {Move::End, Move::Home}) {
                const int next = TopAfter(*pager, move, pager->Top);
                SendMove(*pager, move);
                Expect(
                    pager->Session, [&] { return PagerShows(*pager, next); }, pager->Name + "'s page after a move");
                pager->Top = next;
            }
            (pager == &reader ? peaks.Reader : peaks.Less)
                .push_back(static_cast<double>(PeakResidentKiB(ProgramPid(pager->Session))));
            EndSession(pager->Session);
        }
    return peaks;
}

// Down from entry 1 to the last; moves of the bar and scrolls of the window apart.
void MeasureMenuDowns(PtySession& reader, int count, int windowRows, const std::function<bool(int)>& shows,
                      std::vector<MenuMove>& barMoves, std::vector<MenuMove>& scrolls)
{
    // The bar must be on entry 1 at the start. In a window of 13 rows the presses to entries 2 to
    // 13 only move the bar, 12 samples; from entry 14 on, each press scrolls.
    for (int selection = 2; selection <= count; ++selection) {
        // Taken before the key is sent, while the screen is settled; together with the one taken
        // after the press it gives the change that the painter's price is worked out from.
        const ScreenImage before = CaptureScreen(reader);
        const PressSample sample = MeasurePress(
            reader, [&] { SendKey(reader, VTERM_KEY_DOWN); }, [&] { return shows(selection); },
            std::string("the bar on entry ") + std::to_string(selection));
        const MenuMove move{sample.Bytes, ChangedRowsCost(before, CaptureScreen(reader))};
        (selection <= windowRows ? barMoves : scrolls).push_back(move);
    }
}

void MeasureArticleMenu(PtySession& reader, std::vector<MenuMove>& barMoves, std::vector<MenuMove>& scrolls)
{
    const int count = static_cast<int>(ContentsOfIssue(MenuIssue).Entries.size());
    // Issues are chosen by letter, 'a' for issue 1, so issue 8 is 'h'.
    SendText(reader, std::string(1, static_cast<char>('a' + MenuIssue - 1)));
    ExpectText(reader, ArticleMenuStatus(1, count));
    MeasureMenuDowns(
        reader, count, MenuWindowRows,
        [&](int selection) { return ScreenContains(reader, ArticleMenuStatus(selection, count)); }, barMoves, scrolls);
}

// The row of the pick list that shows Title, or 0.
int PickRowOf(const PtySession& session, const std::u32string& title, int& column)
{
    // Column is valid only when a row is returned: each row searched overwrites it, and it ends as
    // 0 when none shows the title.
    for (int row = PickFirstRow; row <= PickLastRow; ++row)
        if ((column = FindInRow(session, row, title)) != 0) return row;
    return 0;
}

// The pick list's bar is red (the PC's colour 4), in whichever form the
// terminal got it: ANSI red, the 256-colour cube's nearest, or 24-bit.
bool IsRed(int colour)
{
    if (colour == 1) return true;
    // The colour cube starts at 16 and runs as 36 × red + 6 × green + blue, each from 0 to 5. Red
    // of at least 3 with no green or blue leaves 124, 160 and 196.
    if (colour >= 16 && colour < 232) {
        const int n = colour - 16;
        return n / 36 >= 3 && n / 6 % 6 == 0 && n % 6 == 0;
    }
    // The 24-bit form passes for a strong red only: 0xAA0000 does, 0xAA5500 does not, as its green
    // is 85. The test for 256 and up keeps the bright ANSI colours and the greys out.
    const int red = (colour >> 16) & 0xFF, green = (colour >> 8) & 0xFF, blue = colour & 0xFF;
    return colour >= 256 && red >= 128 && green < 64 && blue < 64;
}

bool PickBarOn(const PtySession& session, const std::u32string& title)
{
    // Looks at the background of the title's first cell, so one test shows both that the title is
    // in the window and that the bar is on it.
    int column = 0;
    const int row = PickRowOf(session, title, column);
    return row != 0 && IsRed(CellAt(session, column, row).Back);
}

std::u32string PickTitle(int item)
{
    return Cp437ToGlyphs(ContentsOfIssue(PickIssue).Entries[static_cast<std::size_t>(item - 1)].Title);
}

// True when the pick list came up; it is still being built and may not.
bool OpenPickList(PtySession& reader)
{
    SendText(reader, std::string(1, static_cast<char>('a' + PickIssue - 1)));
    // WaitUntil is used instead of Expect, so a list that does not come up within 3 seconds gives
    // false and the rest of the run goes on.
    const bool shown = WaitUntil(
        reader, [&] { return PickBarOn(reader, PickTitle(1)); }, 3000);
    // Done in either case, so that output still under way does not run into what is measured next.
    WaitQuiet(reader, PressQuietMs * 2, StepTimeoutMs);
    return shown;
}

bool MeasurePickList(PtySession& reader, std::vector<MenuMove>& barMoves, std::vector<MenuMove>& scrolls)
{
    // False leaves both lists empty, and main then leaves the pick list's rows out.
    if (!OpenPickList(reader)) return false;
    const int count = static_cast<int>(ContentsOfIssue(PickIssue).Entries.size());
    MeasureMenuDowns(
        reader, count, PickWindowRows, [&](int item) { return PickBarOn(reader, PickTitle(item)); }, barMoves, scrolls);
    return true;
}

// ---- Idling --------------------------------------------------------------------

struct IdleScreen {
    std::string Name;
    PtySession Session;
    // Main leaves a screen that is not shown out of the idle measurement and the table.
    bool Shown = false; // the screen came up
};

// Readers of their own on the other screens, to idle beside the viewer.
void OpenIdleScreens(std::array<IdleScreen, 4>& screens)
{
    // The order fixes what each index stands for: the keys below go to screens 1, 2 and 3, and
    // main looks at index 3 for the pick list. Screen 0 gets no key and stays on the title.
    const char* names[] = {"title screen", "issue selection menu", "article menu", "pick list"};
    for (std::size_t i = 0; i < screens.size(); ++i) {
        IdleScreen& screen = screens[i];
        screen.Name = names[i];
        StartReader(screen.Session);
        ExpectText(screen.Session, " Press any key when ready ");
        // ExpectText ends the run if the title does not come, so only the pick list's flag can
        // turn false, further down.
        screen.Shown = true;
    }
    SendText(screens[1].Session, " ");
    ExpectText(screens[1].Session, " <Esc> Return to DOS ");
    SendText(screens[2].Session, std::string(1, static_cast<char>('a' + MenuIssue - 1)));
    ExpectText(screens[2].Session, ArticleMenuStatus(1, static_cast<int>(ContentsOfIssue(MenuIssue).Entries.size())));
    screens[3].Shown = OpenPickList(screens[3].Session);
}

// Bytes and CPU ticks of each session over the idle time, all at once.
std::vector<IdleFigures> MeasureIdle(const std::vector<PtySession*>& sessions)
{
    // Lets each screen settle first, so that leftovers of drawing it are not counted as idle
    // output.
    for (PtySession* s : sessions)
        WaitQuiet(*s, StartQuietMs, StepTimeoutMs);
    std::vector<std::size_t> bytes;
    std::vector<long> ticks;
    for (PtySession* s : sessions) {
        bytes.push_back(BytesReceived(*s));
        ticks.push_back(CpuTicks(ProgramPid(*s)));
    }
    const auto start = BenchClock::now();
    // Pumping goes on during the idle time because bytes are counted only when they are read. Each
    // session is waited on for at most 10 ms, so six sessions take about 60 ms a round, and the
    // end of the period is checked between rounds.
    while (BenchClock::now() - start < std::chrono::seconds(Options.IdleSeconds))
        for (PtySession* s : sessions)
            PumpOutput(*s, 10);
    std::vector<IdleFigures> figures;
    // The figures come out in the order of the sessions passed in; main relies on that to match
    // them with names.
    for (std::size_t i = 0; i < sessions.size(); ++i)
        figures.push_back(
            {static_cast<long>(BytesReceived(*sessions[i]) - bytes[i]), CpuTicks(ProgramPid(*sessions[i])) - ticks[i]});
    return figures;
}

// ---- Report --------------------------------------------------------------------

void WriteSamples(const std::vector<Pager>& pagers, const std::vector<MenuMove>& menuBar,
                  const std::vector<MenuMove>& menuScroll, const std::vector<MenuMove>& pickBar,
                  const std::vector<MenuMove>& pickScroll)
{
    std::ofstream out(Options.SamplesFile);
    out << "figure,program,press,bytes,ms,needed\n";
    for (std::size_t k = 0; k < MoveCount; ++k)
        for (const Pager& pager : pagers)
            for (std::size_t i = 0; i < pager.Samples[k].size(); ++i)
                out << MoveNames[k] << "," << pager.Name << "," << i + 1 << "," << pager.Samples[k][i].Bytes << ","
                    << pager.Samples[k][i].Ms << "," << pager.Samples[k][i].Floor << "\n";
    auto menu = [&out](const char* name, const std::vector<MenuMove>& list) {
        for (std::size_t i = 0; i < list.size(); ++i)
            out << name << ",reader," << i + 1 << "," << list[i].Bytes << ",," << list[i].Needed.Bytes << "\n";
    };
    menu("menu bar move", menuBar);
    menu("menu scroll", menuScroll);
    menu("pick bar move", pickBar);
    menu("pick scroll", pickScroll);
}

double MeanFloor(const std::vector<PressSample>& samples)
{
    double total = 0;
    for (const PressSample& s : samples)
        total += static_cast<double>(s.Floor);
    return samples.empty() ? 0 : total / static_cast<double>(samples.size());
}

// Home and End change the whole page, so a peer that shows fewer of the
// article's lines than the reader's 24 is held to its bytes per line shown.
bool WholePage(std::size_t key) { return key >= static_cast<std::size_t>(Move::Home); }

int LinesShown(const Pager& pager, std::size_t key)
{
    return pager.Rows - (key == static_cast<std::size_t>(Move::End) ? pager.EndSlack : 0);
}

// Keys whose bytes must come near the floor: a line or a page.
constexpr double FloorFactor = 1.05;
bool HeldToFloor(std::size_t key) { return key < static_cast<std::size_t>(Move::Home); }

// The table of bytes a press, every program side by side; both readers at
// or below the best peer, and near their floor. Its Markdown goes into KeyTable.
std::string KeyTable;

void ReportMoves(const std::vector<Pager>& pagers)
{
    std::vector<std::string> heads = {"Key: bytes a press (mean)"};
    for (const Pager& pager : pagers)
        heads.push_back(pager.Name);
    heads.insert(heads.end(), {"Floor", "Reader / floor", "Mark", "Pass"});
    std::vector<std::vector<std::string>> rows;
    for (std::size_t k = 0; k < MoveCount; ++k) {
        std::vector<std::string> row = {std::string(MoveNames[k]) + " (" + std::to_string(pagers[0].Samples[k].size()) +
                                        ")"};
        double best = 0;
        std::string bestName;
        bool scaled = false;
        for (const Pager& pager : pagers) {
            const double bytes = MeanBytes(pager.Samples[k]);
            row.push_back(FormatNumber(bytes, 1));
            if (pager.IsReader) continue;
            double compared = bytes;
            if (WholePage(k) && LinesShown(pager, k) != PageRows) {
                compared = bytes * PageRows / LinesShown(pager, k);
                scaled = true;
            }
            if (bestName.empty() || compared < best) {
                best = compared;
                bestName = pager.Name;
            }
        }
        const double floor = MeanFloor(pagers[0].Samples[k]);
        row.push_back(FormatNumber(floor, 1));
        row.push_back(FormatNumber(floor > 0 ? MeanBytes(pagers[0].Samples[k]) / floor : 0, 3));
        bool passed = true;
        std::string mark =
            bestName.empty()
                ? std::string("—")
                : "≤ " + bestName +
                      (scaled ? " (best peer, per line shown: " + FormatNumber(best, 1) + ")" : " (best peer)");
        for (const Pager& pager : pagers) {
            if (!pager.IsReader) continue;
            const double bytes = MeanBytes(pager.Samples[k]);
            if (!bestName.empty() && bytes > best) passed = false;
            if (HeldToFloor(k) && bytes > FloorFactor * MeanFloor(pager.Samples[k])) passed = false;
        }
        if (HeldToFloor(k)) mark += "; ≤ " + FormatNumber(FloorFactor, 2) + " × floor";
        row.push_back(mark);
        row.push_back(passed ? "pass" : "FAIL");
        CountMark(passed);
        rows.push_back(row);
    }
    KeyTable = MarkdownTable(heads, rows, 2);
    std::string fewer;
    for (const Pager& pager : pagers)
        if (!pager.IsReader && pager.Rows != PageRows)
            fewer += (fewer.empty() ? "" : ", ") + pager.Name + " " + std::to_string(pager.Rows) +
                     (pager.EndSlack > 0 ? " (" + std::to_string(pager.Rows - pager.EndSlack) + " at the end)" : "");
    if (!fewer.empty())
        Notes.push_back("Home and End change the whole page, which shows 24 of the article's lines in the reader, "
                        "less and vim but fewer in " +
                        fewer +
                        ": those cannot show the same page, and their bytes are weighed per line shown, "
                        "scaled to 24 lines, against the reader's.");
    // The floor is a lower bound only if nobody ever sends less.
    long under = 0;
    for (const Pager& pager : pagers)
        for (std::size_t k = 0; k < MoveCount; ++k)
            for (const PressSample& sample : pager.Samples[k])
                if (sample.Bytes < sample.Floor) {
                    if (under++ < 5)
                        Notes.push_back(pager.Name + " sent " + std::to_string(sample.Bytes) + " bytes for a " +
                                        MoveNames[k] + " whose floor is " + std::to_string(sample.Floor) + ".");
                }
    Notes.push_back(std::string("The floor of each press is computed from the screens before and after it (") +
                    (pagers.size() > 1 ? "the palette reader's from its own" : "") +
                    "); no press of any program came in under its own floor: " + (under == 0 ? "so" : "FAILED") + ".");
    CountMark(under == 0);

    const Pager* less = nullptr;
    for (const Pager& pager : pagers)
        if (pager.Name == "less") less = &pager;
    for (std::size_t k = 0; k < MoveCount; ++k) {
        const std::string name = MoveNames[k];
        const auto& r = pagers[0].Samples[k];
        const std::vector<PressSample> none;
        const auto& l = less != nullptr ? less->Samples[k] : none;
        const double rm = Percentile(Times(r), 0.5), lm = Percentile(Times(l), 0.5);
        AddRow(name + ": key to last byte, median (ms)", rm, lm, 3, "≤ less", rm <= lm);
        AddRow(name + ": key to last byte, 90th percentile (ms)", Percentile(Times(r), 0.9), Percentile(Times(l), 0.9),
               3, "—", std::nullopt);
    }
}

void ReportMenu(const std::string& name, const std::vector<MenuMove>& moves, const std::string& what)
{
    // A group without samples, such as the scrolls of a list that fits its window, gets no row;
    // this also keeps the means below from dividing by zero.
    if (moves.empty()) return;
    double bytes = 0, needed = 0;
    bool all = true;
    long worst = 0, worstNeeded = 0;
    int rows = 0;
    for (const MenuMove& m : moves) {
        bytes += static_cast<double>(m.Bytes);
        needed += static_cast<double>(m.Needed.Bytes);
        // The row shows means, but the mark holds for each move: moves of 290 and 310 bytes that
        // need 300 each have a mean of 300 and still miss it.
        if (m.Bytes > m.Needed.Bytes) all = false;
        if (m.Bytes - m.Needed.Bytes > worst - worstNeeded || worst == 0) {
            worst = m.Bytes;
            worstNeeded = m.Needed.Bytes;
        }
        // The mark's text names the largest number of rows that one move changed.
        rows = std::max(rows, m.Needed.ChangedRows);
    }
    const double n = static_cast<double>(moves.size());
    AddRow(name + ": bytes a " + what + " (mean of " + std::to_string(moves.size()) + ")", bytes / n, std::nullopt, 1,
           std::string("≤ its ") + std::to_string(rows) + " changed rows: " + FormatNumber(needed / n, 1) +
               " (each move)",
           all);
}

// ---- qvl search against grep -ril ---------------------------------------------

extern "C" char** environ;

// One whole run of Argv in Directory, its output thrown away: milliseconds.
double TimedRun(const std::vector<std::string>& argv, const std::string& directory)
{
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::error_code error;
    const std::filesystem::path here = std::filesystem::current_path(error);
    std::filesystem::current_path(directory, error);
    const auto started = BenchClock::now();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    int status = 0;
    if (spawned == 0) waitpid(pid, &status, 0);
    const double ms = std::chrono::duration<double, std::milli>(BenchClock::now() - started).count();
    std::filesystem::current_path(here, error);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) Fail("cannot run " + argv[0]);
    return ms;
}

// Medians of 10 whole runs each, taken in turn, over the benchmark's copy of
// the sample magazine: a word no article holds (every file read to its end)
// and one that nearly every article holds. The rows wait for the table.
struct SearchFigures {
    std::string What;
    double Qvl, Grep;
};
std::vector<SearchFigures> Searches;

void MeasureSearch()
{
    constexpr int Runs = 10;
    const std::pair<const char*, const char*> words[] = {{"zqxjvw", "a word no article holds"},
                                                         {"book", "a word most articles hold"}};
    for (const auto& [word, what] : words) {
        std::vector<double> qvl, grep;
        for (int i = 0; i < Runs; ++i) {
            qvl.push_back(TimedRun({QVL_BINARY, "search", word}, Options.Magazine));
            grep.push_back(TimedRun({"grep", "-ril", word, "."}, Options.Magazine));
        }
        Searches.push_back({what, Percentile(qvl, 0.5), Percentile(grep, 0.5)});
    }
}

void ReportSearch()
{
    for (const SearchFigures& s : Searches)
        AddRow("qvl search, " + s.What + ", whole run, median of 10 (ms; the less column: grep -ril)", s.Qvl, s.Grep, 2,
               "≤ grep -ril", s.Qvl <= s.Grep);
}

// The web reader's figures, as bench/web_start_time.py measured them.
void ReportWeb()
{
    if (Options.WebFigures.empty()) return;
    std::ifstream in(Options.WebFigures);
    std::string name;
    double value = 0, pageBytes = -1, titleMs = -1, runs = 0, idleSeconds = 0, idleMs = -1, blankMs = -1;
    double blinkingMs = -1, menuMs = -1;
    while (in >> name >> value) {
        if (name == "page_bytes") pageBytes = value;
        if (name == "title_ms") titleMs = value;
        if (name == "runs") runs = value;
        if (name == "idle_seconds") idleSeconds = value;
        if (name == "idle_task_ms") idleMs = value;
        if (name == "blank_task_ms") blankMs = value;
        if (name == "blinking_task_ms") blinkingMs = value;
        if (name == "menu_task_ms") menuMs = value;
    }
    if (pageBytes < 0 || titleMs < 0) {
        Notes.push_back("No web reader figures: " + Options.WebFigures + " holds none.");
        return;
    }
    AddRow("web reader: the page and its script (KiB)", pageBytes / 1024, std::nullopt, 0, "≤ 1024 (1 MB)",
           pageBytes <= 1024 * 1024);
    AddRow("web reader: page to title screen, median of " + FormatNumber(runs, 0) + " fresh profiles (ms)", titleMs,
           std::nullopt, 0, "≤ 150", titleMs <= 150);
    // The renderer does some work of its own: a tenth of a millisecond a second over a blank page's is noise.
    if (idleMs >= 0 && blankMs >= 0)
        AddRow("web reader: idle " + FormatNumber(idleSeconds, 0) + " s on the title screen, renderer task time (ms)",
               idleMs, blankMs, 1, "≤ a blank page's (the less column) + 0.1 ms/s",
               idleMs <= blankMs + 0.1 * idleSeconds);
    if (menuMs >= 0 && blankMs >= 0)
        AddRow("web reader: idle " + FormatNumber(idleSeconds, 0) +
                   " s on the issue selection menu, where nothing blinks, renderer task time (ms)",
               menuMs, blankMs, 1, "≤ a blank page's (the less column) + 0.1 ms/s",
               menuMs <= blankMs + 0.1 * idleSeconds);
    // The title screen blinks a cell, and every frame the browser shows costs the page's thread a task.
    if (idleMs >= 0 && blinkingMs >= 0)
        Notes.push_back("The web reader's idle title screen beside a page that blinks one cell as it does: " +
                        FormatNumber(idleMs, 1) + " ms against " + FormatNumber(blinkingMs, 1) +
                        " ms of task time in " + FormatNumber(idleSeconds, 0) + " s.");
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) Fail(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--reader")
            Options.Reader = value();
        else if (arg == "--magazine")
            Options.Magazine = value();
        else if (arg == "--article")
            Options.ArticleFile = value();
        else if (arg == "--idle-seconds")
            Options.IdleSeconds = std::max(1, std::stoi(value()));
        else if (arg == "--start-ups")
            Options.StartUps = std::max(1, std::stoi(value()));
        else if (arg == "--readme")
            Options.Readme = value();
        else if (arg == "--micro")
            Options.MicroResults = value();
        else if (arg == "--web")
            Options.WebFigures = value();
        else if (arg == "--samples")
            Options.SamplesFile = value();
        else if (arg == "--strict")
            Options.Strict = true;
        else if (arg == "--term")
            Options.Term = value();
        else if (arg == "--colorterm")
            Options.ColourTerm = value();
        else if (arg == "--terminal-palette")
            Options.TerminalPalette = true;
        else if (arg == "--only")
            Options.Only = value();
        else if (arg == "--answers")
            Options.Answers = AnswersNamed(value());
        else
            Fail("unknown argument " + arg);
    }
    Options.Reader = std::filesystem::absolute(Options.Reader).string();
    Options.Magazine = std::filesystem::absolute(Options.Magazine).string();
    Options.ArticleFile = std::filesystem::absolute(Options.ArticleFile).string();

    try {
        Scratch.emplace("quirevale-bench");
    } catch (const std::exception& error) {
        Fail(error.what());
    }
    ScratchDir = Scratch->Path();
    Options.Magazine = WriteMagazineCopy(ScratchDir);
    LoadArticleText();
    LessFile = WriteArticleForLess(ScratchDir);
    ChooseCpus(BenchCpu, ProgramCpu);
    if (BenchCpu >= 0) PinToCpu(BenchCpu);

    if (!Options.Only.empty()) {
        auto list = [](const std::vector<double>& figures, int decimals) {
            std::string text;
            for (const double figure : figures) {
                text += text.empty() ? "" : " ";
                text += FormatNumber(figure, decimals);
            }
            return text;
        };
        if (Options.Only == "memory") {
            const PeakFigures peaks = MeasurePeaks();
            std::printf("peak resident memory, KiB, median of %d: reader %s (%s), less %s (%s)\n", PeakRuns,
                        FormatNumber(Percentile(peaks.Reader, 0.5), 0).c_str(), list(peaks.Reader, 0).c_str(),
                        FormatNumber(Percentile(peaks.Less, 0.5), 0).c_str(), list(peaks.Less, 0).c_str());
        } else if (Options.Only == "start-ups") {
            const StartUpFigures startUps = MeasureStartUps();
            std::printf("start-up, ms, median of %d: reader %s (%s), less %s (%s)\n", Options.StartUps,
                        FormatNumber(Percentile(startUps.ReaderMs, 0.5), 2).c_str(), list(startUps.ReaderMs, 2).c_str(),
                        FormatNumber(Percentile(startUps.LessMs, 0.5), 2).c_str(), list(startUps.LessMs, 2).c_str());
        } else if (Options.Only == "keys") {
            // The reader in the 256-colour way and less, the keys as in the whole run.
            std::vector<Pager> all = MakePagers(), pagers;
            pagers.push_back(std::move(all[0]));
            for (Pager& pager : all)
                if (pager.Name == "less") pagers.push_back(std::move(pager));
            if (pagers.size() != 2) Fail("less is not installed");
            for (Pager& pager : pagers)
                StartPager(pager);
            MeasureMoves(pagers);
            for (std::size_t k = 0; k < MoveCount; ++k)
                std::printf("%s: key to last byte, median, ms: reader %s, less %s\n", MoveNames[k],
                            FormatNumber(Percentile(Times(pagers[0].Samples[k]), 0.5), 3).c_str(),
                            FormatNumber(Percentile(Times(pagers[1].Samples[k]), 0.5), 3).c_str());
            for (Pager& pager : pagers)
                EndSession(pager.Session);
        } else {
            Fail("--only takes memory, start-ups or keys");
        }
        return 0;
    }
    std::fprintf(stderr, "start-ups...\n");
    const StartUpFigures startUps = MeasureStartUps();

    std::fprintf(stderr, "memory...\n");
    const PeakFigures peaks = MeasurePeaks();

    std::fprintf(stderr, "paging...\n");
    std::vector<Pager> pagers = MakePagers();
    for (Pager& pager : pagers)
        StartPager(pager);
    MeasureMoves(pagers);
    PtySession& reader = pagers[0].Session;
    PtySession* lessSession = nullptr;
    std::string peerPeaks;
    for (Pager& pager : pagers) {
        if (pager.Name == "less") lessSession = &pager.Session;
        if (pager.IsReader || pager.Name == "less") continue;
        peerPeaks += (peerPeaks.empty() ? "" : ", ") + pager.Name + " " +
                     std::to_string(PeakResidentKiB(ProgramPid(pager.Session))) + " KiB";
    }
    if (lessSession == nullptr) Fail("less is not installed");
    PtySession& less = *lessSession;
    // The palette reader and the peers but less are done.
    for (Pager& pager : pagers)
        if (&pager.Session != &reader && &pager.Session != &less) EndSession(pager.Session);

    std::fprintf(stderr, "idling...\n");
    // Every other screen idles at the same time, each in a reader of its own.
    std::array<IdleScreen, 4> others;
    OpenIdleScreens(others);
    std::vector<PtySession*> idling = {&reader, &less};
    std::vector<const IdleScreen*> idleScreens;
    for (IdleScreen& other : others) {
        if (!other.Shown) continue;
        idling.push_back(&other.Session);
        idleScreens.push_back(&other);
    }
    const std::vector<IdleFigures> idle = MeasureIdle(idling);
    for (IdleScreen& other : others)
        EndSession(other.Session);

    std::fprintf(stderr, "menus...\n");
    const long lessPeak = PeakResidentKiB(ProgramPid(less));
    SendText(less, "q");
    if (WaitForExit(less, StepTimeoutMs) != 0) Fail("less did not end with 0", &less);
    EndSession(less);

    const IssueContents& articleIssue = ContentsOfIssue(LongestIssue);
    SendKey(reader, VTERM_KEY_ESCAPE);
    ExpectText(reader, ArticleMenuStatus(LongestEntry, static_cast<int>(articleIssue.Entries.size())));
    SendKey(reader, VTERM_KEY_ESCAPE);
    ExpectText(reader, " <Esc> Return to DOS ");
    std::vector<MenuMove> menuBar, menuScroll, pickBar, pickScroll;
    MeasureArticleMenu(reader, menuBar, menuScroll);
    SendKey(reader, VTERM_KEY_ESCAPE);
    ExpectText(reader, " <Esc> Return to DOS ");
    const bool pickShown = MeasurePickList(reader, pickBar, pickScroll);
    if (pickShown) {
        SendKey(reader, VTERM_KEY_ESCAPE);
        ExpectText(reader, " <Esc> Return to DOS ");
    }
    const long readerPeak = PeakResidentKiB(ProgramPid(reader));
    const long helperPrivate = ChildrenPrivateKiB(ProgramPid(reader));
    std::fprintf(stderr, "search...\n");
    MeasureSearch();
    SendKey(reader, VTERM_KEY_ESCAPE);
    if (WaitForExit(reader, StepTimeoutMs) != 0) Fail("the reader did not end with 0", &reader);
    EndSession(reader);
    Scratch.reset();

    // The table, in the order of the issue's marks.
    ReportMoves(pagers);
    if (!Options.SamplesFile.empty()) WriteSamples(pagers, menuBar, menuScroll, pickBar, pickScroll);
    const double readerStart = Percentile(startUps.ReaderMs, 0.5), lessStart = Percentile(startUps.LessMs, 0.5);
    AddRow("start-up to the first settled screen, median (ms)", readerStart, lessStart, 2, "≤ 1.10 × less",
           readerStart <= 1.10 * lessStart);
    AddRow("start-up: bytes until the first screen settled", static_cast<double>(startUps.ReaderBytes),
           static_cast<double>(startUps.LessBytes), 0,
           std::string("≤ one full-screen paint: ") + std::to_string(startUps.FullPaint),
           startUps.ReaderBytes <= startUps.FullPaint);
    const double ticksPerSecond = static_cast<double>(sysconf(_SC_CLK_TCK));
    const double idleLimit = 0.001 * Options.IdleSeconds;
    const std::string idleName = std::string("idle ") + std::to_string(Options.IdleSeconds) + " s";
    AddRow(idleName + ", viewer: bytes", static_cast<double>(idle[0].Bytes), static_cast<double>(idle[1].Bytes), 0, "0",
           idle[0].Bytes == 0);
    AddRow(idleName + ", viewer: CPU (s)", static_cast<double>(idle[0].Ticks) / ticksPerSecond,
           static_cast<double>(idle[1].Ticks) / ticksPerSecond, 2,
           std::string("< ") + FormatNumber(idleLimit, 3) + " (0.1 %)",
           static_cast<double>(idle[0].Ticks) / ticksPerSecond < idleLimit);
    for (std::size_t i = 2; i < idling.size(); ++i) {
        const IdleScreen& other = *idleScreens[i - 2];
        AddRow(idleName + ", " + other.Name + ": bytes", static_cast<double>(idle[i].Bytes), std::nullopt, 0, "0",
               idle[i].Bytes == 0);
        AddRow(idleName + ", " + other.Name + ": CPU (s)", static_cast<double>(idle[i].Ticks) / ticksPerSecond,
               std::nullopt, 2, std::string("< ") + FormatNumber(idleLimit, 3) + " (0.1 %)",
               static_cast<double>(idle[i].Ticks) / ticksPerSecond < idleLimit);
    }
    const double readerPeakMedian = Percentile(peaks.Reader, 0.5), lessPeakMedian = Percentile(peaks.Less, 0.5);
    AddRow("peak resident memory, VmHWM, median of " + std::to_string(PeakRuns) + " runs (KiB)", readerPeakMedian,
           lessPeakMedian, 0, "≤ less", readerPeakMedian <= lessPeakMedian);
    AddRow("peak resident memory, VmHWM, after all the paging (and for the reader the menus) (KiB)",
           static_cast<double>(readerPeak), static_cast<double>(lessPeak), 0, "—", std::nullopt);
    if (!peerPeaks.empty()) Notes.push_back("The other peers' peak resident memory after paging: " + peerPeaks + ".");
    Notes.push_back("Besides, the reader's helper process for the file calls that may block holds " +
                    std::to_string(helperPrivate) + " KiB of its own (private pages, after the menus).");
    ReportMenu("article menu, issue 8", menuBar, "bar move");
    ReportMenu("article menu, issue 8", menuScroll, "scroll");
    if (pickShown) {
        ReportMenu("pick list, issue 14", pickBar, "bar move");
        ReportMenu("pick list, issue 14", pickScroll, "scroll");
    } else {
        Notes.push_back("The pick list rows are left out: 'n' showed no list box with its bar on the first title.");
    }
    if (!others[3].Shown) Notes.push_back("No idle row for the pick list: it did not come up.");
    ReportSearch();
    ReportWeb();

    std::string report = RunDescription() + "\n\n" + KeyTable + "\n" + TableText();
    for (const std::string& note : Notes)
        report += "\n" + note + "\n";
    const int missed = MarksMissed();
    report += std::string("\n") + std::to_string(missed) + (missed == 1 ? " mark" : " marks") + " missed.\n";
    std::printf("%s", report.c_str());
    if (!Options.Readme.empty()) {
        const std::string micro = MicroResultsBlock(Options.MicroResults);
        if (!WriteLatestRun(Options.Readme, report + (micro.empty() ? "" : "\n" + micro)))
            Fail("cannot write " + Options.Readme);
    }
    return Options.Strict && missed > 0 ? 1 : 0;
}
