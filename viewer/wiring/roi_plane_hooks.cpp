/*
 * Gives both repaint hooks one routine, directly for the drawn-ROI opening and through an adapter
 * for the brush strokes.
 */
#include "viewer/wiring/roi_plane_hooks.h"

#include "viewer/graphs/roi_planes.h"
#include "viewer/input/brush_strokes.h"
#include "viewer/objects/display_objects.h"
#include "viewer/rois/drawn_roi_opening.h"

namespace {

// The vector and its count are read at each call, so later additions are covered.
bool paint_common_vector(PLIV_SurfaceObject *SO) { return PLIV_Paint_SO_ROIplanes_w(SO, PLIVg_DOv, PLIVg_N_DOv); }

}  // namespace

void PLIV_install_roi_plane_hooks(void) {
  const PLIV_DrawnROIOpeningHooks opening = {PLIV_Paint_SO_ROIplanes_w};
  PLIV_install_drawn_roi_opening_hooks(opening);
  PLIV_BrushStrokeHooks strokes = PLIV_brush_stroke_hooks();
  strokes.paint_roi_planes = paint_common_vector;
  PLIV_install_brush_strokes(strokes);
}
