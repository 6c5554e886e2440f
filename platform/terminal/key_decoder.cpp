#include "platform/terminal/key_decoder.h"

#include "platform/charsets/cp437.h"

#include <iterator>

namespace {

// A human cannot type two keys this close together, while a terminal sends a
// whole sequence at once (over a slow link, still well within it).
constexpr std::int64_t PendingTimeoutMs = 25;

constexpr std::uint8_t Escape = 27;
constexpr std::uint8_t Bell = 7;

// ---------------------------------------------------------------------------
// Tables
// ---------------------------------------------------------------------------

// The keys that terminals send as sequences, in the order of ExtendedKeyScans.
enum class TerminalKey : std::uint8_t {
    Up,
    Down,
    Left,
    Right,
    Home,
    End,
    PageUp,
    PageDown,
    Insert,
    Delete,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    BackTab,
};

struct KeyScans {
    TerminalKey Key;
    std::uint8_t Plain;
    std::uint8_t Shifted;
    std::uint8_t Control;
    std::uint8_t Alternate;
};

// The PC BIOS's scan code of each key in each shift state. Shift leaves the
// cursor keys as they are; with several modifiers Alt wins, then Ctrl.
// clang-format off
constexpr KeyScans ExtendedKeyScans[] = {
    //                     plain shift ctrl  alt
    {TerminalKey::Up,        72,   72,  141,  152},
    {TerminalKey::Down,      80,   80,  145,  160},
    {TerminalKey::Left,      75,   75,  115,  155},
    {TerminalKey::Right,     77,   77,  116,  157},
    {TerminalKey::Home,      71,   71,  119,  151},
    {TerminalKey::End,       79,   79,  117,  159},
    {TerminalKey::PageUp,    73,   73,  132,  153},
    {TerminalKey::PageDown,  81,   81,  118,  161},
    {TerminalKey::Insert,    82,   82,  146,  162},
    {TerminalKey::Delete,    83,   83,  147,  163},
    {TerminalKey::F1,        59,   84,   94,  104},
    {TerminalKey::F2,        60,   85,   95,  105},
    {TerminalKey::F3,        61,   86,   96,  106},
    {TerminalKey::F4,        62,   87,   97,  107},
    {TerminalKey::F5,        63,   88,   98,  108},
    {TerminalKey::F6,        64,   89,   99,  109},
    {TerminalKey::F7,        65,   90,  100,  110},
    {TerminalKey::F8,        66,   91,  101,  111},
    {TerminalKey::F9,        67,   92,  102,  112},
    {TerminalKey::F10,       68,   93,  103,  113},
    {TerminalKey::F11,      133,  135,  137,  139},
    {TerminalKey::F12,      134,  136,  138,  140},
    {TerminalKey::BackTab,   15,   15,  148,  165},  // Shift-Tab; Ctrl-Tab, Alt-Tab
};
// clang-format on

constexpr bool ScansAreInKeyOrderAndNeverZero()
{
    for (std::size_t i = 0; i < std::size(ExtendedKeyScans); ++i) {
        const KeyScans& scans = ExtendedKeyScans[i];
        if (static_cast<std::size_t>(scans.Key) != i) return false;
        if (scans.Plain == 0 || scans.Shifted == 0 || scans.Control == 0 || scans.Alternate == 0) return false;
    }
    return true;
}
static_assert(ScansAreInKeyOrderAndNeverZero());

struct FinalByteKey {
    std::uint8_t Final;
    TerminalKey Key;
};

// CSI and SS3 sequences named by their final byte (xterm and most others).
// clang-format off
constexpr FinalByteKey LetterKeys[] = {
    {'A', TerminalKey::Up},
    {'B', TerminalKey::Down},
    {'C', TerminalKey::Right},
    {'D', TerminalKey::Left},
    {'H', TerminalKey::Home},
    {'F', TerminalKey::End},
    {'P', TerminalKey::F1},
    {'Q', TerminalKey::F2},
    {'R', TerminalKey::F3},
    {'S', TerminalKey::F4},
    {'Z', TerminalKey::BackTab},
};
// clang-format on

// rxvt's arrows: CSI with these finals is Shift, SS3 is Ctrl.
// clang-format off
constexpr FinalByteKey RxvtArrowKeys[] = {
    {'a', TerminalKey::Up},
    {'b', TerminalKey::Down},
    {'c', TerminalKey::Right},
    {'d', TerminalKey::Left},
};
// clang-format on

struct NumberedKey {
    unsigned Number;
    TerminalKey Key;
};

// CSI n ~ (VT220 style, also the Linux console and rxvt).
// clang-format off
constexpr NumberedKey TildeKeys[] = {
    { 1, TerminalKey::Home},
    { 2, TerminalKey::Insert},
    { 3, TerminalKey::Delete},
    { 4, TerminalKey::End},
    { 5, TerminalKey::PageUp},
    { 6, TerminalKey::PageDown},
    { 7, TerminalKey::Home},     // rxvt
    { 8, TerminalKey::End},      // rxvt
    {11, TerminalKey::F1},
    {12, TerminalKey::F2},
    {13, TerminalKey::F3},
    {14, TerminalKey::F4},
    {15, TerminalKey::F5},
    {17, TerminalKey::F6},
    {18, TerminalKey::F7},
    {19, TerminalKey::F8},
    {20, TerminalKey::F9},
    {21, TerminalKey::F10},
    {23, TerminalKey::F11},
    {24, TerminalKey::F12},
};
// clang-format on

struct FinalByteChar {
    std::uint8_t Final;
    std::uint8_t Char;
};

// The numeric keypad in application mode sends SS3 sequences; a PC keypad
// gives the characters.
// clang-format off
constexpr FinalByteChar KeypadChars[] = {
    {'M', 13},   // keypad Enter
    {'X', '='},
    {'j', '*'},
    {'k', '+'},
    {'l', ','},
    {'m', '-'},
    {'n', '.'},
    {'o', '/'},
    {'p', '0'},
    {'q', '1'},
    {'r', '2'},
    {'s', '3'},
    {'t', '4'},
    {'u', '5'},
    {'v', '6'},
    {'w', '7'},
    {'x', '8'},
    {'y', '9'},
};
// clang-format on

struct CharScan {
    std::uint8_t Char;
    std::uint8_t Scan;
};

// Alt with a key that types a character, or with Backspace or Enter: the PC
// gives no character, only the key's scan code. Terminals send ESC and what
// the key types; Shift makes no difference to the code, so the shifted
// characters of a US keyboard name their keys too.
// clang-format off
constexpr CharScan AltKeyScans[] = {
    {'q', 16},
    {'w', 17},
    {'e', 18},
    {'r', 19},
    {'t', 20},
    {'y', 21},
    {'u', 22},
    {'i', 23},
    {'o', 24},
    {'p', 25},
    {'a', 30},
    {'s', 31},
    {'d', 32},
    {'f', 33},
    {'g', 34},
    {'h', 35},
    {'j', 36},
    {'k', 37},
    {'l', 38},
    {'z', 44},
    {'x', 45},
    {'c', 46},
    {'v', 47},
    {'b', 48},
    {'n', 49},
    {'m', 50},
    {'1', 120},
    {'2', 121},
    {'3', 122},
    {'4', 123},
    {'5', 124},
    {'6', 125},
    {'7', 126},
    {'8', 127},
    {'9', 128},
    {'0', 129},
    {'-', 130},
    {'=', 131},
    {'[', 26},
    {']', 27},
    {';', 39},
    {'\'', 40},
    {'`', 41},
    {'\\', 43},
    {',', 51},
    {'.', 52},
    {'/', 53},
    {'!', 120},  // the shifted characters, key by key
    {'@', 121},
    {'#', 122},
    {'$', 123},
    {'%', 124},
    {'^', 125},
    {'&', 126},
    {'*', 127},
    {'(', 128},
    {')', 129},
    {'_', 130},
    {'+', 131},
    {'{', 26},
    {'}', 27},
    {':', 39},
    {'"', 40},
    {'~', 41},
    {'|', 43},
    {'<', 51},
    {'>', 52},
    {'?', 53},
    {8,   14},   // Alt-Backspace, as BS
    {127, 14},   // Alt-Backspace, as DEL
    {13,  28},   // Alt-Enter
};
// clang-format on

constexpr std::uint8_t CtrlSpaceScan = 3; // the PC gives 0, 3 for Ctrl-@

// ---------------------------------------------------------------------------
// Output
// ---------------------------------------------------------------------------

void Emit(DecodedInputs& out, const TerminalInput& input)
{
    if (out.Count < out.Items.size()) out.Items[out.Count++] = input;
}

void EmitChar(DecodedInputs& out, std::uint8_t ch)
{
    TerminalInput input;
    input.Char = ch;
    Emit(out, input);
}

void EmitScan(DecodedInputs& out, std::uint8_t scan)
{
    TerminalInput input;
    input.Scan = scan;
    Emit(out, input);
}

void EmitKind(DecodedInputs& out, TerminalInputKind kind)
{
    TerminalInput input;
    input.Kind = kind;
    Emit(out, input);
}

// ---------------------------------------------------------------------------
// Keys with modifiers
// ---------------------------------------------------------------------------

struct Modifiers {
    bool Shift = false;
    bool Alt = false;
    bool Control = false;
};

// xterm's modifier parameter: 1 + a bit set of Shift 1, Alt 2, Ctrl 4, Meta 8.
// Absent (0) or 1 is none. Anything above that range is no key of ours.
std::optional<Modifiers> ModifiersFromParameter(unsigned value)
{
    if (value > 16) return std::nullopt;
    Modifiers modifiers;
    if (value < 2) return modifiers;
    const unsigned bits = value - 1;
    modifiers.Shift = (bits & 1) != 0;
    modifiers.Alt = (bits & 2) != 0 || (bits & 8) != 0;
    modifiers.Control = (bits & 4) != 0;
    return modifiers;
}

void EmitKey(DecodedInputs& out, TerminalKey key, Modifiers modifiers)
{
    const KeyScans& scans = ExtendedKeyScans[static_cast<std::size_t>(key)];
    if (modifiers.Alt)
        EmitScan(out, scans.Alternate);
    else if (modifiers.Control)
        EmitScan(out, scans.Control);
    else if (modifiers.Shift)
        EmitScan(out, scans.Shifted);
    else
        EmitScan(out, scans.Plain);
}

template <typename Entry, std::size_t Size> const Entry* FindFinal(const Entry (&table)[Size], std::uint8_t final)
{
    for (const Entry& entry : table)
        if (entry.Final == final) return &entry;
    return nullptr;
}

std::uint8_t AltScanFor(std::uint8_t ch)
{
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<std::uint8_t>(ch - 'A' + 'a');
    for (const CharScan& entry : AltKeyScans)
        if (entry.Char == ch) return entry.Scan;
    return 0;
}

// ---------------------------------------------------------------------------
// Sequence parameters
// ---------------------------------------------------------------------------

constexpr std::size_t MaxFields = 4;
constexpr unsigned MaxFieldValue = 65535;

struct SequenceFields {
    std::uint8_t Prefix = 0;                  // a private marker < = > ? before the first field
    bool Malformed = false;                   // intermediates, a marker inside, or too many fields
    std::size_t Count = 0;                    // fields present: 0 for none at all
    std::array<unsigned, MaxFields> Values{}; // an empty field is 0; sub-parameters after ':' are ignored
};

SequenceFields ParseFields(const KeyDecoder& decoder)
{
    SequenceFields fields;
    std::size_t i = 0;
    if (decoder.ParameterLength > 0 && decoder.Parameters[0] >= '<' && decoder.Parameters[0] <= '?')
        fields.Prefix = decoder.Parameters[i++];
    if (i == decoder.ParameterLength) return fields;
    fields.Count = 1;
    bool inSubParameter = false;
    for (; i < decoder.ParameterLength; ++i) {
        const std::uint8_t byte = decoder.Parameters[i];
        if (byte >= '0' && byte <= '9') {
            if (inSubParameter || fields.Count > MaxFields) continue;
            unsigned& value = fields.Values[fields.Count - 1];
            value = value * 10 + (byte - '0');
            if (value > MaxFieldValue) value = MaxFieldValue;
        } else if (byte == ';') {
            inSubParameter = false;
            ++fields.Count;
            if (fields.Count > MaxFields) fields.Malformed = true;
        } else if (byte == ':') {
            inSubParameter = true;
        } else {
            fields.Malformed = true;
        }
    }
    return fields;
}

// ---------------------------------------------------------------------------
// Mouse reports
// ---------------------------------------------------------------------------

// The button code of both report forms: low two bits the button (3 none),
// 4 Shift, 8 Meta, 16 Ctrl, 32 motion, 64 wheel, 128 the extra buttons.
void EmitMouse(DecodedInputs& out, unsigned code, unsigned column, unsigned row, bool released)
{
    if (column == 0 || row == 0) return;
    if (code & 128) return;
    TerminalInput input;
    input.Kind = TerminalInputKind::Mouse;
    input.Column = static_cast<std::uint16_t>(column);
    input.Row = static_cast<std::uint16_t>(row);
    const std::uint8_t button = static_cast<std::uint8_t>(code & 3);
    if (code & 64) {
        if (released || button > 1) return; // wheel left and right are no PC mouse's
        input.Action = button == 0 ? MouseAction::WheelUp : MouseAction::WheelDown;
        input.Button = NoMouseButton;
    } else if (code & 32) {
        input.Action = MouseAction::Motion;
        input.Button = button;
    } else if (released || button == NoMouseButton) {
        // The legacy form reports every release as button 3, naming none.
        input.Action = MouseAction::Release;
        input.Button = button;
    } else {
        input.Action = MouseAction::Press;
        input.Button = button;
    }
    Emit(out, input);
}

void EmitX10Mouse(DecodedInputs& out, const KeyDecoder& decoder)
{
    // Each value comes as one byte plus 32.
    const unsigned code = decoder.Parameters[0];
    const unsigned column = decoder.Parameters[1];
    const unsigned row = decoder.Parameters[2];
    if (code < 32 || column <= 32 || row <= 32) return;
    EmitMouse(out, code - 32, column - 32, row - 32, false);
}

// ---------------------------------------------------------------------------
// Complete sequences
// ---------------------------------------------------------------------------

void DispatchCsi(DecodedInputs& out, const SequenceFields& fields, std::uint8_t final)
{
    if (fields.Malformed) return;
    if (fields.Prefix == '<') {
        if ((final == 'M' || final == 'm') && fields.Count == 3)
            EmitMouse(out, fields.Values[0], fields.Values[1], fields.Values[2], final == 'm');
        return;
    }
    if (fields.Prefix != 0 || fields.Count > 2) return; // replies: device attributes, modes

    std::optional<Modifiers> modifiers = ModifiersFromParameter(fields.Count == 2 ? fields.Values[1] : 0);
    if (!modifiers) return;

    if (final == '~' || final == '^' || final == '@') {
        if (fields.Count == 0) return;
        if (final != '~') { // rxvt marks Ctrl with ^ and Ctrl-Shift with @
            modifiers->Control = true;
            modifiers->Shift = modifiers->Shift || final == '@';
        }
        for (const NumberedKey& entry : TildeKeys)
            if (entry.Number == fields.Values[0]) EmitKey(out, entry.Key, *modifiers);
        return;
    }
    if (const FinalByteKey* entry = FindFinal(LetterKeys, final)) {
        // These keys carry 1 as their first field, if any.
        if (fields.Values[0] > 1) return;
        // A cursor position report (CSI row ; column R) is no key. Only a
        // report for row 1, columns 2 to 16, reads the same as a modified F3.
        if (final == 'R' && (fields.Count != 2 || fields.Values[1] < 2)) return;
        EmitKey(out, entry->Key, *modifiers);
        return;
    }
    if (const FinalByteKey* entry = FindFinal(RxvtArrowKeys, final)) {
        if (fields.Count == 0) EmitKey(out, entry->Key, Modifiers{.Shift = true});
        return;
    }
}

void DispatchSs3(DecodedInputs& out, const SequenceFields& fields, std::uint8_t final)
{
    if (fields.Malformed || fields.Prefix != 0 || fields.Count > 2) return;
    // Older terminals put the modifier as the only field (ESC O 2 P).
    if (fields.Count == 2 && fields.Values[0] > 1) return;
    const unsigned modifierField = fields.Count == 0 ? 0 : fields.Values[fields.Count - 1];
    const std::optional<Modifiers> modifiers = ModifiersFromParameter(modifierField);
    if (!modifiers) return;

    if (const FinalByteKey* letter = FindFinal(LetterKeys, final)) {
        EmitKey(out, letter->Key, *modifiers);
    } else if (const FinalByteKey* arrow = FindFinal(RxvtArrowKeys, final)) {
        EmitKey(out, arrow->Key, Modifiers{.Control = true});
    } else if (const FinalByteChar* keypad = FindFinal(KeypadChars, final)) {
        EmitChar(out, keypad->Char);
    }
}

// ---------------------------------------------------------------------------
// The states
// ---------------------------------------------------------------------------

void FeedGround(KeyDecoder& decoder, std::uint8_t byte, DecodedInputs& out);

void StartSequence(KeyDecoder& decoder, KeyDecoderState state, std::uint8_t introducer)
{
    decoder.State = state;
    decoder.Introducer = introducer;
    decoder.ParameterLength = 0;
    decoder.Overlong = false;
}

// ESC and a byte that opens no sequence: Alt with that key where the PC has
// such a key, otherwise Esc and then the byte as itself (a space, a control,
// a character beyond ASCII).
void EmitEscapeWith(KeyDecoder& decoder, std::uint8_t byte, DecodedInputs& out)
{
    decoder.State = KeyDecoderState::Ground;
    if (const std::uint8_t scan = AltScanFor(byte)) {
        EmitScan(out, scan);
        return;
    }
    EmitChar(out, Escape);
    FeedGround(decoder, byte, out);
}

// A byte above ASCII between inputs: the lead of a character, or dropped.
void StartUtf8(KeyDecoder& decoder, std::uint8_t lead)
{
    decoder.Utf8 = Utf8Decoder{};
    if (FeedUtf8(decoder.Utf8, lead).Status == Utf8Status::Pending) decoder.State = KeyDecoderState::Utf8;
}

void FeedGround(KeyDecoder& decoder, std::uint8_t byte, DecodedInputs& out)
{
    decoder.State = KeyDecoderState::Ground;
    switch (byte) {
    case 0: EmitScan(out, CtrlSpaceScan); return;
    case 3: EmitKind(out, TerminalInputKind::Break); return;
    case 26: EmitKind(out, TerminalInputKind::Suspend); return;
    case 8:
    case 127: EmitChar(out, 8); return;
    case Escape: decoder.State = KeyDecoderState::Escape; return;
    default: break;
    }
    if (byte < 0x80)
        EmitChar(out, byte);
    else
        StartUtf8(decoder, byte);
}

void ContinueUtf8(KeyDecoder& decoder, std::uint8_t byte, DecodedInputs& out)
{
    const Utf8Step step = FeedUtf8(decoder.Utf8, byte);
    if (step.Status == Utf8Status::Pending) return;
    decoder.State = KeyDecoderState::Ground;
    if (step.Status == Utf8Status::BrokenOff) {
        // The character broke off: drop it, and let this byte start afresh.
        FeedGround(decoder, byte, out);
        return;
    }
    if (const std::uint8_t code = UnicodeToCp437(step.Character)) EmitChar(out, code);
}

void FeedEscape(KeyDecoder& decoder, std::uint8_t byte, DecodedInputs& out)
{
    switch (byte) {
    case '[': // CSI
    case 'O': // SS3
        StartSequence(decoder, KeyDecoderState::Sequence, byte);
        return;
    case ']': // OSC
    case 'P': // DCS
    case '_': // APC
        StartSequence(decoder, KeyDecoderState::ControlString, byte);
        return;
    case Escape: EmitChar(out, Escape); return; // the second ESC starts anew
    default: EmitEscapeWith(decoder, byte, out); return;
    }
}

// A byte that cannot belong to a sequence (a control, DEL, or above 127)
// ends it unfinished: it is what the user typed, so it is decoded as such,
// and an ESC begins a new sequence.
bool EndsSequence(std::uint8_t byte) { return byte < 0x20 || byte >= 0x7F; }

void FeedSequence(KeyDecoder& decoder, std::uint8_t byte, DecodedInputs& out)
{
    if (EndsSequence(byte)) {
        FeedGround(decoder, byte, out);
        return;
    }
    if (byte < 0x40) { // parameter or intermediate byte
        if (decoder.ParameterLength < decoder.Parameters.size())
            decoder.Parameters[decoder.ParameterLength++] = byte;
        else
            decoder.Overlong = true;
        return;
    }
    const bool bare = decoder.ParameterLength == 0 && !decoder.Overlong;
    if (decoder.Introducer == '[' && bare && byte == '[') {
        decoder.State = KeyDecoderState::LinuxFunctionKey;
        return;
    }
    if (decoder.Introducer == '[' && bare && byte == 'M') {
        decoder.State = KeyDecoderState::X10Mouse;
        return;
    }
    decoder.State = KeyDecoderState::Ground;
    if (decoder.Overlong) return;
    const SequenceFields fields = ParseFields(decoder);
    if (decoder.Introducer == '[')
        DispatchCsi(out, fields, byte);
    else
        DispatchSs3(out, fields, byte);
}

void FeedLinuxFunctionKey(KeyDecoder& decoder, std::uint8_t byte, DecodedInputs& out)
{
    if (EndsSequence(byte)) {
        FeedGround(decoder, byte, out);
        return;
    }
    decoder.State = KeyDecoderState::Ground;
    if (byte >= 'A' && byte <= 'E')
        EmitKey(out, static_cast<TerminalKey>(static_cast<unsigned>(TerminalKey::F1) + (byte - 'A')), Modifiers{});
}

void FeedX10Mouse(KeyDecoder& decoder, std::uint8_t byte, DecodedInputs& out)
{
    // Raw bytes, any value: all three belong to the report.
    decoder.Parameters[decoder.ParameterLength++] = byte;
    if (decoder.ParameterLength < 3) return;
    decoder.State = KeyDecoderState::Ground;
    EmitX10Mouse(out, decoder);
}

void FeedControlString(KeyDecoder& decoder, std::uint8_t byte)
{
    if (byte == Bell) {
        decoder.State = KeyDecoderState::Ground;
    } else if (byte == Escape) {
        decoder.State = KeyDecoderState::ControlStringEscape;
    } else if (decoder.ParameterLength < 255) {
        ++decoder.ParameterLength; // only whether there was any content matters
    }
}

void FeedControlStringEscape(KeyDecoder& decoder, std::uint8_t byte, DecodedInputs& out)
{
    if (byte == '\\') { // ST
        decoder.State = KeyDecoderState::Ground;
        return;
    }
    // The string never ended; the ESC opens whatever follows.
    decoder.State = KeyDecoderState::Escape;
    if (byte != Escape) FeedEscape(decoder, byte, out);
}

void ExpireInto(KeyDecoder& decoder, DecodedInputs& out)
{
    const KeyDecoderState state = decoder.State;
    decoder.State = KeyDecoderState::Ground;
    switch (state) {
    case KeyDecoderState::Escape: EmitChar(out, Escape); return;
    case KeyDecoderState::Sequence:
    case KeyDecoderState::ControlString:
        // Nothing came after the introducer: the user typed Alt with it
        // (Alt-[, Alt-O, Alt-P).
        if (decoder.ParameterLength == 0 && !decoder.Overlong) EmitEscapeWith(decoder, decoder.Introducer, out);
        return;
    default: return; // the unfinished rest is dropped
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Interface
// ---------------------------------------------------------------------------

void ResetKeyDecoder(KeyDecoder& decoder) { decoder = KeyDecoder{}; }

DecodedInputs FeedKeyDecoder(KeyDecoder& decoder, std::uint8_t byte, std::int64_t nowMs)
{
    DecodedInputs out;
    if (decoder.State != KeyDecoderState::Ground && nowMs >= decoder.LastByteMs + PendingTimeoutMs)
        ExpireInto(decoder, out);
    switch (decoder.State) {
    case KeyDecoderState::Ground: FeedGround(decoder, byte, out); break;
    case KeyDecoderState::Utf8: ContinueUtf8(decoder, byte, out); break;
    case KeyDecoderState::Escape: FeedEscape(decoder, byte, out); break;
    case KeyDecoderState::Sequence: FeedSequence(decoder, byte, out); break;
    case KeyDecoderState::LinuxFunctionKey: FeedLinuxFunctionKey(decoder, byte, out); break;
    case KeyDecoderState::X10Mouse: FeedX10Mouse(decoder, byte, out); break;
    case KeyDecoderState::ControlString: FeedControlString(decoder, byte); break;
    case KeyDecoderState::ControlStringEscape: FeedControlStringEscape(decoder, byte, out); break;
    }
    decoder.LastByteMs = nowMs;
    return out;
}

std::optional<std::int64_t> KeyDecoderDeadline(const KeyDecoder& decoder)
{
    if (decoder.State == KeyDecoderState::Ground) return std::nullopt;
    return decoder.LastByteMs + PendingTimeoutMs;
}

DecodedInputs ExpireKeyDecoder(KeyDecoder& decoder, std::int64_t nowMs)
{
    DecodedInputs out;
    const std::optional<std::int64_t> deadline = KeyDecoderDeadline(decoder);
    if (deadline && nowMs >= *deadline) ExpireInto(decoder, out);
    return out;
}
