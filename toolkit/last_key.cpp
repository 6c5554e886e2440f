/*
 * Defines the shared key code, starting at 0 so no loop leaves early.
 */
#include "toolkit/last_key.h"

KeyCode LastKey = 0;
