// Names for parameterised cases that carry none of their own: the case as
// its PrintTo shows it, with each run of other characters between ASCII
// letters and digits as one underscore. Stable from build to build, and
// readable in a test log.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

inline std::string NameFromText(std::string_view text)
{
    std::string name;
    bool gap = false;
    for (const char c : text) {
        const bool kept = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!kept) {
            gap = !name.empty();
            continue;
        }
        if (gap) name += '_';
        gap = false;
        name += c;
    }
    // A trailing gap stays, so that "search" and "search ''" differ.
    if (gap) name += '_';
    return name.empty() ? "Empty" : name;
}

struct PrintedParamName {
    template <class Case> std::string operator()(const ::testing::TestParamInfo<Case>& info) const
    {
        return NameFromText(::testing::PrintToString(info.param));
    }
};
