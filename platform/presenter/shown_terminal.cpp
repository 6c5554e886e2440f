/*
 * Clears the flags only: old cells may stay, since Valid is false.
 */
#include "platform/presenter/shown_terminal.h"

void ForgetShownTerminal(ShownTerminal& shown)
{
    shown.Valid = false;
    shown.PenKnown = false;
    shown.At.Known = false;
    shown.RegionTop = shown.RegionBottom = RegionUnknown;
    shown.Visibility = -1;
}
