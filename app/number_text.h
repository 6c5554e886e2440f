// Numbers as text.
#pragma once

#include "platform/pc/fixed_string.h"

#include <cstdint>

// Decimal, no spaces or leading zeros, a minus sign when negative.
String255 NumberToText(std::int32_t value);
