// Whether the volume viewer can follow any of the objects shown: a surface
// with both a local domain parent and a volume parent, a volume, a tract, a
// mask, a CIFTI domain, or a graph link drawn in 3-D (variant "G3D").
#pragma once

#include "viewer/objects/display_objects.h"

// True at the first object of dov[0..N_dov-1] that can be linked; false
// when none can (also for a null or empty list).
bool PLIV_CanTalkToOrnu(const PLIV_DO *dov, int N_dov);
