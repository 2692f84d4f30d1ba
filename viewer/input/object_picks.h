// Objects picked by primitive rather than by geometry: the colour id under
// the pointer decoded into a pick result (tracts located on the screen by
// their nearest point or segment), and the search of a bundle's tracts for
// the one nearest a screen point.
#pragma once

#include "surface/tracts/tract_records.h"
#include "viewer/objects/display_objects.h"
#include "viewer/records/colour_ids.h"
#include "viewer/records/pick_result.h"
#include "viewer/surface_viewer.h"

// The tract of bundle (mode 'B': only tract Tmask when it is >= 0; 'N':
// every tract) whose point (only_points) or segment comes nearest the
// screen point scpx (x, y from the top, depth; null: the pick pixel) within
// sqrt(1000) pixels.  A segment counts between -0.2 and 1.2 of its length;
// one whose ends meet on the screen counts as its first point.  *tract,
// *point (the segment's first point), *fraction (along the segment) and
// *dist are -1, -1, -1, -1 on failure and -1, -1, 1, 1000 when nothing is
// near.  False for no bundle or viewer, a bad mode, a mask past the tracts
// or when points cannot be projected (needs the pointer input's
// world_to_screen).
bool PLIV_Bundle_Pick_Intersect(VANDREL_BUNDLE *bundle, char mode, int Tmask, PLIV_SurfaceViewer *sv,
                                const float *scpx, int only_points, int *tract, int *point, float *fraction,
                                float *dist);

// The pick result of colour id colid (4 bytes, red lowest) in sv's list of
// id ranges: PR reset (a new record when null; the caller owns it), its
// object (ado_idcode_str), primitive and index within the range, and for
// tracts the bundle, tract, point, network-wide indices and the picked
// point, for graph links the point or edge (PLIV_LocateGraphLinkPick).
// *range (when given) receives the range.  Without a matching range the
// result names no object.
PLIV_PICK_RESULT *PLIV_WhatWasPicked(PLIV_SurfaceViewer *sv, const unsigned char colid[4],
                                     PLIV_PICK_COLID_RANGE **range, PLIV_PICK_RESULT *PR);

// The object under the pick pixel, filed in SelAdoList: first the graph
// links of the current view state drawn as matrices, whose frame the
// selection line crosses at a cell with an edge or beside the matrix
// (PLIV_WhatWasPicked_FrameSO); else the object of the pick buffer
// (refreshed through the pointer input's refresh_pick_buffer).
// 1 filed, 0 nothing (pixel outside the window, background, an id of no
// object), -1 error.  *hitp (when given) receives the object.
int PLIV_ComputeLineDOsIntersect(PLIV_SurfaceViewer *sv, PLIV_DO *dov, int unused, void **hitp);
