// A length-prefixed string of fixed capacity: one length byte, then Capacity
// character bytes, of which the first Length are the text. The byte layout is
// the one stored lists rely on (a list of titles is read as a block of such
// strings), so the type is standard-layout and exactly Capacity + 1 bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

template <std::size_t Capacity> struct FixedString {
    static_assert(Capacity >= 1 && Capacity <= 255, "the length must fit its byte");

    std::uint8_t Length = 0;
    std::array<char, Capacity> Chars{};

    constexpr FixedString() = default;
    // Text longer than the capacity is cut, as an assignment to a short string cuts.
    constexpr FixedString(std::string_view text) { Assign(text); }

    constexpr void Assign(std::string_view text)
    {
        Length = static_cast<std::uint8_t>(text.size() < Capacity ? text.size() : Capacity);
        for (std::size_t i = 0; i < Length; ++i)
            Chars[i] = text[i];
    }
    // Appends what still fits; the rest is cut.
    constexpr void Append(std::string_view text)
    {
        for (char c : text) {
            if (Length >= Capacity) return;
            Chars[Length++] = c;
        }
    }
    constexpr void Append(char c) { Append(std::string_view(&c, 1)); }
    constexpr void Clear() { Length = 0; }
    constexpr std::string_view View() const { return std::string_view(Chars.data(), Length); }
    constexpr std::size_t Size() const { return Length; }
    constexpr std::uint8_t operator[](std::size_t i) const { return static_cast<std::uint8_t>(Chars[i]); }

    static constexpr std::size_t MaxLength = Capacity;
};

static_assert(sizeof(FixedString<70>) == 71);
static_assert(sizeof(FixedString<255>) == 256);
static_assert(std::is_standard_layout_v<FixedString<70>>);
static_assert(offsetof(FixedString<70>, Chars) == 1);

using String255 = FixedString<255>;
