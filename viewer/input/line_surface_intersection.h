// Intersection of a viewer's selection line with the surfaces and masks it
// shows.
// The line runs from the viewer's Pick0 (the pick pixel at window depth 0)
// towards Pick1 (depth 1).  The routines of this family share their result
// codes: -1 error, 0 nothing hit, 1 one pick result filed in the viewer's
// SelAdoList.  Only hits in front of the eye (t >= 0) count: a surface
// that crosses the near plane never wins with a hit behind it.
#pragma once

#include "surface/objects/surface_object.h"
#include "viewer/objects/display_objects.h"
#include "viewer/surface_viewer.h"

// Intersects the line with the triangles of every surface that
// PLIV_VisibleSOs lists for sv (switched to display coordinates for the
// test and back on every path).  The hit with the smallest distance t in
// [0, 1e7) wins; between surfaces at the same distance the first listed
// wins.  The winner's pick result (datum the triangle corner nearest the
// hit, iAltSel[0] the triangle, pick_xyz the point, skip_same_datum the
// flag) is filed with PLIV_Add_To_PickResult_List; *SOhitp (when given)
// receives the surface.  A surface that is not a triangle mesh is skipped
// with a message.  dov is indexed by the viewer's registered indices; when
// it is PLIVg_DOv, indices are checked against PLIVg_N_DOv.
int PLIV_ComputeLineSurfaceIntersect(PLIV_SurfaceViewer *sv, PLIV_DO *dov, int skip_same_datum,
                                     PLIV_SurfaceObject **SOhitp);

// The same search over the shapes of the masks that PLIV_VisibleMDOs lists
// ("surf", "box", "cube", "ball", "sphere" in any letter case; other shapes
// and masks without drawing surface are skipped with a message), tested
// as they are drawn; *MDOhitp receives the mask.
int PLIV_ComputeLineMaskIntersect(PLIV_SurfaceViewer *sv, PLIV_DO *dov, int skip_same_datum, void **MDOhitp);

// The intersection records kept between calls, one per surface (their
// arrays are sized for the surface's triangle count and reused while it
// stays the same).  Releases them all (the viewer's shutdown does); the
// next call makes new ones.
void PLIV_ReleaseLineIntersectRecords(void);
// Releases the record of one surface, if any (installed by the viewer's
// start-up as the release of a surface's viewer records).
void PLIV_ReleaseLineIntersectRecord(const PLIV_SurfaceObject *SO);
// How many records are kept.
int PLIV_KeptLineIntersectRecords(void);
