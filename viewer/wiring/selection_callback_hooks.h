// The node-selection callbacks of the common callback list, as the colour
// planes' selection code and the selection commands reach them.
#pragma once

// Installs the callback list's answers for the surface library's selection
// callbacks (controller, selected datum, id code, the k-th callback of the
// common list, its parents, its pending state).
void PLIV_install_selection_callback_hooks(void);

// Runs, in list order, every callback of the common list that watches node
// selections (event 1), is active and pending, with refresh on, ado as the
// selected object and do-all off.  Nothing while the common fields hold
// click callbacks back.  For an object that is not a surface nothing runs:
// each such callback gets the warning "Click callback %s disabled on
// graphs".  False after "Failed to execute callback" (the walk ends there);
// true otherwise, also without a list.
bool PLIV_RunPendingClickCallbacks(void *ado);
