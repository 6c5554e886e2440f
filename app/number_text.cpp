#include "app/number_text.h"

String255 NumberToText(std::int32_t value)
{
    char digits[12];
    int count = 0;
    // Work in the negative range, which holds every 32-bit value.
    std::int64_t rest = value < 0 ? value : -static_cast<std::int64_t>(value);
    do {
        digits[count++] = static_cast<char>('0' - rest % 10);
        rest /= 10;
    } while (rest != 0);
    String255 text;
    if (value < 0) text.Append('-');
    while (count > 0)
        text.Append(digits[--count]);
    return text;
}
