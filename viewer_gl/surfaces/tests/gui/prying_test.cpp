// Two hemispheres side by side: which one a view shows on the left, their
// separation when loaded, and prying them apart by mouse steps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "surface/objects/axis_objects.h"
#include "surface/objects/box_ball_surfaces.h"
#include "tests/support/gui/private_display.h"
#include "tests/support/gui/real_startups.h"
#include "viewer/objects/display_objects.h"
#include "viewer/setup/viewer_registration.h"
#include "viewer/surface_viewer.h"
#include "viewer_gl/surfaces/hemisphere_prying.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/glx.h>

namespace {

// A box hemisphere of the given side spanning x0 .. x1 (y, z in -1 .. 1),
// with its mesh axis box.
PLIV_SurfaceObject *hemisphere(int side, float x0, float x1) {
  float hw[3] = {(x1 - x0) / 2, 1, 1};
  const float c[3] = {(x0 + x1) / 2, 0, 0};
  PLIV_SurfaceObject *SO = PLIV_box_surface(hw, c, nullptr, 1);
  if (SO == nullptr) return nullptr;
  SO->Side = side;
  SO->EmbedDim = 3;
  for (int k = 0; k < 3; ++k) SO->Center[k] = c[k];
  SO->MeshAxis = PLIV_Alloc_Axis("mesh axis", AO_type);
  const float box[3][2] = {{x0, x1}, {-1, 1}, {-1, 1}};
  for (int k = 0; k < 3; ++k)
    for (int m = 0; m < 2; ++m) SO->MeshAxis->BR[k][m] = box[k][m];
  return SO;
}

class Hemispheres : public ::testing::Test {
 protected:
  void SetUp() override {
    ORNU_REQUIRE_DISPLAY();
    dpy_ = ornu_test::private_display();
    int attrs[] = {GLX_RGBA, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, None};
    vi_ = glXChooseVisual(dpy_, DefaultScreen(dpy_), attrs);
    ASSERT_NE(vi_, nullptr);
    ctx_ = glXCreateContext(dpy_, vi_, nullptr, True);
    pixmap_ = XCreatePixmap(dpy_, RootWindow(dpy_, vi_->screen), 32, 32, vi_->depth);
    glx_pixmap_ = glXCreateGLXPixmap(dpy_, vi_, pixmap_);
    ASSERT_TRUE(glXMakeCurrent(dpy_, glx_pixmap_, ctx_));
    svv_ = PLIV_Alloc_SurfaceViewer_Struct(1);
    ASSERT_NE(svv_, nullptr);
    sv_ = &svv_[0];
    glViewport(0, 0, 32, 32);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(30, 1, 1, 900);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(0, 0, 60, 0, 0, 0, 0, 1, 0);
  }
  void TearDown() override {
    if (svv_ != nullptr) PLIV_Free_SurfaceViewer_Struct_Vect(svv_, 1);
    if (dpy_ == nullptr) return;
    glXMakeCurrent(dpy_, None, nullptr);
    if (glx_pixmap_ != 0) glXDestroyGLXPixmap(dpy_, glx_pixmap_);
    if (pixmap_ != 0) XFreePixmap(dpy_, pixmap_);
    if (ctx_ != nullptr) glXDestroyContext(dpy_, ctx_);
    if (vi_ != nullptr) XFree(vi_);
  }
  Display *dpy_ = nullptr;
  XVisualInfo *vi_ = nullptr;
  GLXContext ctx_ = nullptr;
  Pixmap pixmap_ = 0;
  GLXPixmap glx_pixmap_ = 0;
  PLIV_SurfaceViewer *svv_ = nullptr;
  PLIV_SurfaceViewer *sv_ = nullptr;
};

TEST_F(Hemispheres, TheViewDecidesWhichIsShownOnTheLeft) {
  PLIV_SurfaceObject *L = hemisphere(PLIV_LEFT, -8, -2), *R = hemisphere(PLIV_RIGHT, 2, 8);
  ASSERT_TRUE(L && R);
  EXPECT_EQ(PLIV_LeftShownOnLeft(sv_, L, R, 0, 0), 1);
  EXPECT_EQ(PLIV_LeftShownOnLeft(sv_, R, L, 0, 0), 1);  // argument order does not matter
  // Seen from behind (rotated half a turn about y), the left one is on the right.
  PLIV_GeomViewStruct &g = sv_->GVS[sv_->StdView];
  const float half_turn[4] = {0, 1, 0, 0};
  for (int k = 0; k < 4; ++k) g.currentQuat[k] = half_turn[k];
  for (float &c : g.RotaCenter) c = 0;
  EXPECT_EQ(PLIV_LeftShownOnLeft(sv_, L, R, 0, 1), 0);
  EXPECT_EQ(PLIV_LeftShownOnLeft(sv_, L, R, 0, 0), 1);  // without the viewer's transform
  R->Side = PLIV_LEFT;
  EXPECT_EQ(PLIV_LeftShownOnLeft(sv_, L, R, 0, 0), -1);  // not a pair
  PLIV_Free_Surface_Object(L);
  PLIV_Free_Surface_Object(R);
}

TEST_F(Hemispheres, OverlappingHemispheresAreSeparatedAtLoad) {
  // Left spans -2 .. 4, right 0 .. 6: they overlap by 4, and are moved apart
  // by that and a twentieth of their widths, half each way.
  PLIV_SurfaceObject *L = hemisphere(PLIV_LEFT, -2, 4), *R = hemisphere(PLIV_RIGHT, 0, 6);
  ASSERT_TRUE(L && R);
  sv_->GVS[sv_->StdView].LHlol = 1;
  const float l0 = L->NodeList[0], r0 = R->NodeList[0];
  ASSERT_TRUE(PLIV_ComputeVisX(L, R, sv_, "VisX0", 0));
  EXPECT_NEAR(L->NodeList[0] - l0, -2.3f, 1e-5);
  EXPECT_NEAR(R->NodeList[0] - r0, 2.3f, 1e-5);
  EXPECT_FALSE(PLIV_ComputeVisX(L, R, sv_, "Elsewhere", 0));
  PLIV_Free_Surface_Object(L);
  PLIV_Free_Surface_Object(R);
  // apart, they close to the same gap of a twentieth of their widths; with
  // the left wholly right of the right nothing moves
  const struct {
    float l0, l1, r0, r1, moved;
  } cases[] = {{-8, -2, 2, 8, 1.7f}, {4, 8, -8, -2, 0}};
  for (const auto &c : cases) {
    L = hemisphere(PLIV_LEFT, c.l0, c.l1);
    R = hemisphere(PLIV_RIGHT, c.r0, c.r1);
    ASSERT_TRUE(L && R);
    const float lx = L->NodeList[0], rx = R->NodeList[0];
    ASSERT_TRUE(PLIV_ComputeVisX(L, R, sv_, "VisX0", 0));
    EXPECT_NEAR(L->NodeList[0] - lx, c.moved, 1e-5) << c.l0;
    EXPECT_NEAR(R->NodeList[0] - rx, -c.moved, 1e-5) << c.l0;
    PLIV_Free_Surface_Object(L);
    PLIV_Free_Surface_Object(R);
  }
}

// A registered left and right hemisphere, shown beside a third surface of
// no side: mouse steps set the pry values (scaled by the drawing area's
// width, clamped), a pry distance moves the pair apart half each way while
// the third stays, two right hemispheres do not pry, and a reset puts the
// pair back.
TEST_F(Hemispheres, PryStepsFollowTheMouseAndMoveOnlyTheLeftRightPair) {
  ASSERT_TRUE(ornu_test::run_real_startups());
  PLIVg_SVv = svv_;
  PLIVg_N_SVv = 1;
  PLIV_SurfaceObject *other = hemisphere(PLIV_NO_SIDE, -1, 1), *L = hemisphere(PLIV_LEFT, -8, -2),
                     *R = hemisphere(PLIV_RIGHT, 2, 8);
  ASSERT_TRUE(other && L && R);
  std::free(sv_->CurGroupName);
  sv_->CurGroupName = strdup("brain");
  testing::internal::CaptureStderr();
  for (PLIV_SurfaceObject *SO : {other, L, R}) {
    std::free(SO->Group);
    SO->Group = strdup("brain");
    ASSERT_TRUE(PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, SO, SO_type, PLIV_LOCAL));
    ASSERT_TRUE(PLIV_RegisterDO(PLIVg_N_DOv - 1, sv_));
  }
  testing::internal::GetCapturedStderr();
  PLIV_GeomViewStruct &g = sv_->GVS[sv_->StdView];
  ASSERT_EQ(sv_->X->WIDTH, 300);  // the allocator's drawing area
  sv_->PryAx = 2;
  // the first x shown: the pried display copy, else the node list
  auto shown = [](const PLIV_SurfaceObject *SO) {
    return SO->VisX.Applied && SO->VisX.XformedCoords != nullptr ? SO->VisX.XformedCoords[0] : SO->NodeList[0];
  };
  const float l0 = shown(L), r0 = shown(R), o0 = shown(other);
  EXPECT_TRUE(PLIV_ResetPrying(sv_));  // nothing pried: nothing to do
  EXPECT_EQ(shown(L), l0);

  const struct {
    float values[3];
    const char *units;
    float pry[3];
  } steps[] = {{{100, 50, 0}, "mouse", {static_cast<float>(100 * 225.0 / 301), 50 * 300.0f / 301.0f, 0}},
               {{1000, -50, 0}, nullptr, {90, 0, 0}},
               {{0, 20, 0}, "values", {0, 20, 0}}};
  testing::internal::CaptureStderr();
  for (const auto &st : steps) {
    ASSERT_TRUE(PLIV_ApplyPrying(sv_, st.values, st.units, 0));
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(g.LHpry[k], st.pry[k]) << st.values[0] << " " << k;
  }
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(g.LHlol, 1);
  // no angle, a pry distance of 20: 10 apart each way
  EXPECT_NEAR(shown(L) - l0, -10, 1e-4);
  EXPECT_NEAR(shown(R) - r0, 10, 1e-4);
  EXPECT_EQ(shown(other), o0);

  R->Side = PLIV_LEFT;  // two of a side: no prying, nothing changes
  const float more[3] = {0, 60, 0};
  EXPECT_TRUE(PLIV_ApplyPrying(sv_, more, "values", 0));
  EXPECT_FLOAT_EQ(g.LHpry[1], 20);
  R->Side = PLIV_RIGHT;

  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_ResetPrying(sv_));
  testing::internal::GetCapturedStderr();
  for (int k = 0; k < 3; ++k) EXPECT_EQ(g.LHpry[k] + g.LHpry0[k], 0.0f);
  EXPECT_NEAR(shown(L), l0, 1e-4);
  EXPECT_NEAR(shown(R), r0, 1e-4);
  PLIVg_SVv = nullptr;
  PLIVg_N_SVv = 0;
  PLIV_viewer_shutdown();
}

}  // namespace
