// The PC speaker and the delay.
#pragma once

#include <cstdint>

// Sounds Hertz until ToneOff; 18 Hz or less is ignored.
void ToneOn(unsigned hertz);
void ToneOff();
// Waits Ms milliseconds. The screen is brought up to date first; keys typed
// meanwhile stay queued.
void WaitMilliseconds(unsigned ms);
