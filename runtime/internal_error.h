#pragma once
// The stop of a broken internal invariant, reached only by a caller's
// programming error (a null or wrong record handed to a routine).

#include "runtime/messages.h"

// Prints "** FATAL ERROR: <message>", pauses one second, prints the routine
// trace and exits with status 1.
[[noreturn]] void ORNU_fatal_stop_internal(const char* fmt, ...) ORNU_PRINTF(1, 2);
