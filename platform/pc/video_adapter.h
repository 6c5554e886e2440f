// The virtual display adapter behind the BIOS video service: which adapter
// the machine has, its mode, and the hardware cursor. The presenters read it.
#pragma once

#include <cstdint>

enum class DisplayAdapter : std::uint8_t {
    Vga,        // colour, mode 3, answers the EGA/VGA calls
    OldColour,  // colour, mode 3, answers none of them (retrace waits)
    Ega,        // colour, mode 3, answers the EGA's calls but not the VGA's
    Monochrome, // mode 7
};

struct VideoState {
    DisplayAdapter Adapter;
    std::uint8_t Mode;         // 3 or 7
    std::uint8_t CursorColumn; // 0-based
    std::uint8_t CursorRow;    // 0-based
    std::uint8_t CursorStart;  // scan lines
    std::uint8_t CursorEnd;
};

constexpr int TextColumns = 80;
constexpr int TextRows = 25;
constexpr int TextPageBytes = TextColumns * TextRows * 2;

// Fills a text page's 2000 cells with one character in one attribute.
void FillTextPage(std::uint8_t* page, std::uint8_t ch, std::uint8_t attribute);

// Resets the adapter to power-on state: text mode, cursor at the top left.
void ResetVideoAdapter(DisplayAdapter adapter);
const VideoState& CurrentVideoState();
// The visible text page: 80x25 cells of character and attribute.
const std::uint8_t* VisibleTextPage();
// A hidden cursor: start line above end line, or the "off" bit set.
bool CursorHidden();
void SetCursorPosition(std::uint8_t column, std::uint8_t row);

// The BIOS video service, interrupt 10h.
void VideoService(struct RegisterSet& r);
