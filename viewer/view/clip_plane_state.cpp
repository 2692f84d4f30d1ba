/*
 * Holds one clipping-plane state, filled on first request and then edited by callers through the
 * returned pointer. A reset refills it in place, so pointers already handed out stay valid.
 */
#include "viewer/view/clip_plane_state.h"

#include <cstdlib>

namespace {

PLIV_ClipPlaneState g_state;
bool g_ready = false;

void start_values(PLIV_ClipPlaneState &s) {
  // Must come before the assignment below, which nulls the pointer and would leak the name.
  std::free(s.clippingPlaneFile);
  s = PLIV_ClipPlaneState{};
  s.justEnteredClippingPlaneMode = 1;
  s.tilt_inc = s.scroll_inc = 1.0f;
  s.previousSquaresShown = 1;
  s.clipPlanesActive = 1;
  for (int k = 0; k < PLIV_N_CLIP_PLANES; ++k) {
    s.planeActive[k] = 1;
    s.xRotation[k] = s.x_axis_rotations[k] = PLIV_ClipPlaneStartX[k];
    s.yRotation[k] = s.y_axis_rotations[k] = PLIV_ClipPlaneStartY[k];
    s.planeC[k] = 1;
    s.planeD[k] = k < 3 ? 0.0f : 50.0f;
  }
  s.planeA[2] = 1;
  s.planeB[1] = -1;
}

}  // namespace

PLIV_ClipPlaneState *PLIV_clip_planes(void) {
  if (!g_ready) {
    start_values(g_state);
    g_ready = true;
  }
  return &g_state;
}

void PLIV_ClipPlane_ResetState(void) { start_values(*PLIV_clip_planes()); }
