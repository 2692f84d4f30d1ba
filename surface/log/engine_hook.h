// The way from this library to the viewer command engine, which lives in
// the viewer library above it.  The viewer installs its engine in
// PLIV_log_upcalls().engine at start-up; until then a command list is run as
// the engine runs it when no viewer exists: nothing is shown.
#pragma once

#include "surface/log/lists.h"

// Runs *list through PLIV_log_upcalls().engine (by default
// PLIV_run_engine_without_viewer).
bool PLIV_run_engine(DList **list);

// What the engine does with no viewer: releases each element from the
// head, destroys the emptied list, clears *list and returns true (false,
// with a message, for a null list or a list that cannot be emptied).
bool PLIV_run_engine_without_viewer(DList **list);
