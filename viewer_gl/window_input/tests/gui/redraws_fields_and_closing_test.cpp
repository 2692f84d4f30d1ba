// What the program's viewer window draws and takes in: the clipping mode's
// square, the cube check in the focused viewer only, the line of sight of
// a redraw with the world axis, crosshair fields typed into the surface's
// controller, and shift+escape, which ends the application with status 0
// (in a child process).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "surface/objects/surface_object.h"
#include "surface/objects/visual_transforms.h"
#include "tests/support/gui/private_display.h"
#include "tests/support/gui/real_startups.h"
#include "tests/support/oracle.h"
#include "viewer/common_fields.h"
#include "viewer/keys/clip_planes.h"
#include "viewer/objects/display_objects.h"
#include "viewer/records/crosshair_record.h"
#include "viewer_gl/keys/spinning_cube_test.h"
#include "viewer_gl/render/gl_windows.h"
#include "viewer_gl/render/render_loop.h"
#include "viewer_gl/render/screen_coords.h"
#include "viewer_gl/window_input/tests/gui/window_input_fixture.h"

// The X and toolkit headers come after GoogleTest's.
#include <X11/Intrinsic.h>
#include <X11/keysym.h>
#include <X11/Xutil.h>
#include <Xm/FileSB.h>
#include <Xm/Xm.h>
#include <GL/gl.h>
#include <GL/glx.h>
#include <Xm/TextF.h>

#include "viewer/colour_panel/crosshair_jumps.h"
#include "viewer/controllers/table_field.h"
#include "viewer/objects/object_accessors.h"
#include "viewer_gl/colour_panel/cmap_panel.h"
#include "viewer_gl/colour_panel/crosshair_fields.h"
#include "viewer_gl/controllers/controller_windows.h"

using namespace window_input_test;

namespace {

// The frame on the screen: RGB bytes from the bottom left, and the
// matrices and viewport it was drawn with.
struct Frame {
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;
  GLdouble mv[16] = {}, pr[16] = {};
  GLint vp[4] = {};
  // Red here and not in the frame before (the cross hair may be red).
  bool new_red(const Frame &before, int x, int y) const { return red(x, y) && !before.red(x, y); }
  bool same(const Frame &before, int x, int y) const {
    const size_t i = 3 * (static_cast<size_t>(y) * w + x);
    return rgb[i] == before.rgb[i] && rgb[i + 1] == before.rgb[i + 1] && rgb[i + 2] == before.rgb[i + 2];
  }
  bool red(int x, int y) const {
    const unsigned char *p = &rgb[3 * (static_cast<size_t>(y) * w + x)];
    return p[0] > 60 && p[0] > 2 * p[1] + 10 && p[0] > 2 * p[2] + 10;
  }
  int reds() const {
    int n = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) n += red(x, y);
    return n;
  }
};

Frame read_frame(PLIV_SurfaceViewer *sv) {
  Frame f;
  f.w = sv->X->WIDTH;
  f.h = sv->X->HEIGHT;
  f.rgb.assign(3 * static_cast<size_t>(f.w) * f.h, 0);
  PLIV_GLWindow *gw = PLIV_gl_window(0);
  auto *dpy = static_cast<Display *>(gw->display);
  glXMakeCurrent(dpy, gw->drawable, static_cast<GLXContext>(gw->context));
  glFinish();
  // The camera and the view's own turn and shift, as objects are drawn.
  glMatrixMode(GL_MODELVIEW);
  PLIV_push_viewer_transform(sv);
  glGetDoublev(GL_MODELVIEW_MATRIX, f.mv);
  PLIV_pop_viewer_transform();
  glGetDoublev(GL_PROJECTION_MATRIX, f.pr);
  glGetIntegerv(GL_VIEWPORT, f.vp);
  // What the window shows, top row first.
  XImage *im = XGetImage(dpy, gw->drawable, 0, 0, static_cast<unsigned>(f.w), static_cast<unsigned>(f.h), AllPlanes,
                         ZPixmap);
  if (im == nullptr) return f;
  for (int y = 0; y < f.h; ++y)
    for (int x = 0; x < f.w; ++x) {
      const unsigned long px = XGetPixel(im, x, f.h - 1 - y);
      unsigned char *p = &f.rgb[3 * (static_cast<size_t>(y) * f.w + x)];
      p[0] = static_cast<unsigned char>((px >> 16) & 0xff);
      p[1] = static_cast<unsigned char>((px >> 8) & 0xff);
      p[2] = static_cast<unsigned char>(px & 0xff);
    }
  XDestroyImage(im);
  return f;
}

std::string numbers(const double *v, int n) {
  std::ostringstream s;
  s.precision(17);
  for (int i = 0; i < n; ++i) s << (i ? "," : "") << v[i];
  return s.str();
}

TEST_F(CreatedViewer, ClipModeShowsTheFirstPlanesSquareInRedUntilItEnds) {
  if (PLIV_clip_planes()->clippingPlaneMode) key(XK_c, ShiftMask | ControlMask);
  key(XK_Home);
  pump();
  const Frame before = read_frame(sv_);

  testing::internal::CaptureStderr();
  key(XK_c, ShiftMask | ControlMask);
  pump();
  const std::string err = testing::internal::GetCapturedStderr();
  PLIV_ClipPlaneState &s = *PLIV_clip_planes();
  ASSERT_EQ(s.clippingPlaneMode, 1) << err;
  PLIV_SurfaceObject *sq = s.clipSquares[0];
  ASSERT_NE(sq, nullptr) << err;
  EXPECT_STREQ(sq->idcode_str, "ClipSquare1");
  EXPECT_EQ(sq->Show, 1);
  ASSERT_GE(PLIV_whichDO("ClipSquare1", PLIVg_DOv, PLIVg_N_DOv), 0);
  // The square lies one unit in front of plane 1 (n . x + d = 0 with the
  // plane's own equation).
  for (int n = 0; n < 4; ++n) {
    const float *c = sq->NodeList + 3 * n;
    EXPECT_NEAR(s.planeA[0] * c[0] + s.planeB[0] * c[1] + s.planeC[0] * c[2] + s.planeD[0], 1.0f, 1e-3f) << n;
  }
  // Lit: exactly red on the four nodes.
  for (int n = 0; n < 4; ++n) {
    EXPECT_EQ(s.squareColours[0][3 * n], 1.0f);
    EXPECT_EQ(s.squareColours[0][3 * n + 1], 0.0f);
    EXPECT_EQ(s.squareColours[0][3 * n + 2], 0.0f);
  }
  const Frame on = read_frame(sv_);
  double corners[12];
  for (int i = 0; i < 12; ++i) corners[i] = sq->NodeList[i];
  // Where the square must land, projected independently: 0 outside it, 1
  // inside it and clear of the sphere, 2 near an edge or behind the sphere.
  const std::string script =
      "import numpy as np, sys\n"
      "M=np.array([" + numbers(on.mv, 16) + "]).reshape(4,4).T\n"
      "P=np.array([" + numbers(on.pr, 16) + "]).reshape(4,4).T\n"
      "vp=[" + std::to_string(on.vp[0]) + "," + std::to_string(on.vp[1]) + "," + std::to_string(on.vp[2]) + "," +
      std::to_string(on.vp[3]) + "]\n"
      "w,h=" + std::to_string(on.w) + "," + std::to_string(on.h) + "\n"
      "C=np.array([" + numbers(corners, 12) + "]).reshape(4,3)\n"
      "def win(p):\n"
      "  c=P@M@np.append(p,1); n=c[:3]/c[3]\n"
      "  return np.array([vp[0]+(n[0]+1)*vp[2]/2, vp[1]+(n[1]+1)*vp[3]/2])\n"
      "Q=np.array([win(c) for c in C])\n"
      "from scipy.spatial import ConvexHull, Delaunay\n"
      "hull=Delaunay(Q[ConvexHull(Q).vertices])\n"
      "t,f=np.mgrid[0:np.pi:60j,0:2*np.pi:120j]\n"
      "S=np.stack([np.sin(t)*np.cos(f),np.sin(t)*np.sin(f),np.cos(t)],-1).reshape(-1,3)*" +
      std::to_string(kRadius) + "*1.03\n"
      "ctr=win(np.zeros(3)); rad=max(np.linalg.norm(win(p)-ctr) for p in S)+2\n"
      "eqs=ConvexHull(Q).equations\n"
      "out=[]\n"
      "for y in range(h):\n"
      "  for x in range(w):\n"
      "    q=np.array([x+0.5,y+0.5]); d=(eqs[:,:2]@q+eqs[:,2]).max()\n"
      "    if d>2: out.append('0')\n"
      "    elif d<-2 and np.linalg.norm(q-ctr)>rad: out.append('1')\n"
      "    else: out.append('2')\n"
      "print(''.join(out))\n";
  const ornu_test::RunResult r = ornu_test::run_python(script, {}, ornu_test::error_to(ornu_test::ErrorStream::capture));
  ASSERT_TRUE(r.ok()) << r.err;
  std::string mask = r.out.substr(0, r.out.find('\n'));
  ASSERT_EQ(mask.size(), static_cast<size_t>(on.w) * on.h);
  int inside = 0, inside_red = 0, inside_other = 0, outside_red = 0;
  for (int y = 0; y < on.h; ++y)
    for (int x = 0; x < on.w; ++x) {
      const char m = mask[static_cast<size_t>(y) * on.w + x];
      if (m == '1') {
        ++inside;
        inside_red += on.new_red(before, x, y);
        // The mode's axes cross the view in their own colours (y green).
        const unsigned char *p = &on.rgb[3 * (static_cast<size_t>(y) * on.w + x)];
        const bool axis_line = p[1] > 2 * p[0] + 10 && p[1] > 2 * p[2] + 10;
        inside_other += !on.new_red(before, x, y) && !on.same(before, x, y) && !axis_line;
      } else if (m == '0') {
        outside_red += on.new_red(before, x, y);
      }
    }
  ASSERT_GT(inside, 20) << "the square's visible part is too small to judge";
  // The square is drawn screen-door transparent: about every other pixel
  // of it is red, the rest show what was there before.
  EXPECT_GE(inside_red, inside * 2 / 5) << inside_red << " of " << inside << " pixels of the square red";
  EXPECT_EQ(inside_other, 0) << "pixels of the square neither red nor as before";
  EXPECT_EQ(outside_red, 0) << "red outside the square";

  // Leaving the mode hides the square.
  key(XK_c, ShiftMask | ControlMask);
  pump();
  ASSERT_EQ(s.clippingPlaneMode, 0);
  EXPECT_EQ(sq->Show, 0);
  const Frame off = read_frame(sv_);
  EXPECT_TRUE(off.rgb == before.rgb) << "the frame differs from the one before the mode: " << off.reds() << " red pixels, "
                                     << before.reds() << " before";
}

TEST_F(CreatedViewer, TheCubeCheckDrawsIntoTheFocusedViewerOnly) {
  PLIV_GLWindow *gw = PLIV_gl_window(0);
  auto *dpy = static_cast<Display *>(gw->display);
  XSetInputFocus(dpy, PointerRoot, RevertToPointerRoot, CurrentTime);
  XSync(dpy, False);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_ClipPlane_GLTest());
  EXPECT_NE(testing::internal::GetCapturedStderr().find("No viewer window has the input focus"), std::string::npos);
  XSetInputFocus(dpy, gw->drawable, RevertToPointerRoot, CurrentTime);
  XSync(dpy, False);
  ASSERT_TRUE(PLIV_ClipPlane_GLTest());
  // The last frame shows the cube's colours in the middle of the window.
  const unsigned long centre = ornu_test::read_pixel(dpy, gw->drawable, sv_->X->WIDTH / 2, sv_->X->HEIGHT / 2);
  EXPECT_NE(centre, 0ul);
  XSetInputFocus(dpy, PointerRoot, RevertToPointerRoot, CurrentTime);
  PLIV_postRedisplay(sv_->X->GLXAREA, nullptr, nullptr);
  pump();
}

// A redraw that shows the world axis finds the line of sight through the
// middle of the drawing area (from the eye through the view centre, in the
// home view) and the near point under its lower-left corner, and leaves
// the last pick's selection line alone.
TEST_F(CreatedViewer, ARedrawWithTheWorldAxisFindsTheLineOfSight) {
  pick_centre();
  double pick0[3], pick1[3];
  std::memcpy(pick0, sv_->Pick0, sizeof pick0);
  std::memcpy(pick1, sv_->Pick1, sizeof pick1);
  for (int k = 0; k < 3; ++k) sv_->ScrCenterNear[k] = sv_->ScrCenterFar[k] = sv_->ScrCornerNear[k] = 0;
  sv_->ShowWorldAxis = 1;
  testing::internal::CaptureStderr();
  PLIV_postRedisplay(sv_->X->GLXAREA, nullptr, nullptr);
  pump();
  (void)testing::internal::GetCapturedStderr();
  sv_->ShowWorldAxis = 0;
  PLIV_postRedisplay(sv_->X->GLXAREA, nullptr, nullptr);
  pump();
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(sv_->Pick0[k], pick0[k]) << k;
    EXPECT_EQ(sv_->Pick1[k], pick1[k]) << k;
  }
  const PLIV_GeomViewStruct &g = view();
  auto sub = [](const double *a, const float *b) {
    return std::array<double, 3>{a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  };
  auto norm = [](const std::array<double, 3> &v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); };
  auto dot = [](const std::array<double, 3> &a, const std::array<double, 3> &b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
  };
  const std::array<double, 3> axis = {g.ViewCenter[0] - g.ViewFrom[0], g.ViewCenter[1] - g.ViewFrom[1],
                                      g.ViewCenter[2] - g.ViewFrom[2]};
  const double len = norm(axis);
  ASSERT_GT(len, 1.0);
  // Both points lie on the view axis: the near one at the near plane (1
  // from the eye), the far one at the far plane (900).
  const std::array<double, 3> near_v = sub(sv_->ScrCenterNear, g.ViewFrom), far_v = sub(sv_->ScrCenterFar, g.ViewFrom);
  EXPECT_NEAR(dot(near_v, axis) / len, 1.0, 0.02);
  EXPECT_NEAR(dot(far_v, axis) / len, 900.0, 2.0);
  EXPECT_NEAR(norm(near_v), 1.0, 0.02);
  EXPECT_NEAR(norm(far_v), 900.0, 2.0);
  // The corner point is on the near plane too, to the left of and below
  // the axis as the camera sees it.
  const std::array<double, 3> corner_v = sub(sv_->ScrCornerNear, g.ViewFrom);
  EXPECT_NEAR(dot(corner_v, axis) / len, 1.0, 0.02);
  const std::array<double, 3> up = {g.ViewCamUp[0], g.ViewCamUp[1], g.ViewCamUp[2]};
  const std::array<double, 3> right = {axis[1] * up[2] - axis[2] * up[1], axis[2] * up[0] - axis[0] * up[2],
                                       axis[0] * up[1] - axis[1] * up[0]};
  EXPECT_LT(dot(corner_v, right), 0.0);
  EXPECT_LT(dot(corner_v, up), 0.0);
}

// The crosshair fields of the surface's controller: typed coordinates
// move the viewer's crosshair there, a typed node or triangle becomes the
// viewer's selection, and an entry the crosshair already shows asks for no
// jump.
TEST_F(CreatedViewer, TypedCrosshairFieldsMoveTheViewer) {
  PLIV_SurfaceObject *SO = shown();
  testing::internal::CaptureStderr();
  const bool opened = PLIV_OpenCloseSurfaceCont(nullptr, SO, sv_);
  std::string err = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(opened) << err;
  PLIV_X_SurfCont *c = PLIV_ADO_Cont(SO);
  ASSERT_NE(c, nullptr);
  ASSERT_TRUE(run_toolkit_until([&] { return c->TLS != nullptr && XtIsRealized(static_cast<Widget>(c->TLS)); }, 20000));
  PLIV_TABLE_FIELD *XT = PLIV_ContTable(c, "XhairTable"), *NT = PLIV_ContTable(c, "NodeTable"),
                   *FT = PLIV_ContTable(c, "FaceTable");
  ASSERT_TRUE(XT && XT->Cells && NT && NT->Cells && FT && FT->Cells);
  auto type_into = [&](PLIV_TABLE_FIELD *TF, const char *text) {
    Widget w = static_cast<Widget>(TF->Cells[1]);
    XmTextFieldSetString(w, const_cast<char *>(text));
    XmAnyCallbackStruct cbs{};
    cbs.reason = XmCR_ACTIVATE;
    testing::internal::CaptureStderr();
    XtCallCallbacks(w, XmNactivateCallback, &cbs);
    pump();
    return testing::internal::GetCapturedStderr();
  };
  auto text_of = [](PLIV_TABLE_FIELD *TF, int cell) {
    char *t = XmTextFieldGetString(static_cast<Widget>(TF->Cells[cell]));
    std::string s = t ? t : "";
    XtFree(t);
    return s;
  };
  ASSERT_NE(sv_->Ch, nullptr);

  err = type_into(XT, "10 20 30");
  EXPECT_EQ(text_of(XT, 1), "10, 20, 30");
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(sv_->Ch->Position[k], 10.0f * static_cast<float>(k + 1), 1e-4f) << k << err;
  // A viewer whose crosshair is already there is not asked again.
  const float there[3] = {10, 20, 30}, elsewhere[3] = {-5, 0, 5};
  EXPECT_EQ(PLIV_XhairJumpXYZ(SO, there), 0);
  EXPECT_EQ(PLIV_XhairJumpXYZ(SO, elsewhere), 1);
  // Two numbers ring the bell, empty the cell and move nothing.
  type_into(XT, "1 2");
  EXPECT_EQ(text_of(XT, 1), "");
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(sv_->Ch->Position[k], elsewhere[k], 1e-4f) << k;

  const int node = SO->N_Node / 3;
  err = type_into(NT, std::to_string(node).c_str());
  EXPECT_EQ(SO->SelectedNode, node) << err;
  EXPECT_EQ(sv_->Ch->DatumIndex, node);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(sv_->Ch->Position[k], SO->NodeList[3 * node + k], 1e-3f) << k;
  EXPECT_EQ(text_of(NT, 1), std::to_string(node));
  // The last node is taken, one past it is refused and the field shows the
  // selection again.
  const int last = SO->N_Node - 1;
  err = type_into(NT, std::to_string(last).c_str());
  EXPECT_EQ(SO->SelectedNode, last) << err;
  EXPECT_EQ(sv_->Ch->DatumIndex, last);
  err = type_into(NT, std::to_string(SO->N_Node).c_str());
  EXPECT_NE(err.find("Node/Voxel/etc index must be positive"), std::string::npos) << err;
  EXPECT_EQ(SO->SelectedNode, last);
  EXPECT_EQ(std::atoi(text_of(NT, 1).c_str()), last);
  // Column 2 of a surface's node field is bounded but moves nothing.
  NT->CurrentCell = 2;
  NT->NumValues[2] = static_cast<float>(node);
  testing::internal::CaptureStderr();
  PLIV_NodeInput(SO);
  pump();
  err = testing::internal::GetCapturedStderr();
  NT->CurrentCell = -1;
  EXPECT_EQ(SO->SelectedNode, last) << err;

  err = type_into(FT, "7");
  EXPECT_EQ(SO->SelectedFaceSet, 7) << err;
  err = type_into(FT, std::to_string(SO->N_FaceSet - 1).c_str());
  EXPECT_EQ(SO->SelectedFaceSet, SO->N_FaceSet - 1) << err;
  err = type_into(FT, std::to_string(SO->N_FaceSet).c_str());
  EXPECT_NE(err.find("Triangle index n must be positive"), std::string::npos) << err;
  EXPECT_EQ(SO->SelectedFaceSet, SO->N_FaceSet - 1);
  EXPECT_EQ(std::atoi(text_of(FT, 1).c_str()), SO->N_FaceSet - 1);

  // A datum typed as text (the tract and voxel fields) selects it the same
  // way; a viewer with another object in focus is not asked, for an index
  // or a triangle, though it still follows typed coordinates.
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_XhairJumpText(SO, "9"), 1);
  pump();
  err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(SO->SelectedNode, 9) << err;
  // The typed triangle, which does not hold node 9, is dropped with it; one
  // typed next that holds the node is kept.
  EXPECT_EQ(SO->SelectedFaceSet, -1);
  EXPECT_EQ(text_of(FT, 1), "-1");
  int holding = -1;
  for (int f = 0; f < SO->N_FaceSet && holding < 0; ++f)
    for (int k = 0; k < 3; ++k)
      if (SO->FaceSetList[3 * f + k] == 9) holding = f;
  ASSERT_GE(holding, 0);
  err = type_into(FT, std::to_string(holding).c_str());
  EXPECT_EQ(SO->SelectedFaceSet, holding) << err;
  const int focus = sv_->Focus_DO_ID;
  sv_->Focus_DO_ID = inflated_;
  EXPECT_EQ(PLIV_XhairJumpText(SO, "3"), 0);
  EXPECT_EQ(PLIV_XhairJumpIndex(SO, 3), 0);
  err = type_into(NT, "3");
  EXPECT_EQ(SO->SelectedNode, 9) << err;
  err = type_into(FT, std::to_string(holding == 2 ? 3 : 2).c_str());
  EXPECT_EQ(SO->SelectedFaceSet, holding) << err;
  err = type_into(XT, "4 5 6");
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(sv_->Ch->Position[k], 4.0f + static_cast<float>(k), 1e-4f) << k << err;
  sv_->Focus_DO_ID = focus;
  EXPECT_EQ(SO->SelectedNode, 9);

  // A controller that shows no object moves nothing.
  void *cur = c->CurrentObjectSlot[0];
  c->CurrentObjectSlot[0] = nullptr;
  for (PLIV_TABLE_FIELD *TF : {XT, NT, FT}) {
    err = type_into(TF, TF == XT ? "1 1 1" : "4");
    EXPECT_NE(err.find("Failed to get curDOp"), std::string::npos) << err;
  }
  c->CurrentObjectSlot[0] = cur;
  EXPECT_EQ(SO->SelectedNode, 9);
  EXPECT_EQ(SO->SelectedFaceSet, holding);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(sv_->Ch->Position[k], 4.0f + static_cast<float>(k), 1e-4f) << k;
  PLIV_cb_closeSurfaceCont(nullptr, SO, nullptr);
  pump();
}

// Run only as the child of ShiftEscapeEndsTheApplication.
TEST_F(CreatedViewer, DISABLED_ShiftEscapeInTheChild) {
  PLIVg_CF->X->WarnClose = 0;
  key(XK_Escape, ShiftMask);
  _exit(3);  // not reached when the key ended the application
}

TEST(WindowInput, ShiftEscapeEndsTheApplication) {
  ORNU_REQUIRE_DISPLAY();
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // A fresh process of this program with a server of its own.
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    execl("/proc/self/exe", "window_input_child", "--gtest_also_run_disabled_tests",
          "--gtest_filter=CreatedViewer.DISABLED_ShiftEscapeInTheChild", static_cast<char *>(nullptr));
    _exit(4);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
