// The show controls of the colour-plane panel: showing only the current
// foreground plane, the bundle and unconnected-node toggles of graphs,
// and choosing the current plane from the switch-dataset list (on a
// surface the twin's matching plane becomes current too).
#pragma once

#include "viewer/controllers/scrolled_list.h"

// Show only the current foreground plane (state 1) or all.  0, silently,
// when the object has no controller or it was never opened; the same
// state is a success that does nothing.  On a surface the twin follows
// ("Don't have contralateral as cur colplane..." when its matching plane
// is not its current one).
int PLIV_ColPlaneShowOneFore_Set(void *ado, unsigned char state);
int PLIV_ColPlaneShowOneFore_Set_one(void *ado, unsigned char state);
// The bundle and unconnected-node flags of a graph dataset's display.
int PLIV_GDSET_ShowBundles(void *ado, unsigned char state);
int PLIV_GDSET_ShowUncon(void *ado, unsigned char state);
// Makes the plane of entry k of list L ado's current plane (an entry
// outside the list chooses nothing and still succeeds); close: withdraw
// the list.  0 for a null object or list.
int PLIV_SelectSwitchColPlane_one(void *ado, PLIV_ScrolledList *L, int k, unsigned char close);
// The same, then the matching plane of a surface's twin becomes the twin's
// current plane ("Failed in contralateralization" when it cannot).
int PLIV_SelectSwitchColPlane(void *ado, PLIV_ScrolledList *L, int k, unsigned char close);
