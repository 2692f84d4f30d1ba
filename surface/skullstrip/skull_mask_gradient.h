// The gradient pass of the skull mask surface: every node above the lowest
// part of the head moves inward along its normal to the sample just before
// the steepest intensity drop, and the surface is then Taubin-smoothed.
#pragma once

#include "surface/objects/surface_object.h"
#include "surface/skullstrip/skull_strip_options.h"

struct PLIV_COMM_STRUCT;

// Options of the skull strip's dataset edits: zero everywhere except the
// fields that mean "not chosen" (-1).
typedef struct {
  int verbose;
  int zero_fill;
  float clip_fraction;  // -1: not chosen
  int smooth_passes;
  int keep_largest;
  int erode_dilate[2];  // -1, -1: not chosen
  int preserve_type;
} PLIV_EditOptions;

// A new blank options record (caller frees it with free); null after a
// critical message when memory runs out.
PLIV_EditOptions *PLIV_BlankOrnuEditOptions(void);

// One gradient pass over SO (node normals required; NodeList is replaced
// and the normals rebuilt).  Nodes at a height of -45 mm or less stay.
// Returns 1; 0 after a message when memory runs out or the settings are
// unusable (no prepared volume, trav_step not positive), the surface then
// unchanged.  With cs, the link's send flag is cleared for the pass when
// Opt->send_skull is 0, every frame of the smoothing goes out (send every
// 1st update) and the moved surface is sent while the flag is set; both
// settings are back to what they were on return.
int PLIV_SkullMask(PLIV_SurfaceObject *SO, PLIV_GENERIC_PROG_OPTIONS_STRUCT *Opt, PLIV_COMM_STRUCT *cs);
