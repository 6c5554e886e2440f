// Asking the terminal which colours it takes: many that show 24-bit colour
// say so only when asked, and an entry such as xterm's own declares eight.
// A direct colour and then a palette colour are set and each read back
// (DECRQSS), and a Device Attributes request closes the question: every
// terminal answers that one, so that one that answers nothing else costs a
// round trip, not a timeout.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// The pen is set back to plain at its end.
constexpr std::string_view ColourQuestion = "\x1b[38;2;1;2;3m\x1bP$qm\x1b\\"
                                            "\x1b[38;5;123m\x1bP$qm\x1b\\"
                                            "\x1b[m\x1b[c";

// The longest answer kept whole; a longer one is still taken in, its rest
// not looked at.
constexpr std::size_t ProbeAnswerCapacity = 64;

struct ProbeReader {
    enum class State : std::uint8_t { Ground, Escape, Csi, Dcs, DcsEscape } At = State::Ground;
    // The bytes of a sequence that may yet turn out to be keys.
    std::array<std::uint8_t, ProbeAnswerCapacity> Held{};
    std::size_t HeldLength = 0;
    int StatusAnswers = 0;    // DECRQSS answers seen
    bool DirectTook = false;  // the first read back the direct colour
    bool IndexedTook = false; // the second read back the palette colour
    bool Finished = false;    // the Device Attributes answer came
};

// What one byte came to: nothing yet, part of an answer, or keys (Released
// bytes, in order, which the key decoder is to have).
struct ProbeStep {
    std::array<std::uint8_t, ProbeAnswerCapacity + 1> Released{};
    std::size_t ReleasedLength = 0;
};

// Takes one byte from the terminal while its answer is awaited.
ProbeStep FeedProbeReader(ProbeReader& reader, std::uint8_t byte);
// The end of the wait: what is held is keys after all.
ProbeStep EndProbeReader(ProbeReader& reader);
