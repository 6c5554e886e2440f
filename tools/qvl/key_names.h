// Keys named on qvl's command line, as the PC's keyboard would have typed them.
#pragma once

#include "platform/batch/batch_host.h"

#include <string_view>
#include <vector>

// Keys separated by spaces: single characters, or names in any case (Enter,
// Esc, Space, Tab, Up, Down, Left, Right, PgUp, PgDn, Home, End, F1-F12).
// Throws UsageError for anything else.
std::vector<BatchKey> ParseKeyNames(std::string_view names);
