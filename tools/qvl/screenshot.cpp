#include "tools/qvl/screenshot.h"

#include "app/issue_selection.h"
#include "platform/cp437.h"
#include "platform/headless_host.h"
#include "platform/utf8.h"
#include "platform/vga_palette.h"
#include "platform/video_adapter.h"
#include "tools/qvl/text_output.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// ---------------------------------------------------------------------------
// Keys

struct NamedKey {
    std::string_view Name;
    ScriptedKey Key;
};

// clang-format off
constexpr NamedKey NamedKeys[] = {
    {"Enter",    {13, 0}},
    {"Return",   {13, 0}},
    {"Esc",      {27, 0}},
    {"Escape",   {27, 0}},
    {"Space",    {32, 0}},
    {"Tab",      {9, 0}},
    {"Home",     {0, 71}},
    {"Up",       {0, 72}},
    {"PgUp",     {0, 73}},
    {"PageUp",   {0, 73}},
    {"Left",     {0, 75}},
    {"Right",    {0, 77}},
    {"End",      {0, 79}},
    {"Down",     {0, 80}},
    {"PgDn",     {0, 81}},
    {"PageDown", {0, 81}},
    {"F1",       {0, 59}},
    {"F2",       {0, 60}},
    {"F3",       {0, 61}},
    {"F4",       {0, 62}},
    {"F5",       {0, 63}},
    {"F6",       {0, 64}},
    {"F7",       {0, 65}},
    {"F8",       {0, 66}},
    {"F9",       {0, 67}},
    {"F10",      {0, 68}},
    {"F11",      {0, 133}},
    {"F12",      {0, 134}},
};
// clang-format on

// One character typed as UTF-8, or 0 when Token is not exactly one.
char32_t SingleCharacter(std::string_view token)
{
    const Utf8Character c = DecodeUtf8At(token, 0);
    return c.Length == token.size() ? c.Value : 0;
}

ScriptedKey KeyFromToken(std::string_view token)
{
    for (const NamedKey& named : NamedKeys)
        if (token.size() == named.Name.size() && strncasecmp(token.data(), named.Name.data(), token.size()) == 0)
            return named.Key;
    if (const char32_t c = SingleCharacter(token); c != 0) {
        if (c < 0x80 && c >= 0x20) return {static_cast<std::uint8_t>(c), 0};
        if (const std::uint8_t code = UnicodeToCp437(c); code != 0) return {code, 0};
    }
    throw UsageError{"no key \"" + PrintableUtf8(token) +
                     "\": give single characters or Enter, Esc, Space, Tab, Up, Down, Left, Right, PgUp, PgDn, "
                     "Home, End, F1 to F12"};
}

// ---------------------------------------------------------------------------
// Drawing

constexpr int Columns = 80;
constexpr int Rows = 25;
constexpr int CellWidth = 10;
constexpr int CellHeight = 20;
constexpr int FontSize = 16;
constexpr int Baseline = 15;  // from the top of a cell
constexpr int LineWidth = 2;  // of box lines
constexpr int DoubleGapX = 2; // a double vertical line's strokes lie this far either side of the middle
constexpr int DoubleGapY = 3; // and a double horizontal line's

// The PC's sixteen colours as SVG writes them, #RRGGBB.
constexpr std::array<std::array<char, 8>, 16> PaletteHex = [] {
    constexpr char Digits[] = "0123456789ABCDEF";
    std::array<std::array<char, 8>, 16> hex{};
    for (std::size_t i = 0; i < hex.size(); ++i) {
        const std::uint8_t channels[3] = {VgaPalette[i].Red, VgaPalette[i].Green, VgaPalette[i].Blue};
        hex[i][0] = '#';
        for (int c = 0; c < 3; ++c) {
            hex[i][1 + 2 * c] = Digits[channels[c] >> 4];
            hex[i][2 + 2 * c] = Digits[channels[c] & 15];
        }
    }
    return hex;
}();

std::string_view Palette(std::uint8_t colour) { return {PaletteHex[colour].data(), 7}; }

enum Arm : std::uint8_t { None = 0, Single = 1, Double = 2 };

struct BoxCharacter {
    std::uint8_t Code;
    Arm Up, Down, Left, Right;
};

// The box-drawing characters of code page 437 by the lines that leave the
// middle of the cell.
// clang-format off
constexpr BoxCharacter BoxCharacters[] = {
    {0xB3, Single, Single, None,   None},   // │
    {0xB4, Single, Single, Single, None},   // ┤
    {0xB5, Single, Single, Double, None},   // ╡
    {0xB6, Double, Double, Single, None},   // ╢
    {0xB7, None,   Double, Single, None},   // ╖
    {0xB8, None,   Single, Double, None},   // ╕
    {0xB9, Double, Double, Double, None},   // ╣
    {0xBA, Double, Double, None,   None},   // ║
    {0xBB, None,   Double, Double, None},   // ╗
    {0xBC, Double, None,   Double, None},   // ╝
    {0xBD, Double, None,   Single, None},   // ╜
    {0xBE, Single, None,   Double, None},   // ╛
    {0xBF, None,   Single, Single, None},   // ┐
    {0xC0, Single, None,   None,   Single}, // └
    {0xC1, Single, None,   Single, Single}, // ┴
    {0xC2, None,   Single, Single, Single}, // ┬
    {0xC3, Single, Single, None,   Single}, // ├
    {0xC4, None,   None,   Single, Single}, // ─
    {0xC5, Single, Single, Single, Single}, // ┼
    {0xC6, Single, Single, None,   Double}, // ╞
    {0xC7, Double, Double, None,   Single}, // ╟
    {0xC8, Double, None,   None,   Double}, // ╚
    {0xC9, None,   Double, None,   Double}, // ╔
    {0xCA, Double, None,   Double, Double}, // ╩
    {0xCB, None,   Double, Double, Double}, // ╦
    {0xCC, Double, Double, None,   Double}, // ╠
    {0xCD, None,   None,   Double, Double}, // ═
    {0xCE, Double, Double, Double, Double}, // ╬
    {0xCF, Single, None,   Double, Double}, // ╧
    {0xD0, Double, None,   Single, Single}, // ╨
    {0xD1, None,   Single, Double, Double}, // ╤
    {0xD2, None,   Double, Single, Single}, // ╥
    {0xD3, Double, None,   None,   Single}, // ╙
    {0xD4, Single, None,   None,   Double}, // ╘
    {0xD5, None,   Single, None,   Double}, // ╒
    {0xD6, None,   Double, None,   Single}, // ╓
    {0xD7, Double, Double, Single, Single}, // ╫
    {0xD8, Single, Single, Double, Double}, // ╪
    {0xD9, Single, None,   Single, None},   // ┘
    {0xDA, None,   Single, None,   Single}, // ┌
};
// clang-format on
static_assert(std::size(BoxCharacters) == 0xDA - 0xB3 + 1);

// Block elements by the part of the cell they fill.
struct BlockCharacter {
    std::uint8_t Code;
    int Left, Top, Width, Height; // in half cells
    std::string_view Opacity;     // empty: solid
};

// clang-format off
constexpr BlockCharacter BlockCharacters[] = {
    {0xB0, 0, 0, 2, 2, "0.25"}, // ░
    {0xB1, 0, 0, 2, 2, "0.5"},  // ▒
    {0xB2, 0, 0, 2, 2, "0.75"}, // ▓
    {0xDB, 0, 0, 2, 2, ""},     // █
    {0xDC, 0, 1, 2, 1, ""},     // ▄
    {0xDD, 0, 0, 1, 2, ""},     // ▌
    {0xDE, 1, 0, 1, 2, ""},     // ▐
    {0xDF, 0, 0, 2, 1, ""},     // ▀
};
// clang-format on

const BoxCharacter* BoxOf(std::uint8_t code)
{
    return code >= 0xB3 && code <= 0xDA ? &BoxCharacters[code - 0xB3] : nullptr;
}

const BlockCharacter* BlockOf(std::uint8_t code)
{
    for (const BlockCharacter& block : BlockCharacters)
        if (block.Code == code) return &block;
    return nullptr;
}

bool Blank(std::uint8_t code) { return code == 0 || code == ' ' || code == 255; }

std::uint8_t CharAt(const ScreenCells& cells, int column, int row) { return cells[(row * Columns + column) * 2]; }
std::uint8_t ForeAt(const ScreenCells& cells, int column, int row)
{
    return cells[(row * Columns + column) * 2 + 1] & 0x0F;
}
// Bit 7 is blink, shown as the plain foreground on its background.
std::uint8_t BackAt(const ScreenCells& cells, int column, int row)
{
    return (cells[(row * Columns + column) * 2 + 1] >> 4) & 0x07;
}

std::string XmlEscaped(std::string_view utf8)
{
    std::string escaped;
    for (char c : utf8) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

// Box lines. A direction is one of the four arms; the strokes of an arm run
// from the cell's edge to where they meet the strokes of the other arms.
enum Direction { Up, Down, Left, Right };

Arm ArmOf(const BoxCharacter& box, Direction d)
{
    switch (d) {
    case Up: return box.Up;
    case Down: return box.Down;
    case Left: return box.Left;
    case Right: return box.Right;
    }
    return None;
}

Direction Opposite(Direction d) { return d == Up ? Down : d == Down ? Up : d == Left ? Right : Left; }
bool Vertical(Direction d) { return d == Up || d == Down; }
int Sign(Direction d) { return d == Up || d == Left ? -1 : 1; }

// How far from the middle the strokes of an arm pointing in D lie, across it.
int GapAcross(Direction d) { return Vertical(d) ? DoubleGapX : DoubleGapY; }

// Where, along arm A's axis and relative to the middle, a stroke of A ends.
// Side is the side of A the stroke lies on (for a single stroke: none).
int StrokeEnd(const BoxCharacter& box, Direction a, std::optional<Direction> side)
{
    const Direction across1 = Vertical(a) ? Left : Up;
    const Direction across2 = Opposite(across1);
    auto gapOf = [&](Direction p) { return ArmOf(box, p) == Double ? GapAcross(p) : 0; };
    if (side) {
        const Direction near = *side, far = Opposite(*side);
        if (ArmOf(box, near) != None) return Sign(a) * gapOf(near);
        if (ArmOf(box, Opposite(a)) != None) return 0;
        if (ArmOf(box, far) != None) return -Sign(a) * gapOf(far);
        return 0;
    }
    if (ArmOf(box, Opposite(a)) != None) return 0;
    const bool has1 = ArmOf(box, across1) != None, has2 = ArmOf(box, across2) != None;
    if (has1 && has2) return Sign(a) * std::max(gapOf(across1), gapOf(across2));
    if (has1) return -Sign(a) * gapOf(across1);
    if (has2) return -Sign(a) * gapOf(across2);
    return 0;
}

// Path commands for the strokes of one box character in the cell at (X, Y).
void AppendBoxPath(const BoxCharacter& box, int x, int y, std::string& path)
{
    const int middleX = x + CellWidth / 2, middleY = y + CellHeight / 2;
    const int overlap = LineWidth / 2; // so that strokes meeting at a corner close it
    for (Direction a : {Up, Down, Left, Right}) {
        const Arm arm = ArmOf(box, a);
        if (arm == None) continue;
        std::vector<std::pair<int, std::optional<Direction>>> strokes; // offset across, side
        if (arm == Single)
            strokes.push_back({0, std::nullopt});
        else {
            const Direction side1 = Vertical(a) ? Left : Up;
            strokes.push_back({-GapAcross(a), side1});
            strokes.push_back({GapAcross(a), Opposite(side1)});
        }
        for (const auto& [offset, side] : strokes) {
            const int end = StrokeEnd(box, a, side) - Sign(a) * overlap;
            if (Vertical(a)) {
                const int edge = a == Up ? y : y + CellHeight;
                path += "M" + std::to_string(middleX + offset) + " " + std::to_string(edge) + "V" +
                        std::to_string(middleY + end);
            } else {
                const int edge = a == Left ? x : x + CellWidth;
                path += "M" + std::to_string(edge) + " " + std::to_string(middleY + offset) + "H" +
                        std::to_string(middleX + end);
            }
        }
    }
}

std::string Rect(int x, int y, int width, int height, std::string_view colour, std::string_view opacity = {})
{
    std::string rect = "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
                       std::to_string(width) + "\" height=\"" + std::to_string(height) + "\" fill=\"" +
                       std::string(colour) + "\"";
    if (!opacity.empty()) rect += " fill-opacity=\"" + std::string(opacity) + "\"";
    return rect + "/>\n";
}

void AppendBackgrounds(const ScreenCells& cells, std::string& svg)
{
    for (int row = 0; row < Rows; ++row) {
        for (int column = 0; column < Columns;) {
            const std::uint8_t back = BackAt(cells, column, row);
            int end = column;
            while (end < Columns && BackAt(cells, end, row) == back)
                ++end;
            if (back != 0)
                svg +=
                    Rect(column * CellWidth, row * CellHeight, (end - column) * CellWidth, CellHeight, Palette(back));
            column = end;
        }
    }
}

void AppendBlocks(const ScreenCells& cells, std::string& svg)
{
    for (int row = 0; row < Rows; ++row) {
        for (int column = 0; column < Columns;) {
            const std::uint8_t code = CharAt(cells, column, row);
            const BlockCharacter* block = BlockOf(code);
            if (block == nullptr) {
                ++column;
                continue;
            }
            const std::uint8_t fore = ForeAt(cells, column, row);
            int end = column + 1;
            // A run of the same block in the same colour is one rectangle
            // where the block spans its cell's width.
            if (block->Width == 2)
                while (end < Columns && CharAt(cells, end, row) == code && ForeAt(cells, end, row) == fore)
                    ++end;
            const int halfWidth = CellWidth / 2, halfHeight = CellHeight / 2;
            svg += Rect(column * CellWidth + block->Left * halfWidth, row * CellHeight + block->Top * halfHeight,
                        (end - column - 1) * CellWidth + block->Width * halfWidth, block->Height * halfHeight,
                        Palette(fore), block->Opacity);
            column = end;
        }
    }
}

void AppendBoxLines(const ScreenCells& cells, std::string& svg)
{
    std::array<std::string, 16> paths;
    for (int row = 0; row < Rows; ++row)
        for (int column = 0; column < Columns; ++column)
            if (const BoxCharacter* box = BoxOf(CharAt(cells, column, row)))
                AppendBoxPath(*box, column * CellWidth, row * CellHeight, paths[ForeAt(cells, column, row)]);
    for (int colour = 0; colour < 16; ++colour)
        if (!paths[colour].empty())
            svg += "<path stroke=\"" + std::string(Palette(static_cast<std::uint8_t>(colour))) + "\" d=\"" +
                   paths[colour] + "\"/>\n";
}

bool DrawnAsText(std::uint8_t code) { return !Blank(code) && BoxOf(code) == nullptr && BlockOf(code) == nullptr; }

void AppendText(const ScreenCells& cells, std::string& svg)
{
    for (int row = 0; row < Rows; ++row) {
        for (int column = 0; column < Columns;) {
            if (!DrawnAsText(CharAt(cells, column, row))) {
                ++column;
                continue;
            }
            const std::uint8_t fore = ForeAt(cells, column, row);
            std::string xs, glyphs;
            int end = column;
            while (end < Columns && DrawnAsText(CharAt(cells, end, row)) && ForeAt(cells, end, row) == fore) {
                xs += (xs.empty() ? "" : " ") + std::to_string(end * CellWidth);
                glyphs += Utf8FromCp437(std::string(1, static_cast<char>(CharAt(cells, end, row))));
                ++end;
            }
            svg += "<text x=\"" + xs + "\" y=\"" + std::to_string(row * CellHeight + Baseline) + "\" fill=\"" +
                   std::string(Palette(fore)) + "\">" + XmlEscaped(glyphs) + "</text>\n";
            column = end;
        }
    }
}

// ---------------------------------------------------------------------------
// PNG

// A program of that name on the PATH.
bool OnPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    if (path == nullptr) return false;
    std::stringstream folders(path);
    std::string folder;
    while (std::getline(folders, folder, ':'))
        if (!folder.empty() && access((folder + "/" + program).c_str(), X_OK) == 0) return true;
    return false;
}

// Runs Arguments quietly; true when it exits with status 0.
bool RunQuietly(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool StartsAsPng(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    char signature[8] = {};
    in.read(signature, sizeof signature);
    return in.gcount() == 8 && std::memcmp(signature, "\x89PNG\r\n\x1a\n", 8) == 0;
}

// ---------------------------------------------------------------------------
// The command

enum class Format { Text, Svg, Png };

Format FormatNamed(std::string_view name)
{
    if (strcasecmp(std::string(name).c_str(), "txt") == 0 || strcasecmp(std::string(name).c_str(), "text") == 0)
        return Format::Text;
    if (strcasecmp(std::string(name).c_str(), "svg") == 0) return Format::Svg;
    if (strcasecmp(std::string(name).c_str(), "png") == 0) return Format::Png;
    throw UsageError{"no picture format \"" + std::string(name) + "\": give txt, svg or png"};
}

Format FormatOf(const ParsedArguments& arguments, const std::optional<std::string>& output)
{
    if (const auto format = arguments.Value("--format")) return FormatNamed(*format);
    if (!output || *output == "-") return Format::Text;
    const std::size_t dot = output->rfind('.');
    const std::size_t slash = output->rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        throw UsageError{"cannot tell the format of " + *output + ": name it .txt, .svg or .png, or give --format"};
    return FormatNamed(output->substr(dot + 1));
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) out << bytes;
    if (!out || !out.flush()) throw CommandFailure{"cannot write " + path + ": " + std::strerror(errno)};
}

} // namespace

std::vector<ScriptedKey> ParseKeyNames(std::string_view names)
{
    std::vector<ScriptedKey> keys;
    std::size_t i = 0;
    while (i < names.size()) {
        while (i < names.size() && (names[i] == ' ' || names[i] == '\t' || names[i] == '\n'))
            ++i;
        std::size_t end = i;
        while (end < names.size() && names[end] != ' ' && names[end] != '\t' && names[end] != '\n')
            ++end;
        if (end > i) keys.push_back(KeyFromToken(names.substr(i, end - i)));
        i = end;
    }
    return keys;
}

ScreenCells CaptureReaderScreen(const std::vector<ScriptedKey>& keys)
{
    ResetHeadless();
    for (const ScriptedKey& key : keys) {
        if (key.Char == 0)
            ScriptExtendedKey(key.Scan);
        else
            ScriptKey(key.Char);
    }
    ScreenCells cells{};
    try {
        RunReader();
    } catch (const ScriptExhausted&) {
        std::memcpy(cells.data(), VisibleTextPage(), cells.size());
        return cells;
    } catch (const ProgramExit& exit) {
        std::string why = "the reader ended with exit status " + std::to_string(exit.Code) + " on those keys";
        std::string message = CapturedOutput();
        while (!message.empty() && message.back() == '\n')
            message.pop_back();
        if (!message.empty()) why += ", with \"" + message + "\"";
        throw CommandFailure{why + "; there is no screen left to draw"};
    }
    throw CommandFailure{"the reader returned unexpectedly"};
}

std::string ScreenText(const ScreenCells& cells)
{
    std::string text;
    for (int row = 0; row < Rows; ++row) {
        std::string line;
        for (int column = 0; column < Columns; ++column) {
            const std::uint8_t code = CharAt(cells, column, row);
            line += Blank(code) ? std::string(" ") : Utf8FromCp437(std::string(1, static_cast<char>(code)));
        }
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        text += line + "\n";
    }
    return text;
}

std::string ScreenSvg(const ScreenCells& cells)
{
    const std::string width = std::to_string(Columns * CellWidth), height = std::to_string(Rows * CellHeight);
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + width + "\" height=\"" + height +
                      "\" viewBox=\"0 0 " + width + " " + height + "\">\n";
    svg += "<rect width=\"" + width + "\" height=\"" + height + "\" fill=\"" + std::string(Palette(0)) + "\"/>\n";
    svg += "<g shape-rendering=\"crispEdges\">\n";
    AppendBackgrounds(cells, svg);
    AppendBlocks(cells, svg);
    svg +=
        "</g>\n<g fill=\"none\" stroke-width=\"" + std::to_string(LineWidth) + "\" shape-rendering=\"crispEdges\">\n";
    AppendBoxLines(cells, svg);
    svg += "</g>\n<g font-family=\"'DejaVu Sans Mono', Menlo, Consolas, 'Courier New', monospace\" font-size=\"" +
           std::to_string(FontSize) + "\">\n";
    AppendText(cells, svg);
    svg += "</g>\n</svg>\n";
    return svg;
}

void WritePng(const std::string& svg, const std::string& path)
{
    char temporary[] = "/tmp/qvl-screen-XXXXXX.svg";
    const int descriptor = mkstemps(temporary, 4);
    if (descriptor < 0) throw CommandFailure{std::string("cannot make a temporary file: ") + std::strerror(errno)};
    close(descriptor);
    WriteFile(temporary, svg);

    const std::vector<std::vector<std::string>> converters = {
        {"rsvg-convert", "--format=png", "--output", path, temporary},
        {"magick", temporary, path},
        {"convert", temporary, path},
    };
    bool anyFound = false, made = false;
    for (const auto& converter : converters) {
        if (!OnPath(converter[0])) continue;
        anyFound = true;
        if (RunQuietly(converter) && StartsAsPng(path)) {
            made = true;
            break;
        }
    }
    std::remove(temporary);
    if (made) return;
    std::remove(path.c_str()); // whatever a failed converter left there
    if (!anyFound)
        throw CommandFailure{"cannot make a PNG without rsvg-convert (librsvg2-bin) or ImageMagick; .svg and .txt "
                             "need neither"};
    throw CommandFailure{"the SVG converters found could not make " + path +
                         " (rsvg-convert from librsvg2-bin or ImageMagick will)"};
}

int ScreenshotCommand(const ParsedArguments& arguments, std::ostream& out)
{
    std::vector<ScriptedKey> keys;
    for (const auto& [name, value] : arguments.Options)
        if (name == "--keys")
            for (const ScriptedKey& key : ParseKeyNames(value))
                keys.push_back(key);
    const std::optional<std::string> output = arguments.Value("--output");
    const Format format = FormatOf(arguments, output);
    if (format == Format::Png && (!output || *output == "-")) throw UsageError{"a PNG needs a file: give -o FILE.png"};

    const ScreenCells cells = CaptureReaderScreen(keys);
    const std::string picture = format == Format::Text ? ScreenText(cells) : ScreenSvg(cells);
    if (format == Format::Png)
        WritePng(picture, *output);
    else if (!output || *output == "-")
        out << picture;
    else
        WriteFile(*output, picture);
    return 0;
}
