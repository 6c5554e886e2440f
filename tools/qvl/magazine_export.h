// qvl export: the issues present as a static web site or as an EPUB book,
// every article as the reader loads it.
#pragma once

#include "tools/qvl/command_line.h"

#include <ostream>

// Operands: html DIR, or epub FILE; options --force, --quiet, --issue (epub).
int ExportCommand(const ParsedArguments& arguments, std::ostream& out);
