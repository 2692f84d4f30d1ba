// Opening a drawn-ROI file in the viewer: the ROIs of a ".zarl.roi" or
// ".1D.roi" file are read for display, registered in the common object
// vector and their parent surface's ROI planes repainted; then every
// visible viewer is asked for a redraw through the command engine.  Also
// the registry services the readers use for display (duplicates,
// replacement, adoptive parents).
#pragma once

#include "runtime/upcall_scope.h"
#include "surface/objects/drawn_rois.h"
#include "viewer/surface_viewer.h"

// What opening needs of the ROI planes.  Headless: no plane is repainted
// (not a failure).
typedef struct {
  // Repaints the ROI colour planes of SO from the drawn ROIs of dov; false
  // on failure.
  bool (*paint_roi_planes)(PLIV_SurfaceObject *SO, PLIV_DO *dov, int N_dov);
} PLIV_DrawnROIOpeningHooks;
// Installs the hooks (copied); a null hook puts back
// the headless one.
void PLIV_install_drawn_roi_opening_hooks(const PLIV_DrawnROIOpeningHooks &hooks);
const PLIV_DrawnROIOpeningHooks &PLIV_drawn_roi_opening_hooks(void);  // the record in force
using PLIV_DrawnROIOpeningHooksScope =
    ORNU_UpcallScope<PLIV_DrawnROIOpeningHooks, PLIV_drawn_roi_opening_hooks, PLIV_install_drawn_roi_opening_hooks>;

// Opens filename in viewer sv (null: the first viewer, or no viewer).
// ".zarl.roi": ROIs of the file's parents; a registered ROI of the same
// identifier is replaced after the duplicate rule; parentless ROIs are
// adopted (see PLIV_ROI_AdoptiveParent).  ".1D.roi": ROIs on the surface
// in focus, or its local domain parent when it is a patch.  Any other
// name, or a read that fails, is reported (logged, with a pop-up) and
// nothing is registered.  After registration the draw-ROI window gets its
// current ROI (the first registered ROI when it had none), the ROI planes
// of that ROI's parent are repainted and "Redisplay_AllVisible" runs in
// the engine.  Returns nothing; reports every failure.
void PLIV_OpenDrawnROI(const char *filename, PLIV_SurfaceViewer *sv);

// The identifier of the surface that adopts a parentless ROI of side
// code side (0 or -1 any) while reading for viewer sv (null: the first
// viewer): the local domain parent of the surface in focus when its side
// matches; else for sides 1-3 the largest local domain parent of that
// side; else the focus surface's local domain parent; else the largest
// local domain parent of any side; null when there is none.
const char *PLIV_ROI_AdoptiveParent(PLIV_SurfaceViewer *sv, int side);

// Installs the registry services of drawn-ROI reading (registered test,
// deletion of a registered ROI, adoptive parent for the viewer being read
// for) in the surface library's upcall table.
void PLIV_install_drawn_roi_open_hooks(void);
