// The title screen: the magazine's name, a picture of a PC, the credits.
#pragma once

#include <array>
#include <cstdint>

constexpr int TitlePictureRows = 14;
constexpr int TitlePictureColumns = 39;
constexpr int TitlePictureLeft = 21; // screen column of place 0
constexpr int TitlePictureTop = 7;   // screen row of row 0

using TitlePictureTable = std::array<std::array<std::uint8_t, TitlePictureColumns>, TitlePictureRows>;
extern const TitlePictureTable TitlePicture;        // code page 437 characters
extern const TitlePictureTable TitlePictureColours; // their ColourAttr bytes

// Draws the screen in full, then returns as soon as a key is waiting,
// leaving the key unread.
void ShowTitleScreen();
