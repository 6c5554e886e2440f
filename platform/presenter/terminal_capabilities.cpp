/*
 * Turns a terminfo entry into ready-made byte sequences and sends them. Loading opens the entry,
 * copies its strings and flags, picks a way to show colours, then expands the sequences for the
 * page's colours, columns and rows in advance. That order is fixed: expansion reads the copied
 * strings, and the placed sequences read the cache. Output is collected in a ByteOutput; text that
 * carries delays goes through PutCapability, plain sequences byte by byte. PaddedOutput and
 * FlowControlled are shared by the whole file, so loading and sending must not run in two threads
 * at once.
 */
#include "platform/presenter/terminal_capabilities.h"

#include "platform/pc/vga_palette.h"

#include <cstdio>
#include <cstring>
#include <term.h>
#include <unistd.h>

namespace {

// tputs hands its bytes to a function that takes no context: the output of
// the call under way.
ByteOutput* PaddedOutput = nullptr;

int PutPaddedByte(int c)
{
    PutByte(*PaddedOutput, static_cast<char>(c));
    return c;
}

// A terminal with flow control (xon) holds the sender back itself: its
// delays are sent as nothing, unless one is marked as needed ($<5/>).
bool FlowControlled = false;

// The length of the delay ($<5>, $<2.5*/>) at Text, or 0 where none begins.
std::size_t DelayLength(const char* text, bool& needed)
{
    if (text[0] != '$' || text[1] != '<') return 0;
    std::size_t at = 2;
    bool digits = false;
    // A lone point is no number: "$<.>" gives 0 and is sent as ordinary text, while "$<5>" gives
    // 4.
    for (; (text[at] >= '0' && text[at] <= '9') || text[at] == '.'; ++at)
        digits = digits || text[at] != '.';
    for (; text[at] == '*' || text[at] == '/'; ++at)
        needed = needed || text[at] == '/';
    return digits && text[at] == '>' ? at + 1 : 0;
}

// Text without its delays, where none is needed; false (nothing sent) where one is.
bool PutWithoutDelays(ByteOutput& out, const char* text)
{
    // The whole text is searched before the first byte goes out, so a false result leaves the
    // output untouched and the caller can still hand all of it to tputs.
    bool needed = false;
    for (const char* c = text; *c != '\0'; ++c)
        if (DelayLength(c, needed) > 0 && needed) return false;
    for (const char* c = text; *c != '\0';) {
        const std::size_t delay = DelayLength(c, needed);
        if (delay > 0) {
            c += delay;
            continue;
        }
        PutByte(out, *c++);
    }
    return true;
}

// The palette's entries 16-255 are the same in every 256-colour terminal:
// a 6x6x6 cube and a grey ramp. 0-15 are left alone, as users re-colour them.
constexpr int CubeLevel(int step) { return step == 0 ? 0 : 55 + 40 * step; }

// Tries all 240 fixed entries and keeps the smallest squared distance. The strict comparison lets
// the lowest index win a tie, so a cube entry is preferred to an equal grey.
constexpr int NearestOf256(const PaletteColour& colour)
{
    int best = 16, bestDistance = INT_MAX;
    for (int index = 16; index < 256; ++index) {
        const int n = index - 16;
        const int grey = 8 + 10 * (index - 232);
        const int red = index < 232 ? CubeLevel(n / 36) : grey;
        const int green = index < 232 ? CubeLevel(n / 6 % 6) : grey;
        const int blue = index < 232 ? CubeLevel(n % 6) : grey;
        const int distance = (red - colour.Red) * (red - colour.Red) + (green - colour.Green) * (green - colour.Green) +
                             (blue - colour.Blue) * (blue - colour.Blue);
        if (distance < bestDistance) {
            best = index;
            bestDistance = distance;
        }
    }
    return best;
}

constexpr std::array<std::uint8_t, 16> CubeIndex = [] {
    std::array<std::uint8_t, 16> index{};
    for (std::size_t colour = 0; colour < index.size(); ++colour)
        index[colour] = static_cast<std::uint8_t>(NearestOf256(VgaPalette[colour]));
    return index;
}();
// 130 is cube step 3, 1, 0, which is 175, 95, 0; 248 is the grey 8 + 10 * 16 = 168; 231 is the
// cube's last corner, 255 in each part.
static_assert(CubeIndex[6] == 130 && CubeIndex[7] == 248 && CubeIndex[15] == 231);

// Copies the string, since terminfo's own goes away with its entry. One that does not fit with its
// final zero counts as absent: half a control sequence would be worse than none.
CapabilityString StringCapability(const char* name)
{
    CapabilityString capability;
    const char* value = TerminfoString(name);
    if (value == nullptr) return capability;
    const std::size_t length = std::strlen(value);
    if (length >= capability.Text.size()) return capability;
    std::memcpy(capability.Text.data(), value, length + 1);
    capability.Present = true;
    return capability;
}

bool DeclaresDirectColour(const char* term, const ColourWishes& wishes)
{
    const std::string_view name = term;
    // RGB may be declared as a flag, a number or a string, so it is asked for in each form. A
    // lookup of the wrong type gives a negative number, hence the tests for more than 0.
    return wishes.DirectColour || tigetflag("RGB") > 0 || tigetnum("RGB") > 0 || TerminfoString("RGB") != nullptr ||
           tigetflag("Tc") > 0 || name.ends_with("-direct");
}

ColourWay ChooseColourWay(const TerminalCapabilities& caps, const char* term, int colours, const ColourWishes& wishes)
{
    // The first match wins: no colour or the wish for the terminal's own palette overrides the
    // rest, and direct colour is preferred to the cube.
    if (!caps.Colour || wishes.TerminalPalette) return ColourWay::TerminalPalette;
    if (DeclaresDirectColour(term, wishes)) return ColourWay::Direct;
    if ((colours >= 256 && caps.Foreground.Present && caps.Background.Present) || wishes.IndexedColour)
        return ColourWay::Cube;
    if (std::string_view(term).starts_with("linux") && wishes.LinuxConsole) return ColourWay::ConsolePalette;
    return ColourWay::TerminalPalette;
}

// Colour sequences of a fixed form.
Sequence Printed(const char* format, int first, int second = 0, int third = 0, int fourth = 0)
{
    Sequence sequence;
    // snprintf returns the length the whole text needs, so a result that reaches the array's size
    // means it was cut short, and Length is then left unset.
    const int length = std::snprintf(sequence.Text.data(), sequence.Text.size(), format, first, second, third, fourth);
    if (length > 0 && length < static_cast<int>(sequence.Text.size())) sequence.Length = length;
    return sequence;
}

Sequence ExpandColour(const TerminalCapabilities& caps, int colour, bool fore)
{
    const PaletteColour& rgb = VgaPalette[static_cast<std::size_t>(colour)];
    switch (caps.Way) {
    // The standard SGR form: direct-colour entries' own setaf varies, and some use colons.
    case ColourWay::Direct: return Printed("\x1b[%d;2;%d;%d;%dm", fore ? 38 : 48, rgb.Red, rgb.Green, rgb.Blue);
    case ColourWay::Cube:
        // An entry of eight colours cannot name the cube's: the standard SGR form can.
        if (!caps.EntryHasCube) return Printed("\x1b[%d;5;%dm", fore ? 38 : 48, CubeIndex[colour]);
        return Expand(fore ? caps.Foreground : caps.Background, 1, CubeIndex[colour]);
    case ColourWay::ConsolePalette:
        // Backgrounds use 40-47, dark foregrounds 30-37 and bright ones 90-97: foreground 12 gives
        // 90 + IbmToAnsi[4].
        return Printed("\x1b[%dm", (!fore ? 40 : colour >= 8 ? 90 : 30) + IbmToAnsi[colour & 7]);
    case ColourWay::TerminalPalette: break;
    }
    // setaf and setab count colours in ANSI order, setf and setb in the PC's, so only the first
    // pair needs the number converted.
    const CapabilityString& ansi = fore ? caps.Foreground : caps.Background;
    if (ansi.Present) return Expand(ansi, 1, AnsiColour(colour));
    return Expand(fore ? caps.IbmForeground : caps.IbmBackground, 1, colour);
}

void FillSequenceCache(TerminalCapabilities& caps)
{
    SequenceCache& cached = caps.Cached;
    // Column 0 gets no sequence, as terminals commonly take a movement by 0 as a movement by 1.
    for (int column = 0; column < TextColumns; ++column)
        cached.Right[column] = column == 0 ? Sequence{} : Expand(caps.ParmRight, 1, column);
    for (int colour = 0; colour < 16; ++colour)
        cached.Foreground[colour] = ExpandColour(caps, colour, true);
    for (int colour = 0; colour < 8; ++colour) {
        cached.Background[colour] = ExpandColour(caps, colour, false);
        // On the console a bright foreground can leave the intensity raised; the 22 lowers it
        // before the dark colour is set.
        cached.ForegroundAfterBright[colour] = caps.Way == ColourWay::ConsolePalette
                                                   ? Printed("\x1b[22;%dm", 30 + IbmToAnsi[colour])
                                                   : cached.Foreground[colour];
    }
    cached.CursorDown = Expand(caps.CursorDown);
    cached.CursorRight = Expand(caps.CursorRight);
    cached.ScrollForward = Expand(caps.ScrollForward);
    cached.ScrollReverse = Expand(caps.ScrollReverse);
    // Row 0 and column 0 have the fewest digits, so other addresses are normally no shorter.
    // Without cup the length is 0.
    const char* home = ExpandedText(caps.CursorAddress, 0, 0);
    cached.ShortestCursorAddress = home != nullptr ? static_cast<int>(std::strlen(home)) : 0;
}

} // namespace

const char* TerminfoString(const char* name)
{
    const char* value = tigetstr(name);
    // tigetstr returns null for an absent string and -1 for a name that is no string capability.
    // An empty string counts as absent too.
    if (value == nullptr || value == reinterpret_cast<const char*>(-1) || *value == '\0') return nullptr;
    return value;
}

void ReadDeclaredCapabilities(const char* name, const ColourWishes& wishes, TerminalCapabilities& caps)
{
    // Nothing of a terminal read earlier may survive.
    caps = {};
    caps.CursorAddress = StringCapability("cup");
    caps.CursorHome = StringCapability("home");
    caps.ColumnAddress = StringCapability("hpa");
    caps.RowAddress = StringCapability("vpa");
    caps.CarriageReturn = StringCapability("cr");
    caps.CursorDown = StringCapability("cud1");
    caps.CursorRight = StringCapability("cuf1");
    caps.ParmRight = StringCapability("cuf");
    caps.ScrollRegion = StringCapability("csr");
    caps.ScrollForward = StringCapability("ind");
    caps.ScrollReverse = StringCapability("ri");
    caps.ParmIndex = StringCapability("indn");
    caps.ParmReverseIndex = StringCapability("rin");
    caps.ClearToEnd = StringCapability("el");
    caps.ClearAll = StringCapability("clear");
    caps.AttributesOff = StringCapability("sgr0");
    caps.Bold = StringCapability("bold");
    caps.Blink = StringCapability("blink");
    caps.Reverse = StringCapability("rev");
    caps.Underline = StringCapability("smul");
    caps.Foreground = StringCapability("setaf");
    caps.Background = StringCapability("setab");
    caps.IbmForeground = StringCapability("setf");
    caps.IbmBackground = StringCapability("setb");
    caps.BackColourErase = tigetflag("bce") > 0;
    caps.AutoMargins = tigetflag("am") > 0;
    caps.EatsNewline = tigetflag("xenl") > 0;
    // Kept outside caps because PutCapability is given none: it describes the terminal read last.
    FlowControlled = tigetflag("xon") > 0;

    // Colours go out as direct colour settings, so colour pairs are not
    // used; an entry without any (pairs absent) is a colourless one by
    // terminfo's own rule, though.
    const int colours = tigetnum("colors");
    const int pairs = tigetnum("pairs");
    const bool canSetColours = (caps.Foreground.Present && caps.Background.Present) ||
                               (caps.IbmForeground.Present && caps.IbmBackground.Present);
    caps.Colour = colours >= 8 && pairs >= 0 && canSetColours && !wishes.NoColour;
    // Sixteen foregrounds on eight backgrounds make 128 pairs.
    caps.SixteenColours = caps.Colour && colours >= 16 && pairs >= 16 * 8;
    caps.EntryHasCube = colours >= 256 && caps.Foreground.Present && caps.Background.Present;
    caps.Way = ChooseColourWay(caps, name, colours, wishes);
    // Bold stands in for brightness only where the entry's own palette has fewer than sixteen
    // colours; the other ways can name all sixteen foregrounds.
    caps.Looks = !caps.Colour                                                     ? CellColours::Monochrome
                 : caps.Way == ColourWay::TerminalPalette && !caps.SixteenColours ? CellColours::EightAndBold
                                                                                  : CellColours::Sixteen;
}

void MakeCapabilitySequences(TerminalCapabilities& caps)
{
    // The cache comes first, because SequencesPlacedAt joins the cached CursorDown into
    // ReturnAndDown.
    FillSequenceCache(caps);
    caps.Placed = SequencesPlacedAt(caps, 0, 0);
}

void ReadTerminalCapabilities(const char* name, const ColourWishes& wishes, TerminalCapabilities& caps)
{
    ReadDeclaredCapabilities(name, wishes, caps);
    MakeCapabilitySequences(caps);
}

bool LoadTerminalCapabilities(const char* name, const ColourWishes& wishes, TerminalCapabilities& capabilities)
{
    // The earlier terminal is kept until the new one has opened, so a failure can put it back and
    // leaves the capabilities as they were.
    TERMINAL* before = cur_term;
    int error = 0;
    if (setupterm(name, STDOUT_FILENO, &error) != 0) {
        set_curterm(before);
        return false;
    }
    // setupterm may hand back the terminal already in use; freeing that one would leave cur_term
    // dangling.
    if (before != nullptr && before != cur_term) del_curterm(before);
    ReadTerminalCapabilities(name, wishes, capabilities);
    return true;
}

// Adds the page's origin to each position: with originRow 5, page row 2 is addressed as terminal
// row 7. The result holds for that origin only and must be made again when the page moves.
PlacedSequences SequencesPlacedAt(const TerminalCapabilities& caps, int originRow, int originColumn)
{
    PlacedSequences placed;
    placed.OriginRow = originRow;
    placed.OriginColumn = originColumn;
    for (int column = 0; column < TextColumns; ++column)
        placed.ColumnAddress[column] = Expand(caps.ColumnAddress, 1, originColumn + column);
    for (int row = 0; row < TextRows; ++row) {
        placed.RowAddress[row] = Expand(caps.RowAddress, 1, originRow + row);
        placed.RowStart[row] = Expand(caps.CursorAddress, 2, originRow + row, originColumn);
    }
    // A carriage return goes to the terminal's first column, which is the page's only when
    // originColumn is 0. Home likewise needs both origins to be 0.
    placed.CarriageReturn = originColumn == 0 ? Expand(caps.CarriageReturn) : Sequence{};
    placed.CursorHome = originColumn == 0 && originRow == 0 ? Expand(caps.CursorHome) : Sequence{};
    placed.ReturnAndDown = Join(placed.CarriageReturn, caps.Cached.CursorDown);
    return placed;
}

Sequence Expand(const CapabilityString& capability, int parameters, int first, int second)
{
    Sequence sequence;
    if (!capability.Present) return sequence;
    // The count decides how many values tiparm receives; with 0 the text is taken as it stands.
    const char* text = parameters == 0   ? capability.Get()
                       : parameters == 1 ? ExpandedText(capability, first)
                                         : ExpandedText(capability, first, second);
    if (text == nullptr) return sequence;
    const std::size_t length = std::strlen(text);
    if (length >= sequence.Text.size()) return sequence;
    // Copied at once, as the next tiparm call may overwrite its result.
    std::memcpy(sequence.Text.data(), text, length + 1);
    sequence.Length = static_cast<int>(length);
    // Remembers whether a delay may be inside, so that PutSequence can send the others without a
    // search or tputs.
    sequence.Padded = std::strstr(text, "$<") != nullptr;
    return sequence;
}

const char* ExpandedText(const CapabilityString& capability, int first)
{
    return capability.Present ? tiparm(capability.Get(), first) : nullptr;
}

const char* ExpandedText(const CapabilityString& capability, int first, int second)
{
    return capability.Present ? tiparm(capability.Get(), first, second) : nullptr;
}

Sequence Join(const Sequence& first, const Sequence& second)
{
    Sequence joined;
    // INT_MAX marks a part that cannot be used; the joined sequence is then not built, and the sum
    // below cannot overflow on it.
    if (first.Length == INT_MAX || second.Length == INT_MAX) return joined;
    const std::size_t length = static_cast<std::size_t>(first.Length + second.Length);
    if (length >= joined.Text.size()) return joined;
    std::memcpy(joined.Text.data(), first.Text.data(), static_cast<std::size_t>(first.Length));
    // The extra byte is the second text's final zero, needed because PutCapability reads up to it.
    std::memcpy(joined.Text.data() + first.Length, second.Text.data(), static_cast<std::size_t>(second.Length) + 1);
    joined.Length = static_cast<int>(length);
    joined.Padded = first.Padded || second.Padded;
    return joined;
}

int CubeIndexOf(int colour) { return CubeIndex[static_cast<std::size_t>(colour & 15)]; }

void PutBytes(ByteOutput& out, std::string_view bytes)
{
    for (const char c : bytes)
        PutByte(out, c);
}

void PutCapability(ByteOutput& out, const char* text)
{
    if (text == nullptr) return;
    if (FlowControlled && PutWithoutDelays(out, text)) return;
    // Put back afterwards, so a call made while another is under way does not redirect the outer
    // one's remaining bytes.
    ByteOutput* outer = PaddedOutput;
    PaddedOutput = &out;
    // The 1 is the number of lines affected, by which tputs multiplies a delay marked with *.
    tputs(text, 1, PutPaddedByte);
    PaddedOutput = outer;
}

void PutSequence(ByteOutput& out, const Sequence& sequence)
{
    if (sequence.Padded) {
        PutCapability(out, sequence.Text.data());
        return;
    }
    for (int i = 0; i < sequence.Length; ++i)
        PutByte(out, sequence.Text[i]);
}

void DrainOutput(ByteOutput& out)
{
    // Without a Drain function the bytes stay in the buffer and Length keeps counting them.
    if (out.Length == 0 || out.Drain == nullptr) return;
    out.Drain({out.Data, out.Length});
    out.Length = 0;
}
