// Set-up of a viewer for the objects it is to show, and small services: its light for a surface whose normals
// point inwards, its pointer mode (normal, ROI drawing, acting on one
// mask) and the report of the clipping planes of the common fields.
#pragma once

#include <cstdio>

#include "surface/loading/surface_list_file.h"
#include "surface/objects/surface_object.h"
#include "viewer/surface_viewer.h"

// Update flags of PLIV_SetupSVforDOs (0 means all four).
enum PLIV_SetupUpdates {
  PLIV_UPDATE_ROTA_CENTER = 4,
  PLIV_UPDATE_VIEW_POINT = 8,
  PLIV_UPDATE_EYE_AXIS = 16,
  PLIV_UPDATE_STD_VIEW = 32
};
// Prepares sv to show the objects of dov: its group (the .spec file's
// first, else "ANY"), the view states of the .spec file's objects, the
// first state from the current one (or the first good one) that holds
// surfaces, graph links, tracts, masks, volumes or domain objects becomes
// current, its surfaces and then every other object of dov are registered
// with sv (the first member takes the focus), and per update flag the
// standard view, rotation centre, view point and eye axis follow; the
// focus surface's group and light are adopted, the world axis reset and an
// unset field of view made automatic; with a new view point the next
// drawing loads the camera of the home view (NewGeom).  True when sv is
// ready; false after the error of the failing step (what was done before
// it stays).
bool PLIV_SetupSVforDOs(const PLIV_SurfSpecFile *spec, const PLIV_DO *dov, int N_dov, PLIV_SurfaceViewer *sv,
                        int update_flags);

// Turns light 0 (negating its x and z) when it lights SO from the wrong
// side: with lit_for set and of the sign opposite to SO's normal direction
// (lit_for is negated too), or with lit_for 0 for a surface whose normals
// point inwards (or are unknown, for SureFit, BrainVoyager, OpenDX and OBJ
// files; lit_for stays 0 and each call turns the light again).  The new
// position goes to GL through the light hook.  False for null arguments.
bool PLIV_SetViewerLightsForSO(PLIV_SurfaceViewer *sv, const PLIV_SurfaceObject *SO);
// Mode 0: normal pointer.  Mode 1: ROI drawing on (value non-null and
// pointing at a non-zero int; MouseMode 0) unless already on, or off.
// Mode 2: value the identifier text of a mask to act on (MouseMode 2; the
// previous mask gets the new selection text), or null to leave that mode.
// False for a null viewer or another mode ("Not ready for %d").
bool PLIV_SetMouseMode(PLIV_SurfaceViewer *sv, int mode, const void *value);
// Fits the viewer's world axis to the objects registered in it (the
// current view's rotation centre and dimension scale).  A viewer without
// an axis gets the axis routine's "NULL Ax!" error (printed and logged) and
// nothing else; nothing for a null viewer or one without view states.
void PLIV_SV_WorldAxisStandard(PLIV_SurfaceViewer *sv, const PLIV_DO *dov, int N_dov);
// The clipping planes of cf in use, one line each after their count
// (" NULL cf structure.\n" for null); a new text the caller frees.
char *PLIV_Show_Clip_Planes_Info(const PLIV_CommonFields *cf);
// The same written to out (stderr when null).
void PLIV_Show_Clip_Planes(const PLIV_CommonFields *cf, FILE *out);
