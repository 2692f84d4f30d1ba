// The viewer records come before the X headers (their macros clash).
#include "viewer_gl/wiring/surface_drawing_wiring.h"

#include "surface/colour/colour_upcalls.h"
#include "surface/geometry/geometry_upcalls.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/objects/object_controller.h"
#include "viewer/surface_viewer.h"
// X and GL after the viewer records.
#include <GL/gl.h>
#include <Xm/Scale.h>

#include "viewer_gl/colour_panel/cmap_panel.h"
#include "viewer_gl/render/render_loop.h"

namespace {

// Draws N points of three floats each as one open line of N-1 segments. With N = 4 the last vertex
// starts at xyz[9], so xyz must hold 12 floats. The width and material stay set in GL afterwards.
void line_strip(const float rgba[4], float width, const float *xyz, int N) {
  if (xyz == nullptr || N <= 0) return;
  glLineWidth(width);
  glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, rgba);
  glBegin(GL_LINE_STRIP);
  for (int i = 0; i < N; ++i) glVertex3fv(xyz + 3 * i);
  glEnd();
}

// The scale's value, kept within the scale's limits.
void set_threshold_scale(PLIV_SurfaceObject *SO, float value) {
  PLIV_X_SurfCont *c = SO != nullptr ? PLIV_ADO_Cont(SO) : nullptr;
  PLIV_CmapPanel *P = c != nullptr ? PLIV_ContCmapPanel(c, false) : nullptr;
  if (P == nullptr || P->ThrScale == nullptr) return;
  int lo = 0, hi = 0;
  XtVaGetValues(P->ThrScale, XmNminimum, &lo, XmNmaximum, &hi, nullptr);
  // The cast drops the fraction before the limits apply: on a scale from 0 to 100, 42.9 sets 42
  // and 250 sets 100.
  int v = static_cast<int>(value);
  if (v < lo) v = lo;
  if (v > hi) v = hi;
  XtVaSetValues(P->ThrScale, XmNvalue, v, nullptr);
}

// Takes an untyped pointer to fit the geometry upcall, so the caller must pass a
// PLIV_SurfaceViewer. A viewer without a GL area is skipped.
void redisplay_viewer(void *sv) {
  auto *v = static_cast<PLIV_SurfaceViewer *>(sv);
  if (v == nullptr || v->X == nullptr || v->X->GLXAREA == nullptr) return;
  // The reset request and the redisplay flag are both set before the handler is called, so that
  // this redraw can see them.
  v->ResetGLStateVariables = 1;
  PLIV_set_redisplay_flag();
  PLIV_handleRedisplay(v->X->GLXAREA);
}

}  // namespace

void PLIV_install_surface_drawing_wiring(void) {
  {
    // Each block reads a record, changes its own members and installs it, leaving the other
    // upcalls in place.
    PLIV_ColourUpcalls u = PLIV_colour_upcalls();
    u.outline.line_strip = line_strip;
    u.outline.set_threshold_scale = set_threshold_scale;
    PLIV_install_colour_upcalls(u);
  }
  {
    PLIV_GeometryUpcalls u = PLIV_geometry_upcalls();
    u.plane_intersection.redisplay = redisplay_viewer;
    PLIV_install_geometry_upcalls(u);
  }
}
