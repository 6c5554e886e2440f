#include "platform/terminal/terminal_probe.h"

#include <algorithm>

namespace {

constexpr std::uint8_t Escape = 27;

void Release(ProbeReader& reader, ProbeStep& step)
{
    for (std::size_t i = 0; i < reader.HeldLength; ++i)
        step.Released[step.ReleasedLength++] = reader.Held[i];
    reader.HeldLength = 0;
    reader.At = ProbeReader::State::Ground;
}

void Hold(ProbeReader& reader, std::uint8_t byte)
{
    if (reader.HeldLength < reader.Held.size()) reader.Held[reader.HeldLength++] = byte;
}

bool Holds(const ProbeReader& reader, std::string_view text)
{
    const std::string_view held(reinterpret_cast<const char*>(reader.Held.data()), reader.HeldLength);
    return held.find(text) != std::string_view::npos;
}

// ESC P 1 $ r, the pen as the terminal keeps it, m, ESC backslash. A terminal
// without direct colour keeps the nearest palette colour instead; one that
// does not know the request answers 0 $ r.
void TakeStatusAnswer(ProbeReader& reader)
{
    const bool valid = Holds(reader, "1$r");
    const int answer = ++reader.StatusAnswers;
    if (!valid) return;
    if (answer == 1) reader.DirectTook = Holds(reader, "1:2:3") || Holds(reader, "1;2;3");
    if (answer == 2) reader.IndexedTook = Holds(reader, "5:123") || Holds(reader, "5;123");
}

} // namespace

ProbeStep FeedProbeReader(ProbeReader& reader, std::uint8_t byte)
{
    using State = ProbeReader::State;
    ProbeStep step;
    switch (reader.At) {
    case State::Ground:
        if (byte == Escape) {
            Hold(reader, byte);
            reader.At = State::Escape;
        } else {
            step.Released[step.ReleasedLength++] = byte;
        }
        break;
    case State::Escape:
        Hold(reader, byte);
        if (byte == 'P')
            reader.At = State::Dcs;
        else if (byte == '[')
            reader.At = State::Csi;
        else
            Release(reader, step);
        break;
    case State::Csi:
        Hold(reader, byte);
        // Only ESC [ ? ... c is an answer; a key's sequence goes on as keys.
        if (byte >= 0x30 && byte <= 0x3F && (reader.HeldLength > 3 || byte == '?')) break;
        if (byte == 'c' && reader.HeldLength > 3) {
            reader.HeldLength = 0;
            reader.At = State::Ground;
            reader.Finished = true;
            break;
        }
        Release(reader, step);
        break;
    case State::Dcs:
        if (byte == Escape) {
            reader.At = State::DcsEscape;
            break;
        }
        Hold(reader, byte);
        break;
    case State::DcsEscape:
        if (byte == '\\') {
            TakeStatusAnswer(reader);
            reader.HeldLength = 0;
            reader.At = State::Ground;
            break;
        }
        Hold(reader, Escape);
        Hold(reader, byte);
        reader.At = State::Dcs;
        break;
    }
    return step;
}

ProbeStep EndProbeReader(ProbeReader& reader)
{
    // An answer cut short goes to the key decoder as it began, so that the
    // decoder knows its rest for a control string's, and drops it.
    ProbeStep step;
    if (reader.At == ProbeReader::State::DcsEscape) Hold(reader, Escape);
    Release(reader, step);
    return step;
}
