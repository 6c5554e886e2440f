/*
 * Pages through the article buffer until Esc without touching the file, so a loader must have
 * filled ArticleLines first. ViewArticle holds the scroll state, a top line that stays between 1
 * and LastTopLine. MoveFor turns a key into a new top line or a refusal, and the page is repainted
 * only when that line changes, while the indicator is rewritten on every pass.
 */
#include "app/article_viewer.h"

#include "app/article_loader.h"
#include "app/feedback.h"
#include "app/key_reader.h"
#include "platform/pc/console.h"
#include "platform/pc/ibm_colours.h"
#include "toolkit/screen_writing.h"

#include <string_view>

namespace {

// Rows 1-24 hold the page, its text from column 6; row 25 the legend and
// the position indicator.
constexpr std::uint8_t PageLeft = 1, PageTop = 1, PageRight = 80;
constexpr std::string_view TextIndent = "     ";
constexpr std::uint8_t StatusRow = 25;
constexpr std::uint8_t LegendColumn = 1;
constexpr std::uint8_t IndicatorColumn = 73;

// " ↑-Up  ↓-Down  PgUp ..." in code page 437: 24 and 25 are the arrows.
constexpr std::string_view KeyLegend = " \x18-Up  \x19-Down  PgUp  PgDn  Home-Top  End-Bottom  Esc-Return to menu ";
// Ends the legend at column 68, clear of the indicator, which takes columns 73 to 79.
static_assert(KeyLegend.size() == 68);

// The three texts below are seven characters wide, so each one fully covers the one before.
struct Indicator {
    std::string_view Text;
    std::uint8_t Fore, Back;
};
constexpr Indicator AtBegin{" Begin ", White, Green};
constexpr Indicator AtEnd{"  End  ", White, Red};
constexpr Indicator InBetween{" More  ", Yellow, Black};

// 665 lines give 642. The 25 lines a short article is filled up to give 2, which keeps the begin
// and the end apart as two positions.
std::int16_t LastTopLine() { return static_cast<std::int16_t>(ArticleLineCount - (PageRows - 1)); }

void ShowIndicator(std::int16_t topLine)
{
    const Indicator& indicator = topLine == 1 ? AtBegin : topLine == LastTopLine() ? AtEnd : InBetween;
    ShowText(IndicatorColumn, StatusRow, indicator.Fore, indicator.Back, indicator.Text);
}

// The new top line for a key, or the current one when the move is refused
// (Refused set) or the key means nothing here.
std::int16_t MoveFor(KeyCode key, std::int16_t top, bool& refused)
{
    const std::int16_t last = LastTopLine();
    refused = false;
    switch (key) {
    case KeyUp:
        if (top > 1) return static_cast<std::int16_t>(top - 1);
        break;
    case KeyDown:
        if (top < last) return static_cast<std::int16_t>(top + 1);
        break;
    case KeyPgUp:
        if (top > 1) return static_cast<std::int16_t>(top - PageStep < 1 ? 1 : top - PageStep);
        break;
    case KeyPgDn:
        if (top < last) return static_cast<std::int16_t>(top + PageStep > last ? last : top + PageStep);
        break;
    case KeyHome:
        if (top != 1) return 1;
        break;
    case KeyEnd:
        if (top != last) return last;
        break;
    // Returns before the refusal below, so a key without a meaning here, or no key at all, causes
    // no beep.
    default: return top;
    }
    refused = true;
    return top;
}

} // namespace

void DrawArticlePage(std::int16_t top)
{
    BlankArea(PageLeft, PageTop, PageRight, static_cast<std::uint8_t>(PageTop + PageRows - 1), Black, Black);
    for (std::int16_t row = 1; row <= PageRows; ++row) {
        FixedString<80> text(TextIndent);
        text.Append(ArticleLines[top + row - 1].View());
        ShowText(PageLeft, static_cast<std::uint8_t>(PageTop + row - 1), Cyan, Black, text.View());
    }
}

void ViewArticle()
{
    ClearScreen();
    std::int16_t topLine = 1;
    DrawArticlePage(topLine);
    ShowText(LegendColumn, StatusRow, White, Brown, KeyLegend);
    do {
        ShowIndicator(topLine);
        LastKey = 0;
        if (KeyWaiting()) ReadKeyCode();
        bool refused = false;
        const std::int16_t moved = MoveFor(LastKey, topLine, refused);
        if (refused) {
            ErrorBeep();
        } else if (moved != topLine) {
            topLine = moved;
            DrawArticlePage(topLine);
        }
    } while (LastKey != KeyEsc);
}
