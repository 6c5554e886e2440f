/*
 * Feeds byte strings to the terminal key decoder and compares the keys, breaks, suspends and mouse
 * reports that come out with tables of expected inputs. Most tables run through ExpectDecodes,
 * which gives each case a fresh decoder, delivers the bytes at one moment and then lets the
 * deadline pass. The timeout tests drive the decoder by hand with chosen clock values, so nothing
 * here sleeps. The closing tests use exhaustive and random bytes; there the exact output is not
 * predicted, only that it is well-formed and that the next plain key still decodes. Time is passed
 * to the decoder as a number and must not run backwards between calls on one decoder.
 */
#include "platform/terminal/key_decoder.h"

#include "platform/charsets/cp437.h"
#include "platform/charsets/utf8.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

using namespace std::string_literals;
using namespace std::string_view_literals;

// GoogleTest calls this to show inputs in failure messages. It finds the function by
// argument-dependent lookup, so it belongs beside TerminalInput in the global namespace; inside
// the anonymous namespace below, failures could fall back to a raw byte dump.
void PrintTo(const TerminalInput& input, std::ostream* os)
{
    switch (input.Kind) {
    case TerminalInputKind::Key:
        // A key carries either a character or a scan code: Char 0 marks an extended key, and only
        // then does Scan identify it.
        if (input.Char != 0)
            *os << "Char(" << int{input.Char} << ")";
        else
            *os << "Scan(" << int{input.Scan} << ")";
        return;
    case TerminalInputKind::Break: *os << "Break"; return;
    case TerminalInputKind::Suspend: *os << "Suspend"; return;
    case TerminalInputKind::Mouse:
        *os << "Mouse(action " << static_cast<int>(input.Action) << ", button " << int{input.Button} << ", "
            << input.Column << "," << input.Row << ")";
        return;
    }
}

namespace {

using Inputs = std::vector<TerminalInput>;

// Sets only Char and leaves Kind and the other fields at their defaults, so a comparison with a
// decoded key also checks that the decoder left those alone.
TerminalInput Char(std::uint8_t ch)
{
    TerminalInput input;
    input.Char = ch;
    return input;
}

TerminalInput Scan(std::uint8_t scan)
{
    TerminalInput input;
    input.Scan = scan;
    return input;
}

TerminalInput Kind(TerminalInputKind kind)
{
    TerminalInput input;
    input.Kind = kind;
    return input;
}

// A short name for the function that builds a mouse input; the tables pass action, button, column
// and row in that order.
constexpr auto Mouse = MouseReport;

const TerminalInput Esc = Char(27);

// PC scan codes, named where the tests use them.
constexpr std::uint8_t Home = 71, Up = 72, PgUp = 73, Left = 75, Right = 77, End = 79, Down = 80, PgDn = 81, Ins = 82,
                       Del = 83, F1 = 59, F3 = 61, F5 = 63, F6 = 64, F10 = 68, F11 = 133, F12 = 134, AltO = 24,
                       AltP = 25;

// The value itself is arbitrary. The tests depend only on differences from it, such as the
// deadline 25 after a byte.
constexpr std::int64_t Start = 1000;

// One call to the decoder can yield no input, one or several (a late byte first releases what was
// pending), so the results are flattened into one list that keeps their order.
void Append(Inputs& all, const DecodedInputs& decoded)
{
    for (const TerminalInput& input : decoded)
        all.push_back(input);
}

// Feeds every byte at the same moment, as one read from the terminal
// delivers them, then lets whatever is still pending time out.
Inputs Decode(std::string_view bytes)
{
    // A new decoder for each call keeps one case's leftover state from changing the next.
    KeyDecoder decoder;
    Inputs all;
    for (char byte : bytes)
        Append(all, FeedKeyDecoder(decoder, static_cast<std::uint8_t>(byte), Start));
    // Expiring at exactly the deadline is enough, because the deadline itself counts as passed.
    if (const auto deadline = KeyDecoderDeadline(decoder)) Append(all, ExpireKeyDecoder(decoder, *deadline));
    // One expiry has to settle everything. A decoder that still asked for another would make a
    // caller wait again for input that is already complete.
    EXPECT_FALSE(KeyDecoderDeadline(decoder)) << "still pending after its deadline";
    return all;
}

struct Case {
    // Owns its bytes instead of viewing them: some cases are built from temporary strings, and one
    // contains a NUL.
    std::string Bytes;
    // An empty list is a real expectation: the bytes must be consumed without producing any input.
    Inputs Expected;
};

void ExpectDecodes(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        std::string shown;
        for (char byte : c.Bytes) {
            // Plain char may be signed, in which case a byte such as 0xC3 would be negative and
            // the range tests and the printed number would be wrong.
            const auto b = static_cast<unsigned char>(byte);
            if (b == 27)
                shown += "ESC ";
            else if (b < 0x20 || b >= 0x7F)
                shown += "\\x" + std::to_string(b) + " ";
            else
                shown += std::string(1, byte) + " ";
        }
        SCOPED_TRACE(shown);
        // EXPECT rather than ASSERT, so one failing row does not hide the rows after it; the trace
        // above tells which bytes failed.
        EXPECT_EQ(Decode(c.Bytes), c.Expected);
    }
}

// What no input may ever look like.
void ExpectWellFormed(const DecodedInputs& decoded)
{
    // Checked first and fatally, since the loop below would read past Items if Count were too
    // large. ASSERT returns only from this helper, not from the test that called it.
    ASSERT_LE(decoded.Count, decoded.Items.size());
    for (const TerminalInput& input : decoded) {
        // With Char 0 the scan code is all that identifies the key, so a zero there too would be a
        // key press that means nothing.
        if (input.Kind == TerminalInputKind::Key && input.Char == 0) {
            EXPECT_NE(input.Scan, 0) << "an empty extended key";
        }
        if (input.Kind == TerminalInputKind::Mouse) {
            // Mouse positions count from 1, as the terminal reports them, so a zero would mean
            // that a missing or underflowing coordinate slipped through.
            EXPECT_GE(input.Column, 1);
            EXPECT_GE(input.Row, 1);
            EXPECT_LE(input.Button, NoMouseButton);
        }
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Key classes
// ---------------------------------------------------------------------------

TEST(KeyDecoder, PlainAndControlKeys)
{
    // The NUL case needs the s suffix: built from a plain literal, the string would end at the NUL
    // and the case would feed no bytes at all. DEL and BS both have to arrive as 8, because
    // terminals differ in which one Backspace sends.
    ExpectDecodes({
        {"a", {Char('a')}},
        {"Z", {Char('Z')}},
        {" ", {Char(' ')}},
        {"~", {Char('~')}},
        {"\r", {Char(13)}}, // Enter
        {"\n", {Char(10)}}, // Ctrl-J
        {"\t", {Char(9)}},
        {"\x7f", {Char(8)}},  // Backspace as DEL
        {"\b", {Char(8)}},    // Backspace as BS
        {"\x01", {Char(1)}},  // Ctrl-A
        {"\x11", {Char(17)}}, // Ctrl-Q
        {"\x03", {Kind(TerminalInputKind::Break)}},
        {"\x1a", {Kind(TerminalInputKind::Suspend)}},
        {"\0"s, {Scan(3)}}, // Ctrl-Space
        {"\x1c", {Char(28)}},
        {"\x1f", {Char(31)}},
        {"ab\r", {Char('a'), Char('b'), Char(13)}},
    });
}

TEST(KeyDecoder, CursorKeysInBothForms)
{
    // Home and End each have four spellings here. Home, for example, comes as CSI H, SS3 H, CSI 1~
    // and CSI 7~, and all four must give scan code 71.
    ExpectDecodes({
        {"\033[A", {Scan(Up)}},    {"\033[B", {Scan(Down)}},  {"\033[C", {Scan(Right)}}, {"\033[D", {Scan(Left)}},
        {"\033[H", {Scan(Home)}},  {"\033[F", {Scan(End)}},   {"\033OA", {Scan(Up)}}, // application cursor mode
        {"\033OB", {Scan(Down)}},  {"\033OC", {Scan(Right)}}, {"\033OD", {Scan(Left)}},  {"\033OH", {Scan(Home)}},
        {"\033OF", {Scan(End)}},   {"\033[1~", {Scan(Home)}}, {"\033[7~", {Scan(Home)}}, {"\033[4~", {Scan(End)}},
        {"\033[8~", {Scan(End)}},  {"\033[2~", {Scan(Ins)}},  {"\033[3~", {Scan(Del)}},  {"\033[5~", {Scan(PgUp)}},
        {"\033[6~", {Scan(PgDn)}}, {"\033[Z", {Scan(15)}}, // Shift-Tab
    });
}

TEST(KeyDecoder, CursorKeysWithModifiers)
{
    // The modifier parameter is 1 plus a sum of bits: Shift 1, Alt 2, Ctrl 4, Meta 8. So 6 is
    // 1+1+4, Shift and Ctrl, which gives Ctrl-Up, 141; 7 is 1+2+4, Alt and Ctrl, where Alt wins
    // with 152. The rxvt forms carry no parameter: they change the final byte, with ^ for Ctrl and
    // @ for Ctrl-Shift in place of the tilde.
    ExpectDecodes({
        {"\033[1;2A", {Scan(Up)}}, // Shift: as the BIOS, the plain key
        {"\033[1;2H", {Scan(Home)}}, {"\033[6;2~", {Scan(PgDn)}}, {"\033[1;5A", {Scan(141)}}, // Ctrl
        {"\033[1;5B", {Scan(145)}},  {"\033[1;5D", {Scan(115)}},  {"\033[1;5C", {Scan(116)}},
        {"\033[1;5F", {Scan(117)}},  {"\033[1;5H", {Scan(119)}},  {"\033[5;5~", {Scan(132)}},
        {"\033[6;5~", {Scan(118)}},  {"\033[2;5~", {Scan(146)}},  {"\033[3;5~", {Scan(147)}},
        {"\033[1;3H", {Scan(151)}}, // Alt
        {"\033[1;3A", {Scan(152)}},  {"\033[5;3~", {Scan(153)}},  {"\033[1;3D", {Scan(155)}},
        {"\033[1;3C", {Scan(157)}},  {"\033[1;3F", {Scan(159)}},  {"\033[1;3B", {Scan(160)}},
        {"\033[6;3~", {Scan(161)}},  {"\033[2;3~", {Scan(162)}},  {"\033[3;3~", {Scan(163)}},
        {"\033[1;9A", {Scan(152)}}, // Meta counts as Alt
        {"\033[1;6A", {Scan(141)}}, // Ctrl-Shift: Ctrl
        {"\033[1;7A", {Scan(152)}}, // Ctrl-Alt: Alt
        {"\033[1;5Z", {Scan(148)}}, // Ctrl-Shift-Tab
        {"\033[a", {Scan(Up)}},     // rxvt Shift-Up
        {"\033Oa", {Scan(141)}},    // rxvt Ctrl-Up
        {"\033[2^", {Scan(146)}},   // rxvt Ctrl-Ins
        {"\033[5@", {Scan(132)}},   // rxvt Ctrl-Shift-PgUp
    });
}

TEST(KeyDecoder, FunctionKeys)
{
    // For F1 to F10 the expected codes lie at fixed distances from the plain one: Shift adds 25,
    // Ctrl 35 and Alt 45, so F10 is 68, 93, 103 and 113. F11 and F12 follow another pattern,
    // adding 2, 4 and 6: F11 is 133, 135, 137 and 139. The numbers before the tilde are not
    // contiguous either; F5 is 15 but F6 is 17.
    ExpectDecodes({
        {"\033OP", {Scan(F1)}},      {"\033OQ", {Scan(60)}},      {"\033OR", {Scan(F3)}},
        {"\033OS", {Scan(62)}},      {"\033[11~", {Scan(F1)}},    {"\033[12~", {Scan(60)}},
        {"\033[13~", {Scan(F3)}},    {"\033[14~", {Scan(62)}},    {"\033[15~", {Scan(F5)}},
        {"\033[17~", {Scan(F6)}},    {"\033[18~", {Scan(65)}},    {"\033[19~", {Scan(66)}},
        {"\033[20~", {Scan(67)}},    {"\033[21~", {Scan(F10)}},   {"\033[23~", {Scan(F11)}},
        {"\033[24~", {Scan(F12)}},   {"\033[[A", {Scan(F1)}},                                // Linux console
        {"\033[[C", {Scan(F3)}},     {"\033[[E", {Scan(F5)}},     {"\033[1;2P", {Scan(84)}}, // Shift-F1
        {"\033[1;2R", {Scan(86)}},                                                           // Shift-F3
        {"\033O2P", {Scan(84)}},                                                             // Shift-F1, older form
        {"\033[15;2~", {Scan(88)}},  {"\033[21;2~", {Scan(93)}},  {"\033[23;2~", {Scan(135)}},
        {"\033[24;2~", {Scan(136)}}, {"\033[1;5P", {Scan(94)}}, // Ctrl-F1
        {"\033[21;5~", {Scan(103)}}, {"\033[23;5~", {Scan(137)}}, {"\033[24;5~", {Scan(138)}},
        {"\033[11^", {Scan(94)}},   // rxvt Ctrl-F1
        {"\033[1;3S", {Scan(107)}}, // Alt-F4
        {"\033[17;3~", {Scan(109)}}, {"\033[21;3~", {Scan(113)}}, {"\033[23;3~", {Scan(139)}},
        {"\033[24;3~", {Scan(140)}},
    });
}

TEST(KeyDecoder, AltCombinationsComeAsEscAndTheKey)
{
    // ESC followed by O, P, [, ] or _ also opens a longer sequence, so these cases become Alt keys
    // only when the deadline passes with nothing more received. Keys without an Alt code here,
    // such as Space, Tab and é, come out as Esc and then the key. The octal escape matters in
    // "\0331": it stops after three digits, leaving the 1 as a character of its own.
    ExpectDecodes({
        {"\033q", {Scan(16)}},
        {"\033p", {Scan(AltP)}},
        {"\033a", {Scan(30)}},
        {"\033l", {Scan(38)}},
        {"\033z", {Scan(44)}},
        {"\033m", {Scan(50)}},
        {"\033X", {Scan(45)}}, // Alt-Shift-X: the same key
        {"\0331", {Scan(120)}},
        {"\0339", {Scan(128)}},
        {"\0330", {Scan(129)}},
        {"\033-", {Scan(130)}},
        {"\033=", {Scan(131)}},
        {"\033\x7f", {Scan(14)}}, // Alt-Backspace
        {"\033\b", {Scan(14)}},
        {"\033\r", {Scan(28)}},  // Alt-Enter
        {"\033O", {Scan(AltO)}}, // nothing followed: not a sequence
        {"\033P", {Scan(AltP)}},
        {"\033[", {Scan(26)}}, // Alt-[, not a sequence after all
        {"\033]", {Scan(27)}},
        {"\033;", {Scan(39)}},
        {"\033/", {Scan(53)}},
        {"\033!", {Scan(120)}}, // Alt-Shift-1: the same key
        {"\033{", {Scan(26)}},
        {"\033_", {Scan(130)}},
        {"\033 ", {Esc, Char(' ')}},
        {"\033\t", {Esc, Char(9)}},
        {"\033\x03", {Esc, Kind(TerminalInputKind::Break)}},
        {"\033\xc3\xa9", {Esc, Char(130)}},
        {"\033\033", {Esc, Esc}},
        {"\033\033[A", {Esc, Scan(Up)}},
    });
}

TEST(KeyDecoder, TypedCharactersArriveInCodePage437)
{
    // A multi-byte character gives one key or none, never a key for each byte: C3 A9 is U+00E9,
    // which is 130 in CP437, while the three bytes of € vanish together and leave the x and y
    // around them intact.
    ExpectDecodes({
        {"\xc3\xa9", {Char(130)}},     // é
        {"\xc3\x87", {Char(128)}},     // Ç
        {"\xc2\xbd", {Char(171)}},     // ½
        {"\xe2\x96\x91", {Char(176)}}, // ░
        {"\xce\xb2", {Char(225)}},     // β, shown as ß
        {"\xe2\x82\xac", {}},          // €: CP437 has none
        {"\xf0\x9f\x98\x80", {}},      // an emoji
        {"x\xe2\x82\xacy", {Char('x'), Char('y')}},
    });
}

TEST(KeyDecoder, InvalidUtf8IsDroppedWithoutSwallowingWhatFollows)
{
    // A byte that cannot continue the current character is decoded afresh instead of being lost
    // with it: in E2 82 C3 A9 the C3 ends the broken character and starts é. The literals are
    // split before the "a" because a hex escape takes every hex digit that follows, so "\x80a"
    // would be one oversized escape.
    ExpectDecodes({
        {"\xc3(", {Char('(')}}, // lead byte, then no continuation
        {"\x80"
         "a",
         {Char('a')}}, // stray continuation
        {"\xe9"
         "a",
         {Char('a')}},    // a Latin-1 é
        {"\xc0\xaf", {}}, // overlong '/'
        {"\xe0\x80\xaf"
         "a",
         {Char('a')}}, // overlong, three bytes
        {"\xed\xa0\x80"
         "a",
         {Char('a')}}, // a surrogate
        {"\xf4\x90\x80\x80"
         "a",
         {Char('a')}}, // past U+10FFFF
        {"\xf5"
         "a",
         {Char('a')}},
        {"\xe2\x82\xc3\xa9", {Char(130)}}, // a broken character, then é
        {"\xe2\x82\033[A", {Scan(Up)}},
        {"\xe2\x82\r", {Char(13)}},
        {"\xe2\x82", {}}, // cut off, then the deadline
    });
}

TEST(KeyDecoder, EveryCodePage437CharacterTypedAsUtf8ArrivesAsItsCode)
{
    // Starts at 128 because the lower codes are ASCII or control bytes, which the tests above
    // cover directly.
    for (int code = 128; code <= 254; ++code) {
        // Four bytes hold the longest UTF-8 character. No terminator is needed, since the view
        // below takes its length from count.
        char bytes[4];
        const int count = EncodeUtf8(Cp437ToUnicode(static_cast<std::uint8_t>(code)), bytes);
        SCOPED_TRACE(code);
        EXPECT_EQ(Decode(std::string_view(bytes, static_cast<std::size_t>(count))),
                  Inputs{Char(static_cast<std::uint8_t>(code))});
    }
}

// ---------------------------------------------------------------------------
// Mouse reports
// ---------------------------------------------------------------------------

TEST(KeyDecoder, SgrMouseReports)
{
    using enum MouseAction;
    // The first number packs the button into its low two bits, with 3 meaning none, and adds 4 for
    // Shift, 8 for Meta, 16 for Ctrl, 32 for motion and 64 for the wheel. So 35 is 32+3, motion
    // with no button, and 20 is 4+16, the left button with Shift and Ctrl, whose modifiers are
    // discarded. The final M or m tells press from release. A report without its row gives
    // nothing.
    ExpectDecodes({
        {"\033[<0;10;5M", {Mouse(Press, 0, 10, 5)}},
        {"\033[<0;10;5m", {Mouse(Release, 0, 10, 5)}},
        {"\033[<1;3;4M", {Mouse(Press, 1, 3, 4)}},
        {"\033[<2;80;25M", {Mouse(Press, 2, 80, 25)}},
        {"\033[<2;80;25m", {Mouse(Release, 2, 80, 25)}},
        {"\033[<32;11;5M", {Mouse(Motion, 0, 11, 5)}}, // dragging with the left button
        {"\033[<35;12;6M", {Mouse(Motion, NoMouseButton, 12, 6)}},
        {"\033[<64;10;5M", {Mouse(WheelUp, NoMouseButton, 10, 5)}},
        {"\033[<65;10;5M", {Mouse(WheelDown, NoMouseButton, 10, 5)}},
        {"\033[<20;10;5M", {Mouse(Press, 0, 10, 5)}},      // Shift and Ctrl held
        {"\033[<8;300;120M", {Mouse(Press, 0, 300, 120)}}, // Meta held; beyond 223
        {"\033[<66;10;5M", {}},                            // wheel sideways
        {"\033[<128;10;5M", {}},                           // an extra button
        {"\033[<0;10M", {}},
        {"\033[<0;10;5Mx", {Mouse(Press, 0, 10, 5), Char('x')}},
    });
}

TEST(KeyDecoder, LegacyMouseReportsAreConsumedWhole)
{
    using enum MouseAction;
    // Three raw bytes follow CSI M: button, column and row, each sent with 32 added. So "#*%" is
    // 35, 42, 37, which gives 3, 10, 5: a release that does not say which button. Byte 255 is the
    // largest, hence column 223 at most. Exactly three bytes must be consumed even when they are
    // ESC or CR; otherwise the rest of a report would be taken for typing.
    ExpectDecodes({
        {"\033[M !!", {Mouse(Press, 0, 1, 1)}},
        {"\033[M\"*%", {Mouse(Press, 2, 10, 5)}},
        {"\033[M#*%", {Mouse(Release, NoMouseButton, 10, 5)}},
        {"\033[M@+%", {Mouse(Motion, 0, 11, 5)}},
        {"\033[MC+%", {Mouse(Motion, NoMouseButton, 11, 5)}},
        {"\033[M`*%", {Mouse(WheelUp, NoMouseButton, 10, 5)}},
        {"\033[Ma*%", {Mouse(WheelDown, NoMouseButton, 10, 5)}},
        {"\033[M \xff\xa0", {Mouse(Press, 0, 223, 128)}},
        {"\033[M \033\r", {}}, // raw bytes, however they look
        {"\033[M !!ab", {Mouse(Press, 0, 1, 1), Char('a'), Char('b')}},
        {"\033[M !", {}}, // cut off
    });
}

// ---------------------------------------------------------------------------
// What is no key
// ---------------------------------------------------------------------------

TEST(KeyDecoder, TerminalRepliesAreDroppedWhole)
{
    // The trailing x shows where the decoder thinks a reply ends: a missing x means it swallowed
    // too much, an extra key that it stopped too early. CSI R needs care, because 1;2R is Shift-F3
    // in the function key table, while 1;1R and 1;40R carry no modifier known there and are cursor
    // reports.
    ExpectDecodes({
        {"\033[12;40Rx", {Char('x')}}, // cursor position
        {"\033[1;1Rx", {Char('x')}},   // cursor position at home
        {"\033[1;40Rx", {Char('x')}},  // cursor position on row 1
        {"\033[3;1Rx", {Char('x')}},
        {"\033[?1;2cx", {Char('x')}}, // device attributes
        {"\033[>0;276;0cx", {Char('x')}},
        {"\033[?2004;1$yx", {Char('x')}}, // mode report
        {"\033[Ix", {Char('x')}},         // focus in
        {"\033[Ox", {Char('x')}},         // focus out
        {"\033]11;rgb:0000/0000/0000\ax", {Char('x')}},
        {"\033]0;title\033\\x", {Char('x')}},
        {"\033P1$r0m\033\\x", {Char('x')}},
        {"\033_Gi=1;OK\033\\x", {Char('x')}},
        {"\033[99~x", {Char('x')}},   // an unknown key
        {"\033[1;99Ax", {Char('x')}}, // an unknown modifier
        {"\033Ozx", {Char('x')}},
        {"\033O2;2Px", {Char('x')}},
        {"\033[200~hi\033[201~", {Char('h'), Char('i')}}, // bracketed paste: the text only
        {"\033[1;5", {}},                                 // cut off
        {"\033]0;title", {}},
    });
}

TEST(KeyDecoder, InterruptedSequencesKeepTheKeyThatInterrupted)
{
    // An ESC or control byte inside an unfinished sequence discards the sequence but is then
    // decoded itself, so CSI 1 followed by CR still gives Enter. In the last case the first ESC
    // could have begun the string's terminator; the second ESC shows that it did not, and starts
    // the Down key.
    ExpectDecodes({
        {"\033[1;5\033[A", {Scan(Up)}},
        {"\033[1\r", {Char(13)}},
        {"\033[1\x7f", {Char(8)}},
        {"\033O\x03", {Kind(TerminalInputKind::Break)}},
        {"\033[[\033OP", {Scan(F1)}},
        {"\033]0;title\033[B", {Scan(Down)}},
        {"\033]0;title\033\033[B", {Scan(Down)}},
    });
}

TEST(KeyDecoder, OverlongSequencesAreDroppedToTheirEnd)
{
    // However long the sequence, its final byte has to be recognised and dropped with it; giving
    // up earlier would type the remaining digits and the A as keys. The last case has no final
    // byte, so the deadline must end it without output.
    ExpectDecodes({
        {"\033["s + std::string(1000, '1') + "Ax", {Char('x')}},
        {"\033["s + std::string(500, ';') + "5~x", {Char('x')}},
        {"\033]"s + std::string(10000, 'z') + "\ax", {Char('x')}},
        {"\033["s + std::string(200, '9'), {}},
    });
}

// ---------------------------------------------------------------------------
// The timeout
// ---------------------------------------------------------------------------

TEST(KeyDecoder, LoneEscIsEscOnceItsDeadlinePasses)
{
    KeyDecoder decoder;
    // ESC alone is ambiguous, since it may begin a sequence, so nothing comes out yet.
    EXPECT_EQ(FeedKeyDecoder(decoder, 27, Start).Count, 0);
    ASSERT_EQ(KeyDecoderDeadline(decoder), Start + 25);
    // Expiring too early must neither release the key nor forget it; the next line checks that it
    // is still pending.
    EXPECT_EQ(ExpireKeyDecoder(decoder, Start + 24).Count, 0);
    EXPECT_TRUE(KeyDecoderDeadline(decoder).has_value());
    const DecodedInputs expired = ExpireKeyDecoder(decoder, Start + 25);
    ASSERT_EQ(expired.Count, 1);
    EXPECT_EQ(expired.Items[0], Esc);
    EXPECT_FALSE(KeyDecoderDeadline(decoder));
    // Expiring an idle decoder does nothing, so the Esc cannot be delivered twice.
    EXPECT_EQ(ExpireKeyDecoder(decoder, Start + 1000).Count, 0);
}

TEST(KeyDecoder, SequenceFedWithinTheWindowIsOneKey)
{
    KeyDecoder decoder;
    Inputs all;
    Append(all, FeedKeyDecoder(decoder, 27, Start));
    Append(all, FeedKeyDecoder(decoder, '[', Start + 20));
    EXPECT_EQ(KeyDecoderDeadline(decoder), Start + 45); // counted from the last byte
    // At 40 this is past the deadline of 25 that the ESC set, but within the 45 set by the
    // bracket, so it still completes the sequence.
    Append(all, FeedKeyDecoder(decoder, 'A', Start + 40));
    EXPECT_EQ(all, Inputs{Scan(Up)});
    EXPECT_FALSE(KeyDecoderDeadline(decoder));
}

TEST(KeyDecoder, ByteAfterTheDeadlineEndsWhatWasPendingFirst)
{
    KeyDecoder decoder;
    Inputs all;
    Append(all, FeedKeyDecoder(decoder, 27, Start));
    // No expiry is called here: feeding a byte at 30, after the deadline at 25, must itself
    // release the Esc first and then decode the a, both from one call.
    Append(all, FeedKeyDecoder(decoder, 'a', Start + 30));
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(all, (Inputs{Esc, Char('a')}));

    Append(all, FeedKeyDecoder(decoder, 27, Start + 100));
    Append(all, FeedKeyDecoder(decoder, '[', Start + 101));
    Append(all, FeedKeyDecoder(decoder, 'A', Start + 200));
    // The list still holds the first two keys. The bracket's deadline was 126, so the A at 200
    // comes too late to make CSI A, the Up key.
    EXPECT_EQ(all, (Inputs{Esc, Char('a'), Scan(26), Char('A')})); // Alt-[, then A
}

TEST(KeyDecoder, ResetDropsWhatIsPending)
{
    KeyDecoder decoder;
    FeedKeyDecoder(decoder, 27, Start);
    FeedKeyDecoder(decoder, '[', Start);
    ResetKeyDecoder(decoder);
    EXPECT_FALSE(KeyDecoderDeadline(decoder));
    // Fed at the same moment, so no timeout can explain the result: without the reset, this A
    // would complete ESC [ A and give Up.
    const DecodedInputs decoded = FeedKeyDecoder(decoder, 'A', Start);
    ASSERT_EQ(decoded.Count, 1);
    EXPECT_EQ(decoded.Items[0], Char('A'));
}

// ---------------------------------------------------------------------------
// Any input at all
// ---------------------------------------------------------------------------

namespace {

// Feeds Prefix and then Byte, lets the deadline pass, and checks that every
// output was well-formed and that the decoder takes a plain key as it should.
void ExpectRecoversAfter(std::string_view prefix, std::uint8_t byte)
{
    KeyDecoder decoder;
    std::int64_t now = Start;
    for (char b : prefix)
        ExpectWellFormed(FeedKeyDecoder(decoder, static_cast<std::uint8_t>(b), now));
    // The byte may complete, interrupt or extend what the prefix began, so only the form of the
    // output is checked, not its content.
    ExpectWellFormed(FeedKeyDecoder(decoder, byte, now));
    if (const auto deadline = KeyDecoderDeadline(decoder)) {
        ExpectWellFormed(ExpireKeyDecoder(decoder, *deadline));
        // Moves the clock on to the expiry, so that the next byte is not fed with an earlier time
        // than the decoder has already seen.
        now = *deadline;
    }
    EXPECT_FALSE(KeyDecoderDeadline(decoder));
    const DecodedInputs next = FeedKeyDecoder(decoder, 'k', now);
    // Fatal, because Items[0] means nothing unless exactly one input came out. A second one would
    // be a leftover of the earlier bytes.
    ASSERT_EQ(next.Count, 1);
    EXPECT_EQ(next.Items[0], Char('k'));
}

} // namespace

TEST(KeyDecoder, EveryByteInEveryStateLeavesACleanDecoder)
{
    // Each prefix stops the decoder partway through a different construct: CSI parameters, a mouse
    // report, a string and its half-read terminator, or a UTF-8 character. The empty one covers
    // the idle decoder. A new kind of pending state in the decoder needs a prefix here to be
    // covered.
    const std::string_view prefixes[] = {
        ""sv,       "\033"sv,     "\033["sv,   "\033O"sv, "\033[1;"sv,  "\033[<"sv,       "\033[<0;1;"sv,
        "\033[["sv, "\033[M"sv,   "\033[M "sv, "\033]"sv, "\033]0;t"sv, "\033]0;t\033"sv, "\033P"sv,
        "\xc3"sv,   "\xe2\x82"sv, "\xf0"sv,
    };
    for (std::string_view prefix : prefixes) {
        for (int byte = 0; byte < 256; ++byte) {
            SCOPED_TRACE(std::to_string(prefix.size()) + " prefix bytes, then " + std::to_string(byte));
            ExpectRecoversAfter(prefix, static_cast<std::uint8_t>(byte));
        }
    }
}

TEST(KeyDecoder, RandomInputNeverYieldsMalformedInputsOrSticks)
{
    // Half the bytes from those that build sequences, so that the random
    // strings reach deep into them; the rest anything at all.
    constexpr std::string_view Builders = "\033\033[[O]P\\;;0123456789<?~MmAR\a\xc3\xe2\x82\xa9"sv;
    // The fixed seed repeats the same run with the same standard library, so the round number in a
    // failure can be reproduced.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> length(1, 40);
    // Drawn as int and cast later, because the standard does not allow uniform_int_distribution
    // over character-sized types.
    std::uniform_int_distribution<int> anyByte(0, 255);
    // The upper bound is inclusive, hence the minus one.
    std::uniform_int_distribution<std::size_t> builder(0, Builders.size() - 1);
    // Gaps up to 30 straddle the 25 window, so some bytes continue a sequence and others arrive
    // after it has expired.
    std::uniform_int_distribution<int> gap(0, 30);
    std::int64_t now = Start;
    // One decoder serves all rounds, so damage that builds up over many sequences can show, unlike
    // in the test above, which starts afresh for each byte.
    KeyDecoder decoder;
    for (int round = 0; round < 3000; ++round) {
        const int count = length(random);
        for (int i = 0; i < count; ++i) {
            const std::uint8_t byte = random() % 2 ? static_cast<std::uint8_t>(Builders[builder(random)])
                                                   : static_cast<std::uint8_t>(anyByte(random));
            now += gap(random);
            ExpectWellFormed(FeedKeyDecoder(decoder, byte, now));
        }
        if (const auto deadline = KeyDecoderDeadline(decoder)) {
            ExpectWellFormed(ExpireKeyDecoder(decoder, *deadline));
            now = *deadline;
        }
        // Fatal here and below: once the decoder is stuck, the later rounds would only repeat the
        // failure.
        ASSERT_FALSE(KeyDecoderDeadline(decoder)) << "round " << round;
        const DecodedInputs next = FeedKeyDecoder(decoder, 'k', now);
        ASSERT_EQ(next.Count, 1) << "round " << round;
        ASSERT_EQ(next.Items[0], Char('k')) << "round " << round;
    }
}
