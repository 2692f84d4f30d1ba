// Box smoothing of node values over geodesic neighbourhoods: each pass
// replaces every node's values by the plain mean over the node and all
// nodes within a geodesic distance of it (the neighbour table of
// PLIV_FormNeighbOffset, built once per call).
//
//   float *out = PLIV_Offset_GeomSmooth(SO, 2, SO->NodeList, 3, PLIV_ROW_MAJOR,
//                                       nullptr, 5.0f, nullptr);
//   ...  free(out);
#pragma once

#include "surface/mesh/matrix_print.h"
#include "surface/objects/surface_object.h"

struct PLIV_COMM_STRUCT;  // link to a running viewer (viewer link code)

// N_iter (even) passes over fin_orig (N_Node x vpn floats, node after
// node, d_order PLIV_ROW_MAJOR; column-major is refused), the last landing
// in fout_final_user (or a new array the caller frees); fin_orig is never
// changed.  Sums run in single precision in neighbour order; values of
// different positions never mix.  Prints "%s: Smoothing at dist %f took %f
// seconds for %d nodes." per pass.  The viewer link is accepted; nothing is
// sent through it.  Null after a message (null surface, no neighbour lists,
// odd N_iter, vpn < 1, output equal to input, no table for the limit, bad
// order, no memory) and silently for N_iter <= 0.
float *PLIV_Offset_GeomSmooth(PLIV_SurfaceObject *SO, int N_iter, const float *fin_orig, int vpn, int d_order,
                              float *fout_final_user, float OffsetLim, PLIV_COMM_STRUCT *cs);

// Obsolete: prints three warnings and returns null.  Reads no argument.
float *PLIV_Offset_Smooth_dset(PLIV_SurfaceObject *SO, float FWHM, float OffsetLim, int N_iter, void *dset);
