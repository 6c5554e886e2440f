// Software interrupts: the calling convention the BIOS and the mouse driver use.
#pragma once

#include <cstdint>

struct RegisterSet {
    std::uint16_t AX, BX, CX, DX, BP, SI, DI, DS, ES, Flags;
};

constexpr std::uint8_t HighByte(std::uint16_t word) { return static_cast<std::uint8_t>(word >> 8); }
constexpr std::uint8_t LowByte(std::uint16_t word) { return static_cast<std::uint8_t>(word & 0xFF); }
constexpr std::uint16_t MakeWord(std::uint8_t high, std::uint8_t low)
{
    return static_cast<std::uint16_t>((high << 8) | low);
}
constexpr void SetHighByte(std::uint16_t& word, std::uint8_t value) { word = MakeWord(value, LowByte(word)); }
constexpr void SetLowByte(std::uint16_t& word, std::uint8_t value) { word = MakeWord(HighByte(word), value); }

// Loads the registers from R, issues interrupt Number, stores them all back.
// Interrupts without a service here return with R unchanged.
void SoftwareInterrupt(std::uint8_t number, RegisterSet& r);
