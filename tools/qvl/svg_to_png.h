// An SVG picture made into a PNG file by whichever outside converter is there.
#pragma once

#include <string>

// The PNG of Svg through rsvg-convert or ImageMagick, written to Path.
// Throws CommandFailure when no converter is there or none succeeds.
void WritePng(const std::string& svg, const std::string& path);
