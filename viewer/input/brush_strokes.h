// Brush strokes: the pointer positions of one drag in ROI drawing mode,
// each with its selection line, kept in the viewer's BS list (head = first
// position) until the release processes them into a change of the drawn
// ROI in creation on the surface in focus.
#pragma once

#include <cstdio>

#include "runtime/upcall_scope.h"
#include "surface/objects/drawn_rois.h"
#include "viewer/surface_viewer.h"

// One pointer position of a stroke.
typedef struct {
  float x, y;             // window position in pixels
  float NearPt[3];        // near point of the selection line (world)
  float FarPt[3];         // far point
  int SurfNode;           // node of the focus surface it reaches, -1 until traced
  int SurfTri;            // triangle of that node, -1 until traced
  unsigned char Interpolated;  // 1 when inserted by the tracing between two positions
} PLIV_BS_DATUM;

// What a stroke needs of the viewer's window and the draw-ROI window.  Each
// member starts with a headless default, which does what its comment says.
typedef struct {
  // Draws a window-coordinate line over the viewer's picture.  Default:
  // none.
  void (*draw_window_line)(PLIV_SurfaceViewer *sv, int x0, int y0, int x1, int y1, int colour);
  // The draw-ROI window's label text (the window keeps it) and ROI value.
  // Default: an automatic label and value 0.
  const char *(*roi_label)(void);
  float (*roi_value)(void);
  // The distance-report mode of the draw-ROI window (2 and 3 report the
  // length of a new path).  Default: 0, no report.
  int (*what_dist)(void);
  // Rebuilds the ROI colour planes of the surface; false on failure.
  // Default: nothing to rebuild (true).
  bool (*paint_roi_planes)(PLIV_SurfaceObject *SO);
  // Refreshes the colour-plane controls after a fill of the ROI whose
  // plane is named.  Default: nothing to refresh.
  void (*refresh_roi_plane)(PLIV_SurfaceObject *SO, const char *ColPlaneName);
} PLIV_BrushStrokeHooks;
// The record in force (never a null member), and its installer (a null
// member takes its default back).
const PLIV_BrushStrokeHooks &PLIV_brush_stroke_hooks(void);
void PLIV_install_brush_strokes(const PLIV_BrushStrokeHooks &hooks);
using PLIV_BrushStrokeHooksScope =
    ORNU_UpcallScope<PLIV_BrushStrokeHooks, PLIV_brush_stroke_hooks, PLIV_install_brush_strokes>;

// Starts a stroke: an empty BS list.  False, after the critical message
// "Brush Stroke not NULL." (pop-up), when one is already there.
bool PLIV_CreateBrushStroke(PLIV_SurfaceViewer *sv);
// Appends a position with its line (window x, y; near and far points) and,
// when show is set, draws the new segment.  False when BS is missing or
// memory runs out (nothing appended).
bool PLIV_AddToBrushStroke(PLIV_SurfaceViewer *sv, int x, int y, const double NP[3], const double FP[3], int show);
// A new zeroed datum with SurfNode and SurfTri -1, or null after "Failed
// to allocate." (critical, pop-up).
PLIV_BS_DATUM *PLIV_CreateBSDatum(void);
// Frees a datum (the BS list's element destructor); null is ignored.
void PLIV_FreeBSDatum(void *datum);
// Draws the stroke's segments (incremental: the last one only); nothing
// for fewer than two positions.
void PLIV_DrawBrushStroke(PLIV_SurfaceViewer *sv, int incremental);
// Destroys BS and its data; BS becomes null.
void PLIV_ClearBrushStroke(PLIV_SurfaceViewer *sv);
// Prints the stroke on out (standard error when null).
void PLIV_ShowBrushStroke(const PLIV_SurfaceViewer *sv, FILE *out);

// Applies the stroke to the drawn ROI in creation on the focus surface (a
// new ROI is made and registered when there is none): action 1 appends
// the traced path at the ROI's tail, 3 closes the path back to its first
// node, 4 fills around the stroke's first node, and 2 is 1 for an open
// path and 4 otherwise.  The change is pushed on the ROI's action stack.
// Returns the ROI the stroke was meant for (also when the change was
// refused with a message), or null when no ROI could be chosen or a stage
// failed before the ROI was changed.  The caller clears the stroke.
PLIV_DrawnROI *PLIV_ProcessBrushStroke(PLIV_SurfaceViewer *sv, int action);
