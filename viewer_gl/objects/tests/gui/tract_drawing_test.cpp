// Tract objects drawn under the private X server: per-point colours from
// the viewer's colour list, the length window,
// the mask modes for tracts outside a shown box mask, and the pick pass
// with one colour identity per tract; the GL state as found afterwards.
#include "viewer_gl/objects/tract_drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "surface/objects/mask_objects.h"
#include "surface/objects/tract_objects.h"
#include "surface/tracts/tract_records.h"
#include "viewer/objects/colour_lists.h"
#include "viewer/objects/display_objects.h"
#include "viewer/records/auxiliary_records.h"
#include "viewer/records/colour_ids.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/wiring/mask_controller_settings.h"
#include "viewer/colour_panel/selection_values.h"
#include "viewer/colour_panel/crosshair_label.h"
#include "viewer/records/crosshair_record.h"
#include "markup/ni_element.h"
#include "surface/objects/markup_objects.h"
#include "viewer_gl/colour_panel/viewer_xhair_fields.h"
#include "viewer_gl/render/display_pass.h"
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
  std::vector<Px> rows(bool (*draw)(PLIV_TractDO *, PLIV_SurfaceViewer *) = PLIV_DrawTractDO) {
    clear();
    EXPECT_TRUE(draw(TDO, sv_));
    return {pixel(32, 12), pixel(32, 32), pixel(32, 52), pixel(8, 52)};
  }
  // A box around the third tract, shown in the viewer.
  bool show_box() {
    PLIV_MaskDO *box = PLIV_Alloc_MaskDO(1, "a", "box_a", nullptr, 1);
    if (box == nullptr) return false;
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
    EXPECT_TRUE(ok) << err;
    return ok;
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
  PLIV_TractMaskSettingsScope scope;
  scope.set(&PLIV_TractMaskSettings::tract_length_window, Lengths::window);
  Lengths::lo = 8, Lengths::hi = 15.9f;
  EXPECT_EQ(rows(), (std::vector<Px>{kBlack, kBlack, kYellow, kBlack}));
  Lengths::lo = 16, Lengths::hi = 16;
  EXPECT_EQ(rows(), (std::vector<Px>{kRed, kGreen, kBlack, kBlack}));
  Lengths::lo = 20, Lengths::hi = 10;  // no window
  EXPECT_EQ(rows(), (std::vector<Px>{kRed, kGreen, kYellow, kBlack}));
}

TEST_F(TractDrawing, MaskModesForTractsOutsideAShownMask) {
  ASSERT_TRUE(show_box());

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

// The plain drawing: the object's own line style, every mask of the
// vector, "Dim" drawn as "Gry" in one pass.
TEST_F(TractDrawing, BasicDrawingUsesItsOwnStyleAndOneGreyPass) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(rows(PLIV_DrawTractDO_basic), (std::vector<Px>{kRed, kGreen, kYellow, kBlack}));
  TDO->stippled = 3;
  clear();
  EXPECT_FALSE(PLIV_DrawTractDO_basic(TDO, sv_));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Unrecognized Stipple option"), std::string::npos) << err;
  TDO->stippled = 0;

  ASSERT_TRUE(show_box());
  aux->MaskGray = 20;  // grey byte 51
  const Px grey = {51, 51, 51, 51};
  struct Case {
    int mode, after;
    std::vector<Px> want;
  } const cases[] = {
      {PLIV_TRACT_MASK_HIDE, PLIV_TRACT_MASK_HIDE, {kBlack, kBlack, kYellow, kBlack}},
      {PLIV_TRACT_MASK_GREY, PLIV_TRACT_MASK_GREY, {grey, grey, kYellow, kBlack}},
      {PLIV_TRACT_MASK_DIM, PLIV_TRACT_MASK_GREY, {grey, grey, kYellow, kBlack}},
      {PLIV_TRACT_MASK_IGNORE, PLIV_TRACT_MASK_IGNORE, {kRed, kGreen, kYellow, kBlack}},
  };
  for (const Case &c : cases) {
    aux->TractMask = c.mode;
    testing::internal::CaptureStderr();
    EXPECT_EQ(rows(PLIV_DrawTractDO_basic), c.want) << "mode " << c.mode;
    err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(aux->TractMask, c.after);
    EXPECT_EQ(err.find("Gone gray") != std::string::npos, c.mode == PLIV_TRACT_MASK_DIM) << err;
  }
}

// The label of a selected tract point: the bundle's ends, then its point,
// tract and bundle indices; nothing of its own without a selection.
TEST_F(TractDrawing, LabelAtASelectedPointNamesItsIndices) {
  PLIV_ADO_Set_SelectedDatum(TDO, 3, nullptr, nullptr);  // the second point of the second tract
  int alt[4] = {-1, -1, -1, -1};
  EXPECT_EQ(PLIV_ADO_SelectedDatum(TDO, alt, nullptr), 3);
  ASSERT_EQ(alt[1], 1);
  const std::string L = PLIV_GetLabelsAtSelection(TDO, 3, -1);
  const std::string tail = "tracts\nPnt 1, trct 1, bnd 0";
  ASSERT_GE(L.size(), tail.size()) << L;
  EXPECT_EQ(L.substr(L.size() - tail.size()), tail) << L;
  EXPECT_TRUE(L.size() == tail.size() || L[L.size() - tail.size() - 1] == '\n') << L;
  EXPECT_EQ(PLIV_GetLabelsAtSelection(TDO, -1, -1).find("Pnt"), std::string::npos);
}

// The label at the cross hair is drawn at the top centre of the viewer as
// its one cross-hair text object, white on black; with labels off the text
// object shows nothing.
TEST_F(TractDrawing, LabelAtTheCrossHairShowsAtTheTopOfTheViewer) {
  PLIV_OVERLAYS *plane = PLIV_ADO_CurColPlane(TDO);
  ASSERT_NE(plane, nullptr);
  plane->EdgeStip = 2;  // the tracts themselves stay out of the picture
  PLIV_ADO_Set_SelectedDatum(TDO, 3, nullptr, nullptr);
  ASSERT_NE(sv_->Ch, nullptr);
  sv_->Ch->ObjectIndex = PLIVg_N_DOv - 1;
  sv_->Ch->DatumIndex = 3;
  sv_->Ch->SecondDatumIndex = -1;
  sv_->ShowCrossHair = 0;
  sv_->iState = 0;
  if (sv_->FOV == nullptr) sv_->FOV = static_cast<float *>(std::calloc(1, sizeof(float)));  // the viewer frees it
  sv_->FOV[0] = 30.0f;
  sv_->ortho = 1;
  sv_->Aspect = 1.0f;
  PLIV_GeomViewStruct &g = sv_->GVS[sv_->StdView];
  for (int k = 0; k < 3; ++k) g.ViewFrom[k] = g.translateVec[k] = g.RotaCenter[k] = 0.0f;
  g.ViewFrom[2] = 30.0f;
  const float identity[4] = {0, 0, 0, 1};
  for (int k = 0; k < 4; ++k) g.currentQuat[k] = identity[k];
  for (float &c : sv_->clear_color) c = 0.0f;
  sv_->clear_color[3] = 1.0f;
  auto labels_shown = [&]() {
    std::vector<void *> found;
    for (int i = 0; i < PLIVg_N_DOv; ++i)
      if (PLIVg_DOv[i].ObjectType == NIDO_type &&
          std::strcmp(static_cast<PLIV_NIDO *>(PLIVg_DOv[i].OP)->Label, PLIV_XHAIR_LABEL_NAME) == 0)
        found.push_back(PLIVg_DOv[i].OP);
    return found;
  };
  // Lit pixels of rows [y0, y1): the label's text is white.
  auto lit = [&](int y0, int y1) {
    sv_->NewGeom = 0;
    sv_->ResetGLStateVariables = 0;
    testing::internal::CaptureStderr();
    PLIV_display_one(sv_, PLIVg_DOv);
    (void)testing::internal::GetCapturedStderr();
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < objects_drawing_test::kSize; ++x) {
        const Px p = pixel(x, y);
        n += p[0] > 128 && p[1] > 128 && p[2] > 128;
      }
    return n;
  };
  sv_->ShowLabelAtXhair = 1;
  ASSERT_TRUE(PLIV_UpdateCrossHairNodeLabelField(sv_));
  ASSERT_TRUE(PLIV_UpdateCrossHairNodeLabelField(sv_));  // replaces the first
  const std::vector<void *> one = labels_shown();
  ASSERT_EQ(one.size(), 1u);
  const auto *nido = static_cast<PLIV_NIDO *>(one[0]);
  const NI_element *T = static_cast<const NI_element *>(nido->ngr->part[0]);
  EXPECT_STREQ(NI_get_attribute(T, "text"), PLIV_GetLabelsAtSelection(TDO, 3, -1).c_str());
  EXPECT_STREQ(NI_get_attribute(T, "col"), " 1.000000 1.000000 1.000000");
  // Lines of the 9 x 15 font (at most 20 pixels a line with its spacing)
  // hang from the top edge.
  const std::string text = PLIV_GetLabelsAtSelection(TDO, 3, -1);
  const int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  const int bottom = objects_drawing_test::kSize - 20 * lines - 4;
  ASSERT_GT(bottom, 0) << text;
  EXPECT_GT(lit(bottom, 64), 20 * lines);
  EXPECT_EQ(lit(0, bottom), 0) << lines << " lines: " << text;

  sv_->ShowLabelAtXhair = 0;
  ASSERT_TRUE(PLIV_UpdateCrossHairNodeLabelField(sv_));
  EXPECT_EQ(labels_shown().size(), 1u);
  EXPECT_EQ(lit(0, 64), 0);
}

}  // namespace
