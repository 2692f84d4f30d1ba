// Touch-ups of the skull surfaces: for every node, rays along a direction
// (radial for the outer skull, toward the outer skull for the inner skull)
// from the node and from points halfway to each first neighbour look for
// edges of the edge mask, and the per-ray edge distances are combined into
// one proposed move per node.  Proposals are zero-filled float arrays of one
// entry per node (mm along the direction; negative: against it), owned by
// the caller.
#pragma once

#include "surface/objects/surface_object.h"
#include "surface/skullstrip/skull_strip_options.h"

// Point 0 = node n, point j = node + frac (neighbour j - node), for the
// node's first neighbours in order, into hood (3 (1 + N_Neighb[n]) floats).
// 0; -1 after a message without neighbour lists or for frac outside [0, 1].
int PLIV_GetNodeHood(const PLIV_SurfaceObject *SO, int n, float frac, float *hood);

// Outer skull: the farthest bright edge along each ray from the centre,
// combined by the median over the rays (or the node's own ray when
// `centre_priority` and it found one).  Sets Opt->depth_out = limit + 1.
// *N_touch: non-zero entries.  Null after a message without an edge mask
// or neighbour lists, or without memory.
float *PLIV_Suggest_Touchup_PushOuterSkull(PLIV_SurfaceObject *SO, PLIV_GENERIC_PROG_OPTIONS_STRUCT *Opt, float limit,
                                           int *N_touch, int centre_priority);

// Inner skull: along the direction toward Opt->skull_outer_xyz, the nearest
// usable edge up and the median edge down; the move that brings the node
// nearer its target distance Opt->Stop[n] from Opt->brain_hull_xyz wins.
// Nodes without a target (negative Stop) move up and take that as target;
// then every Stop becomes its neighbours' median.  Sets Opt->depth_out =
// limit + 1.  Null after a message without an edge mask, the two
// coordinate lists, neighbour lists or memory.
float *PLIV_Suggest_Touchup_PushInnerSkull(PLIV_SurfaceObject *SO, PLIV_GENERIC_PROG_OPTIONS_STRUCT *Opt, float limit,
                                           int *N_touch);
