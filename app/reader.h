// The reader's start and end: every service started in its order, and the
// terminal given back as the user had it.
#pragma once

#include "platform/pc/host.h"

// Runs the whole program: start-up, title screen, selection loop, shut-down.
[[noreturn]] void RunReader(const HostOptions& options = {});
// The start-up before the title screen: every service in its order, the
// cursor hidden, the screen cleared to black.
void StartServices(const HostOptions& options = {});
// Light grey on black, the cursor back, the screen cleared; exit code 0.
[[noreturn]] void ShutDown();
