// Tract objects drawn under the private X server: per-point colours from
// the viewer's colour list, the length window,
// the mask modes for tracts outside a shown box mask, and the pick pass
// with one colour identity per tract; the GL state as found afterwards.
#include "viewer_gl/objects/tract_drawing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "surface/objects/mask_objects.h"
#include "surface/objects/tract_objects.h"
#include "surface/tracts/tract_records.h"
#include "viewer/colour/colour_lists.h"
#include "viewer/objects/display_objects.h"
#include "viewer/records/auxiliary_records.h"
#include "viewer/records/colour_ids.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/upcalls.h"
#include "viewer/setup/viewer_registration.h"
#include "viewer_gl/objects/tests/gui/gl_viewer_fixture.h"

// The GL headers come after GoogleTest's.
#include <GL/gl.h>

namespace {

using objects_drawing_test::centre_of;
using objects_drawing_test::GLViewer;
using Px = std::array<unsigned char, 4>;

// Three horizontal tracts on pixel rows 12, 32 and 52: x -8..8 in two
// points (length 16), the same in three points, and x -4..4 (length 8).
VANDREL_NETWORK *three_tracts() {
  const float y[3] = {centre_of(12), centre_of(32), centre_of(52)};
  std::vector<float> a = {-8, y[0], 0, 8, y[0], 0}, b = {-8, y[1], 0, 0, y[1], 0, 8, y[1], 0},
                     c = {-4, y[2], 0, 4, y[2], 0};
  VANDREL_TRACT t[3] = {{0, 6, a.data()}, {1, 9, b.data()}, {2, 6, c.data()}};
  VANDREL_BUNDLE *bun = AppCreateBundle(nullptr, 3, t);
  return AppAddBundleToNetwork(nullptr, &bun, 0, -1, nullptr, "tracts");
}

struct Lengths {
  static float lo, hi;
  static bool window(float *mn, float *mx) {
    *mn = lo;
    *mx = hi;
    return true;
  }
};
float Lengths::lo = 0, Lengths::hi = 0;

class TractDrawing : public GLViewer {
 protected:
  void SetUp() override {
    GLViewer::SetUp();
    if (HasFatalFailure()) return;
    testing::internal::CaptureStderr();
    TDO = PLIV_Net2TractDO(three_tracts(), "three", nullptr);
    const bool added = TDO && PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, TDO, TRACT_type, PLIV_LOCAL);
    const bool shown = added && PLIV_RegisterDO(PLIVg_N_DOv - 1, sv_);
    colv = shown ? PLIV_GetColorList(sv_, TDO->idcode_str) : nullptr;
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_NE(colv, nullptr) << added << shown << err;
    // points 0-1 red, 2-4 green, 5-6 yellow
    const float rgb[7][3] = {{1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {1, 1, 0}, {1, 1, 0}};
    for (int p = 0; p < 7; ++p) {
      for (int k = 0; k < 3; ++k) colv[4 * p + k] = rgb[p][k];
      colv[4 * p + 3] = 1;
    }
    aux = PLIV_ADO_TSaux(TDO);
    ASSERT_NE(aux, nullptr);
  }
  // The colours at the middle of each tract's row, and at the left end of
  // the third row (outside its tract).
  std::vector<Px> rows() {
    clear();
    EXPECT_TRUE(PLIV_DrawTractDO(TDO, sv_));
    return {pixel(32, 12), pixel(32, 32), pixel(32, 52), pixel(8, 52)};
  }
  PLIV_TractDO *TDO = nullptr;
  float *colv = nullptr;
  PLIV_TRACT_AUX *aux = nullptr;
};

const Px kBlack = {0, 0, 0, 255}, kRed = {255, 0, 0, 255}, kGreen = {0, 255, 0, 255}, kYellow = {255, 255, 0, 255};

TEST_F(TractDrawing, ColoursAndTheLengthWindow) {
  GLboolean caps[4];
  const GLenum which[4] = {GL_LINE_SMOOTH, GL_COLOR_MATERIAL, GL_STENCIL_TEST, GL_LINE_STIPPLE};
  glEnable(GL_LINE_SMOOTH);
  glLineWidth(2.0f);
  for (int i = 0; i < 4; ++i) caps[i] = glIsEnabled(which[i]);
  EXPECT_EQ(rows(), (std::vector<Px>{kRed, kGreen, kYellow, kBlack}));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(glIsEnabled(which[i]), caps[i]) << i;
  GLfloat width = 0;
  glGetFloatv(GL_LINE_WIDTH, &width);
  EXPECT_EQ(width, 2.0f);
  GLint arrays = 0;
  glGetIntegerv(GL_VERTEX_ARRAY, &arrays);
  EXPECT_EQ(arrays, 0);
  glDisable(GL_LINE_SMOOTH);
  glLineWidth(1.0f);

  // the length window keeps its limits
  PLIV_ViewerUpcallScope scope;
  scope.set(&PLIV_ViewerUpcalls::tract_length_window, Lengths::window);
  Lengths::lo = 8, Lengths::hi = 15.9f;
  EXPECT_EQ(rows(), (std::vector<Px>{kBlack, kBlack, kYellow, kBlack}));
  Lengths::lo = 16, Lengths::hi = 16;
  EXPECT_EQ(rows(), (std::vector<Px>{kRed, kGreen, kBlack, kBlack}));
  Lengths::lo = 20, Lengths::hi = 10;  // no window
  EXPECT_EQ(rows(), (std::vector<Px>{kRed, kGreen, kYellow, kBlack}));
}

TEST_F(TractDrawing, MaskModesForTractsOutsideAShownMask) {
  // a box around the third tract, shown in the viewer
  PLIV_MaskDO *box = PLIV_Alloc_MaskDO(1, "a", "box_a", nullptr, 1);
  ASSERT_NE(box, nullptr);
  std::strcpy(box->mtype, "box");
  const float cen[3] = {0, centre_of(52), 0}, hdim[3] = {6, 2, 2}, col[4] = {0, 0, 0, 0};
  std::memcpy(box->cen, cen, sizeof cen);
  std::memcpy(box->hdim, hdim, sizeof hdim);
  std::memcpy(box->init_cen, cen, sizeof cen);
  std::memcpy(box->init_hdim, hdim, sizeof hdim);
  std::memcpy(box->init_col, col, sizeof col);
  testing::internal::CaptureStderr();
  const bool ok = PLIV_AddMaskSaux(box) && PLIV_AccessorizeMDO(box) &&
                  PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, box, MASK_type, PLIV_LOCAL) &&
                  PLIV_RegisterDO(PLIVg_N_DOv - 1, sv_);
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(ok) << err;

  aux->MaskGray = 20;  // grey byte 51
  struct Case {
    int mode;
    std::vector<Px> want;
  } const cases[] = {
      {PLIV_TRACT_MASK_HIDE, {kBlack, kBlack, kYellow, kBlack}},
      {PLIV_TRACT_MASK_GREY, {Px{51, 51, 51, 51}, Px{51, 51, 51, 51}, kYellow, kBlack}},
      {PLIV_TRACT_MASK_DIM, {Px{51, 0, 0, 51}, Px{0, 51, 0, 51}, kYellow, kBlack}},
      {PLIV_TRACT_MASK_IGNORE, {kRed, kGreen, kYellow, kBlack}},
  };
  for (const Case &c : cases) {
    aux->TractMask = c.mode;
    EXPECT_EQ(rows(), c.want) << "mode " << c.mode;
  }
}

TEST_F(TractDrawing, PickPassPaintsOneIdentityPerTract) {
  sv_->DO_PickMode = 1;
  sv_->pick_colid_list = PLIV_New_Pick_Colid_list();
  glEnable(GL_DITHER);
  clear();
  ASSERT_TRUE(PLIV_DrawTractDO(TDO, sv_));
  EXPECT_TRUE(glIsEnabled(GL_DITHER));
  for (int t = 0; t < 3; ++t) {
    const Px px = pixel(32, t == 0 ? 12 : t == 1 ? 32 : 52);
    int64_t datum = -1;
    const PLIV_PICK_COLID_RANGE *r = PLIV_Find_Colid_Range(sv_, PLIV_colid_from_rgba(px.data()), &datum);
    ASSERT_NE(r, nullptr) << t << ": " << int(px[0]) << " " << int(px[1]) << " " << int(px[2]) << " " << int(px[3]);
    EXPECT_STREQ(r->primitive, "tracts");
    EXPECT_EQ(datum, t);
  }
  glDisable(GL_DITHER);
  sv_->DO_PickMode = 0;
}

}  // namespace
