/*
 * Maps points between world and window space with the matrices and viewport that GL holds at the
 * time of the call, so the right context must be current. Both projection entry points share one
 * template, and the reverse mapping follows the same sequence: push the viewer's transform if
 * asked, read the matrices, compute, pop. The pop puts the caller's model-view matrix back, but
 * the matrix mode is left at GL_MODELVIEW.
 */
#include "viewer_gl/screen_coords.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdio>
#include <cstring>

#include "surface/log/printed_reports.h"
#include "viewer/trackball.h"

namespace {

// Pushes the model-view matrix and applies sv's model transform.
void push_viewer_transform(const PLIV_SurfaceViewer *sv) {
  const PLIV_GeomViewStruct &g = sv->GVS[sv->StdView];
  float rot[4][4];
  PLIV_build_rotmatrix(rot, g.currentQuat);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glTranslatef(g.translateVec[0], g.translateVec[1], 0.0f);
  // GL applies the last call to a point first: the point is shifted so that RotaCenter is the
  // origin, rotated, shifted back, and then moved by translateVec.
  glTranslatef(g.RotaCenter[0], g.RotaCenter[1], g.RotaCenter[2]);
  glMultMatrixf(&rot[0][0]);
  glTranslatef(-g.RotaCenter[0], -g.RotaCenter[1], -g.RotaCenter[2]);
}

void pop_viewer_transform() {
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}

// The halves are integers and a point on a middle line counts as right or lower: in a 400 by 300
// area, (200, 150) gives 2.
int quadrant(const PLIV_SurfaceViewer *sv, double x, double y) {
  const int W2 = sv->X->aWIDTH / 2, H2 = sv->X->aHEIGHT / 2;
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
  const bool pushed = sv != nullptr && apply_xform;
  // The push has to come before the matrices are read below, or the projection would miss the
  // viewer's transform.
  if (pushed) push_viewer_transform(sv);
  GLint vp[4];
  GLdouble mv[16], pr[16];
  glGetIntegerv(GL_VIEWPORT, vp);
  glGetDoublev(GL_MODELVIEW_MATRIX, mv);
  glGetDoublev(GL_PROJECTION_MATRIX, pr);
  bool ok = true;
  for (int i = 0; i < N; ++i) {
    // The zeros are what a point that gluProject refuses keeps when check is off.
    double x = 0, y = 0, z = 0;
    const GLint good = gluProject(world[3 * i], world[3 * i + 1], world[3 * i + 2], mv, pr, vp, &x, &y, &z);
    if (check && good != GL_TRUE) {
      // One bad point clears the whole output, including points already projected; quad entries
      // already written stay. The loop is left by break so that the pop below still runs.
      std::memset(screen, 0, sizeof(T) * 3 * static_cast<size_t>(N));
      ok = false;
      break;
    }
    // With a viewport 600 high, y = 0 becomes 599 and y = 599 becomes 0.
    if (flip_y) y = vp[3] - y - 1;
    screen[3 * i] = static_cast<T>(x);
    screen[3 * i + 1] = static_cast<T>(y);
    screen[3 * i + 2] = static_cast<T>(z);
    if (quad != nullptr) quad[i] = quadrant(sv, x, y);
  }
  if (pushed) pop_viewer_transform();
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
  if (apply_xform) push_viewer_transform(sv);
  GLint vp[4];
  GLdouble mv[16], pr[16];
  glGetIntegerv(GL_VIEWPORT, vp);
  glGetDoublev(GL_MODELVIEW_MATRIX, mv);
  glGetDoublev(GL_PROJECTION_MATRIX, pr);
  // For an 800 by 600 viewport, (0.5, 0.25) becomes (400, 150), with y counted from the bottom.
  const double x = vp[2] * xn, y = vp[3] * yn;
  if (near_pt != nullptr) gluUnProject(x, y, 0.0, mv, pr, vp, &near_pt[0], &near_pt[1], &near_pt[2]);
  if (far_pt != nullptr) gluUnProject(x, y, 1.0, mv, pr, vp, &far_pt[0], &far_pt[1], &far_pt[2]);
  if (apply_xform) pop_viewer_transform();
  return true;
}
