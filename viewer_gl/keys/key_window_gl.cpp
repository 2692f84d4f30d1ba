/*
 * Gives the keyboard commands their access to the window and OpenGL: the local routines redraw
 * viewers, ring the bell, set GL state, run the momentum timer and read the crosshair, and the
 * installer at the end puts them into one hook table. Keys reach them only after that installer
 * has run. The GL state setters bind no context and act on whichever is current, while
 * draw_and_finish binds the viewer's own first. Routines that need a widget quietly do nothing
 * when it is missing.
 */
#include "viewer_gl/keys/key_window_gl.h"

#include <cmath>
#include <cstdio>

#include "viewer/keys/key_handlers.h"
#include "viewer/keys/key_window.h"
#include "viewer_gl/surfaces/crosshair_markers.h"
#include "viewer_gl/render/display_pass.h"
#include "viewer_gl/render/gl_context.h"
#include "viewer_gl/render/gl_windows.h"
#include "viewer_gl/keys/node_graph_window.h"
#include "viewer_gl/keys/oversampled_snapshot.h"
#include "viewer_gl/render/render_loop.h"
#include "viewer_gl/render/screen_coords.h"

// The X headers come after the viewer's (X defines names its records use).
#include <GL/gl.h>
#include <GL/glu.h>
#include <X11/Intrinsic.h>

namespace {

// Null stands for every open viewer. A viewer given explicitly is posted without a look at its
// Open flag.
void post_redisplay(PLIV_SurfaceViewer *sv) {
  if (sv == nullptr) {
    for (int i = 0; PLIVg_SVv != nullptr && i < PLIVg_N_SVv; ++i)
      if (PLIVg_SVv[i].X != nullptr && PLIVg_SVv[i].X->GLXAREA != nullptr && PLIVg_SVv[i].Open)
        PLIV_postRedisplay(PLIVg_SVv[i].X->GLXAREA, nullptr, nullptr);
    return;
  }
  if (sv->X != nullptr && sv->X->GLXAREA != nullptr) PLIV_postRedisplay(sv->X->GLXAREA, nullptr, nullptr);
}

void redisplay_now(PLIV_SurfaceViewer *sv) {
  if (sv != nullptr && sv->X != nullptr && sv->X->GLXAREA != nullptr) PLIV_handleRedisplay(sv->X->GLXAREA);
}

void draw_and_finish(PLIV_SurfaceViewer *sv) {
  PLIV_GLWindow *gw = PLIV_gl_window_of(sv);
  if (gw == nullptr || !sv->Open || gw->drawable == 0 || gw->context == nullptr) return;
  // Bound first: a bare drawing would go to the context current now, the colour bar's or another viewer's.
  char label[64];
  std::snprintf(label, sizeof label, "GLXAREA of sv %d", PLIVg_SVv != nullptr ? static_cast<int>(sv - PLIVg_SVv) : 0);
  if (!PLIV_glXMakeCurrent(gw->display, gw->drawable, gw->context, "PLIV_F12_Key", label, 0)) return;
  PLIV_display(sv, PLIVg_DOv);
  // Blocks until GL has carried out the drawing, so the work is complete when the caller goes on.
  glFinish();
}

void bell(PLIV_SurfaceViewer *sv) {
  if (sv == nullptr && PLIVg_SVv != nullptr && PLIVg_N_SVv > 0) sv = &PLIVg_SVv[0];
  if (sv == nullptr || sv->X == nullptr || sv->X->TOPLEVEL == nullptr) return;
  // The 50 is relative to the user's bell setting: with a base volume of 50, X rings at 50 - 25 +
  // 50 = 75 percent.
  XBell(XtDisplay(static_cast<Widget>(sv->X->TOPLEVEL)), 50);
}

void gl_blend(int mode) {
  if (mode == 0) {
    glDisable(GL_BLEND);
    return;
  }
  glEnable(GL_BLEND);
  // Mode 1 adds the source in full to a dimmed background; other non-zero modes mix the two.
  // Source 0.2 with alpha 0.75 over 0.8 gives 0.2 + 0.6 = 0.8 in mode 1, and 0.15 + 0.2 = 0.35
  // otherwise.
  if (mode == 1)
    glBlendFunc(GL_ONE, GL_SRC_ALPHA);
  else
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void gl_render_mode(int mode) {
  if (mode == 1) {
    // Pushes filled polygons slightly back in depth, so lines drawn at the same place are not
    // hidden by them. Modes other than 1 to 3 leave the state as it was.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.0, 1.0);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  } else if (mode == 2 || mode == 3) {
    glDisable(GL_POLYGON_OFFSET_FILL);
    glPolygonMode(GL_FRONT_AND_BACK, mode == 2 ? GL_LINE : GL_POINT);
  }
}

void gl_lights(const PLIV_SurfaceViewer *sv) {
  float specular[4], diffuse[4], ambient[4];
  for (int i = 0; i < 4; ++i) {
    specular[i] = sv->light0_color[i] * sv->LightDimFactors[0];
    diffuse[i] = sv->light0_color[i] * sv->LightDimFactors[1];
    ambient[i] = sv->lmodel_ambient[i] * sv->LightDimFactors[3];
  }
  glLightfv(GL_LIGHT0, GL_SPECULAR, specular);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
}

void gl_projection(const PLIV_SurfaceViewer *sv) {
  if (sv->FOV == nullptr || sv->iState < 0 || sv->GVS == nullptr) return;
  const float fov = sv->FOV[sv->iState];
  if (sv->ortho) {
    // Half the height of the view box: a field of 30 degrees seen from z = 300 gives 0.577 * 0.5 *
    // 300 = 86.6, and an aspect of 1.5 makes the half width 129.9.
    const double h = std::tan(fov * M_PI / 180) * 0.5 * sv->GVS[sv->StdView].ViewFrom[2];
    const double w = sv->Aspect * h;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-w, w, -h, h, 1.0, 900.0);
  } else if (fov >= 0.00001f) {
    // A narrower field than the limit keeps the previous matrix. After either branch the matrix
    // mode stays GL_PROJECTION.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(fov, sv->Aspect, 1.0, 900.0);
  }
}

}  // namespace

namespace {

void momentum(PLIV_SurfaceViewer *sv, int on) {
  PLIV_GLWindow *gw = PLIV_gl_window_of(sv);
  if (gw == nullptr || sv->X == nullptr) return;
  // A pending timer goes first even when switching on, so repeated starts never leave two running
  // for one window.
  if (gw->momentum_timer != 0) {
    XtRemoveTimeOut(gw->momentum_timer);
    gw->momentum_timer = 0;
  }
  auto *app =
      PLIVg_CF != nullptr && PLIVg_CF->X != nullptr ? static_cast<XtAppContext>(PLIVg_CF->X->AppContext) : nullptr;
  if (on && app != nullptr && sv->X->GLXAREA != nullptr)
    gw->momentum_timer = XtAppAddTimeOut(app, PLIV_MOMENTUM_PERIOD_MS, PLIV_momentum, sv->X->GLXAREA);
}

bool crosshair_xyz(const PLIV_SurfaceViewer *sv, float xyz[3]) {
  if (sv == nullptr || sv->Ch == nullptr) return false;
  for (int i = 0; i < 3; ++i) xyz[i] = sv->Ch->Position[i];
  return true;
}

int node_neighbour(PLIV_SurfaceViewer *sv, PLIV_SurfaceObject *so, int n, const double dir[3]) {
  return PLIV_NodeNeighborAlongScreenDirection(sv, so, n, dir);
}

}  // namespace

void PLIV_install_key_window_hooks(void) {
  // Starts from the table already installed, so entries not assigned below keep their values.
  PLIV_KeyWindowHooks u = PLIV_key_window();
  u.post_redisplay = post_redisplay;
  u.redisplay_now = redisplay_now;
  u.bell = bell;
  u.gl_blend = gl_blend;
  u.gl_render_mode = gl_render_mode;
  u.gl_lights = gl_lights;
  u.gl_projection = gl_projection;
  u.cull = PLIV_CullOption;
  u.momentum = momentum;
  u.snapshot = PLIV_KeySnapshot;
  u.node_neighbour = node_neighbour;
  u.crosshair_xyz = crosshair_xyz;
  u.plane_fields = PLIV_RefreshPlaneFields;
  u.graph_node = PLIV_ShowNodeGraph;
  u.gl_errors = PLIV_GL_ERRS;
  u.draw_and_finish = draw_and_finish;
  PLIV_install_key_window(u);
}
