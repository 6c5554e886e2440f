// The parts of the PC's memory and I/O space that the toolkit uses directly:
// the text buffers, the interrupt vector table and the display status port.
#pragma once

#include <cstdint>

constexpr std::uint16_t ColourTextSegment = 0xB800;
constexpr std::uint16_t MonoTextSegment = 0xB000;
constexpr std::uint16_t VectorTableSegment = 0x0000;
constexpr std::uint16_t DisplayStatusPort = 0x3DA;
constexpr unsigned SegmentSize = 0x10000;

// The 64 KiB that Segment addresses. Any 16-bit offset lands inside, so a
// store through a wrapped or out-of-page offset is written like any other.
// The two text segments and the vector table are real; any other segment is
// scratch memory whose content nobody sees.
std::uint8_t* SegmentBytes(std::uint16_t segment);

// Reads an I/O port. Only the display status port answers; others read FFh.
std::uint8_t ReadPort(std::uint16_t port);

// Interrupts are a no-op here: there are no interrupt handlers to hold off.
inline void DisableInterrupts() {}
inline void EnableInterrupts() {}
