// Passes that move a skull surface: the outer-skull push (pull back toward
// the centre, smooth, then push each node out to the farthest bright edge
// of the edge mask), the inner-skull push (start from the brain hull and
// move toward the outer skull to the nearest usable edge) and the push of
// every node onto the convex hull of the surface along its normal.
// The pass counters of the two skull pushes live for the whole process.
#pragma once

#include "surface/objects/surface_object.h"
#include "surface/skullstrip/skull_strip_options.h"

struct PLIV_COMM_STRUCT;

// One outer-skull pass of N; moves SO in place (normals rebuilt) and writes
// each node's distance from the centre into Opt->Stop (N_Node entries,
// required).  Returns the number of nodes proposed a move (0 when none,
// which leaves the pass counter as it was, or on failure).
int PLIV_PushToOuterSkull(PLIV_SurfaceObject *SO, PLIV_GENERIC_PROG_OPTIONS_STRUCT *Opt, PLIV_COMM_STRUCT *cs,
                          int N_passes, float max_shift);

// One inner-skull pass (the first starts from Opt->brain_hull_xyz, clears
// Stop to -1 and ends with the hull push).  0; -1 after "Need Brain Hull and
// Skull_Outer".
int PLIV_PushToInnerSkull(PLIV_SurfaceObject *SO, PLIV_GENERIC_PROG_OPTIONS_STRUCT *Opt, PLIV_COMM_STRUCT *cs,
                          float max_shift);

// Moves the nodes onto the convex hull of the surface (signed distance along
// the node normal, at most 4 mm outward per iteration) for up to `N_iter`
// iterations with smoothing in between; stops early when no node moves more
// than 0.1 mm.  Failures print a message and leave SO as far as it got.
void PLIV_Push_Nodes_To_Hull(PLIV_SurfaceObject *SO, PLIV_GENERIC_PROG_OPTIONS_STRUCT *Opt, PLIV_COMM_STRUCT *cs,
                             int N_iter);

// Sets both pass counters back to 0 (a new skull strip in the same process).
void PLIV_ResetSkullPushCounters(void);
