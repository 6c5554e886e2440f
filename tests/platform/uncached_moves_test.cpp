// The planner's cursor moves where no move fits the cache: a terminal whose
// cursor addressing expands too long to keep, with no column or row address
// and no steps to the right, so that every move is expanded as it is sent.
// The page stands centred in a 120x40 window, where a move that forgets the
// page's origin lands in the surround.
#include "support/presenter_check.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>
#include <string>

namespace {

// xterm's cup three times over: the same move, too long for the cache.
constexpr char LongCursorAddress[] = "\x1b[%i%p1%d;%p2%dH\x1b[%p1%d;%p2%dH\x1b[%p1%d;%p2%dH";

void LeaveOnlyLongMoves(TerminalCapabilities& caps)
{
    static_assert(sizeof LongCursorAddress <= sizeof caps.CursorAddress.Text);
    std::memcpy(caps.CursorAddress.Text.data(), LongCursorAddress, sizeof LongCursorAddress);
    caps.CursorAddress.Present = true;
    for (CapabilityString* gone : {&caps.ColumnAddress, &caps.RowAddress, &caps.ParmRight, &caps.CursorRight,
                                   &caps.CursorDown, &caps.CursorHome, &caps.CarriageReturn})
        gone->Present = false;
    SequenceCache& cached = caps.Cached;
    cached.Right.fill(Sequence{});
    cached.CursorDown = cached.CursorRight = Sequence{};
    const char* home = ExpandedText(caps.CursorAddress, 0, 0);
    cached.ShortestCursorAddress = home != nullptr ? static_cast<int>(std::strlen(home)) : 0;
}

void StartCentred(PresenterCheck& check, int rows, int columns)
{
    std::string error;
    ASSERT_TRUE(StartCheck(check, "xterm-256color", {}, rows, columns, error)) << error;
    LeaveOnlyLongMoves(check.Caps);
    ResizeCheck(check, rows, columns);
    ASSERT_EQ(Expand(check.Caps.CursorAddress, 2, check.Window.OriginRow + 3, check.Window.OriginColumn + 5).Length,
              INT_MAX)
        << "the move must be too long for the cache";
    ASSERT_EQ(check.Window.OriginRow, 7);
    ASSERT_EQ(check.Window.OriginColumn, 20);
}

} // namespace

TEST(PlannerWithoutTheCache, APageOfScatteredCellsLandsInsideTheCentredPage)
{
    PresenterCheck check;
    StartCentred(check, 40, 120);
    if (HasFatalFailure()) return;
    PageCells page{};
    for (int cell = 0; cell < TextRows * TextColumns; ++cell) {
        page[static_cast<std::size_t>(2 * cell)] = ' ';
        page[static_cast<std::size_t>(2 * cell + 1)] = 0x07;
    }
    EXPECT_EQ(PresentAndCompare(check, {page.data(), false, 0, 0}), "");
    // Cells apart from each other, none at a row's start: each needs a move of its own.
    for (const auto& [row, column] : {std::pair{0, 7}, {3, 41}, {12, 1}, {12, 79}, {24, 33}, {24, 78}}) {
        page[static_cast<std::size_t>(row * 2 * TextColumns + 2 * column)] = 'X';
        page[static_cast<std::size_t>(row * 2 * TextColumns + 2 * column + 1)] = 0x1E;
    }
    EXPECT_EQ(PresentAndCompare(check, {page.data(), true, 10, 40}), "");
    EXPECT_NE(check.Sent.find("\x1b[8;28H"), std::string::npos) << "page row 0 column 7, 1-based in the window";
}

TEST(PlannerWithoutTheCache, ShowsEveryPageExactlyInACentredPage)
{
    for (unsigned seed = 1; seed <= 6; ++seed) {
        PresenterCheck check;
        StartCentred(check, 40, 120);
        if (HasFatalFailure()) return;
        std::mt19937 random(seed);
        const Chooser choose = [&random](int count) {
            return static_cast<int>(std::uniform_int_distribution<int>(0, count - 1)(random));
        };
        Scenario scenario;
        for (int step = 0; step < 150; ++step) {
            const std::string wrong = RunStep(check, scenario, choose);
            ASSERT_TRUE(wrong.empty()) << "seed " << seed << ", step " << step << ", " << wrong;
        }
    }
}
