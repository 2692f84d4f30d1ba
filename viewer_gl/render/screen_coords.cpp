/*
 * Moves points between world space and window pixels by reading the viewport and matrices of the
 * current GL context, so a context must be current before the conversions are called. When a
 * viewer's transform is wanted, it is pushed on the model-view stack before those matrices are
 * read and popped once the points are done. Depth sorting and the search for a neighbour along a
 * screen direction both build on the forward projection. The remaining code draws a line in a
 * viewer's window and sets the foreground of its X graphics context. Buffers, neighbourhood
 * offsets and a warning flag persist in function statics, so calls share state across viewers.
 */
#include "viewer_gl/render/screen_coords.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/glx.h>
#include <X11/Intrinsic.h>
#include <X11/StringDefs.h>

#include <cstdio>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <vector>

#include "surface/log/printed_reports.h"
#include "surface/mesh/index_sort.h"
#include "surface/mesh/first_neighbours.h"
#include "surface/objects/geodesic_offsets.h"
#include "viewer/view/trackball.h"
#include "viewer_gl/render/gl_context.h"
#include "viewer_gl/render/gl_windows.h"

void PLIV_push_viewer_transform(const PLIV_SurfaceViewer *sv) {
  const PLIV_GeomViewStruct &g = sv->GVS[sv->StdView];
  float rot[4][4];
  PLIV_build_rotmatrix(rot, g.currentQuat);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  // GL applies the last matrix issued first: a vertex is moved so that RotaCenter is the origin,
  // rotated, moved back, and only then shifted by translateVec. Reordering these calls would make
  // the model swing about another point.
  glTranslatef(g.translateVec[0], g.translateVec[1], 0.0f);
  glTranslatef(g.RotaCenter[0], g.RotaCenter[1], g.RotaCenter[2]);
  glMultMatrixf(&rot[0][0]);
  glTranslatef(-g.RotaCenter[0], -g.RotaCenter[1], -g.RotaCenter[2]);
}

void PLIV_pop_viewer_transform(void) {
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}

namespace {

// Halves are integer divisions, and a point exactly on a middle line counts as right or lower. In
// a 400 by 300 area, x = 100 and y = 200 give 0, while x = 200 and y = 150 give 2.
int quadrant(const PLIV_SurfaceViewer *sv, double x, double y) {
  const int W2 = sv->X->WIDTH / 2, H2 = sv->X->HEIGHT / 2;
  if (x < W2) return y > H2 ? 0 : 1;
  return y > H2 ? 3 : 2;
}

template <typename T>
bool project(const char *FuncName, PLIV_SurfaceViewer *sv, int N, const T *world, T *screen, int *quad,
             bool apply_xform, bool flip_y, bool check) {
  if (sv == nullptr && (quad != nullptr || apply_xform)) {
    PLIV_S_Err("NULL sv with Quad or Xform. I need sv for that");
    return false;
  }
  if (quad != nullptr && sv->X == nullptr) return false;
  // Remembered so that the pop at the end matches the push; the loop below leaves by break, not
  // return, for the same reason.
  const bool pushed = sv != nullptr && apply_xform;
  if (pushed) PLIV_push_viewer_transform(sv);
  GLint vp[4];
  GLdouble mv[16], pr[16];
  glGetIntegerv(GL_VIEWPORT, vp);
  glGetDoublev(GL_MODELVIEW_MATRIX, mv);
  glGetDoublev(GL_PROJECTION_MATRIX, pr);
  bool ok = true;
  for (int i = 0; i < N; ++i) {
    // Starting from 0 keeps the stored values defined when gluProject fails and check is off.
    double x = 0, y = 0, z = 0;
    const GLint good = gluProject(world[3 * i], world[3 * i + 1], world[3 * i + 2], mv, pr, vp, &x, &y, &z);
    // With check on, one bad point voids the whole batch: points already converted are zeroed too,
    // though quad entries written so far stay.
    if (check && good != GL_TRUE) {
      std::memset(screen, 0, sizeof(T) * 3 * static_cast<size_t>(N));
      ok = false;
      break;
    }
    // Turns a row counted from the bottom into one counted from the top: with a viewport 300 high,
    // y = 0 becomes 299.
    if (flip_y) y = vp[3] - y - 1;
    screen[3 * i] = static_cast<T>(x);
    screen[3 * i + 1] = static_cast<T>(y);
    screen[3 * i + 2] = static_cast<T>(z);
    if (quad != nullptr) quad[i] = quadrant(sv, x, y);
  }
  if (pushed) PLIV_pop_viewer_transform();
  return ok;
}

}  // namespace

bool PLIV_World2ScreenCoords(PLIV_SurfaceViewer *sv, int N, const double *world, double *screen, int *quad,
                             bool apply_xform, bool flip_y) {
  return project("PLIV_World2ScreenCoords", sv, N, world, screen, quad, apply_xform, flip_y, false);
}

bool PLIV_World2ScreenCoordsF(PLIV_SurfaceViewer *sv, int N, const float *world, float *screen, int *quad,
                              bool apply_xform, bool flip_y) {
  // A point that cannot be projected fails the call: a zeroed output
  // reported as success would place every point at the window corner.
  return project("PLIV_World2ScreenCoordsF", sv, N, world, screen, quad, apply_xform, flip_y, true);
}

bool PLIV_NormScreenToWorld(PLIV_SurfaceViewer *sv, double xn, double yn, double *near_pt, double *far_pt,
                            bool apply_xform) {
  static const char FuncName[] = "PLIV_NormScreenToWorld";
  if (apply_xform && sv == nullptr) {
    PLIV_S_Err("Need sv with ApplyXform");
    return false;
  }
  if (apply_xform) PLIV_push_viewer_transform(sv);
  GLint vp[4];
  GLdouble mv[16], pr[16];
  glGetIntegerv(GL_VIEWPORT, vp);
  glGetDoublev(GL_MODELVIEW_MATRIX, mv);
  glGetDoublev(GL_PROJECTION_MATRIX, pr);
  // Fractions become pixels from the lower left: (0.5, 0.25) in an 800 by 600 viewport is (400,
  // 150). With apply_xform the matrices include the viewer's transform, so the results are in the
  // model's own coordinates.
  const double x = vp[2] * xn, y = vp[3] * yn;
  if (near_pt != nullptr) gluUnProject(x, y, 0.0, mv, pr, vp, &near_pt[0], &near_pt[1], &near_pt[2]);
  if (far_pt != nullptr) gluUnProject(x, y, 1.0, mv, pr, vp, &far_pt[0], &far_pt[1], &far_pt[2]);
  if (apply_xform) PLIV_pop_viewer_transform();
  return true;
}

int *PLIV_DepthSort(float *points, int N, void *, int copy_back, float *screen) {
  static const char FuncName[] = "PLIV_DepthSort";
  static std::vector<float> kept;
  if (N == -1) {
    // Swapping with an empty vector gives the memory back, which clear() would not promise.
    std::vector<float>().swap(kept);
    return nullptr;
  }
  if (N <= 0 || points == nullptr) return nullptr;
  float *out = screen;
  if (out == nullptr) {
    if (kept.size() != static_cast<size_t>(N) * 3) kept.assign(static_cast<size_t>(N) * 3, 0.0f);
    out = kept.data();
  }
  // No viewer is passed, so any model transform must already be on the model-view stack. A failure
  // returns before copy_back can touch the points.
  if (!PLIV_World2ScreenCoordsF(nullptr, N, points, out, nullptr, false, true)) return nullptr;
  if (copy_back) std::memcpy(points, out, sizeof(float) * 3 * static_cast<size_t>(N));
  // Far first: the negated depths sorted ascending.
  std::vector<float> keys(static_cast<size_t>(N));
  // Depths 0.2, 0.9 and 0.5 become keys -0.2, -0.9 and -0.5, giving the order 1, 2, 0.
  for (int i = 0; i < N; ++i) keys[i] = -out[3 * i + 2];
  int *order = PLIV_z_qsort(keys.data(), N);
  if (order == nullptr) PLIV_S_Crit("Failed to allocate for %d node XYZ vals", N);
  return order;
}

int PLIV_NodeNeighborAlongScreenDirection(PLIV_SurfaceViewer *sv, PLIV_SurfaceObject *SO, int n, const double *dir) {
  static const char FuncName[] = "PLIV_NodeNeighborAlongScreenDirection";
  static PLIV_LAYERED_OFFSETS *offsets = nullptr;
  if (sv == nullptr || SO == nullptr || dir == nullptr || SO->NodeList == nullptr || SO->FN == nullptr || n < 0 ||
      n >= SO->N_Node) {
    PLIV_S_Err("NULL input");
    return -2;
  }
  // A jump of 0 or less acts as 1, which needs only the first-neighbour lists and skips the
  // offsets below.
  const int J = std::clamp(static_cast<int>(sv->KeyNodeJump), 1, 10);
  if (J > 1) {
    // The offsets structure is sized by node count, so it is recycled for a surface of equal
    // N_Node and rebuilt otherwise.
    if (offsets != nullptr && offsets->N_Node == SO->N_Node) {
      PLIV_Recycle_getoffsets(offsets);
    } else {
      PLIV_Free_getoffsets(offsets);
      offsets = PLIV_Initialize_getoffsets(SO->N_Node);
    }
    if (offsets == nullptr || !PLIV_getoffsets2(n, SO, -static_cast<float>(J + 1), offsets, nullptr, 0)) {
      PLIV_S_Err("Failed to get offsets");
      PLIV_Free_getoffsets(offsets);
      // Cleared so that the next call builds a new structure instead of recycling a freed one.
      offsets = nullptr;
      return -2;
    }
  }
  const int dim = SO->NodeDim;
  std::vector<double> xyz, win;
  for (int r = J; r >= 1; --r) {
    const int *cand = nullptr;
    int nc = 0;
    if (r == 1) {
      if (n < SO->FN->N_Node) {
        cand = SO->FN->FirstNeighb[n];
        nc = SO->FN->N_Neighb[n];
      }
    } else if (r < offsets->N_layers) {
      cand = offsets->layers[r].Nodes;
      nc = offsets->layers[r].N_Nodes;
    }
    if (nc <= 0) continue;
    // Slot 0 holds node n itself and slot k holds cand[k - 1], so one projection yields both the
    // origin and the candidates.
    xyz.assign(static_cast<size_t>(nc + 1) * 3, 0.0);
    win.assign(xyz.size(), 0.0);
    for (int k = 0; k <= nc; ++k) {
      const int node = k == 0 ? n : cand[k - 1];
      for (int c = 0; c < 3; ++c) xyz[3 * k + c] = SO->NodeList[static_cast<size_t>(node) * dim + c];
    }
    // y is flipped because dir counts y downward.
    if (!PLIV_World2ScreenCoords(sv, nc + 1, xyz.data(), win.data(), nullptr, true, true)) {
      PLIV_S_Err("The world has failed me");
      return -2;
    }
    int best = -1;
    double best_score = 0.0;
    for (int k = 1; k <= nc; ++k) {
      const double vx = win[3 * k] - win[0], vy = win[3 * k + 1] - win[1];
      const double len = std::sqrt(vx * vx + vy * vy);
      // A neighbour projected onto the node itself lies in no direction.
      if (len <= 0.0) continue;
      // This is the cosine of the angle to dir, scaled by the length of dir, which need not be 1.
      // For dir (1, 0), an offset of (3, 4) scores 0.6 and one of (10, 1) about 0.995, so the
      // second wins however far away either is.
      const double score = (vx * dir[0] + vy * dir[1]) / len;
      if (best < 0 || score > best_score) {
        best = cand[k - 1];
        best_score = score;
      }
    }
    // Only a neighbour less than 90 degrees off dir is accepted; otherwise the next ring inward is
    // tried.
    if (best >= 0 && best_score > 0.0) return best;
  }
  return -1;
}

namespace {

void release_gc_CB(Widget w, XtPointer client, XtPointer) {
  auto *gw = static_cast<PLIV_GLWindow *>(client);
  if (gw->gc != nullptr) XtReleaseGC(w, static_cast<GC>(gw->gc));
  // A null gc makes the next colour request allocate a new context instead of using the released
  // one.
  gw->gc = nullptr;
}

}  // namespace

bool PLIV_SetSVForegroundColor(PLIV_SurfaceViewer *sv, const char *colour) {
  static const char FuncName[] = "PLIV_SetSVForegroundColor";
  Widget w = sv != nullptr && sv->X != nullptr ? static_cast<Widget>(sv->X->GLXAREA) : nullptr;
  int index = -1;
  if (w == nullptr || colour == nullptr || PLIV_widget_viewer(w, &index) == nullptr || index < 0) return false;
  Display *dpy = XtDisplay(w);
  XColor on_screen{}, exact{};
  if (XAllocNamedColor(dpy, DefaultColormapOfScreen(XtScreen(w)), colour, &on_screen, &exact) == 0) {
    std::fprintf(stderr, "Error %s: Can't allocate for %s color.\n", FuncName, colour);
    return false;
  }
  PLIV_GLWindow *gw = PLIV_gl_window(index);
  // A context of the toolkit's cache whose foreground may change, given
  // back when the drawing area goes.
  if (gw->gc == nullptr) {
    gw->gc = XtAllocateGC(w, 0, 0, nullptr, GCForeground, 0);
    // Registered only along with an allocation, so each context gets one release.
    XtAddCallback(w, XtNdestroyCallback, release_gc_CB, gw);
  }
  // on_screen holds the colour the screen could actually provide, and its pixel is the value X
  // draws with; exact is only required by the call.
  XSetForeground(dpy, static_cast<GC>(gw->gc), on_screen.pixel);
  return true;
}

bool PLIV_DrawWindowLine(PLIV_SurfaceViewer *sv, int x0, int y0, int x1, int y1, int meth) {
  static const char FuncName[] = "PLIV_DrawWindowLine";
  static bool warned = false;
  if (meth == 0) {
    if (!warned) PLIV_S_Warn("meth = 0 no longer allowed because oftroubles with X->gc, on macs.");
    warned = true;
    meth = 1;
  }
  if (meth != 1 || sv == nullptr || sv->GVS == nullptr) return true;
  const int xs[2] = {x0, x1}, ys[2] = {y0, y1};
  double ends[6];
  PLIV_GetSelectionLine(sv, x0, y0, nullptr, nullptr, 2, xs, ys, ends);
  // Without a field of view, fov is 0 and a perspective viewer keeps the projection already
  // loaded.
  const double fov = sv->FOV != nullptr && sv->iState >= 0 ? sv->FOV[sv->iState] : 0.0;
  if (sv->ortho) {
    // A fov of 30 with ViewFrom[2] = 300 gives h of about 86.6; an Aspect of 1.5 then makes w
    // about 129.9.
    const double h = std::tan(fov * M_PI / 180.0) * 0.5 * sv->GVS[sv->StdView].ViewFrom[2], w = h * sv->Aspect;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-w, w, -h, h, 1, 900);
  } else if (fov >= 0.00001) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(fov, sv->Aspect, 1, 900);
  }
  PLIV_push_viewer_transform(sv);
  const GLfloat magenta[4] = {1, 0, 1, 1}, none[4] = {0, 0, 0, 0};
  // Emission gives the line its colour independently of the lights. It is set back to zero after
  // drawing, or later front faces would glow magenta.
  glMaterialfv(GL_FRONT, GL_EMISSION, magenta);
  glLineWidth(1.5f);
  glBegin(GL_LINES);
  // The line is drawn twice, 0.001 to either side in z of the end points found, not at exactly
  // that depth.
  for (double dz : {-0.001, 0.001}) {
    glVertex3d(ends[0], ends[1], ends[2] + dz);
    glVertex3d(ends[3], ends[4], ends[5] + dz);
  }
  glEnd();
  glMaterialfv(GL_FRONT, GL_EMISSION, none);
  PLIV_pop_viewer_transform();
  const PLIV_GLWindow *gw = PLIV_gl_window_of(sv);
  // While picking, the buffers are not swapped, so the picture on show stays in place.
  if (gw != nullptr && gw->double_buffered && !sv->DO_PickMode && gw->display != nullptr)
    glXSwapBuffers(static_cast<Display *>(gw->display), gw->drawable);
  else
    glFlush();
  return true;
}
