// A general pick list: a framed box of short texts with a highlight bar,
// hot letters, tags and scrolling. Everything but the list itself comes from
// the PickListSettings record, which callers change field by field.
#pragma once

#include "toolkit/command_keys.h"
#include "toolkit/screen_writing.h"

#include <array>
#include <cstdint>
#include <initializer_list>

// A set of command codes 0-255, one bit each.
struct CommandKeySet {
    std::array<std::uint8_t, 32> Bits{};

    constexpr CommandKeySet() = default;
    constexpr CommandKeySet(std::initializer_list<CommandKey> keys)
    {
        for (CommandKey key : keys)
            Add(key);
    }
    constexpr bool Contains(CommandKey key) const { return (Bits[key >> 3] >> (key & 7)) & 1; }
    constexpr void Add(CommandKey key) { Bits[key >> 3] = static_cast<std::uint8_t>(Bits[key >> 3] | 1 << (key & 7)); }
    constexpr void Remove(CommandKey key)
    {
        Bits[key >> 3] = static_cast<std::uint8_t>(Bits[key >> 3] & ~(1 << (key & 7)));
    }
};
static_assert(sizeof(CommandKeySet) == 32);

// Called with every command read and the highlighted entry; may replace the key.
using PickKeyProc = void (*)(CommandKey& key, std::uint8_t current);

struct PickListSettingsRecord {
    std::uint8_t Column;      // 0: centred; else the frame's left or right column
    std::uint8_t TopRow;      // the frame's top row; 0 means 7
    bool AlignLeft;           // Column is the left column (else the right one)
    std::uint8_t VisibleRows; // entry rows; 0 means 10
    std::uint8_t ItemWidth;   // text field width; 0 means the longest entry + 1
    bool AllowEscape;         // Esc and the right button cancel
    FrameStyle BoxStyle;      // line style of the frame
    std::uint8_t BoxFore;     // frame and arrows
    std::uint8_t BoxBack;     // frame and arrows
    std::uint8_t HotFore;     // hot letter, on NormalBack
    std::uint8_t NormalBack;  // entries and the interior
    std::uint8_t NormalFore;  // entries and the interior
    std::uint8_t BarFore;     // the highlighted entry
    std::uint8_t BarBack;     // the highlighted entry
    char LeftMarker;          // the bar's ends
    char RightMarker;         // the bar's ends
    char TagMark;             // in front of a tagged entry
    bool AllowTagging;        // the tag keys toggle tags
    CommandKeySet EndKeys;    // commands that end the list
    CommandKeySet TagKeys;    // commands that toggle the current entry's tag
    PickKeyProc PickKeyHook;  // called with every command read
};

extern PickListSettingsRecord PickListSettings;

// Results of the last PickFromList.
extern CommandKey PickLastKey;                 // the command that ended it, as the hook left it
extern std::array<std::uint8_t, 256> PickTags; // entries 1-255, non-zero = tagged; index 0 unused
extern std::uint8_t PickChoice;                // the entry highlighted at the end

// The defaults, colour or monochrome by VideoSegment.
void ResetPickListSettings();

// Items: Count (1-255) length-prefixed strings of Capacity (1-254)
// characters each, Capacity + 1 bytes apart; the first is entry 1. Runs until
// an end command or a cancel (which also sets LastKey to 27). A Count of 0
// returns at once with PickChoice and PickLastKey 0, drawing nothing.
void PickFromList(const void* items, std::uint8_t capacity, std::uint8_t count);
