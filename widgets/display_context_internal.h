// What the display-context modules share among themselves (not for callers).
#pragma once

#include "widgets/display_context.h"

// The process-wide overlay table, made once with its entry 0 ("none") from
// the context's first grey colour and pixel.
DC_overlay_table *DC_make_overlay_table(KDX_DC *dc);
// Remembers a new context: the first one of the process, and every one, so
// that all stay reachable for the rest of the process.
void DC_remember_context(KDX_DC *dc);
