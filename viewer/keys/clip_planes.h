// The interactive clipping planes: six planes a x + b y + c z + d = 0 that
// the keys and the scroll wheel select, switch, flip, tilt about two axes
// and move along their normal.  Every change of a plane goes through
// PLIV_ClipPlane_Tilt, which hands the plane's equation on to the engine
// ("SetClip", through PLIV_SetObjectClip) so the renderer applies it.
// Plane k (0..5) is shown to the user as plane k + 1.
//
//   PLIV_ClipPlane_Tilt(0, 2, 0, 0, 0, 0, 0);      // select plane 3
//   PLIV_ClipPlane_Tilt(0, -1, 0, 0, 5, 0, 0);     // tilt it by 5 degrees
//   PLIV_ClipPlane_Tilt(0, -1, 0, 0, 0, 0, 2.5f);  // move it by 2.5
#pragma once

#include "surface/objects/surface_object.h"
#include "viewer/surface_viewer.h"
#include "viewer/view/clip_plane_state.h"

// Changes one plane and hands it on: reset (all planes to their starting
// orientation, plane 1 selected and on), selection of planeIndex (>= 0,
// at most the plane count, which adds a plane), toggle of planeIndex, flip
// of the selected plane, or tilt by dX, dY degrees and move by dOffset of
// the selected plane when it is on.  The first call measures the scene box
// and sets the scroll step to its largest extent / 40.
void PLIV_ClipPlane_Tilt(int flip, int planeIndex, int toggle, int reset, float dXRotation, float dYRotation,
                         float dOffset);
// The starting angles and coefficients of the six planes; planes 2 to the
// count are handed on switched off.
void PLIV_ClipPlane_Reset(void);
// xmin, xmax, ymin, ymax, zmin, zmax of the registered surfaces shown, from
// their dimensions within +-500; -100..100 for an axis with none.
void PLIV_ClipPlane_ObjectBox(float box[6]);
// 1 when any of the first plane-count planes is on.
int PLIV_ClipPlane_Activate(void);
// Whether clipping-plane tracing is on at the given level or above
// (ClipPlaneVerbose with ClipPlaneVerbosity >= level).
bool PLIV_ClipPlane_Traces(int level);
// Enters or leaves clipping-plane mode for the viewer (six planes made and
// labelled "1" to "6" on the first entry; the plane file of the state read
// when set).  *active receives the plane that is lit.  1.
int PLIV_ClipPlane_Mode(PLIV_SurfaceViewer *sv, int *active);
// The routine under its other name (toggleClippingPlaneMode): the widget to
// refresh is the viewer's own drawing area, so it is not passed.
inline int toggleClippingPlaneMode(PLIV_SurfaceViewer *sv, int *active) { return PLIV_ClipPlane_Mode(sv, active); }

// The four corners of a square lying in plane (a, b, c, d) and centred on
// its point nearest the origin, half size from the registered surfaces
// (100 when none), in the order P+S(u-v), P+S(u+v), P+S(-u+v), P-S(u+v).
// False (corners untouched) for a zero normal.
bool PLIV_ClipPlane_SquareCorners(const float eq[4], float corners[12]);
// Moves square k to the selected plane's equation with d replaced by 1 - d.
int PLIV_ClipPlane_UpdateSquare(int k);
// The colours of square k, lit (the plane's own colour channels 1, the
// rest 0) or dimmed (0.4 and 0.1), and nothing else.
void PLIV_ClipPlane_ColourSquare(int k, int lit);
// Lighting and dimming square k in the viewer of the clipping planes (see
// PLIV_ClipPlane_Viewer): when the square exists, its controller takes the
// current colour plane of the viewer's focus object, and that plane is
// given the map "ngray20" (not when dimming right after the mode was
// entered; "Failed in PLIV_SwitchColPlaneCmap" ends the call); then the
// lit or dimmed colours.  A focus object without a current colour plane
// has no map to switch; the focus object stays what it was.  Darken dims
// every plane below the plane count but active.
void PLIV_ClipPlane_Lighten(int k);
void PLIV_ClipPlane_DarkenSquare(int k);
void PLIV_ClipPlane_Darken(int active);
// The viewer the clipping planes act in: the first with a drawing area,
// else the first viewer; null without viewers.
PLIV_SurfaceViewer *PLIV_ClipPlane_Viewer(void);
// Shows or hides square k (when it was made).
void PLIV_ClipPlane_ShowSquare(int k, int show);
// Makes the axis object (once); 1.
int PLIV_ClipPlane_Axis(PLIV_SurfaceViewer *sv);

// Queues "SetClip" for a text "LABEL: a, b, c, d" (two numbers: 0, 0, c,
// d; none: delete the plane) of the given type (1 screen, 2 all objects).
// Reports a missing or long label; one or three numbers ring the bell.  No
// text prints the plane report.  The text is changed in place: once the
// label is read it holds only what followed the ':'.
void PLIV_SetScreenClip(char *text, PLIV_SurfaceViewer *sv, int type);
void PLIV_SetObjectClip(char *text, PLIV_SurfaceViewer *sv);
