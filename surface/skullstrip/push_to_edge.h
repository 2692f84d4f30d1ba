// The push-to-edge touch-up of a fitted brain surface: nodes whose outer
// side stays bright up to a marked edge of the edge mask are proposed a
// push one step beyond that edge, and the proposals are applied along the
// node normals.
#pragma once

#include "surface/objects/surface_object.h"
#include "surface/skullstrip/skull_strip_options.h"

// Proposals (zero-filled, one per node, mm along the normal; caller frees)
// with the number of non-zero entries in *N_troub.  Null after a message
// without an edge mask (Opt->emask) or when memory runs out (*N_troub then
// untouched).
float *PLIV_Suggest_Touchup_PushEdge(PLIV_SurfaceObject *SO, PLIV_GENERIC_PROG_OPTIONS_STRUCT *Opt, int *N_troub);

// Applies the proposals: each node moves by min(shift, limit) along its unit
// normal; with `aggressive` 0 only where most of the neighbourhood wants to
// move, by the neighbourhood mean.  Normals are not rebuilt.  `cs` (link
// settings) is not used.  Returns the number of nodes that had a proposal
// (0 when none, or when the proposal failed).
struct PLIV_COMM_STRUCT;
int PLIV_PushToEdge(PLIV_SurfaceObject *SO, PLIV_GENERIC_PROG_OPTIONS_STRUCT *Opt, float limit, PLIV_COMM_STRUCT *cs,
                    int aggressive);
