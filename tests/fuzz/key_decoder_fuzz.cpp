// The terminal input decoder over any byte stream, arriving in chunks with
// any time between them, as the terminal host's wait delivers it. Whatever
// comes in, only valid keys and mouse events come out, each call takes
// bounded work, and an expiry always leaves the decoder between inputs.
#include "fuzz_support.h"

#include "platform/terminal/key_decoder.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace {

void CheckValid(const DecodedInputs& out)
{
    FUZZ_CHECK(out.Count <= out.Items.size());
    for (const TerminalInput& input : out) {
        switch (input.Kind) {
        case TerminalInputKind::Key:
            // A character, or an extended key's scan code: exactly one of them.
            FUZZ_CHECK((input.Char != 0) != (input.Scan != 0));
            break;
        case TerminalInputKind::Mouse:
            FUZZ_CHECK(input.Column >= 1 && input.Row >= 1);
            FUZZ_CHECK(input.Action <= MouseAction::WheelDown);
            FUZZ_CHECK(input.Button <= NoMouseButton);
            if (input.Action == MouseAction::WheelUp || input.Action == MouseAction::WheelDown)
                FUZZ_CHECK(input.Button == NoMouseButton);
            break;
        case TerminalInputKind::Break:
        case TerminalInputKind::Suspend: break;
        default: FUZZ_CHECK(false && "an input of no known kind");
        }
    }
}

void CheckPendingState(const KeyDecoder& decoder)
{
    const bool between = decoder.State == KeyDecoderState::Ground;
    FUZZ_CHECK(between == !KeyDecoderDeadline(decoder).has_value());
    if (decoder.State == KeyDecoderState::Sequence || decoder.State == KeyDecoderState::X10Mouse)
        FUZZ_CHECK(decoder.ParameterLength <= decoder.Parameters.size());
    if (decoder.State == KeyDecoderState::Utf8) FUZZ_CHECK(decoder.Utf8.Remaining >= 1 && decoder.Utf8.Remaining <= 3);
}

// Past the deadline, an expiry leaves nothing pending.
void ExpireAt(KeyDecoder& decoder, std::int64_t now)
{
    const std::optional<std::int64_t> deadline = KeyDecoderDeadline(decoder);
    const KeyDecoderState before = decoder.State;
    const DecodedInputs out = ExpireKeyDecoder(decoder, now);
    CheckValid(out);
    if (deadline && now >= *deadline) {
        FUZZ_CHECK(decoder.State == KeyDecoderState::Ground);
        FUZZ_CHECK(!KeyDecoderDeadline(decoder));
    } else {
        // Too early: nothing happens.
        FUZZ_CHECK(out.Count == 0);
        FUZZ_CHECK(decoder.State == before);
    }
}

// After everything, the decoder must read plain keys plainly again.
void CheckCleanAfterwards(KeyDecoder& decoder, std::int64_t now)
{
    now += 1000;
    ExpireAt(decoder, now);
    const DecodedInputs letter = FeedKeyDecoder(decoder, 'x', now);
    FUZZ_CHECK(letter.Count == 1 && letter.Items[0].Kind == TerminalInputKind::Key && letter.Items[0].Char == 'x');
    DecodedInputs up;
    for (std::uint8_t byte : {std::uint8_t{27}, std::uint8_t{'['}, std::uint8_t{'A'}}) {
        up = FeedKeyDecoder(decoder, byte, now);
        if (byte != 'A') FUZZ_CHECK(up.Count == 0);
    }
    FUZZ_CHECK(up.Count == 1 && up.Items[0].Kind == TerminalInputKind::Key && up.Items[0].Scan == 72);
    FUZZ_CHECK(decoder.State == KeyDecoderState::Ground);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The bytes come from the front of the input, the timing from its back.
    FuzzedDataProvider input(data, size);
    KeyDecoder decoder;
    ResetKeyDecoder(decoder);
    std::int64_t now = input.ConsumeIntegral<std::int32_t>();
    while (input.remaining_bytes() > 0) {
        // One read's worth of bytes, all with the same arrival time.
        const std::size_t chunk = input.ConsumeIntegralInRange<std::size_t>(1, 32);
        for (std::uint8_t byte : input.ConsumeBytes<std::uint8_t>(chunk)) {
            const DecodedInputs out = FeedKeyDecoder(decoder, byte, now);
            CheckValid(out);
            CheckPendingState(decoder);
        }
        // The wait: it wakes at the deadline unless more bytes come first.
        const std::int64_t step = input.ConsumeIntegralInRange<std::int64_t>(0, 80);
        const bool bytesFirst = input.ConsumeBool();
        const std::optional<std::int64_t> deadline = KeyDecoderDeadline(decoder);
        if (deadline && !bytesFirst && *deadline <= now + step)
            ExpireAt(decoder, *deadline);
        else if (input.ConsumeBool())
            ExpireAt(decoder, now); // an early wake-up, as from a signal
        now += step;
        CheckPendingState(decoder);
    }
    CheckCleanAfterwards(decoder, now);
    return 0;
}
