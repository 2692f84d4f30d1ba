// Touch-ups of a brain surface fitted by the expansion: proposals of
// outward growth for nodes that stopped short of the brain boundary
// (judged from the intensities along their normals), the freezing of nodes
// whose outer side is brighter than their inner side, and the repositioning
// of the troubled nodes.  Proposals are zero-filled float arrays of one
// entry per node, millimetres along the node normal (0: no move), owned by
// the caller.
#pragma once

#include "surface/objects/surface_object.h"
#include "surface/skullstrip/skull_strip_options.h"

// Proposals for every node; *N_troub gets the number of non-zero entries.
// Sets Opt->Stop[n] = -1 for nodes it freezes (Opt->Stop must hold N_Node
// entries).  New array (caller frees) or null with *N_troub 0 after a
// message (no memory, missing normals or Stop array).
float *PLIV_Suggest_Touchup(PLIV_SurfaceObject *SO, PLIV_GENERIC_PROG_OPTIONS_STRUCT *Opt, int *N_troub);

// The gradient form of the proposals, kept for its callers: it warns that
// the mesh is too coarse for it and returns null (*N_troub untouched).
float *PLIV_Suggest_Touchup_Grad(PLIV_SurfaceObject *SO, PLIV_GENERIC_PROG_OPTIONS_STRUCT *Opt, int *N_troub);

// Applies PLIV_Suggest_Touchup: unfrozen nodes move by min(shift, limit)
// along their unit normals, nodes in the lower zone (less than 10 mm above
// the centre) by the mean of their neighbourhood's proposals.  Normals are
// not rebuilt.  1 when done (also with nothing to do), 0 when the proposal
// failed.
int PLIV_Reposition_Touchup(PLIV_SurfaceObject *SO, PLIV_GENERIC_PROG_OPTIONS_STRUCT *Opt, float limit);

// Moves node n by min(shift, limit) along its unit normal (a zero normal
// leaves it); returns the distance moved.  Shared by the touch-ups.
float PLIV_MoveNodeAlongNormal(PLIV_SurfaceObject *SO, int n, float shift, float limit);

// The species scale of brain normalisation for a skull-strip species code
// (0 human 1, 1 monkey and 2 marmoset 2, 3 rat 8).
float PLIV_SkullStripSpeciesScale(int species);
