// The virtual mouse driver behind interrupt 33h. The pointer lives in the
// driver's 640x200 space, 8 units to a text cell. The terminal reports where
// its pointer is; the driver moves its own pointer by how far that moved, so
// a program can put the pointer anywhere and still read movement.
#pragma once

#include "platform/pc/host.h"
#include "platform/pc/registers.h"

// Installs the driver: its interrupt vector becomes non-zero.
void InstallMouseDriver();
void RemoveMouseDriver();
bool MouseDriverInstalled();
// A mouse report from the terminal.
void TakeMouseReport(const TerminalInput& report);
// True when the program asked for the mouse's state since the last call:
// only then does the terminal report the mouse.
bool TakeMouseInterest();
// Whether reporting is on; off, the next report only sets where the pointer was.
void MouseReportingChanged(bool on);

// Interrupt 33h: functions 0 (reset), 3 (state), 4 (place), 5 (presses).
void MouseService(RegisterSet& r);
