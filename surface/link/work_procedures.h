// The registry of idle-time work procedures of the viewer: one toolkit
// work procedure (PLIV_workproc_callback) runs every registered procedure
// once per idle cycle.  A procedure returns true when it has finished (it
// is not called again) and false to be called again.
//
// No toolkit is started here: the viewer window installs
// PLIV_link_upcalls().workproc_install to hand the callback to its event loop; a
// headless driver calls PLIV_workproc_callback itself while it returns
// false.
#pragma once

typedef bool (*PLIV_WorkProc)(void *data);

// Adds (f, data); "Error PLIV_register_workproc: func=NULL on entry!" for
// a null f.
void PLIV_register_workproc(PLIV_WorkProc f, void *data);
// Runs every live entry once.  True (after releasing the registry) when no
// entry is live any more, false otherwise.
bool PLIV_workproc_callback(void *client_data);
// Removes the entries of (f, data); of f whatever its data.
void PLIV_remove_workproc2(PLIV_WorkProc f, void *data);
void PLIV_remove_workproc(PLIV_WorkProc f);
// The number of entries (finished ones included until the registry empties).
int PLIV_workproc_count(void);
