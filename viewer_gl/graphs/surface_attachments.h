// What is drawn with a surface in its own drawing pass: the contours of its
// current colour plane, its ROIs (plain ones, drawn ones being drawn, the
// outlines of finished ones) and the node-based spheres, segments and
// markup objects registered on its nodes.
#pragma once

#include "surface/objects/surface_object.h"
#include "viewer/objects/display_objects.h"
#include "viewer/surface_viewer.h"

// The contours of the surface's current colour plane (in modes 2 and 3, or
// with the threshold outline on), lit lines in each contour's fill colour
// and the viewer's contour thickness (doubled, without depth test, in line
// polygon mode).  False after a message for a related dataset without a
// plane on the surface.
bool PLIV_Draw_SO_Dset_Contours(PLIV_SurfaceObject *SO, PLIV_SurfaceViewer *sv);
// The ROIs of the object vector related to the surface, in emissive
// colours.  Indices of plain ROIs are checked against the surface (nodes,
// edges, faces) and those outside it skipped.  False after "NULL
// ROIstrokeList." for a drawn ROI without stroke list (later ones are not
// drawn).
bool PLIV_Draw_SO_ROI(PLIV_SurfaceObject *SO, PLIV_DO *dov, int N_do, PLIV_SurfaceViewer *sv);
// The node-based spheres (kind 13) and segments and vectors (7, 9, 10,
// 11) of the surface.  Failures are reported and skipped: true.
bool PLIV_Draw_SO_NBSP(PLIV_SurfaceObject *SO, PLIV_DO *dov, int N_do, PLIV_SurfaceViewer *sv);
bool PLIV_Draw_SO_NBV(PLIV_SurfaceObject *SO, PLIV_DO *dov, int N_do, PLIV_SurfaceViewer *sv);

// The markup objects bound to the surface (kind 19, "bond" surface,
// parent this surface).  Failures are reported and skipped: true.
bool PLIV_Draw_SO_NIDO(PLIV_SurfaceObject *SO, PLIV_DO *dov, int N_do, PLIV_SurfaceViewer *sv);

// All of the above in the mesh drawing's order, reporting failures.
void PLIV_DrawSurfaceAttachments(PLIV_SurfaceObject *SO, PLIV_SurfaceViewer *sv);
