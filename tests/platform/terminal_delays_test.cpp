// A capability's delays ($<n>) at a real line speed: padding for a terminal
// without flow control, nothing for one with it (xon) unless the delay is
// marked as needed. A vt100 behind a pty (xon, 38400 baud) got a run of NULs
// after every attribute reset when this went wrong.
#include "platform/presenter/terminal_capabilities.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <term.h>
#include <termcap.h>
#include <termios.h>

namespace {

struct DelayCase {
    const char* Entry;
    const char* Text;
    const char* Sent; // before any padding
    bool Padded;
};

// clang-format off
constexpr DelayCase DelayCases[] = {
    {"vt100", "\x1b[m\x0f$<2>",   "\x1b[m\x0f",     false}, // flow control: no padding
    {"vt100", "\x1b[H\x1b[J$<50>", "\x1b[H\x1b[J",  false},
    {"vt100", "\x1b[K$<3*>",      "\x1b[K",        false},
    {"vt100", "\x1b[?5h$<100/>",  "\x1b[?5h",      true},  // needed even so
    {"vt100", "a$<x>b",           "a$<x>b",        false}, // not a delay: sent as it is
    {"vt100", "plain",            "plain",         false},
    {"ansi",  "\x1b[m$<2>",       "\x1b[m",        true},  // no flow control: padded
};
// clang-format on

std::string Put(const char* text)
{
    std::array<char, 4096> buffer{};
    ByteOutput out{buffer.data(), buffer.size(), 0, 0, nullptr};
    PutCapability(out, text);
    return std::string(buffer.data(), out.Length);
}

} // namespace

TEST(TerminalDelays, PaddingOnlyWhereTheTerminalNeedsIt)
{
    const auto speed = ospeed;
    for (const DelayCase& c : DelayCases) {
        TerminalCapabilities caps;
        ASSERT_TRUE(LoadTerminalCapabilities(c.Entry, ColourWishes{}, caps)) << c.Entry;
        // As a pty reports it; loading an entry takes the speed of standard output.
        ospeed = B38400;
        const std::string sent = Put(c.Text);
        const std::string prefix = c.Sent;
        ASSERT_GE(sent.size(), prefix.size()) << c.Entry << " " << c.Text;
        EXPECT_EQ(sent.substr(0, prefix.size()), prefix) << c.Entry << " " << c.Text;
        const std::string rest = sent.substr(prefix.size());
        if (c.Padded)
            EXPECT_FALSE(rest.empty()) << c.Entry << " " << c.Text << ": no padding";
        else
            EXPECT_TRUE(rest.empty()) << c.Entry << " " << c.Text << ": " << rest.size() << " bytes of padding";
        EXPECT_EQ(rest.find_first_not_of('\0'), std::string::npos) << c.Entry << " " << c.Text;
    }
    ospeed = speed;
}
