// Which surfaces the viewer sends to the volume viewer, and in which order:
// left white-matter and pial surfaces, then the right ones, then the rest.
#pragma once

#include "viewer/objects/display_objects.h"

// A new array (caller frees) of the vector indices of the surfaces to
// send: not yet sent, anatomically correct, with a volume parent and not
// excluded by PLIV_DoNotSendStates.  *N_ind gets their number, or -1 when
// there are none and no surface was ever sent.
int *PLIV_FormSOListToSendToORNU(const PLIV_DO *dov, int N_dov, int *N_ind);
