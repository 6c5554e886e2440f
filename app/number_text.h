// Numbers as text.
#pragma once

#include "platform/fixed_string.h"

#include <cstdint>

// Decimal, no spaces or leading zeros, a minus sign when negative.
String255 NumberToText(std::int32_t value);
