// Whether the volume viewer can follow any of the objects shown: a surface
// with both a local domain parent and a volume parent, a volume, a tract, a
// mask, a CIFTI domain, or a graph link drawn in 3-D (variant "G3D"); and
// what the viewer forgets when a link closes.
#pragma once

#include "viewer/objects/display_objects.h"

// True at the first object of dov[0..N_dov-1] that can be linked; false
// when none can (also for a null or empty list).
bool PLIV_CanTalkToOrnu(const PLIV_DO *dov, int N_dov);

// Forgets what went over link k, now closed: for link 0 (the volume
// viewer) every surface of the object vector, a mask's own surface too, is
// marked not sent, so the next link gets them again.  Nothing for another
// link.  The link upcalls' link_closed.
void PLIV_forget_link_sends(int k);
