// The drawn ROIs that belong to a surface, and saving them to ROI files.
#pragma once

#include "surface/objects/drawn_rois.h"
#include "surface/objects/surface_object.h"
#include "viewer/objects/display_objects.h"

// The drawn ROIs (kind "ROI_drawn") of the object vector whose parent
// surface id code begins with the surface's (ROI_on) or whose parent is
// related to it (related_to).  A new array of borrowed pointers (the caller
// frees the array, not the ROIs), its length in *N (0 for none); null with
// *N -1 for missing arguments.  Entries of kind "ROI" are skipped with a
// warning each.
PLIV_DrawnROI **PLIV_Find_ROIonSO(PLIV_SurfaceObject *SO, PLIV_DO *dov, int N_dov, int *N);
PLIV_DrawnROI **PLIV_Find_ROIrelatedtoSO(PLIV_SurfaceObject *SO, PLIV_DO *dov, int N_dov, int *N);

// Saves the ROI (extent 1) or every drawn ROI related to the parent surface
// in the process's object vector (extent 2) to a 1-D ROI file, or to a
// markup ROI file in the format code given (1 text, 2 binary).  True on
// success; false after a logged error naming the file or the problem.
bool PLIV_SaveDrawnROI_1D(const char *filename, PLIV_SurfaceObject *SO, PLIV_DrawnROI *DrawnROI, int SaveWhat);
// Saves the ROI (null: the draw-ROI window's current ROI) in the format and
// extent chosen in the draw-ROI window's record (save mode 1 = 1-D, 2 =
// markup; extent 1 = this ROI, 2 = all ROIs of its parent surface; without
// that record markup and all ROIs).  ROIs without nodes are left out with
// a notice.  Errors
// ("No ROI selected.", "No Parent surface found.", "Failed to save ROI to
// disk") are logged and shown where a window exists.
void PLIV_SaveDrawnROI(const char *filename, PLIV_DrawnROI *DrawnROI);
bool SaveDrawnROIZARL(const char *filename, PLIV_SurfaceObject *SO, PLIV_DrawnROI *DrawnROI, int SaveWhat, int Format);
