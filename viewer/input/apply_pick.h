// Applying the chosen pick of a selection: the pick becomes the picked
// object's last pick, the object comes into the viewer's focus, a short
// report goes to standard output, and viewer engine commands select the
// datum and triangle and move, bind and lock the cross hair (and tell the
// linked programs where it is).  Also the threshold test of voxel values.
#pragma once

#include "surface/objects/surface_object.h"
#include "viewer/records/pick_result.h"
#include "viewer/surface_viewer.h"

// Applies *PRp: 1 applied (the record moved into the object; *PRp null),
// 0 not applied for a reason the object's kind reports, -1 failure (a
// record not yet stored stays the caller's).  Dispatches by the kind of
// the object its ado_idcode_str names: surfaces, volumes, and tracts,
// graph links and masks.  Past the null check the viewer's LastSelIdcode
// becomes a copy of the pick's id code, also when the kind operation fails.
int PLIV_Apply_PR(PLIV_SurfaceViewer *sv, PLIV_PICK_RESULT **PRp);

// The kind operations (called by PLIV_Apply_PR with the named object).
// Surfaces: 0 for a clipping-plane identification square (nothing stored).
int PLIV_Apply_PR_SO(PLIV_SurfaceViewer *sv, PLIV_SurfaceObject *SO, PLIV_PICK_RESULT **PRp);
// Volumes: 0 when the pick's dataset is not loaded (the record is stored).
int PLIV_Apply_PR_VO(PLIV_SurfaceViewer *sv, void *VO, PLIV_PICK_RESULT **PRp);
// Tracts, graph links and masks.
int PLIV_Apply_PR_DO(PLIV_SurfaceViewer *sv, void *ado, PLIV_PICK_RESULT **PRp);

// Whether a voxel value passes a threshold: mode 0 always; 1 val >= T0; 2
// |val| >= T0; 3 outside (T0, T1) strictly; 4 inside [T0, T1]; any other
// mode passes after the warning "Bad thresh mode %d".
bool PLIV_Val_Meets_Thresh(float val, const double *ThreshRange, int ThreshMode);
