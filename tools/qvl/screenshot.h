// qvl screenshot: the reader run on the headless virtual PC with a list of
// keys, and its 80x25 screen drawn as text, SVG or PNG.
#pragma once

#include "tools/qvl/command_line.h"
#include "tools/qvl/key_names.h"
#include "tools/qvl/screen_picture.h"

#include <ostream>
#include <vector>

// Runs the reader from its start with Keys and takes the screen when it waits
// for the key after the last. Throws CommandFailure when it ends before that.
ScreenCells CaptureReaderScreen(const std::vector<BatchKey>& keys);

// Options --keys, -o/--output, --format.
int ScreenshotCommand(const ParsedArguments& arguments, std::ostream& out);
