// The size notice says what the reader needs, what it has and what to do, in
// the longest wording that fits the window, never wider or taller than it.
#include "platform/terminal/size_notice.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Joined(const SizeNotice& notice)
{
    std::string text;
    for (int i = 0; i < notice.Count; ++i)
        text += std::string(notice.Lines[static_cast<std::size_t>(i)].View()) + "|";
    return text;
}

struct NoticeCase {
    int Columns, Rows;
    const char* Text; // the lines, each ended by |
};

TEST(SizeNotice, LongestWordingThatFitsTheWindow)
{
    // clang-format off
    const NoticeCase cases[] = {
        {80, 24, "Quirevale needs a terminal of 80x25 or more; this one is 80x24.||"
                 "Make the window 1 row taller to go on reading, or press Ctrl-C to leave.|"},
        {79, 25, "Quirevale needs a terminal of 80x25 or more; this one is 79x25.||"
                 "Make the window 1 column wider to go on reading, or press Ctrl-C to leave.|"},
        {60, 20, "Quirevale needs a terminal of 80x25 or more; this one is|60x20.||"
                 "Make the window 5 rows taller and 20 columns wider to go on|reading, or press Ctrl-C to leave.|"},
        {40, 5,  "Quirevale needs 80x25; this one is 40x5.|Make the window taller and wider, or|"
                 "press Ctrl-C to leave.|"},
        {20, 5,  "Needs 80x25, has|20x5.|Make the window|taller and wider, or|Ctrl-C to leave.|"},
        {12, 2,  "Needs 80x25,|"},
    };
    // clang-format on
    for (const NoticeCase& c : cases) {
        const SizeNotice notice = SizeNoticeFor(c.Columns, c.Rows);
        EXPECT_EQ(Joined(notice), c.Text) << c.Columns << "x" << c.Rows;
        EXPECT_LE(notice.Count, c.Rows);
        for (int i = 0; i < notice.Count; ++i)
            EXPECT_LE(notice.Lines[static_cast<std::size_t>(i)].Size(), static_cast<std::size_t>(c.Columns));
    }
}

} // namespace
