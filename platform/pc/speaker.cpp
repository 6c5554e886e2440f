/*
 * Passes tones to the host and waits against a fixed deadline, so waking early does not shorten a
 * delay.
 */
#include "platform/pc/speaker.h"

#include "platform/pc/host.h"

void ToneOn(unsigned hertz)
{
    if (hertz <= 18) return;
    HostToneOn(hertz);
}

void ToneOff() { HostToneOff(); }

void WaitMilliseconds(unsigned ms)
{
    const std::int64_t deadline = HostNowMs() + ms;
    for (std::int64_t now = HostNowMs(); now < deadline; now = HostNowMs())
        HostWaitForInput(deadline - now);
}
