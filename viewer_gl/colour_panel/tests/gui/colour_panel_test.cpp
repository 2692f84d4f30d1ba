// The colour-mapping panel on the private server: the threshold scale's
// positions and decimals, thresholds typed as p-values against scipy, the
// range tables against numpy, building once and "Nothing to do", and
// column selectors that become arrow fields for many columns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "markup/ni_element.h"
#include "surface/colour/dataset_loading.h"
#include "surface/colour/label_colour_maps.h"
#include "surface/colour/standard_colour_maps.h"
#include "surface/colour/overlay_planes.h"
#include "surface/colour/overlay_value_vectors.h"
#include "surface/datasets/column_types.h"
#include "surface/datasets/object_type_names.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_attributes.h"
#include "surface/datasets/surface_dataset_column_types.h"
#include "surface/datasets/surface_dataset_list.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/geometry/surface_clusters.h"
#include "surface/objects/mask_objects.h"
#include "surface/objects/surface_object.h"
#include "surface/objects/tract_objects.h"
#include "tests/support/gui/private_display.h"
#include "tests/support/oracle.h"
#include "viewer/colour_panel/selection_values.h"
#include "viewer/common_fields.h"
#include "viewer/surface_viewer.h"
#include "viewer/graphs/graph_link_objects.h"
#include "viewer/objects/graph_links.h"
#include "viewer/graphs/tests/graph_fixture.h"
#include "viewer/records/auxiliary_records.h"
#include "viewer/records/pick_result.h"
#include "surface/datasets/graph_datasets.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/viewer.h"
#include "viewer/viewer_startup.h"
#include "viewer/wiring/tests/viewer_records.h"
#include "viewer_gl/controllers/controller_windows.h"
#include "viewer_gl/controllers/list_window.h"
#include "viewer_gl/controls/widget_help.h"
#include "viewer_gl/controllers/widget_tree.h"
#include "viewer_gl/render/pick_buffer.h"
#include "viewer_gl/render/snapshots.h"
#include "widgets/imseq/imseq.h"
#include "widgets/imseq/snapshot_viewer.h"
#include "image/mri_image.h"
#include "viewer_gl/viewer_gl_startup.h"

// X and Motif after GoogleTest and the viewer records.
#include <Xm/Label.h>
#include <Xm/RowColumn.h>
#include <Xm/List.h>
#include <Xm/Scale.h>
#include <Xm/TextF.h>
#include <Xm/Xm.h>

#include "runtime/number_text.h"
#include "viewer_gl/colour_panel/cmap_panel.h"
#include "viewer_gl/colour_panel/crosshair_fields.h"
#include "viewer_gl/controllers/tests/gui/gui_support.h"

namespace {

using controllers_test::Holder;
using controllers_test::pump;

std::string text_of(Widget w) {
  char *t = XmTextFieldGetString(w);
  std::string s = t ? t : "";
  XtFree(t);
  return s;
}

std::string label_text(Widget w) {
  XmString s = nullptr;
  XtVaGetValues(w, XmNlabelString, &s, nullptr);
  char *t = static_cast<char *>(XmStringUnparse(s, nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr, 0, XmOUTPUT_ALL));
  std::string out = t ? t : "";
  XtFree(t);
  XmStringFree(s);
  return out;
}

void type_into(Widget w, const char *text) {
  XmTextFieldSetString(w, const_cast<char *>(text));
  XmAnyCallbackStruct cbs{};
  cbs.reason = XmCR_ACTIVATE;
  XtCallCallbacks(w, XmNactivateCallback, &cbs);
}

// A surface with a controller whose current plane shows a dataset of
// n_cols columns: column 0 values, column 1 a t statistic with 12 degrees
// of freedom, the rest plain values.
struct Panel {
  Holder holder;
  PLIV_SurfaceObject *SO = nullptr;
  PLIV_DSET *D = nullptr;
  PLIV_OVERLAYS *plane = nullptr;
  std::vector<std::vector<float>> cols;
  PLIV_X_SurfCont *c = nullptr;
  explicit Panel(int n_cols = 3) {
    static const bool started = [] {
      const bool ok = PLIV_viewer_startup();
      PLIV_viewer_gl_startup();
      return ok;
    }();
    EXPECT_TRUE(started);
    PLIVg_CF->X->ControllerDisplay = widget_kit_test::display();
    SO = PLIV_Alloc_SurfObject_Struct(1);
    SO->Label = strdup("lh.pial");
    SO->idcode_str = strdup("surf-id");
    SO->N_Node = 30;
    SO->NodeDim = 3;
    SO->NodeList = static_cast<float *>(calloc(90, sizeof(float)));
    for (int i = 0; i < 90; ++i) SO->NodeList[i] = static_cast<float>(i) * 0.5f - 3.0f;
    SO->N_FaceSet = 10;
    SO->FaceSetList = static_cast<int *>(calloc(30, sizeof(int)));
    for (int i = 0; i < 30; ++i) SO->FaceSetList[i] = (i * 7) % 30;
    SO->SurfCont = reinterpret_cast<PLIV_SurfaceViewerController *>(PLIV_CreateSurfContStruct("surf-id", SO_type));
    c = PLIV_ADO_Cont(SO);
    PLIV_SurfCont_SetcurDOp(c, SO);
    D = PLIV_CreateDsetPointer("panel.dset", PLIV_NODE_BUCKET, nullptr, nullptr, 30);
    for (int k = 0; k < n_cols; ++k) {
      std::vector<float> v;
      for (int i = 0; i < 30; ++i) v.push_back(static_cast<float>(((i * (7 + 2 * k)) % 19) * 0.37 - 2.5 + k));
      cols.push_back(v);
      PLIV_AddDsetNelCol(D, ("c" + std::to_string(k)).c_str(), PLIV_NODE_FLOAT, v.data(), nullptr, 1);
    }
    if (n_cols > 1)
      PLIV_AddColAtt_CompString(PLIV_FindDsetAttributeElement(D, "COLMS_STATSYM"), 1, "Ttest(12)", ";", false);
    plane = PLIV_CreateOverlayPointer("panel.dset", D, "surf-id", nullptr);
    plane->OptScl->find = 0;
    plane->OptScl->tind = n_cols > 1 ? 1 : 0;
    plane->OptScl->bind = -1;
    plane->OptScl->ThrMode = 1;
    plane->OptScl->UseThr = false;
    plane->ShowMode = 1;
    plane->SymIrange = 0;
    c->curColPlane = plane;
    PLIV_CreateThresholdBlock(holder.area, SO);
    pump();
  }
  ~Panel() {
    PLIV_CmapPanel *P = PLIV_ContCmapPanel(c, false);
    if (P && P->opts_form) XtDestroyWidget(P->opts_form);
    pump();
    c->curColPlane = nullptr;
    PLIV_FreeOverlayPointer(plane);
    PLIV_FreeDset(D);
    PLIV_Free_Surface_Object(SO);
  }
  PLIV_CmapPanel *P() const { return PLIV_ContCmapPanel(c, false); }
  PLIV_TABLE_FIELD *table(const char *name) const { return PLIV_ContTable(c, name); }
  // Column k written to a file for the oracle.
  std::string write(ornu_test::TempDir &tmp) const {
    std::string text;
    for (size_t i = 0; i < cols[0].size(); ++i) {
      for (const auto &col : cols) text += std::to_string(col[i]) + " ";
      text += "\n";
    }
    return tmp.write("cols.txt", text);
  }
};

TEST(ColourPanel, ThresholdScaleFollowsTheColumnRange) {
  ORNU_REQUIRE_DISPLAY();
  Panel p;
  Widget s = p.P()->ThrScale;
  ASSERT_NE(s, nullptr);
  const struct {
    double lo, hi;
    int mode;
    double T;
    int mn, mx, mult, dec, value;
    const char *cell;
  } cases[] = {
      {5, 5, 1, 5.25, 500, 600, 10, 2, 525, " 5.25"}, {0, 100, 1, 1, 0, 100000, 10000, 3, 1000, "    1"},
      {0, 1000, 1, 2.5, 0, 1000, 100, 0, 3, "    3"}, {-7, 3, 2, 1, 0, 700, 70, 2, 100, "    1"},
      {0, 10, 1, 50, 0, 1000, 100, 2, 1000, "   10"},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(std::to_string(k.lo) + " .. " + std::to_string(k.hi));
    p.plane->OptScl->ThrMode = k.mode;
    p.plane->OptScl->ThreshRange[0] = k.T;
    double range[2] = {k.lo, k.hi};
    PLIV_SetScaleRange(p.SO, range);
    int mn = -1, mx = -1, mult = -1, value = -1;
    short dec = -1;
    XtPointer ud = nullptr;
    XtVaGetValues(s, XmNminimum, &mn, XmNmaximum, &mx, XmNscaleMultiple, &mult, XmNdecimalPoints, &dec, XmNuserData,
                  &ud, XmNvalue, &value, nullptr);
    EXPECT_EQ(mn, k.mn);
    EXPECT_EQ(mx, k.mx);
    EXPECT_EQ(mult, k.mult);
    EXPECT_EQ(dec, k.dec);
    EXPECT_EQ(static_cast<int>(reinterpret_cast<intptr_t>(ud)), k.dec);
    EXPECT_EQ(value, k.value);
    EXPECT_EQ(text_of(p.table("SetThrScaleTable")->Cells[0]), k.cell);
  }
  EXPECT_DOUBLE_EQ(p.plane->OptScl->ThreshRange[0], 10.0);  // the clamped threshold was written back

  // moving the scale: dragging changes the texts only, letting go sets the threshold
  Widget cell = p.table("SetThrScaleTable")->Cells[0];
  XmScaleCallbackStruct cbs{};
  cbs.reason = XmCR_DRAG;
  cbs.value = 300;
  XtCallCallbacks(s, XmNdragCallback, &cbs);
  EXPECT_EQ(text_of(cell), "    3");
  EXPECT_DOUBLE_EQ(p.plane->OptScl->ThreshRange[0], 10.0);
  cbs.reason = XmCR_VALUE_CHANGED;
  cbs.value = 250;
  XtCallCallbacks(s, XmNvalueChangedCallback, &cbs);
  EXPECT_EQ(text_of(cell), "  2.5");
  EXPECT_DOUBLE_EQ(p.plane->OptScl->ThreshRange[0], 2.5);
}

// A new threshold changes what is masked: the pick buffer of a viewer that
// shows the surface is released, and drawn anew at the next pick.  A
// threshold only stored (no recolouring asked for) keeps it.
TEST(ColourPanel, NewThresholdReleasesThePickBuffer) {
  ORNU_REQUIRE_DISPLAY();
  Panel p;
  wiring_test::ViewerRecords viewers(1);
  PLIV_SurfaceViewer *sv = &viewers[0];
  ASSERT_NE(sv->X, nullptr);
  sv->X->TOPLEVEL = p.holder.top;
  sv->Open = 1;
  sv->RegistDO[0].iDO = -1;
  std::snprintf(sv->RegistDO[0].idcode_str, sizeof sv->RegistDO[0].idcode_str, "%s", p.SO->idcode_str);
  sv->N_DO = 1;
  double range[2] = {0, 10};
  PLIV_SetScaleRange(p.SO, range);
  sv->PickRenderBuffer = static_cast<unsigned char *>(std::calloc(16, 1));
  float thr = 4;
  ASSERT_TRUE(PLIV_SetScaleThr_one(p.SO, nullptr, &thr, 1, 0));
  EXPECT_NE(sv->PickRenderBuffer, nullptr);
  XmScaleCallbackStruct cbs{};
  cbs.reason = XmCR_VALUE_CHANGED;
  cbs.value = 250;
  XtCallCallbacks(p.P()->ThrScale, XmNvalueChangedCallback, &cbs);
  EXPECT_DOUBLE_EQ(p.plane->OptScl->ThreshRange[0], 2.5);
  EXPECT_EQ(sv->PickRenderBuffer, nullptr);
}

TEST(ColourPanel, ThresholdTypedAsPvalueGivesTheStatistic) {
  ORNU_REQUIRE_DISPLAY();
  Panel p;
  double range[2] = {-10, 10};
  PLIV_SetScaleRange(p.SO, range);
  const auto r = ornu_test::run_python("from scipy import stats\nprint(stats.t.isf(0.01 / 2, 12))\n");
  ASSERT_TRUE(r.ok()) << r.err;
  const double want = ornu_test::parse_numbers(r.out).at(0);
  Widget cell = p.table("SetThrScaleTable")->Cells[0];
  type_into(cell, "0.01p");
  pump();
  EXPECT_NEAR(p.plane->OptScl->ThreshRange[0], want, 1e-4 * want);
  EXPECT_NEAR(std::atof(text_of(cell).c_str()), want, 1e-3 * want);
  EXPECT_EQ(label_text(p.P()->ThrStatLabel).substr(0, 7), "p=.0100");
  int value = 0;
  XtVaGetValues(p.P()->ThrScale, XmNvalue, &value, nullptr);
  EXPECT_EQ(value, static_cast<int>(want * 100 + 0.5));

  // a percentile of the threshold column: 100% is its largest value (zeros left out)
  ornu_test::TempDir tmp;
  const auto m = ornu_test::run_python(
      "import sys, numpy as np\nx = np.loadtxt(sys.argv[1])[:, 1]; x = x[x != 0]\nprint(x.max())\n", {p.write(tmp)});
  ASSERT_TRUE(m.ok()) << m.err;
  type_into(cell, "100%");
  pump();
  EXPECT_NEAR(p.plane->OptScl->ThreshRange[0], ornu_test::parse_numbers(m.out).at(0), 1e-5);
  type_into(cell, "0.01p");
  pump();

  // a column without statistic refuses the p-value and keeps the threshold
  p.plane->OptScl->tind = 0;
  testing::internal::CaptureStderr();
  type_into(cell, "0.02p");
  pump();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("no known statistic"), std::string::npos) << err;
  EXPECT_NEAR(p.plane->OptScl->ThreshRange[0], want, 1e-4 * want);
  EXPECT_EQ(label_text(p.P()->ThrStatLabel).substr(0, 5), "p=N/A");
}

TEST(ColourPanel, BuiltOnceWithRangeTablesMatchingNumpy) {
  ORNU_REQUIRE_DISPLAY();
  Panel p;
  unsetenv("PLIV_ArrowFieldSelectorTrigger");
  PLIV_set_cmap_options(p.SO, 0, 0);
  pump();
  PLIV_CmapPanel *P = p.P();
  ASSERT_NE(P->mapping_rc, nullptr);
  ASSERT_NE(P->range_rc, nullptr);
  Widget first_menu = static_cast<Widget>(P->SwitchMenu[0]->mw[0]);
  EXPECT_EQ(P->SwitchMenu[0]->N_mw, 4);  // three columns and the menu
  EXPECT_EQ(PLIV_CmapPanel_SelectorColumn(p.c, 0), 0);
  EXPECT_EQ(PLIV_CmapPanel_SelectorColumn(p.c, 1), 1);
  testing::internal::CaptureStderr();
  PLIV_set_cmap_options(p.SO, 0, 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Nothing to do"), std::string::npos) << err;
  EXPECT_EQ(static_cast<Widget>(P->SwitchMenu[0]->mw[0]), first_menu);

  ornu_test::TempDir tmp;
  const auto r = ornu_test::run_python(
      "import sys, numpy as np\n"
      "a = np.loadtxt(sys.argv[1])\n"
      "for c in (0, 1):\n"
      "    x = a[:, c]; print(x.min(), np.argmin(x), x.max(), np.argmax(x))\n",
      {p.write(tmp)});
  ASSERT_TRUE(r.ok()) << r.err;
  const std::vector<double> want = ornu_test::parse_numbers(r.out);
  ASSERT_EQ(want.size(), 8u);
  PLIV_TABLE_FIELD *RT = p.table("RangeTable");
  auto cell = [&](int row, int col) { return text_of(RT->Cells[col * 4 + row]); };
  for (int row = 1; row <= 2; ++row) {
    const double *w = &want[static_cast<size_t>(4 * (row - 1))];
    EXPECT_NEAR(std::atof(cell(row, 1).c_str()), w[0], 1e-3);
    EXPECT_EQ(cell(row, 2), std::to_string(static_cast<int>(w[1])));
    EXPECT_NEAR(std::atof(cell(row, 3).c_str()), w[2], 1e-3);
    EXPECT_EQ(cell(row, 4), std::to_string(static_cast<int>(w[3])));
  }
  EXPECT_EQ(cell(3, 1), "-");  // no brightness column
  // the automatic intensity range is the intensity column's range
  PLIV_TABLE_FIELD *SRT = p.table("SetRangeTable");
  EXPECT_NEAR(p.plane->OptScl->IntRange[0], want[0], 1e-5);
  EXPECT_NEAR(p.plane->OptScl->IntRange[1], want[2], 1e-5);
  EXPECT_NEAR(std::atof(text_of(SRT->Cells[1 * 5 + 1]).c_str()), want[0], 1e-3);
  EXPECT_NEAR(std::atof(text_of(SRT->Cells[2 * 5 + 1]).c_str()), want[2], 1e-3);
  // a symmetric range follows the larger magnitude
  p.plane->SymIrange = 1;
  EXPECT_EQ(PLIV_InitRangeTable(p.SO, 0), 1);
  EXPECT_NEAR(p.plane->OptScl->IntRange[1], -p.plane->OptScl->IntRange[0], 1e-9);
  EXPECT_NEAR(std::atof(text_of(SRT->Cells[2 * 5 + 1]).c_str()), std::max(-want[0], want[2]), 1e-3);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_InitRangeTable(p.SO, 3), 0);  // refused request
  EXPECT_NE(testing::internal::GetCapturedStderr().find("what = 3"), std::string::npos);
}

TEST(ColourPanel, RangeBlockStacksTableModesMapsAndTogglesAndVariantsCheckTheirKind) {
  ORNU_REQUIRE_DISPLAY();
  Panel p;
  PLIV_set_cmap_options(p.SO, 1, 0);
  pump();
  PLIV_CmapPanel *P = p.P();
  ASSERT_NE(P->range_rc, nullptr);
  WidgetList kids = nullptr;
  Cardinal n = 0;
  XtVaGetValues(P->range_rc, XmNchildren, &kids, XmNnumChildren, &n, nullptr);
  auto index_of = [&](Widget w) {
    for (Cardinal k = 0; k < n; ++k)
      if (kids[k] == w) return static_cast<int>(k);
    return -1;
  };
  Widget mode_row = XtParent(static_cast<Widget>(P->CmapModeMenu->mw[0]));
  const int modes = index_of(mode_row), maps = index_of(P->cmap_rc), toggles = index_of(XtParent(P->AbsThresh_tb));
  ASSERT_GE(modes, 0);
  EXPECT_LT(modes, maps);  // "Col" and "Bias" above "Cmp" and "New"
  EXPECT_LT(maps, toggles);  // "|T|", "sym I", "shw 0" at the bottom
  EXPECT_EQ(XtParent(static_cast<Widget>(P->CoordBiasMenu->mw[0])), mode_row);
  Dimension height = 0;
  XtVaGetValues(P->switch_rc, XmNheight, &height, nullptr);
  EXPECT_EQ(height, 105);
  // Each variant serves its own kind only.
  int volume = 15, surface = 1;
  testing::internal::CaptureStderr();
  PLIV_set_cmap_options_SO(&volume, 1, 1);
  PLIV_set_cmap_options_VO(&surface, 1, 1);
  PLIV_set_cmap_options_CO(&surface);
  const std::string err = testing::internal::GetCapturedStderr();
  size_t count = 0;
  for (size_t at = err.find("Should not be here"); at != std::string::npos; at = err.find("Should not be here", at + 1))
    ++count;
  EXPECT_EQ(count, 3u) << err;
}

TEST(ColourPanel, ManyColumnsGetAnArrowField) {
  ORNU_REQUIRE_DISPLAY();
  setenv("PLIV_ArrowFieldSelectorTrigger", "4", 1);
  {
    Panel few(3);
    PLIV_set_cmap_options(few.SO, 1, 0);
    EXPECT_EQ(few.P()->SwitchField[0], nullptr);
  }
  Panel p(4);
  p.plane->OptScl->find = 2;
  PLIV_set_cmap_options(p.SO, 1, 0);
  pump();
  PLIV_CmapPanel *P = p.P();
  ASSERT_NE(P->SwitchField[0], nullptr);
  EXPECT_EQ(static_cast<Widget>(P->SwitchMenu[0]->mw[0]), static_cast<Widget>(P->SwitchField[0]->rc));
  EXPECT_EQ(PLIV_CmapPanel_SelectorColumn(p.c, 0), 2);
  EXPECT_EQ(text_of(static_cast<Widget>(P->SwitchField[0]->textfield)).substr(0, 1), "2");
  unsetenv("PLIV_ArrowFieldSelectorTrigger");
}

TEST(ColourPanel, TypedClippingRangesAndClusterOptions) {
  ORNU_REQUIRE_DISPLAY();
  Panel p;
  PLIV_set_cmap_options(p.SO, 1, 0);
  pump();
  PLIV_TABLE_FIELD *SRT = p.table("SetRangeTable");
  ASSERT_NE(SRT->Cells, nullptr);
  auto cell = [&](int row, int col) { return SRT->Cells[col * 5 + row]; };
  ornu_test::TempDir tmp;
  const auto r = ornu_test::run_python(
      "import sys, numpy as np\n"
      "x = np.loadtxt(sys.argv[1])[:, 0]; x = x[x != 0]\n"
      "print(x.min(), x.max())\n",
      {p.write(tmp)});
  ASSERT_TRUE(r.ok()) << r.err;
  const std::vector<double> mm = ornu_test::parse_numbers(r.out);
  ASSERT_EQ(mm.size(), 2u);
  const struct {
    int row, col;
    const char *typed;
    double want0, want1;  // IntRange afterwards
    const char *message;
  } cases[] = {
      {1, 1, "1", 1, mm[1], nullptr},
      {1, 1, "100", 1, mm[1], "Lower bound > Upper bound!"},  // refused, the value in force shown again
      {1, 2, "0.5", 1, mm[1], "Upper bound < Lower bound!"},
      {1, 2, "150%", 1, mm[1], nullptr},      // percentages are capped at 100
      {1, 1, "-20%", mm[0], mm[1], nullptr},  // and at 0
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.typed);
    testing::internal::CaptureStderr();
    type_into(cell(k.row, k.col), k.typed);
    pump();
    const std::string err = testing::internal::GetCapturedStderr();
    if (k.message) {
      EXPECT_NE(err.find(k.message), std::string::npos) << err;
    }
    EXPECT_NEAR(p.plane->OptScl->IntRange[0], k.want0, 1e-4);
    EXPECT_NEAR(p.plane->OptScl->IntRange[1], k.want1, 1e-4);
    EXPECT_NEAR(std::atof(text_of(cell(1, 1)).c_str()), k.want0, 1e-3);
  }
  // A percentage typed into another row takes its value from the intensity column too.
  p.plane->OptScl->BrightRange[1] = 1e6;
  type_into(cell(2, 1), "50%");
  pump();
  const float median = PLIV_OverlayPercentile(p.plane, 'V', 50);
  EXPECT_GT(median, mm[0]);
  EXPECT_NEAR(p.plane->OptScl->BrightRange[0], median, 1e-4);
  EXPECT_NEAR(std::atof(text_of(cell(2, 1)).c_str()), median, 1e-3);
  EXPECT_EQ(SRT->ValueUnits, PLIV_NO_UNITS);
  PLIV_TABLE_FIELD *CT = p.table("SetClustTable");
  ASSERT_NE(CT->Cells, nullptr);
  p.plane->OptScl->Clusterize = 1;
  p.plane->OptScl->RecomputeClust = 0;
  p.plane->ShowMode = 4;  // not shown: no recolouring consumes the request
  type_into(CT->Cells[1 * 2 + 1], "3");
  pump();
  ASSERT_NE(p.plane->OptScl->ClustOpt, nullptr);
  EXPECT_EQ(p.plane->OptScl->ClustOpt->MinDistance, 3.0f);
  EXPECT_EQ(p.plane->OptScl->RecomputeClust, 1);
}

TEST(ColourPanel, ColumnListsListEveryColumnAndSwitchOnChoice) {
  ORNU_REQUIRE_DISPLAY();
  setenv("PLIV_ArrowFieldSelectorTrigger", "200", 1);
  Panel p(250);  // an arrow-field selector, and its list
  PLIV_set_cmap_options(p.SO, 1, 0);
  pump();
  ASSERT_NE(p.P()->SwitchField[0], nullptr);
  ASSERT_TRUE(PLIV_DsetColSelectList(p.SO, 0, 0, 1));
  pump();
  auto *SL = static_cast<PLIV_ScrolledList *>(p.P()->SwitchMenu[0]->lw);
  ASSERT_NE(SL, nullptr);
  Widget list = static_cast<Widget>(SL->ListWidget);
  int count = 0;
  XmStringTable items = nullptr;
  XtVaGetValues(list, XmNitemCount, &count, XmNitems, &items, nullptr);
  ASSERT_EQ(count, 250);
  auto item_text = [&](int k) {
    char *t = static_cast<char *>(
        XmStringUnparse(items[k], nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr, 0, XmOUTPUT_ALL));
    std::string out = t ? t : "";
    XtFree(t);
    return out;
  };
  EXPECT_EQ(item_text(0), "0: c0");  // the columns in ascending order
  EXPECT_EQ(item_text(249), "249: c249");
  XmListSelectPos(list, 18, True);  // the row of column 17
  pump();
  EXPECT_EQ(p.plane->OptScl->find, 17);
  EXPECT_EQ(PLIV_CmapPanel_SelectorColumn(p.c, 0), 17);
  EXPECT_EQ(SL->LastPosition, 18);
  // Shown again, the list selects the row chosen last.
  PLIV_HideScrolledList(SL);
  ASSERT_TRUE(PLIV_DsetColSelectList(p.SO, 0, 0, 1));
  int *selected = nullptr, n_selected = 0;
  ASSERT_TRUE(XmListGetSelectedPos(list, &selected, &n_selected));
  ASSERT_EQ(n_selected, 1);
  EXPECT_EQ(selected[0], 18);
  XtFree(reinterpret_cast<char *>(selected));
  EXPECT_FALSE(PLIV_DsetColSelectList(p.SO, 3, 0, 0));
  unsetenv("PLIV_ArrowFieldSelectorTrigger");
}

TEST(ColourPanel, RightPressOpensTheListAndModeNamesPickItems) {
  ORNU_REQUIRE_DISPLAY();
  Panel p;
  PLIV_set_cmap_options(p.SO, 1, 0);
  pump();
  Widget menu = static_cast<Widget>(p.P()->SwitchMenu[1]->mw[0]);
  ASSERT_TRUE(XtIsRealized(menu));
  XEvent ev{};
  ev.xbutton.type = ButtonPress;
  ev.xbutton.display = XtDisplay(menu);
  ev.xbutton.window = XtWindow(menu);
  ev.xbutton.button = Button3;
  ev.xbutton.x = 1;  // on the title
  PLIV_optmenu_EV(menu, p.SO, &ev, nullptr);
  pump();
  auto *SL = static_cast<PLIV_ScrolledList *>(p.P()->SwitchMenu[1]->lw);
  ASSERT_NE(SL, nullptr);
  EXPECT_EQ(SL->Hidden, 0);
  EXPECT_EQ(SL->Entries->N_Entries, 3);

  p.plane->OptScl->interpmode = 3;
  const struct {
    const char *name;
    bool ok;
    int mode;
  } cases[] = {{"NN", true, 2},   {"nn", true, 2},     {"dir", true, 1},
               {"Col", false, 1}, {"Bogus", false, 1}, {nullptr, false, 1}};
  for (const auto &k : cases) {
    SCOPED_TRACE(k.name ? k.name : "null");
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_SetCmodeMenuChoice(p.SO, k.name), k.ok);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(p.plane->OptScl->interpmode, k.mode);
  }
  Widget hist = nullptr;
  XtVaGetValues(static_cast<Widget>(p.P()->CmapModeMenu->mw[0]), XmNmenuHistory, &hist, nullptr);
  EXPECT_STREQ(XtName(hist), "Dir");
}

XEvent press(Widget w, unsigned int button) {
  XEvent ev{};
  ev.xbutton.type = ButtonPress;
  ev.xbutton.display = XtDisplay(w);
  ev.xbutton.window = XtWindow(w);
  ev.xbutton.button = button;
  return ev;
}

TEST(ColourPanel, PressesOnRangeTitlesAndNodeCells) {
  ORNU_REQUIRE_DISPLAY();
  Panel p;
  PLIV_set_cmap_options(p.SO, 1, 0);
  pump();
  PLIV_TABLE_FIELD *RT = p.table("RangeTable"), *SRT = p.table("SetRangeTable");
  // a press on the node of the intensity maximum selects that node
  const int node = std::atoi(text_of(RT->Cells[4 * 4 + 1]).c_str());
  ASSERT_GT(node, 0);
  XEvent ev = press(RT->Cells[4 * 4 + 1], Button3);
  PLIV_RangeTableCell_EV(RT->Cells[4 * 4 + 1], p.SO, &ev, nullptr);
  EXPECT_EQ(PLIV_ADO_SelectedDatum(p.SO, nullptr, nullptr), node);
  ev = press(RT->Cells[1 * 4 + 1], Button3);  // a value cell: nothing
  PLIV_RangeTableCell_EV(RT->Cells[1 * 4 + 1], p.SO, &ev, nullptr);
  EXPECT_EQ(PLIV_ADO_SelectedDatum(p.SO, nullptr, nullptr), node);

  // the "I" title: a right press gives the automatic range once, a left press locks and unlocks
  PLIV_HUEMARK_OPT *O = p.plane->OptScl;
  const double lo = O->IntRange[0], hi = O->IntRange[1];
  O->AutoIntRange = 0;
  O->IntRange[0] = 0, O->IntRange[1] = 1;
  Widget title = SRT->Cells[1];
  ev = press(title, Button3);
  PLIV_SetRangeTableTit_EV(title, SRT, &ev, nullptr);
  EXPECT_EQ(O->IntRange[0], lo);
  EXPECT_EQ(O->IntRange[1], hi);
  EXPECT_EQ(O->AutoIntRange, 0);
  Pixel before = 0, after = 0;
  XtVaGetValues(title, XmNbackground, &before, nullptr);
  ev = press(title, Button1);
  PLIV_SetRangeTableTit_EV(title, SRT, &ev, nullptr);
  XtVaGetValues(title, XmNbackground, &after, nullptr);
  EXPECT_EQ(O->AutoIntRange, 1);
  EXPECT_EQ(p.P()->IntRangeLocked, 0);  // was locked: the range was decided manual at the first build
  EXPECT_NE(before, after);
  PLIV_set_cmap_options(p.SO, 1, 0);  // a refresh keeps the title as the click left it
  Pixel again = 0;
  XtVaGetValues(title, XmNbackground, &again, nullptr);
  EXPECT_EQ(again, after);
}

TEST(CrosshairFields, ShowTheSelectedNodeAndFollowATypedIndex) {
  ORNU_REQUIRE_DISPLAY();
  Panel p;
  ASSERT_TRUE(PLIV_CreateXhairWidgets(p.holder.area, p.SO));
  pump();
  PLIV_TABLE_FIELD *NT = p.table("NodeTable"), *DT = p.table("DataTable"), *LT = p.table("LabelTable");
  ASSERT_NE(NT->Cells, nullptr);
  auto check_node = [&](int node) {
    SCOPED_TRACE(node);
    EXPECT_EQ(PLIV_ADO_SelectedDatum(p.SO, nullptr, nullptr), node);
    EXPECT_EQ(text_of(NT->Cells[1]), std::to_string(node));
    std::string xyz;
    for (int k = 0; k < 3; ++k) {
      if (k) xyz += ", ";
      xyz += format_float_compact_width(7, p.SO->NodeList[3 * node + k]);
    }
    EXPECT_EQ(text_of(NT->Cells[2]), xyz);
    for (int j = 1; j <= 2; ++j)
      EXPECT_FLOAT_EQ(DT->NumValues[j * 2 + 1], p.cols[static_cast<size_t>(j - 1)][static_cast<size_t>(node)]);
    EXPECT_NEAR(std::atof(text_of(DT->Cells[1 * 2 + 1]).c_str()), p.cols[0][static_cast<size_t>(node)], 1e-5);
    EXPECT_EQ(text_of(DT->Cells[3 * 2 + 1]), "X");  // no brightness column
    const std::string want =
        std::string("(I)c0=") + format_float_compact_width(5, p.cols[0][static_cast<size_t>(node)]) +
        " (T)c1=" + format_float_compact_width(5, p.cols[1][static_cast<size_t>(node)]) + "; col=0.1, 0.2, 0.3";
    EXPECT_EQ(text_of(LT->Cells[1]), want);
  };
  ASSERT_NE(p.plane->ColVec, nullptr);
  for (int i = 0; i < 30; ++i)
    for (int k = 0; k < 3; ++k) p.plane->ColVec[3 * i + k] = 0.1f * static_cast<float>(k + 1);
  PLIV_ADO_Set_SelectedDatum(p.SO, 7, nullptr, nullptr);
  PLIV_UpdateXhairFields(p.SO);
  check_node(7);

  // No viewer shows the surface: a good index moves nothing.
  type_into(NT->Cells[1], "12");
  pump();
  EXPECT_EQ(PLIV_ADO_SelectedDatum(p.SO, nullptr, nullptr), 7);
  PLIV_UpdateXhairFields(p.SO);
  check_node(7);

  // Out of range: refused with the message, the field shows the selected
  // node again and is no longer being edited.
  const struct {
    const char *typed;
    bool refused;
  } nodes[] = {{"29", false}, {"30", true}, {"-1", true}, {"1e30", true}};
  for (const auto &n : nodes) {
    SCOPED_TRACE(n.typed);
    testing::internal::CaptureStderr();
    type_into(NT->Cells[1], n.typed);
    pump();
    const std::string err = testing::internal::GetCapturedStderr();
    const size_t at = err.find(
        "Node/Voxel/etc index must be positive and \nless than the number of nodes \nforming the surface.\n");
    EXPECT_EQ(at != std::string::npos, n.refused) << err;
    if (n.refused) {
      EXPECT_EQ(std::atoi(text_of(NT->Cells[1]).c_str()), 7);
      EXPECT_EQ(NT->NumValues[1], 7.0f);
    }
    EXPECT_EQ(NT->CurrentCell, -1);
    EXPECT_EQ(PLIV_ADO_SelectedDatum(p.SO, nullptr, nullptr), 7);
  }

  // triangles: the last one accepted, the face-set count refused and the
  // selected triangle shown again
  PLIV_TABLE_FIELD *FT = p.table("FaceTable");
  p.SO->SelectedFaceSet = 3;
  PLIV_UpdateTriField(p.SO);
  EXPECT_EQ(text_of(FT->Cells[2]), "3, 10, 17");  // nodes 9 * 7, 10 * 7 and 11 * 7 modulo 30
  testing::internal::CaptureStderr();
  type_into(FT->Cells[1], "9");
  pump();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("Triangle index"), std::string::npos) << err;
  testing::internal::CaptureStderr();
  type_into(FT->Cells[1], "10");
  pump();
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Triangle index n must be positive\nand less than the number of nodes \nforming the surface.\n"),
            std::string::npos)
      << err;
  EXPECT_EQ(p.SO->SelectedFaceSet, 3);
  EXPECT_EQ(std::atoi(text_of(FT->Cells[1]).c_str()), 3);

  // coordinates are shown again in compact form; text that is not three
  // numbers rings the bell and empties the cell
  PLIV_TABLE_FIELD *XT = p.table("XhairTable");
  type_into(XT->Cells[1], "1.5 -2 30.25");
  pump();
  EXPECT_EQ(text_of(XT->Cells[1]), "1.5, -2, 30.25");
  for (const char *bad : {"1 2", "1 2 x", "nothing"}) {
    type_into(XT->Cells[1], "1.5 -2 30.25");
    type_into(XT->Cells[1], bad);
    pump();
    EXPECT_EQ(text_of(XT->Cells[1]), "") << bad;
  }

  // A controller that shows no object: every field says so and changes
  // nothing.
  ASSERT_NE(p.c->CurrentObjectSlot, nullptr);
  p.c->CurrentObjectSlot[0] = nullptr;
  for (PLIV_TABLE_FIELD *TF : {XT, NT, FT}) {
    testing::internal::CaptureStderr();
    type_into(TF->Cells[1], TF == XT ? "1" : "40");
    pump();
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Failed to get curDOp"), std::string::npos) << err;
    EXPECT_EQ(err.find("must be positive"), std::string::npos) << err;
  }
  PLIV_SurfCont_SetcurDOp(p.c, p.SO);
  EXPECT_EQ(PLIV_ADO_SelectedDatum(p.SO, nullptr, nullptr), 7);
  EXPECT_EQ(p.SO->SelectedFaceSet, 3);

  // Column 2 of the node field is bounded too but moves nothing; the
  // triangle field has no meaning there, and the graph-node field is only
  // for graph links.
  const struct {
    PLIV_TABLE_FIELD *TF;
    void (*input)(void *);
    float value;
    const char *message;
  } others[] = {
      {NT, PLIV_NodeInput, 31, "Node/Voxel/etc index must be positive"},
      {NT, PLIV_NodeInput, 5, nullptr},
      {FT, PLIV_TriInput, 5, "Should not get this input"},
      {FT, PLIV_GNodeInput, 5, "NULL/bad input"},
  };
  for (const auto &o : others) {
    SCOPED_TRACE(o.value);
    o.TF->CurrentCell = 2;
    o.TF->NumValues[2] = o.value;
    testing::internal::CaptureStderr();
    o.input(p.SO);
    err = testing::internal::GetCapturedStderr();
    if (o.message != nullptr)
      EXPECT_NE(err.find(o.message), std::string::npos) << err;
    else
      EXPECT_EQ(err, "");
    o.TF->CurrentCell = -1;
    EXPECT_EQ(PLIV_ADO_SelectedDatum(p.SO, nullptr, nullptr), 7);
  }

  // a controller with a window refreshes everything from the selection
  p.c->TLS = p.holder.top;
  PLIV_ADO_Set_SelectedDatum(p.SO, 4, nullptr, nullptr);
  p.SO->SelectedFaceSet = -1;
  EXPECT_TRUE(PLIV_Init_SurfCont_CrossHair(p.SO));
  check_node(4);
  EXPECT_EQ(text_of(FT->Cells[1]), "-1");
  EXPECT_EQ(text_of(FT->Cells[2]), "x, x, x");
  p.c->TLS = nullptr;
}

// The values at the selection read from the value fields: fields that
// show another node are refreshed first, and then hold that node's values.
TEST(CrosshairFields, ValuesAtTheSelectionComeFromRefreshedFields) {
  ORNU_REQUIRE_DISPLAY();
  Panel p;
  ASSERT_TRUE(PLIV_CreateXhairWidgets(p.holder.area, p.SO));
  pump();
  PLIV_TABLE_FIELD *DT = p.table("DataTable");
  PLIV_ADO_Set_SelectedDatum(p.SO, 7, nullptr, nullptr);
  PLIV_UpdateXhairFields(p.SO);
  DT->NumValues[1 * 2 + 1] = 42;  // the fields are what is read while they show the selection
  float I = 0, T = 0, B = 0;
  ASSERT_TRUE(PLIV_GetValuesAtSelection(p.SO, true, &I, &T, &B));
  EXPECT_EQ(I, 42);
  PLIV_ADO_Set_SelectedDatum(p.SO, 12, nullptr, nullptr);  // the fields still show node 7
  testing::internal::CaptureStderr();
  ASSERT_TRUE(PLIV_GetValuesAtSelection(p.SO, true, &I, &T, &B));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Forced update of value fields (12) (7.000000)to be safe"), std::string::npos) << err;
  EXPECT_EQ(I, p.cols[0][12]);
  EXPECT_EQ(T, p.cols[1][12]);
  EXPECT_EQ(B, -1);
  EXPECT_EQ(DT->NumValues[1 * 2 + 1], p.cols[0][12]);
}

TEST(CrosshairFields, KindsWithoutFieldsAreRefused) {
  ORNU_REQUIRE_DISPLAY();
  Holder h;
  int gdset = 21, other = 7;
  PLIV_MaskDO *mask = PLIV_Alloc_MaskDO(1, "m", "m", nullptr, 1);  // no controller
  ASSERT_NE(mask, nullptr);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_CreateXhairWidgets(h.area, &gdset));
  EXPECT_FALSE(PLIV_CreateXhairWidgets(h.area, mask));
  EXPECT_FALSE(PLIV_CreateXhairWidgets(h.area, &other));
  EXPECT_FALSE(PLIV_CreateXhairWidgets_GLDO(h.area, &other));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Should not create widgets"), std::string::npos) << err;
  EXPECT_NE(err.find("Not ready for this beast 7"), std::string::npos) << err;
  EXPECT_NE(err.find("(must be GRAPH_LINK)"), std::string::npos) << err;
  EXPECT_EQ(err.find("Nothing done below"), std::string::npos) << err;
  PLIV_free_MaskDO(mask);
}

}  // namespace

namespace {

// A label dataset of keys 1 + node % 3 on the panel's surface, with its
// label table in the colour database and its plane among the surface's.
PLIV_DSET *label_dataset_on(Panel &p) {
  std::vector<int> keys(30);
  for (int i = 0; i < 30; ++i) keys[static_cast<size_t>(i)] = 1 + i % 3;
  PLIV_DSET *L = PLIV_CreateDsetPointer("parc.dset", PLIV_NODE_LABEL, nullptr, "surf-id", 30);
  EXPECT_EQ(PLIV_AddDsetNelCol(L, "labels", Node_Index_Label, keys.data(), nullptr, 1), 1);
  NI_set_attribute(L->ngr, "label", "parc");
  EXPECT_NE(PLIV_CreateCmapForLabelDset(L, nullptr, -1), nullptr);
  EXPECT_TRUE(PLIV_Insert_Cmap_of_Dset(L));
  PLIV_OVERLAYS *lp = PLIV_CreateOverlayPointer("parc.dset", L, "surf-id", nullptr);
  std::free(lp->cmapname);
  lp->cmapname = strdup(NI_get_attribute(L->ngr, "SRT_use_this_cmap"));
  lp->OptScl->find = 0;
  // Colouring the plane checks the map against the dataset (and gives the
  // map its key look-up).
  EXPECT_TRUE(PLIV_IsCmapOKForLabelDset(L, PLIV_FindNamedColMap(lp->cmapname)));
  p.SO->Overlays[p.SO->N_Overlays++] = lp;
  PLIV_DSET *listed = L;
  EXPECT_TRUE(PLIV_InsertDsetPointer(&listed, PLIVg_CF->DsetList, 0));
  return L;
}

}  // namespace

// The label at a node: the label dataset's colour name, then the values of
// the current plane, then the node's cluster of the interactive colouring.
TEST(SelectionLabels, LabelDatasetNamesValuesAndCluster) {
  ORNU_REQUIRE_DISPLAY();
  Panel p;
  label_dataset_on(p);
  const auto values = [&](int node) {
    return std::string("(I)c0=") + format_float_compact_width(5, p.cols[0][static_cast<size_t>(node)]) +
           " (T)c1=" + format_float_compact_width(5, p.cols[1][static_cast<size_t>(node)]);
  };
  EXPECT_EQ(PLIV_GetLabelsAtSelection(p.SO, 4, -1), "ROI_0002\n" + values(4));
  EXPECT_EQ(PLIV_GetLabelsAtSelection(p.SO, 9, -1), "ROI_0001\n" + values(9));
  EXPECT_EQ(PLIV_GetLabelsAtSelection(p.SO, -1, -1), "");

  // node 4 in the second cluster of the current plane
  p.plane->ClustOfNode = static_cast<unsigned char *>(std::calloc(30, 1));
  p.plane->ClustOfNode[4] = 2;
  p.plane->ClustList = static_cast<DList *>(std::malloc(sizeof(DList)));
  dlist_init(p.plane->ClustList, std::free);
  EXPECT_EQ(PLIV_GetLabelsAtSelection(p.SO, 4, -1), "ROI_0002\n" + values(4) + "\nIn cluster 2");
  EXPECT_EQ(PLIV_GetLabelsAtSelection(p.SO, 9, -1), "ROI_0001\n" + values(9));

  // a graph dataset has no labels of its own
  int gdset = GDSET_type;
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_GetLabelsAtSelection(&gdset, 0, -1), "");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Not ready to return labels for dsets"), std::string::npos) << err;
}

// The cross-hair fields register their hints and helps under their help
// names: rows by "r", the value field's columns by "c".
TEST(CrosshairFields, HintsAndHelpsAreRegistered) {
  ORNU_REQUIRE_DISPLAY();
  Panel p;
  ASSERT_TRUE(PLIV_CreateXhairWidgets(p.holder.area, p.SO));
  pump();
  const struct {
    const char *name, *hint, *help_start;
  } cases[] = {
      {"SurfCont->Xhair_Info->Xhr.r0", "Crosshair coordinates.", "Set/Get crosshair location in mm :term:`RAI`"},
      {"SurfCont->Xhair_Info->Node.r0", "Node index", "Index of node in focus (1)"},
      {"SurfCont->Xhair_Info->Tri.r0", "1- Triangle index, 2- Nodes forming tiangle", "1- Triangle (faceset) index"},
      {"SurfCont->Xhair_Info->Val.c00", "Data Values at node in focus", "Data values at node in focus."},
      {"SurfCont->Xhair_Info->Val.c02", "Threshold (T) value", "Threshold (T) value"},
      {"SurfCont->Xhair_Info->Lbl.r0", "Color at node in focus", "Labels available at the selected datum."},
  };
  for (const auto &c : cases) {
    int kind = -1;
    const char *hint = nullptr, *help = nullptr;
    ASSERT_TRUE(PLIV_Widget_Help_Entry(c.name, &kind, &hint, &help)) << c.name;
    EXPECT_STREQ(hint, c.hint) << c.name;
    ASSERT_NE(help, nullptr) << c.name;
    EXPECT_EQ(std::string(help).rfind(c.help_start, 0), 0u) << c.name << ": " << help;
  }
}

// A help text that points at another field names that field's registered
// entry (the tract's label help points at the tract-point row).
TEST(CrosshairFields, HelpReferencesNameRegisteredFields) {
  ORNU_REQUIRE_DISPLAY();
  Panel p;
  PLIV_TractDO *TDO = PLIV_Alloc_TractDO("fibres", nullptr);
  ASSERT_NE(TDO, nullptr);
  ASSERT_TRUE(PLIV_CreateXhairWidgets(p.holder.area, TDO));
  pump();
  const std::string text = PLIV_Widget_Help_Text("TractCont->Xhair_Info", 0);
  int refs = 0;
  for (size_t at = text.find(":ref:`"); at != std::string::npos; at = text.find(":ref:`", at + 1)) {
    const size_t lt = text.find('<', at), gt = text.find(">`", at);
    ASSERT_TRUE(lt != std::string::npos && gt != std::string::npos && lt < gt) << text.substr(at, 80);
    const std::string name = text.substr(lt + 1, gt - lt - 1);
    EXPECT_TRUE(PLIV_Widget_Help_Entry(name.c_str(), nullptr, nullptr, nullptr)) << name;
    ++refs;
  }
  EXPECT_GE(refs, 1) << text;
  PLIV_free_TractDO(TDO);
}

// Children of a widget: managed and unmanaged together, listed before the
// parent's summary line, found by name among direct children only.
TEST(WidgetTree, ChildrenManagedListedAndFound) {
  ORNU_REQUIRE_DISPLAY();
  Holder h;
  Widget form = XtVaCreateManagedWidget("form", xmRowColumnWidgetClass, h.area, nullptr);
  Widget a = XtVaCreateManagedWidget("a", xmLabelWidgetClass, form, nullptr);
  Widget rc = XtVaCreateManagedWidget("rowcolumnCBF", xmRowColumnWidgetClass, form, nullptr);
  Widget inner = XtVaCreateManagedWidget("inner", xmLabelWidgetClass, rc, nullptr);
  EXPECT_EQ(PLIV_FindChildWidgetNamed(form, "rowcolumnCBF"), rc);
  EXPECT_EQ(PLIV_FindChildWidgetNamed(form, "inner"), nullptr);  // a grandchild
  EXPECT_EQ(PLIV_FindChildWidgetNamed(nullptr, "a"), nullptr);
  PLIV_UnmanageChildrenOf(form);
  EXPECT_FALSE(XtIsManaged(a));
  EXPECT_FALSE(XtIsManaged(rc));
  EXPECT_TRUE(XtIsManaged(inner));  // direct children only
  PLIV_ManageChildrenOf(form);
  EXPECT_TRUE(XtIsManaged(a) && XtIsManaged(rc));

  testing::internal::CaptureStderr();
  PLIV_DoForTheChildren(form, 0, 0, 1);
  const std::string out = testing::internal::GetCapturedStderr();
  const size_t inner_line = out.find("  1.0: inner (0 N_butts)"), rc_summary = out.find("Widget 'rowcolumnCBF' (lvl 1)"),
               a_line = out.find("0.0: a (0 N_butts)"), rc_line = out.find("0.1: rowcolumnCBF"),
               summary = out.find("PLIV_DoForTheChildren: Widget 'form' (lvl 0) has (2) children");
  ASSERT_NE(inner_line, std::string::npos) << out;
  ASSERT_NE(summary, std::string::npos) << out;
  EXPECT_LT(inner_line, rc_summary);
  EXPECT_LT(a_line, rc_line);
  EXPECT_LT(rc_summary, rc_line);  // a child's own listing comes before its line
  EXPECT_LT(rc_line, summary);

  testing::internal::CaptureStderr();
  PLIV_DoForTheChildren(form, 7, 0, 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Action 7 unknown"), std::string::npos) << err;
  XtDestroyWidget(form);
}

// A graph link's selection: its Node field shows the selected graph point
// and its coordinates, and the label names the selected edge's end points
// or, without an edge, the selected point.
TEST(SelectionLabels, GraphLinkPairNodeAndPointField) {
  ORNU_REQUIRE_DISPLAY();
  Panel p;  // the viewer started, and a window to hold the fields
  // edges 0->1, 1->2, 2->3 between named points
  PLIV_DSET *d = graph_fixture::make_graph(0, 0, {0, 1, 2}, {1, 2, 3});
  ASSERT_NE(d, nullptr);
  const int I[4] = {0, 1, 2, 3};
  const float X[4] = {-6, 0, 6, 6}, Y[4] = {0, 6, 0.5f, -6}, Z[4] = {0, 0, 2.25f, 0};
  std::vector<std::string> names = {"amygdala", "caudate", "putamen", "thalamus"};
  char *nm[4];
  for (int k = 0; k < 4; ++k) nm[k] = names[static_cast<size_t>(k)].data();
  ASSERT_NE(PLIV_AddGDsetNodeListElement(d, I, X, Y, Z, nm, nullptr, nullptr, 4), nullptr);
  d->do_type = GDSET_type;  // as the dataset loader marks a graph
  testing::internal::CaptureStderr();
  ASSERT_TRUE(PLIV_CreateGraphDOs(d));
  (void)testing::internal::GetCapturedStderr();
  PLIV_GraphLinkDO *gl = PLIV_find_Dset_GLDO(d, "G3D", nullptr);
  ASSERT_NE(gl, nullptr);
  PLIV_GRAPH_AUX *G = PLIV_ADO_GSaux(d);
  ASSERT_TRUE(G != nullptr && G->PR != nullptr);

  const std::string edge = PLIV_GetLabelsAtSelection(gl, 1, -1);
  const std::string pair = "\nGpair caudate,putamen";
  ASSERT_GE(edge.size(), pair.size()) << edge;
  EXPECT_EQ(edge.substr(edge.size() - pair.size()), pair) << edge;
  const std::string node = PLIV_GetLabelsAtSelection(gl, -1, 3);
  EXPECT_EQ(node.substr(node.size() - std::strlen("\nGnode thalamus")), "\nGnode thalamus") << node;
  EXPECT_EQ(PLIV_GetLabelsAtSelection(gl, -1, -1).find("Gnode"), std::string::npos);

  PLIV_X_SurfCont *c = PLIV_ADO_Cont(gl);
  ASSERT_NE(c, nullptr);
  PLIV_SurfCont_SetcurDOp(c, gl);
  ASSERT_TRUE(PLIV_CreateXhairWidgets(p.holder.area, gl));
  pump();
  PLIV_TABLE_FIELD *FT = PLIV_ContTable(c, "FaceTable");
  ASSERT_TRUE(FT != nullptr && FT->Cells != nullptr);
  EXPECT_TRUE(PLIV_UpdatePointField(gl));  // no window yet: nothing to write
  c->TLS = p.holder.top;
  G->PR->iAltSel[0] = 2;
  EXPECT_TRUE(PLIV_UpdatePointField(gl));
  EXPECT_EQ(text_of(FT->Cells[1]), "2");
  EXPECT_EQ(FT->NumValues[1], 2.0f);
  EXPECT_EQ(text_of(FT->Cells[2]), "6.000000, 0.500000, 2.250000");
  G->PR->iAltSel[0] = -1;
  EXPECT_TRUE(PLIV_Init_SurfCont_CrossHair(gl));
  EXPECT_EQ(text_of(FT->Cells[1]), "-1");
  EXPECT_EQ(text_of(FT->Cells[2]), "x, x, x");

  // A typed graph node is tested against the dataset's node-index range;
  // outside it the field shows the selected point again.
  ASSERT_TRUE(d->Aux != nullptr);
  EXPECT_EQ(d->Aux->range_node_index[0], 0);
  EXPECT_EQ(d->Aux->range_node_index[1], 3);
  G->PR->iAltSel[0] = 1;
  const struct {
    const char *typed;
    bool refused;
  } typed[] = {{"3", false}, {"0", false}, {"4", true}, {"-2", true}, {"9e9", true}};
  for (const auto &t : typed) {
    SCOPED_TRACE(t.typed);
    testing::internal::CaptureStderr();
    type_into(FT->Cells[1], t.typed);
    pump();
    const std::string err = testing::internal::GetCapturedStderr();
    const size_t at =
        err.find("Node index must be positive and \nless than the number of nodes \nforming the surface.\n");
    EXPECT_EQ(at != std::string::npos, t.refused) << err;
    if (t.refused) {
      EXPECT_EQ(std::atoi(text_of(FT->Cells[1]).c_str()), 1);
    }
    EXPECT_EQ(G->PR->iAltSel[0], 1);  // no viewer shows the link
  }
  // A dataset without its graph record: the input is ignored.
  void *saux = d->Aux->Saux;
  d->Aux->Saux = nullptr;
  testing::internal::CaptureStderr();
  type_into(FT->Cells[1], "7");
  const std::string ignored = testing::internal::GetCapturedStderr();
  d->Aux->Saux = saux;
  EXPECT_EQ(ignored.find("Node index must be positive"), std::string::npos) << ignored;
  EXPECT_EQ(std::atoi(text_of(FT->Cells[1]).c_str()), 7);
  G->PR->iAltSel[0] = -1;
  p.c->TLS = p.holder.top;
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_UpdatePointField(p.SO));  // not for surfaces
  EXPECT_FALSE(PLIV_UpdatePointField(d));   // nor for the dataset itself
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Not for SOs this!"), std::string::npos) << err;
  c->TLS = p.c->TLS = nullptr;
}

// The marked pick buffer: a white cross of four pixels around the pick
// pixel goes to the snapshot viewer and to an image file named after the
// viewer, and the buffer itself is left as it was.
TEST(PickBufferDisplay, MarkedBufferShownAndWritten) {
  ORNU_REQUIRE_DISPLAY();
  Panel p;  // the viewer started, and a realized shell
  testing::internal::CaptureStderr();
  PLIV_SurfaceViewer *sv = PLIV_Alloc_SurfaceViewer_Struct(1);
  (void)testing::internal::GetCapturedStderr();
  ASSERT_NE(sv, nullptr);
  constexpr int W = 6, H = 4;
  sv->X->WIDTH = W;
  sv->X->HEIGHT = H;
  sv->X->TOPLEVEL = p.holder.top;
  std::vector<unsigned char> buf(4 * W * H);
  for (size_t i = 0; i < buf.size(); ++i) buf[i] = static_cast<unsigned char>((i * 37) % 200);
  const std::vector<unsigned char> before = buf;
  sv->PickRenderBuffer = static_cast<unsigned char *>(std::malloc(buf.size()));
  std::memcpy(sv->PickRenderBuffer, buf.data(), buf.size());
  sv->PickPix[0] = 2;
  sv->PickPix[1] = 1;  // from the bottom
  ornu_test::TempDir tmp;
  const int snaps = SNAP_count();
  testing::internal::CaptureStderr();
  ASSERT_TRUE(PLIV_MarkPickInBuffer4(sv, 1, tmp.file("pick.ppm").c_str()));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(SNAP_count(), snaps + 1) << err;
  EXPECT_EQ(std::memcmp(sv->PickRenderBuffer, before.data(), buf.size()), 0);
  auto is_cross = [](int x, int y) { return (x == 2 && (y == 0 || y == 2)) || (y == 1 && (x == 1 || x == 3)); };
  // The snapshot, rows top down.
  auto *im = static_cast<MRI_IMAGE *>(SNAP_imseq_getim(SNAP_count() - 1, ISQ_GET_IMAGE, nullptr));
  ASSERT_NE(im, nullptr);
  const unsigned char *snap = mri_rgb_bytes(im);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      for (int c = 0; c < 3; ++c)
        EXPECT_EQ(snap[3 * ((H - 1 - y) * W + x) + c],
                  is_cross(x, y) ? 255 : before[static_cast<size_t>(4 * (y * W + x) + c)])
            << x << "," << y;
  mri_free(im);
  drive_KDX_imseq(SNAP_viewer(), ISQ_DRIVE_DESTROY, nullptr);  // closing frees the snapshots
  pump();

  // The file: rows top down, RGB; the cross white, the rest the buffer's.
  const std::string name = PLIV_last_snapshot_name();
  ASSERT_NE(name.find("pick."), std::string::npos) << name << err;
  FILE *f = std::fopen(name.c_str(), "rb");
  ASSERT_NE(f, nullptr) << name;
  int w = 0, h = 0, mx = 0;
  ASSERT_EQ(std::fscanf(f, "P6 %d %d %d", &w, &h, &mx), 3);
  std::fgetc(f);
  std::vector<unsigned char> rgb(static_cast<size_t>(3 * W * H));
  ASSERT_EQ(std::fread(rgb.data(), 1, rgb.size(), f), rgb.size());
  std::fclose(f);
  ASSERT_EQ(w, W);
  ASSERT_EQ(h, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const bool cross = is_cross(x, y);
      const unsigned char *got = &rgb[static_cast<size_t>(3 * ((H - 1 - y) * W + x))];
      for (int c = 0; c < 3; ++c)
        EXPECT_EQ(got[c], cross ? 255 : before[static_cast<size_t>(4 * (y * W + x) + c)]) << x << "," << y;
    }
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_MarkPickInBuffer4(sv, 0, nullptr));
  const std::string nothing = testing::internal::GetCapturedStderr();
  EXPECT_NE(nothing.find("Nothing to do here"), std::string::npos);
  std::free(sv->PickRenderBuffer);
  sv->PickRenderBuffer = nullptr;
  sv->X->TOPLEVEL = nullptr;
  PLIV_Free_SurfaceViewer_Struct_Vect(sv, 1);
}

namespace {

// The menus of the panel chosen with real presses: the I, T and B
// selectors switch their columns (T also switches thresholding on, B
// leaves modulation as it was), choosing the column in force does
// nothing, and the IxT and Col menus set the current plane's modes.
TEST(ColourPanel, MenusSwitchColumnsAndModes) {
  ORNU_REQUIRE_DISPLAY();
  Panel p(3);
  PLIV_set_cmap_options(p.SO, 1, 0);
  // Room for the whole panel, so that presses land on its menus.
  XtVaSetValues(p.holder.top, XmNwidth, 1000, XmNheight, 900, nullptr);
  XRaiseWindow(XtDisplay(p.holder.top), XtWindow(p.holder.top));
  pump();
  PLIV_CmapPanel *P = p.P();
  auto menu = [&](PLIV_MENU_WIDGET *m) { return static_cast<Widget>(m->mw[0]); };
  auto item = [&](PLIV_MENU_WIDGET *m, int k) { return static_cast<Widget>(m->mw[k]); };
  PLIV_HUEMARK_OPT *O = p.plane->OptScl;
  ASSERT_EQ(P->SwitchMenu[0]->N_mw, 4);
  EXPECT_EQ(controllers_test::label_text(item(P->SwitchMenu[0], 3)), "2: c2");

  ASSERT_TRUE(controllers_test::xtest_choose(menu(P->SwitchMenu[0]), item(P->SwitchMenu[0], 3)));
  EXPECT_EQ(O->find, 2);
  EXPECT_EQ(PLIV_CmapPanel_SelectorColumn(p.c, 0), 2);
  O->UseThr = false;
  ASSERT_TRUE(controllers_test::xtest_choose(menu(P->SwitchMenu[1]), item(P->SwitchMenu[1], 1)));
  EXPECT_EQ(O->tind, 0);
  EXPECT_TRUE(O->UseThr);
  ASSERT_TRUE(controllers_test::xtest_choose(menu(P->SwitchMenu[2]), item(P->SwitchMenu[2], 2)));
  EXPECT_EQ(O->bind, 1);
  EXPECT_FALSE(O->UseBrt);
  // The column in force: nothing happens (the range tables are not refilled).
  O->find = 2;
  O->RecomputeClust = 0;
  O->Clusterize = 1;
  ASSERT_TRUE(controllers_test::xtest_choose(menu(P->SwitchMenu[0]), item(P->SwitchMenu[0], 3)));
  EXPECT_EQ(O->RecomputeClust, 0);
  O->Clusterize = 0;

  ASSERT_TRUE(controllers_test::xtest_choose(menu(P->LinkModeMenu), item(P->LinkModeMenu, 3)));
  EXPECT_EQ(p.plane->LinkMode, 3);  // Same
  ASSERT_TRUE(controllers_test::xtest_choose(menu(P->CmapModeMenu), item(P->CmapModeMenu, 2)));
  EXPECT_EQ(O->interpmode, 2);  // NN
  // Same link: the next intensity switch puts T on the new column.
  ASSERT_TRUE(controllers_test::xtest_choose(menu(P->SwitchMenu[0]), item(P->SwitchMenu[0], 2)));
  EXPECT_EQ(O->find, 1);
  EXPECT_EQ(O->tind, 1);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_SetCmapMode(p.SO, 0));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_SetCmapMode(p.SO, 4));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Error PLIV_SetCmapMode: Unexpected widget index."),
            std::string::npos);
}

// With 200 columns or more the selector is an arrow field: a typed index
// and an arrow press switch the column.
TEST(ColourPanel, ColumnFieldOfManyColumnsSwitches) {
  ORNU_REQUIRE_DISPLAY();
  unsetenv("PLIV_ArrowFieldSelectorTrigger");
  Panel p(200);
  PLIV_set_cmap_options(p.SO, 1, 0);
  pump();
  PLIV_ARROW_TEXT_FIELD *F = p.P()->SwitchField[0];
  ASSERT_NE(F, nullptr);
  controllers_test::type_into(static_cast<Widget>(F->textfield), "17");
  EXPECT_EQ(p.plane->OptScl->find, 17);
  Widget up = static_cast<Widget>(F->up);
  ASSERT_TRUE(ornu_test::wait_until([&] { return controllers_test::viewable(up); }, 5000, nullptr, pump));
  controllers_test::xtest_click(up);
  ASSERT_TRUE(ornu_test::wait_until([&] { return p.plane->OptScl->find == 18; }, 5000, nullptr, pump));
  F = p.P()->SwitchField[1];
  ASSERT_NE(F, nullptr);
  p.plane->OptScl->UseThr = false;
  controllers_test::type_into(static_cast<Widget>(F->textfield), "150");
  EXPECT_EQ(p.plane->OptScl->tind, 150);
  EXPECT_TRUE(p.plane->OptScl->UseThr);
}

}  // namespace
