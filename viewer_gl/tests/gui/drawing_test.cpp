// The viewer's drawing under the private X server: the render loop's one
// redraw per burst of requests, projections against numpy, and the drawing
// of a surface mesh (its default colour, and a GL state left as found).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "surface/link/work_procedures.h"
#include "surface/objects/surface_object.h"
#include "tests/support/gui/private_display.h"
#include "tests/support/oracle.h"
#include "viewer/surface_viewer.h"
#include "viewer_gl/gl_context.h"
#include "viewer_gl/gl_windows.h"
#include "viewer_gl/mesh_drawing.h"
#include "viewer_gl/render_loop.h"
#include "viewer_gl/screen_coords.h"

// The X and GL headers come after GoogleTest's.
#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/glx.h>

namespace {

// Side of the square window in pixels. The projection test writes it out as 64 and its half as 32,
// so these have to change together.
constexpr int kSize = 64;

// One viewer of the process's array drawing into a plain double-buffered GL
// window; its drawing-area "widget" is a stand-in address, which is all the
// render loop compares.
class GLViewer : public ::testing::Test {
 protected:
  // Builds the window and context first, then the viewer, then the GL window record that ties them
  // together. The context is made current before the viewer's GL set-up and the resize, which come
  // last.
  void SetUp() override {
    ORNU_REQUIRE_DISPLAY();
    dpy_ = ornu_test::private_display();
    int attrs[] = {GLX_RGBA, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, GLX_DEPTH_SIZE, 16,
                   GLX_DOUBLEBUFFER, None};
    vi_ = glXChooseVisual(dpy_, DefaultScreen(dpy_), attrs);
    ASSERT_NE(vi_, nullptr);
    ctx_ = glXCreateContext(dpy_, vi_, nullptr, True);
    ASSERT_NE(ctx_, nullptr);
    XSetWindowAttributes swa{};
    // A window whose visual differs from its parent's needs a colormap of that visual, or X
    // refuses to create it.
    swa.colormap = cmap_ = XCreateColormap(dpy_, RootWindow(dpy_, vi_->screen), vi_->visual, AllocNone);
    win_ = XCreateWindow(dpy_, RootWindow(dpy_, vi_->screen), 0, 0, kSize, kSize, 0, vi_->depth, InputOutput,
                         vi_->visual, CWColormap, &swa);
    XMapWindow(dpy_, win_);
    XSync(dpy_, False);
    PLIVg_SVv = PLIV_Alloc_SurfaceViewer_Struct(1);
    ASSERT_NE(PLIVg_SVv, nullptr);
    PLIVg_N_SVv = 1;
    sv_ = &PLIVg_SVv[0];
    sv_->X->GLXAREA = &area_;
    sv_->Open = 1;
    PLIV_reset_gl_windows();
    PLIV_GLWindow *w = PLIV_gl_window(0);
    w->display = dpy_;
    w->drawable = win_;
    w->context = ctx_;
    w->double_buffered = 1;
    ASSERT_TRUE(PLIV_glXMakeCurrent(dpy_, win_, ctx_, "test", "test", 1));
    sv_->DrawAreaWidthOffset = sv_->DrawAreaHeightOffset = 10;
    PLIV_context_Init(sv_);
    PLIV_resize_viewer(0, kSize, kSize);
    // The callback returns true once no work is left. Draining it here keeps requests made during
    // set-up out of the redraw counts of the tests.
    while (!PLIV_workproc_callback(nullptr)) {
    }
  }
  // Also runs when the test was skipped for want of a display, hence the early return. The drawing
  // pass is shared by the whole process, so it is cleared before that return.
  void TearDown() override {
    PLIV_set_drawing_pass(nullptr);
    if (dpy_ == nullptr) return;
    glXMakeCurrent(dpy_, None, nullptr);
    // The context was released by a direct GLX call that bypasses PLIV_glXMakeCurrent, so the
    // wrapper's record of the current context has to be dropped as well.
    PLIV_forget_current_context();
    PLIV_reset_gl_windows();
    if (PLIVg_SVv != nullptr) PLIV_Free_SurfaceViewer_Struct_Vect(PLIVg_SVv, PLIVg_N_SVv);
    PLIVg_SVv = nullptr;
    PLIVg_N_SVv = 0;
    if (ctx_ != nullptr) glXDestroyContext(dpy_, ctx_);
    if (win_ != 0) XDestroyWindow(dpy_, win_);
    if (cmap_ != 0) XFreeColormap(dpy_, cmap_);
    if (vi_ != nullptr) XFree(vi_);
    XSync(dpy_, False);
  }

  Display *dpy_ = nullptr;
  XVisualInfo *vi_ = nullptr;
  GLXContext ctx_ = nullptr;
  Colormap cmap_ = 0;
  Window win_ = 0;
  int area_ = 0;
  PLIV_SurfaceViewer *sv_ = nullptr;
};

// Global because the drawing pass is a plain function, which cannot carry a counter of its own.
int g_redraws = 0;
void counting_pass(PLIV_SurfaceViewer *, PLIV_DO *) { ++g_redraws; }

TEST_F(GLViewer, ABurstOfRedisplayRequestsGivesOneRedraw) {
  PLIV_set_drawing_pass(counting_pass);
  g_redraws = 0;
  for (int k = 0; k < 10; ++k) PLIV_postRedisplay(&area_, nullptr, nullptr);
  // Ten requests for the same drawing area leave a single work procedure registered.
  EXPECT_EQ(PLIV_workproc_count(), 1);
  while (!PLIV_workproc_callback(nullptr)) {
  }
  EXPECT_EQ(g_redraws, 1);
  PLIV_postRedisplay(&area_, nullptr, nullptr);
  while (!PLIV_workproc_callback(nullptr)) {
  }
  EXPECT_EQ(g_redraws, 2);

  // A closed viewer keeps its request until it opens; a switch of nothing
  // makes no GL call.
  sv_->Open = 0;
  PLIV_postRedisplay(&area_, nullptr, nullptr);
  // With the record dropped, the redraw after opening has to make the context current again; the
  // check at the end of the test depends on that.
  PLIV_forget_current_context();
  EXPECT_FALSE(PLIV_workproc_callback(nullptr));
  sv_->Open = 1;
  EXPECT_TRUE(PLIV_workproc_callback(nullptr));
  EXPECT_EQ(g_redraws, 3);
  // The last redraw left this context current, so asking for it again with 0 as the last argument
  // must not raise the count.
  const long calls = PLIV_glXMakeCurrent_calls();
  EXPECT_TRUE(PLIV_glXMakeCurrent(dpy_, win_, ctx_, "test", "again", 0));
  EXPECT_EQ(PLIV_glXMakeCurrent_calls(), calls);
}

// The GL colour channel formats are refused just like the arbitrary numbers 2 and 7. A successful
// grab returns memory that the caller frees.
TEST_F(GLViewer, GrabRefusesUnknownDepths) {
  for (int depth : {2, GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA, 7}) EXPECT_EQ(PLIV_grabPixels(depth, 4, 4), nullptr);
  unsigned char *px = PLIV_grabPixels(0, 4, 4);  // taken as luminance
  EXPECT_NE(px, nullptr);
  std::free(px);
}

std::string doubles(const double *v, int n) {
  std::ostringstream s;
  // Seventeen significant digits carry a double through text unchanged, so numpy works with the
  // same matrices as GL.
  s.precision(17);
  for (int i = 0; i < n; ++i) s << (i ? "," : "") << v[i];
  return s.str();
}

TEST_F(GLViewer, ProjectionsAgreeWithNumpy) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(30.0, 1.0, 1.0, 900.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gluLookAt(3, 2, 40, 0, 0, 0, 0, 1, 0);
  // The first point is the one looked at, so it lands at the window's centre: x = 32 and, after
  // the flip, y = 64 - 32 - 1 = 31. The other two lie off the axis at different depths.
  const double world[9] = {0, 0, 0, 4.5, -2, 3, -6, 5, -10};
  double screen[9], check[9];
  int quad[3];
  ASSERT_TRUE(PLIV_World2ScreenCoords(sv_, 3, world, screen, quad, false, true));
  // GL returns matrices column by column while numpy fills them row by row, hence the transposes
  // in the script.
  GLdouble mv[16], pr[16];
  glGetDoublev(GL_MODELVIEW_MATRIX, mv);
  glGetDoublev(GL_PROJECTION_MATRIX, pr);
  // Independent projection: clip = P M x, window from the viewport, y flipped.
  const std::string script =
      "import numpy as np\n"
      "M=np.array([" + doubles(mv, 16) + "]).reshape(4,4).T\n"
      "P=np.array([" + doubles(pr, 16) + "]).reshape(4,4).T\n"
      "W=np.array([" + doubles(world, 9) + "]).reshape(3,3)\n"
      "for w in W:\n"
      "  c=P@M@np.append(w,1); n=c[:3]/c[3]\n"
      "  x=(n[0]+1)/2*64; y=(n[1]+1)/2*64; z=(n[2]+1)/2\n"
      "  print('%.12f %.12f %.12f'%(x,64-y-1,z))\n";
  const std::string out = ornu_test::run_python(script).out;
  std::istringstream in(out);
  for (double &v : check) in >> v;
  // The stream fails if Python printed fewer than nine numbers, and the message then shows what it
  // did print.
  ASSERT_TRUE(in) << out;
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(screen[k], check[k], 1e-6) << k;
  // The window centre is quadrant 2 (x >= W/2, y <= H/2 after the flip).
  EXPECT_EQ(quad[0], screen[0] >= 32 ? (screen[1] > 32 ? 3 : 2) : (screen[1] > 32 ? 0 : 1));

  // Back from the window: the near and far points under a projected point
  // lie on the line through it and the eye.
  double nearp[3], farp[3];
  // Takes fractions of the window with y upwards, so the flip is undone first: a screen y of 31
  // becomes (64 - 1 - 31) / 64 = 0.5.
  ASSERT_TRUE(PLIV_NormScreenToWorld(nullptr, screen[3] / 64, (64 - 1 - screen[4]) / 64, nearp, farp, false));
  double back[3];
  ASSERT_TRUE(PLIV_World2ScreenCoords(nullptr, 1, farp, back, nullptr, false, true));
  EXPECT_NEAR(back[0], screen[3], 1e-6);
  EXPECT_NEAR(back[1], screen[4], 1e-6);
  EXPECT_FALSE(PLIV_World2ScreenCoords(nullptr, 1, world, screen, nullptr, true, false));
}

// A square of two triangles facing the eye, filling the middle of the view.
PLIV_SurfaceObject *square() {
  // Both arrays come from malloc and are passed by address to PLIV_NewSO; the test afterwards
  // releases only the surface.
  auto *nodes = static_cast<float *>(std::malloc(12 * sizeof(float)));
  auto *faces = static_cast<int *>(std::malloc(6 * sizeof(int)));
  const float n[12] = {-5, -5, 0, 5, -5, 0, 5, 5, 0, -5, 5, 0};
  // The triangles share the diagonal from node 0 to node 2, and both run counterclockwise as seen
  // from positive z, where the eye is.
  const int f[6] = {0, 1, 2, 0, 2, 3};
  for (int k = 0; k < 12; ++k) nodes[k] = n[k];
  for (int k = 0; k < 6; ++k) faces[k] = f[k];
  return PLIV_NewSO(&nodes, 4, &faces, 2, nullptr);
}

// The part of the GL state compared around a draw: six capabilities, the polygon modes of front
// and back, and the three client arrays. Colour material, stipple and the arrays are among what
// the mesh drawing itself switches.
struct GLSnapshot {
  GLboolean caps[6];
  GLint poly[2];
  GLint client[3];
  bool operator==(const GLSnapshot &o) const {
    for (int k = 0; k < 6; ++k)
      if (caps[k] != o.caps[k]) return false;
    return poly[0] == o.poly[0] && poly[1] == o.poly[1] && client[0] == o.client[0] && client[1] == o.client[1] &&
           client[2] == o.client[2];
  }
};

GLSnapshot snapshot() {
  GLSnapshot s{};
  const GLenum caps[6] = {GL_LIGHTING, GL_POLYGON_STIPPLE, GL_DEPTH_TEST, GL_POLYGON_OFFSET_FILL, GL_COLOR_MATERIAL,
                          GL_CULL_FACE};
  for (int k = 0; k < 6; ++k) s.caps[k] = glIsEnabled(caps[k]);
  glGetIntegerv(GL_POLYGON_MODE, s.poly);
  s.client[0] = glIsEnabled(GL_VERTEX_ARRAY);
  s.client[1] = glIsEnabled(GL_COLOR_ARRAY);
  s.client[2] = glIsEnabled(GL_NORMAL_ARRAY);
  return s;
}

// The square is made without colours, so the draw has to take the pink fallback, which also
// disables the colour array midway. That makes it a useful path for checking that the state comes
// back.
TEST_F(GLViewer, MeshWithoutColoursDrawsPinkAndLeavesTheStateAsFound) {
  PLIV_SurfaceObject *SO = square();
  ASSERT_NE(SO, nullptr);
  glDisable(GL_LIGHTING);  // the flat colour itself, not its shading
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(30.0, 1.0, 1.0, 900.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gluLookAt(0, 0, 30, 0, 0, 0, 0, 1, 0);

  // The cases are opaque, stippled by the surface's own code 9, stippled by the viewer's 9 because
  // the surface has 0, and invisible, which returns before any GL call.
  struct Case {
    int so_trans, sv_trans, sv_poly;
  } cases[] = {{1, 1, 1}, {9, 1, 1}, {0, 9, 2}, {17, 1, 1}};
  for (const Case &c : cases) {
    SO->TransMode = c.so_trans;
    sv_->TransMode = c.sv_trans;
    sv_->PolyMode = c.sv_poly;
    const GLSnapshot before = snapshot();
    PLIV_DrawMesh(SO, sv_);
    EXPECT_TRUE(before == snapshot()) << c.so_trans << " " << c.sv_trans;
    // The draw may change this field while it runs, so its return to the old value is checked
    // separately from the GL state.
    EXPECT_EQ(sv_->PolyMode, c.sv_poly);
  }

  // The last case left the surface invisible at 17, and a stipple could leave holes at the sampled
  // pixel, so both are set to opaque.
  SO->TransMode = 1;
  sv_->TransMode = 1;
  sv_->PolyMode = 1;
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  PLIV_DrawMesh(SO, sv_);
  glFinish();
  unsigned char px[4] = {};
  // Nothing has swapped the buffers, so the picture is still in the back one.
  glReadBuffer(GL_BACK);
  // At distance 30 with a 30 degree view the half height seen is 30 * tan(15) = 8.04. The square's
  // half side of 5 therefore covers about 20 pixels each way from the centre, roughly 12 to 52,
  // which takes in pixel 32 and leaves out pixel 1.
  glReadPixels(kSize / 2, kSize / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
  EXPECT_EQ(px[0], 255);
  EXPECT_EQ(px[1], 0);
  EXPECT_EQ(px[2], 255);
  glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
  EXPECT_EQ(px[0], 0);  // outside the square: the background

  // Invisible: nothing drawn.
  SO->TransMode = 17;
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  PLIV_DrawMesh(SO, sv_);
  glFinish();
  glReadPixels(kSize / 2, kSize / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
  // Red alone is enough here, as pink would give 255 and the cleared background gives 0.
  EXPECT_EQ(px[0], 0);
  PLIV_Free_Surface_Object(SO);
}

}  // namespace
