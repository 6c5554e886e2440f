/*
 * Runs a list box on the text screen: PickFromList lays out the frame, draws the entries and reads
 * commands until one ends the list. A command passes through the caller's hook, is tested against
 * the end keys and the tag keys, and otherwise goes to ActOnKey, which moves the bar or the view.
 * The state of the running call is kept in file-level variables shared by the drawing and moving
 * routines, so a hook that started a second list would overwrite the first. Results are copied out
 * after the loop.
 */
#include "toolkit/pick_list.h"

#include "platform/pc/fixed_string.h"
#include "platform/pc/ibm_colours.h"
#include "platform/pc/machine_memory.h"
#include "toolkit/cursor_control.h"
#include "toolkit/last_key.h"

namespace {

constexpr CommandKey EnterKey = 13;
constexpr CommandKey EscKey = 27;
constexpr CommandKey SpaceKey = 32;

void LeaveKeyAlone(CommandKey&, std::uint8_t) {}

// clang-format off
constexpr PickListSettingsRecord ColourDefaults = {
    .Column       = 0,
    .TopRow       = 0,
    .AlignLeft    = true,
    .VisibleRows  = 0,
    .ItemWidth    = 0,
    .AllowEscape  = true,
    .BoxStyle     = SingleLines,
    .BoxFore      = Yellow,
    .BoxBack      = Blue,
    .HotFore      = White,
    .NormalBack   = Blue,
    .NormalFore   = LightGray,
    .BarFore      = White,
    .BarBack      = Red,
    .LeftMarker   = '\x10', // triangle pointing right
    .RightMarker  = '\x11', // triangle pointing left
    .TagMark      = '\xFB', // check mark
    .AllowTagging = true,
    .EndKeys      = {EnterKey, MouseLeftButton},
    .TagKeys      = {SpaceKey},
    .PickKeyHook  = LeaveKeyAlone,
};
// clang-format on

constexpr PickListSettingsRecord MonochromeDefaults = [] {
    PickListSettingsRecord settings = ColourDefaults;
    settings.BoxFore = White;
    settings.BoxBack = Black;
    settings.NormalBack = Black;
    settings.BarBack = Black;
    return settings;
}();

} // namespace

PickListSettingsRecord PickListSettings = ColourDefaults;
CommandKey PickLastKey = 0;
std::array<std::uint8_t, 256> PickTags{};
std::uint8_t PickChoice = 0;

namespace {

// The layout: a frame column each side of the entry rows; a row is the bar's
// left end, the tag mark and a space in front of the field, one cell after it.
constexpr std::uint8_t ScreenColumns = 80;
constexpr std::uint8_t DefaultTopRow = 7;
constexpr std::uint8_t DefaultVisibleRows = 10;
constexpr std::uint8_t FieldLead = 3;                  // cells of a row before the field
// With a field of 12 cells the frame is 18 wide: 3 cells in front, the field, the bar's right end
// and two frame columns.
constexpr std::uint8_t FrameExtra = FieldLead + 1 + 2; // frame width beyond the field
constexpr std::size_t FetchLength = 80;                // entries are cut to this for showing

constexpr char UpArrow = '\x18';
constexpr char DownArrow = '\x19';

using ItemText = FixedString<FetchLength>;
using RowString = FixedString<255>;

// The list of the running call.
const std::uint8_t* Items = nullptr;
std::uint8_t ItemSize = 1;
std::uint8_t Count = 0;

// The box and the view of the running call.
std::uint8_t Left, Right, Top, Bottom;
std::uint8_t Width;
std::uint8_t VisibleRows;
// Entry on the first row of the box. The view runs to FirstShown + VisibleRows - 1 and has to
// contain Current whenever the bar is drawn.
std::uint8_t FirstShown;
std::uint8_t Current;
std::array<std::uint8_t, 256> Tags;
bool Scrollable;
bool Done;
CommandKey Key;

// ---------------------------------------------------------------------------
// Text routines

ItemText FetchItem(std::uint8_t i)
{
    // Entries count from 1 and start with their length byte, so with a capacity of 20 entry 3
    // begins 42 bytes into the list.
    const std::uint8_t* item = Items + static_cast<std::size_t>(ItemSize) * (i - 1);
    ItemText text;
    text.Assign(std::string_view(reinterpret_cast<const char*>(item + 1), item[0]));
    return text;
}

// 1-based position of the first capital A-Z, or 0 when there is none: "eXit" gives 2.
std::uint8_t HotLetterPos(const ItemText& text)
{
    for (std::uint8_t p = 1; p <= text.Size(); ++p)
        if (text[p - 1] >= 'A' && text[p - 1] <= 'Z') return p;
    return 0;
}

// An entry without a capital yields a null character, which matches no letter key, so
// JumpToHotLetter passes over it.
char HotLetter(const ItemText& text)
{
    const std::uint8_t p = HotLetterPos(text);
    return p == 0 ? '\0' : static_cast<char>(text[p - 1]);
}

// Cuts or pads to exactly n characters: "Open" at 6 gets two fill characters, at 3 it becomes
// "Ope".
RowString FitToLength(std::string_view text, std::uint8_t n, char fill)
{
    RowString fitted(text.substr(0, n));
    while (fitted.Size() < n)
        fitted.Append(fill);
    return fitted;
}

// ---------------------------------------------------------------------------
// Layout and drawing

std::uint8_t MeasureItems()
{
    std::uint8_t longest = 0;
    // The counter is an int because a byte could not get past a Count of 255 and the loop would
    // not end.
    for (int i = 1; i <= Count; ++i) {
        const std::uint8_t length = FetchItem(static_cast<std::uint8_t>(i)).Length;
        if (length > longest) longest = length;
    }
    return static_cast<std::uint8_t>(longest + 1);
}

void LayoutList()
{
    const PickListSettingsRecord& settings = PickListSettings;
    Width = settings.ItemWidth != 0 ? settings.ItemWidth : MeasureItems();
    const std::uint8_t frameWidth = static_cast<std::uint8_t>(Width + FrameExtra);

    VisibleRows = settings.VisibleRows != 0 ? settings.VisibleRows : DefaultVisibleRows;
    if (VisibleRows > Count) VisibleRows = Count;

    if (settings.Column == 0) {
        Left = static_cast<std::uint8_t>(static_cast<std::uint8_t>(ScreenColumns - frameWidth) / 2);
        Right = static_cast<std::uint8_t>(Left + frameWidth - 1);
    } else if (settings.AlignLeft) {
        Left = settings.Column;
        Right = static_cast<std::uint8_t>(Left + frameWidth - 1);
    } else {
        Right = settings.Column;
        Left = static_cast<std::uint8_t>(Right - (frameWidth - 1));
    }

    Top = settings.TopRow != 0 ? settings.TopRow : DefaultTopRow;
    // A box too tall for the screen is cut at the bottom row.
    if (Top + VisibleRows + 1 > ScreenRows) {
        // With 25 screen rows, a top row of 20 and 10 entry rows, the frame ends at row 25 and 4
        // entry rows remain, 21 to 24.
        Bottom = ScreenRows;
        VisibleRows = static_cast<std::uint8_t>(Bottom - Top - 1);
    } else {
        Bottom = static_cast<std::uint8_t>(Top + VisibleRows + 1);
    }
    // Has to come after the cut above, which can turn a list that would have fitted into one that
    // scrolls.
    Scrollable = VisibleRows < Count;
}

void DrawListBox()
{
    const PickListSettingsRecord& settings = PickListSettings;
    DrawFrame(Left, Top, Right, Bottom, settings.BoxFore, settings.BoxBack, settings.BoxStyle);
    BlankArea(static_cast<std::uint8_t>(Left + 1), static_cast<std::uint8_t>(Top + 1),
              static_cast<std::uint8_t>(Right - 1), static_cast<std::uint8_t>(Bottom - 1), settings.NormalFore,
              settings.NormalBack);
}

// Paints the whole row, so it also removes a bar or an old entry there. The caller has to pass an
// entry inside the view, since the row is counted from FirstShown.
void DrawItem(std::uint8_t i, bool highlighted)
{
    const PickListSettingsRecord& settings = PickListSettings;
    const std::uint8_t y = static_cast<std::uint8_t>(Top + 1 + (i - FirstShown));
    const std::uint8_t x = static_cast<std::uint8_t>(Left + 1);
    const ItemText item = FetchItem(i);

    RowString row;
    row.Append(highlighted ? settings.LeftMarker : ' ');
    row.Append(Tags[i] != 0 ? settings.TagMark : ' ');
    row.Append(' ');
    row.Append(FitToLength(item.View(), Width, ' ').View());
    row.Append(highlighted ? settings.RightMarker : ' ');
    if (highlighted) {
        ShowText(x, y, settings.BarFore, settings.BarBack, row.View());
        return;
    }
    ShowText(x, y, settings.NormalFore, settings.NormalBack, row.View());
    // A capital beyond a narrow field would land on the frame: it stays unshown.
    const std::uint8_t p = HotLetterPos(item);
    // The letter is painted over the plain row; position 1 falls on column Left + 4, where the
    // field starts. A highlighted entry has returned above and keeps the bar's colours.
    if (p > 0 && p <= Width)
        ShowText(static_cast<std::uint8_t>(Left + FieldLead + p), y, settings.HotFore, settings.NormalBack,
                 item.View().substr(p - 1, 1));
}

// Where nothing more lies in a direction, the frame's line is drawn again to erase an arrow left
// from an earlier view.
void DrawScrollArrows()
{
    if (!Scrollable) return;
    const PickListSettingsRecord& settings = PickListSettings;
    const std::uint8_t upY = static_cast<std::uint8_t>(Top + 1);
    const std::uint8_t downY = static_cast<std::uint8_t>(Bottom - 1);
    if (FirstShown > 1)
        ShowText(Right, upY, settings.BoxFore, settings.BoxBack, std::string_view(&UpArrow, 1));
    else
        DrawVerticalLine(Right, upY, upY, settings.BoxFore, settings.BoxBack, settings.BoxStyle);
    if (FirstShown + VisibleRows - 1 < Count)
        ShowText(Right, downY, settings.BoxFore, settings.BoxBack, std::string_view(&DownArrow, 1));
    else
        DrawVerticalLine(Right, downY, downY, settings.BoxFore, settings.BoxBack, settings.BoxStyle);
}

void RedrawList()
{
    for (int i = FirstShown; i <= FirstShown + VisibleRows - 1; ++i)
        DrawItem(static_cast<std::uint8_t>(i), false);
    DrawItem(Current, true);
    DrawScrollArrows();
}

// ---------------------------------------------------------------------------
// Moving the bar

bool OnScreen(std::uint8_t i) { return FirstShown <= i && i <= FirstShown + VisibleRows - 1; }

// The view that puts entry I on the first row, or the last full view.
std::uint8_t ViewStartingAt(std::uint8_t i)
{
    // Of 25 entries with 10 rows, entry 20 would leave empty rows below it, so the view starts at
    // 16; entry 12 starts at 12.
    return static_cast<std::uint8_t>(i + VisibleRows - 1 > Count ? Count - (VisibleRows - 1) : i);
}

// Moves the bar within the view: the old entry loses it, the new one gets it.
void MoveBarTo(std::uint8_t i)
{
    DrawItem(Current, false);
    Current = i;
    DrawItem(Current, true);
}

// Searches forward from the entry after the bar and wraps past the last one, so pressing a letter
// again walks through the entries that share it. Back at the start, no other entry matches and
// nothing is redrawn.
void JumpToHotLetter(char letter)
{
    std::uint8_t k = Current;
    for (;;) {
        k = k == Count ? 1 : static_cast<std::uint8_t>(k + 1);
        if (k == Current) return;
        if (HotLetter(FetchItem(k)) == letter) break;
    }
    if (OnScreen(k)) {
        MoveBarTo(k);
        return;
    }
    Current = k;
    FirstShown = ViewStartingAt(k);
    RedrawList();
}

// The bar wraps from the last entry to the first for the keyboard command alone, and just when the
// whole list is visible; the mouse command stops at the end. StepUp mirrors this.
void StepDown(CommandKey key)
{
    DrawItem(Current, false);
    if (Current < Count)
        ++Current;
    else if (!Scrollable && key == CommandDown)
        Current = 1;
    if (Current > FirstShown + VisibleRows - 1) {
        ++FirstShown;
        RedrawList();
    } else {
        DrawItem(Current, true);
    }
}

void StepUp(CommandKey key)
{
    DrawItem(Current, false);
    if (Current > 1)
        --Current;
    else if (!Scrollable && key == CommandUp)
        Current = Count;
    if (Current < FirstShown) {
        --FirstShown;
        RedrawList();
    } else {
        DrawItem(Current, true);
    }
}

void PageUp()
{
    if (!Scrollable) {
        if (Current > 1) MoveBarTo(1);
        return;
    }
    if (Current > VisibleRows) {
        Current = static_cast<std::uint8_t>(Current - VisibleRows);
        FirstShown = FirstShown > VisibleRows ? static_cast<std::uint8_t>(FirstShown - VisibleRows) : 1;
    } else {
        Current = 1;
        FirstShown = 1;
    }
    RedrawList();
}

void PageDown()
{
    if (!Scrollable) {
        if (Current < Count) MoveBarTo(Count);
        return;
    }
    if (Current + VisibleRows > Count) {
        Current = Count;
        FirstShown = static_cast<std::uint8_t>(Count - (VisibleRows - 1));
    } else {
        // With 25 entries, 10 rows and the bar on 5, the first page down gives entry 15 and a view
        // from 11. The second gives entry 25 and a view from 16, as one from 21 would run past the
        // end.
        Current = static_cast<std::uint8_t>(Current + VisibleRows);
        // Never past the last full view.
        FirstShown = FirstShown + VisibleRows + (VisibleRows - 1) > Count
                         ? static_cast<std::uint8_t>(Count - (VisibleRows - 1))
                         : static_cast<std::uint8_t>(FirstShown + VisibleRows);
    }
    RedrawList();
}

void ActOnKey(CommandKey key)
{
    if (key >= 'a' && key <= 'z') key = static_cast<CommandKey>(key - 'a' + 'A');
    switch (key) {
    case EscKey:
    case MouseRightButton:
        // Reached only if the key is not in EndKeys, which PickFromList tests first; there it
        // would end the list without setting LastKey.
        if (PickListSettings.AllowEscape) {
            LastKey = EscKey;
            Done = true;
        }
        break;
    case MouseDown:
    case CommandDown: StepDown(key); break;
    case MouseUp:
    case CommandUp: StepUp(key); break;
    case CommandHome:
        if (Current != 1) {
            Current = 1;
            FirstShown = 1;
            RedrawList();
        }
        break;
    case CommandEnd:
        if (Current != Count) {
            Current = Count;
            FirstShown = static_cast<std::uint8_t>(Count - (VisibleRows - 1));
            RedrawList();
        }
        break;
    case CommandPgUp: PageUp(); break;
    case CommandPgDn: PageDown(); break;
    default:
        if (key >= 'A' && key <= 'Z') JumpToHotLetter(static_cast<char>(key));
        break;
    }
}

void ResetListState()
{
    Tags.fill(0);
    FirstShown = 1;
    Current = 1;
}

} // namespace

void ResetPickListSettings()
{
    // InitScreenWriting has to run first, since it sets VideoSegment to the value compared here.
    PickListSettings = VideoSegment == ColourTextSegment ? ColourDefaults : MonochromeDefaults;
}

void PickFromList(const void* items, std::uint8_t capacity, std::uint8_t count)
{
    // The list is not copied as a whole but read again whenever a row is drawn, so the caller's
    // array must stay valid until this returns.
    Items = static_cast<const std::uint8_t*>(items);
    ItemSize = static_cast<std::uint8_t>(capacity + 1);
    Count = count;
    ResetListState();
    if (Count == 0) {
        // Nothing to choose from: no box, and no key is read.
        PickLastKey = 0;
        PickTags = Tags;
        PickChoice = 0;
        return;
    }

    LayoutList();
    DrawListBox();
    RedrawList();
    Done = false;
    while (!Done) {
        Key = ReadCommandKey();
        // The hook may put another command in Key, or 0 to cancel it. From here on the replaced
        // value counts, also for PickLastKey.
        PickListSettings.PickKeyHook(Key, Current);
        // End keys are tested first, so a command that is also a tag key ends the list and toggles
        // nothing.
        if (PickListSettings.EndKeys.Contains(Key)) {
            Done = true;
        } else if (Key == 0) {
            // switched off by the hook
        } else if (PickListSettings.TagKeys.Contains(Key) && PickListSettings.AllowTagging) {
            Tags[Current] = Tags[Current] == 0 ? 1 : 0;
            DrawItem(Current, true);
        } else {
            ActOnKey(Key);
        }
    }
    // PickChoice is set on a cancel as well, so the caller has to look at PickLastKey to tell a
    // cancel from a choice.
    PickLastKey = Key;
    PickTags = Tags;
    PickChoice = Current;
}
