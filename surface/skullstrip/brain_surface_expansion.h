// Fitting a closed surface to the brain boundary of a prepared anatomical
// volume: iterations that pull every node toward the mean of its
// neighbours and push it along its normal by an amount set by the
// intensities under and over it, run in passes until the surface settles,
// then touch-up stages (lowered shrink factors of troubled nodes, pushes to
// the edges of the edge mask) each followed by more passes, within an
// iteration budget.
//
//   float V = PLIV_LoadPrepInVol(Opt, &hull);      // prepares Opt->fvec, t2 ... t98
//   ... place SO (with FN and EL) inside the brain, fill Opt->shrink_fac, Opt->Stop
//   if (!PLIV_StretchToFitLeCerveau(SO, Opt, nullptr)) ...
#pragma once

#include "surface/objects/surface_object.h"
#include "surface/skullstrip/skull_strip_options.h"

struct PLIV_COMM_STRUCT;

// Fits SO in place (node coordinates in DICOM mm, normals rebuilt after
// every iteration; SO->NodeList changes identity, so keep no pointer to it).
// Needs SO->FN, SO->EL and NodeNormList, and in Opt the prepared volume
// (fvec, t2, t, tm, t98), depth_in, depth_out, trav_step > 0, n_iter > 0, and
// shrink_fac and Stop arrays of N_Node entries.  Lowers shrink_fac of
// troubled nodes; with node_debug >= 0 writes "dbg_<node>.1D" in the
// current directory (refused when that file exists).  cs: link settings to
// a running viewer, or null (nothing is sent).  Returns 1 when the fit ends
// (also when the user passes or asks to save; PLIV_StretchStopRequested then
// tells which), 0 after a message for bad settings or no memory.
int PLIV_StretchToFitLeCerveau(PLIV_SurfaceObject *SO, PLIV_GENERIC_PROG_OPTIONS_STRUCT *Opt, PLIV_COMM_STRUCT *cs);

// Releases and recomputes the node and triangle normals of SO and their
// drawing copies (and points the drawing view of the nodes at NodeList),
// silencing the notice about nodes in no triangle.
void PLIV_SkullStripRebuildNormals(PLIV_SurfaceObject *SO);
