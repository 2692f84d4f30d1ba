/*
 * Draws a colour cube with fixed-function GL into whichever viewer window's drawable holds the X
 * focus. The search loop makes that window's context current, then hands each angle to the frame
 * routine, which puts back the GL state it changes. The context stays current on return.
 */
#include "viewer_gl/keys/spinning_cube_test.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "viewer/surface_viewer.h"
#include "viewer_gl/render/gl_windows.h"

#include <GL/gl.h>
#include <GL/glx.h>

namespace {

constexpr GLfloat kCorners[8][3] = {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, -0.5f},
                                    {-0.5f, 0.5f, -0.5f},  {-0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, 0.5f},
                                    {0.5f, 0.5f, 0.5f},    {-0.5f, 0.5f, 0.5f}};
// Each colour is its corner's position plus 0.5: corner 1 at (0.5, -0.5, -0.5) is red (1, 0, 0).
constexpr GLfloat kColours[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                    {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
// Four corner indices per face, counterclockwise seen from outside.
constexpr GLubyte kFaces[24] = {0, 3, 2, 1, 4, 5, 6, 7, 0, 1, 5, 4, 2, 3, 7, 6, 0, 4, 7, 3, 1, 2, 6, 5};

}  // namespace

void PLIV_ClipPlane_GLTestFrame(void *display, unsigned long drawable, float angle) {
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  // A corner lies at most 0.87 from the centre, so no angle pushes the cube out of this box.
  glOrtho(-1, 1, -1, 1, -2, 2);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glRotatef(angle, 1, 1, 0);
  glDisable(GL_LIGHTING);
  glEnable(GL_DEPTH_TEST);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // Array pointers and enables are client state, which glPushAttrib doesn't save.
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, kCorners);
  glColorPointer(3, GL_FLOAT, 0, kColours);
  glDrawElements(GL_QUADS, 24, GL_UNSIGNED_BYTE, kFaces);
  glPopClientAttrib();
  // Pops the modelview matrix first, as that mode is still current.
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopAttrib();
  if (display != nullptr && drawable != 0) glXSwapBuffers(static_cast<Display *>(display), drawable);
  glFinish();
}

bool PLIV_ClipPlane_GLTest(void) {
  for (int i = 0; PLIVg_SVv != nullptr && i < PLIVg_N_SVv; ++i) {
    PLIV_GLWindow *w = PLIV_gl_window_of(&PLIVg_SVv[i]);
    if (w == nullptr || w->display == nullptr || w->drawable == 0 || w->context == nullptr) continue;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(static_cast<Display *>(w->display), &focus, &revert);
    // Focus on a parent window doesn't match.
    if (focus != w->drawable) continue;
    if (!PLIV_glXMakeCurrent(w->display, w->drawable, w->context, "PLIV_ClipPlane_GLTest", "focused viewer", 0))
      return false;
    for (int f = 0; f < 5; ++f) {
      // Angles 0, 15, 30, 45 and 60 degrees.
      PLIV_ClipPlane_GLTestFrame(w->display, w->drawable, 15.0f * static_cast<float>(f));
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }
  std::fprintf(stderr, "Error PLIV_ClipPlane_GLTest: No viewer window has the input focus.\n");
  return false;
}
