// Volume preparation, the first step of skull stripping: the anatomical
// volume of the options record becomes float voxel values, four intensity
// levels (t2, t, tm, t98), the brain's centre of gravity and radius and the
// brain volume; on request the brightest voxels are zeroed and a convex
// hull of the skin is built as a limit for the skull.
#pragma once

#include "surface/objects/surface_object.h"
#include "surface/skullstrip/skull_strip_options.h"

// Fills Opt->n_vox, fvec (new, owned by the record), norm_centre, and when
// asked for by their settings t2, t, tm, t98 (t2 < 0), cog (a coordinate
// below -8999), radius (< 0), tm (< 0), killed_voxels (kill_high).  When
// *hullp is non-null on entry it is replaced by a new convex-hull surface of
// the skin (owned by the caller) or by null when none can be built; with
// *hullp null no hull is made.  Returns the brain volume in mm^3 (voxels
// brighter than t times the voxel volume); -1 or 0 after a message:
// a volume with other than one sub-brick, fewer than 3 slices on an axis,
// no brain-like intensity range (98th percentile 0, or t2 >= t98), or no
// memory.  The fields written before a failure keep their new values.
float PLIV_LoadPrepInVol(PLIV_GENERIC_PROG_OPTIONS_STRUCT *Opt, PLIV_SurfaceObject **hullp);
