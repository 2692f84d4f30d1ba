/*
 * Answers two questions the colour library asks about a viewer that it holds only as an untyped
 * pointer, by casting the pointer back and copying plain fields.
 */
#include "viewer/wiring/outline_hooks.h"

#include "surface/colour/colour_upcalls.h"
#include "viewer/surface_viewer.h"

namespace {

// 1.0 without a viewer or a usable thickness.
float contour_thickness(const void *sv) {
  const auto *v = static_cast<const PLIV_SurfaceViewer *>(sv);
  // The test is "greater than 0", so a thickness of 0, below 0 or NaN gives 1.0 as well.
  return v != nullptr && v->ContThick > 0.0f ? v->ContThick : 1.0f;
}

bool selection_segment(const void *sv, double P0[3], double P1[3]) {
  const auto *v = static_cast<const PLIV_SurfaceViewer *>(sv);
  if (v == nullptr) return false;
  for (int k = 0; k < 3; ++k) {
    P0[k] = v->Pick0[k];
    P1[k] = v->Pick1[k];
  }
  return true;
}

}  // namespace

void PLIV_install_outline_hooks(void) {
  // Starting from the current table keeps the upcalls set by other installers.
  PLIV_ColourUpcalls u = PLIV_colour_upcalls();
  u.outline.contour_thickness = contour_thickness;
  u.outline.selection_segment = selection_segment;
  PLIV_install_colour_upcalls(u);
}
