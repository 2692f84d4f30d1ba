// Threshold scale layouts and positions, p-value texts, thresholds of
// p-values against scipy, data-range rows against numpy and the automatic
// ranges of a plane.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "markup/ni_element.h"
#include "surface/colour/overlay_planes.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_attributes.h"
#include "surface/datasets/surface_dataset_column_types.h"
#include "surface/datasets/surface_dataset_list.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/objects/surface_object.h"
#include "tests/support/oracle.h"
#include "viewer/colour/colour_plane_controls.h"
#include "viewer/colour_panel/range_tables.h"
#include "viewer/colour_panel/selection_node_mask.h"
#include "viewer/colour_panel/selection_values.h"
#include "viewer/colour_panel/threshold_pvalues.h"
#include "viewer/colour_panel/threshold_scale.h"
#include "viewer/common_fields.h"
#include "viewer/common_fields_lifetime.h"
#include "viewer/controllers/table_field.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/objects/object_controller.h"
#include "viewer/records/draw_patches.h"

namespace {

// Checks the threshold scale, p-value conversion, range rows and selection readers of the colour
// panel without a display. Expected numbers come from tables written by hand or from scipy and
// numpy run as child processes. The fixtures build small datasets, and for the selection tests
// also a surface with a controller and a current plane, which they take apart again in their
// destructors. The node mask test swaps the global common fields and sets an environment variable;
// its cases run in table order, because each one starts from the mask record the previous one
// left.
TEST(ThresholdScale, LayoutsOfRanges) {
  const struct {
    double lo, hi;
    int mode, power;
    double T;
    int pmin, pmax, step, d, value;
    double thr;
  } cases[] = {
      {5, 5, 1, 2, 5.5, 500, 600, 10, 2, 550, 5.5},          // empty range: hi = lo + 1
      {0, 100, 1, 2, 1, 0, 100000, 10000, 3, 1000, 1},       // log10(100.001) just above 2
      {0, 1000, 1, 2, 2.5, 0, 1000, 100, 0, 3, 2.5},         // no decimals; half away from zero
      {-7, 3, 2, 2, 1, 0, 700, 70, 2, 100, 1},               // absolute mode: 0 .. max magnitude
      {0, 10, 1, 2, 50, 0, 1000, 100, 2, 1000, 10},          // clamped to the maximum
      {0, 10, 1, 2, -3, 0, 1000, 100, 2, 0, 0},              // clamped to the minimum
      {0, 10, 1, 3, 1, 0, 10000, 1000, 3, 1000, 1},          // a larger power
      {0, 0.01, 1, 2, 0.005, 0, 1, 0, 2, 1, 0.005},          // narrow: two positions
      {-1, 1, 1, 2, -0.125, -100, 100, 20, 2, -13, -0.125},  // negative rounds away from zero
  };
  // Positions are values times ten to the power of decimals, and the step is a tenth of the span
  // in whole numbers. For -1 .. 1 with 2 decimals that gives -100 .. 100 and step 20, and the
  // threshold -0.125 lands on -13 while L.threshold keeps -0.125. For 0 .. 0.01 the span is a
  // single position, so the step becomes 0.
  for (const auto &c : cases) {
    const PLIV_ThrScaleLayout L = PLIV_ThrScaleFromRange(c.lo, c.hi, c.mode, c.power, c.T);
    SCOPED_TRACE(std::to_string(c.lo) + " .. " + std::to_string(c.hi));
    EXPECT_EQ(L.pmin, c.pmin);
    EXPECT_EQ(L.pmax, c.pmax);
    EXPECT_EQ(L.step, c.step);
    EXPECT_EQ(L.decimals, c.d);
    EXPECT_EQ(L.value, c.value);
    EXPECT_DOUBLE_EQ(L.threshold, c.thr);
    EXPECT_EQ(L.trimmed, 0);
  }
}

TEST(ThresholdScale, ExtremeRangesAreTrimmedNotOverflowed) {
  // The span of 2e12 does not fit an int even with no decimals, so the layout has to cut both
  // ends, keep their signs and say so in trimmed.
  const PLIV_ThrScaleLayout L = PLIV_ThrScaleFromRange(-1e12, 1e12, 1, 2, 0);
  EXPECT_EQ(L.trimmed, 1);
  EXPECT_LT(L.pmin, 0);
  EXPECT_GT(L.pmax, 0);
  // One end is converted to double before the subtraction, because the difference of two large
  // ints of opposite sign could itself overflow. The bound means that pmax - pmin stays
  // representable as an int.
  EXPECT_LT(static_cast<double>(L.pmax) - L.pmin, 2147483647.0);
  EXPECT_EQ(L.decimals, 0);
  const PLIV_ThrScaleLayout M = PLIV_ThrScaleFromRange(0, 1, 7, 2, 0);
  EXPECT_FALSE(M.mode_known);
}

TEST(ThresholdScale, PositionsOfThresholds) {
  const struct {
    float thr;
    int d, pmin, pmax, mode, pos;
    float after;
  } cases[] = {
      {0.125f, 2, -1000, 1000, 1, 13, 0.125f},  {-0.125f, 2, -1000, 1000, 1, -13, -0.125f},
      {-0.125f, 2, -1000, 1000, 2, 13, 0.125f}, {0.004f, 2, -1000, 1000, 1, 0, 0.004f},
      {-0.004f, 2, -1000, 1000, 1, 0, -0.004f}, {30.0f, 1, 0, 255, 1, 255, 25.5f},
      {-2.0f, 1, 0, 255, 1, 0, 0.0f},
  };
  // The threshold is passed by pointer and may be rewritten. Inside the range only the position is
  // rounded: 0.125 gives 13 and stays 0.125. Outside it the threshold follows the clamped
  // position: 30.0 with 1 decimal would be 300, is held at 255 and comes back as 25.5. Mode 2
  // drops the sign first, so -0.125 comes back as 0.125.
  for (const auto &c : cases) {
    float t = c.thr;
    EXPECT_EQ(PLIV_ThrToScalePos(&t, c.d, c.pmin, c.pmax, c.mode), c.pos) << c.thr;
    EXPECT_FLOAT_EQ(t, c.after) << c.thr;
  }
}

TEST(ThresholdScale, Texts) {
  const struct {
    float p;
    const char *text;
  } ps[] = {{-1, "p=N/A"},          {0, "p=0"},
            {0.9999f, "p=1"},       {0.001f, "p=.0010"},
            {0.0123f, "p=.0123"},   {0.00042f, "p=4.2-4"},
            {0.000999f, "p=1.0-3"}, {3.2e-12f, "p=3.-12"},
            {1e-10f, "p=1.-10"}};
  // A negative p stands for no p-value. From .0010 upwards the text has four decimals without the
  // leading zero; below that it is a mantissa followed directly by the exponent, so 0.00042 reads
  // 4.2-4. A two-digit exponent takes the place of the mantissa's decimal, as in 3.-12 for
  // 3.2e-12, which keeps the text short.
  for (const auto &c : ps) EXPECT_EQ(PLIV_PvalueText(c.p), c.text) << c.p;
  EXPECT_EQ(PLIV_ThresholdText(1, 2.5f, 0), "  2.5");
  EXPECT_EQ(PLIV_ThresholdText(3, 2.5f, 0), ">  2.5..    0<");
  EXPECT_EQ(PLIV_ThresholdText(4, 1, 2), "<    1..    2>");
  // A mode the function does not know still yields a text, with question marks that make it
  // visible.
  EXPECT_EQ(PLIV_ThresholdText(9, 1, 2), "?    1??    2?<");
}

// A dataset of columns v (values), t (t statistic), f (F statistic);
// with odd_columns also an F without numerator freedom and an F(1,1).
struct Fixture {
  PLIV_DSET *D = nullptr;
  std::vector<float> v, t, f;
  explicit Fixture(bool odd_columns = false) {
    // The columns repeat with periods of 23, 17 and 11 rows, all shorter than 40, so extremes
    // occur more than once: v has its minimum -7.5 at rows 0 and 23. The range tests therefore
    // also pin down which of several equal rows is reported.
    const int n = 40;
    for (int i = 0; i < n; ++i) {
      v.push_back(static_cast<float>((i * 37 % 23) - 7.5));
      t.push_back(static_cast<float>((i * 13 % 17) * 0.31 - 2.0));
      f.push_back(static_cast<float>((i * 7 % 11) * 0.57));
    }
    D = PLIV_CreateDsetPointer("panel.dset", PLIV_NODE_BUCKET, nullptr, nullptr, n);
    PLIV_AddDsetNelCol(D, "v", PLIV_NODE_FLOAT, v.data(), nullptr, 1);
    PLIV_AddDsetNelCol(D, "t", PLIV_NODE_FLOAT, t.data(), nullptr, 1);
    PLIV_AddDsetNelCol(D, "f", PLIV_NODE_FLOAT, f.data(), nullptr, 1);
    // Columns 1 and 2 get a statistic and column 0 is deliberately left without one, which the
    // tests use as the case of a column that has no p-values.
    NI_element *st = PLIV_FindDsetAttributeElement(D, "COLMS_STATSYM");
    PLIV_AddColAtt_CompString(st, 1, "Ttest(12)", ";", false);
    PLIV_AddColAtt_CompString(st, 2, "Ftest(3,20)", ";", false);
    if (odd_columns) {  // an F with no numerator degrees of freedom, and an F(1,1)
      PLIV_AddDsetNelCol(D, "f0", PLIV_NODE_FLOAT, f.data(), nullptr, 1);
      PLIV_AddDsetNelCol(D, "f11", PLIV_NODE_FLOAT, f.data(), nullptr, 1);
      st = PLIV_FindDsetAttributeElement(D, "COLMS_STATSYM");
      PLIV_AddColAtt_CompString(st, 3, "Ftest(0,20)", ";", false);
      PLIV_AddColAtt_CompString(st, 4, "Ftest(1,1)", ";", false);
    }
  }
  ~Fixture() { PLIV_FreeDset(D); }
};

// A failed inversion (bad F parameters) is no threshold: false with NaN.
// A p below what the float statistic holds gives its infinity, as it is.
TEST(ThresholdPvalues, AFailedInversionIsNoThresholdAndInfinityStays) {
  Fixture F(true);
  double t = 0;
  EXPECT_FALSE(PLIV_PvalToThreshold(F.D, 3, 0.01, &t, nullptr));
  EXPECT_TRUE(std::isnan(t)) << t;
  // The upper tail of F(1,1) is about 2 / (pi * sqrt(F)), so p = 1e-30 needs F near 4e59. That is
  // beyond the largest float, about 3.4e38, whereas 1e-30 itself still fits a float and reaches
  // the conversion as a nonzero p.
  EXPECT_TRUE(PLIV_PvalToThreshold(F.D, 4, 1e-30, &t, nullptr));
  EXPECT_TRUE(std::isinf(t) && t > 0) << t;
}

TEST(ThresholdPvalues, ThresholdsOfPvaluesMatchScipy) {
  Fixture F;
  // The t threshold is two-sided, hence p / 2 in the upper tail, while the F threshold uses the
  // whole p in its single tail. The script prints one pair per p, so want[2 * i] is the t and
  // want[2 * i + 1] the F threshold of ps[i].
  const auto r = ornu_test::run_python(
      "from scipy import stats\n"
      "for p in (0.05, 0.01, 0.001):\n"
      "    print(stats.t.isf(p / 2, 12), stats.f.isf(p, 3, 20))\n");
  ASSERT_TRUE(r.ok()) << r.err;
  const std::vector<double> want = ornu_test::parse_numbers(r.out);
  ASSERT_EQ(want.size(), 6u);
  const double ps[] = {0.05, 0.01, 0.001};
  for (int i = 0; i < 3; ++i) {
    double t = 0, f = 0;
    ASSERT_TRUE(PLIV_PvalToThreshold(F.D, 1, ps[i], &t, nullptr));
    ASSERT_TRUE(PLIV_PvalToThreshold(F.D, 2, ps[i], &f, nullptr));
    EXPECT_NEAR(t, want[2 * i], 1e-4 * want[2 * i]) << ps[i];
    EXPECT_NEAR(f, want[2 * i + 1], 1e-4 * want[2 * i + 1]) << ps[i];
  }
  // and back: the p-value of the threshold
  float stats[2];
  // want[2] is the t threshold of p = 0.01. The dataset has no FDR curve, so stats[1] is not
  // written and must not be read here.
  PLIV_ThresholdStats(F.D, 1, static_cast<float>(want[2]), stats);
  EXPECT_NEAR(stats[0], 0.01, 1e-5);
}

// A column without a statistic gives the threshold 0; every p of a
// statistic column goes to the conversion (0 from p >= 0.999999, the finite
// cap from p <= 0).
TEST(ThresholdPvalues, PvaluesWithoutAThresholdGiveZero) {
  Fixture F;
  const struct {
    int col;
    double p;
    bool ok;
    double thr;
  } cases[] = {{0, 0.01, false, 0}, {-1, 0.01, false, 0}, {5, 0.01, false, 0},
               {1, 1.5, true, 0},   {1, 0.9999995, true, 0}, {1, 0.0, true, 99.99}};
  for (const auto &c : cases) {
    // Starting from 123 shows that the threshold is written on the failing paths as well, instead
    // of being left as the caller had it.
    double t = 123;
    EXPECT_EQ(PLIV_PvalToThreshold(F.D, c.col, c.p, &t, nullptr), c.ok) << c.col << " " << c.p;
    EXPECT_NEAR(t, c.thr, 0.01) << c.col << " " << c.p;
  }
  float stats[2] = {0.5f, 0.5f};
  PLIV_ThresholdStats(F.D, 0, 2.0f, stats);  // no statistic: both -1
  EXPECT_EQ(stats[0], -1.0f);
  EXPECT_EQ(stats[1], -1.0f);
  stats[0] = stats[1] = 0.5f;
  PLIV_ThresholdStats(F.D, -1, 2.0f, stats);  // no column: kept as they were
  EXPECT_EQ(stats[0], 0.5f);
  PLIV_ThresholdStats(F.D, 1, 2.0f, stats);  // no FDR curve: q keeps its content
  EXPECT_GT(stats[0], 0.0f);
  EXPECT_EQ(stats[1], 0.5f);
}

TEST(RangeTables, DataRangeRowsMatchNumpy) {
  Fixture F;
  ornu_test::TempDir tmp;
  std::string text;
  // std::to_string writes six decimals, so what numpy reads back may differ from the float column
  // by up to about 5e-7. The tolerance of 1e-5 on the ranges leaves room for that.
  for (size_t i = 0; i < F.v.size(); ++i)
    text += std::to_string(F.v[i]) + " " + std::to_string(F.t[i]) + " " + std::to_string(F.f[i]) + "\n";
  const std::string path = tmp.write("cols.txt", text);
  const auto r = ornu_test::run_python(
      "import sys, numpy as np\n"
      "a = np.loadtxt(sys.argv[1])\n"
      "for c in range(3):\n"
      "    x = a[:, c]; print(x.min(), np.argmin(x), x.max(), np.argmax(x))\n",
      {path});
  ASSERT_TRUE(r.ok()) << r.err;
  const std::vector<double> want = ornu_test::parse_numbers(r.out);
  ASSERT_EQ(want.size(), 12u);
  // Each column takes four numbers in want: minimum, its row, maximum, its row. The dataset has no
  // node index column, so the row numbers of numpy are the node texts to expect. np.argmin and
  // np.argmax return the first of equal values, so the range row must do the same: t peaks at rows
  // 13 and 30, and 13 is the answer.
  for (int c = 0; c < 3; ++c) {
    const PLIV_DataRangeRow R = PLIV_DsetColumnRangeRow(F.D, c);
    ASSERT_TRUE(R.ok);
    EXPECT_NEAR(R.range[0], want[4 * c], 1e-5);
    EXPECT_NEAR(R.range[1], want[4 * c + 2], 1e-5);
    EXPECT_EQ(R.min_node, std::to_string(static_cast<int>(want[4 * c + 1])));
    EXPECT_EQ(R.max_node, std::to_string(static_cast<int>(want[4 * c + 3])));
    EXPECT_NEAR(std::atof(R.min.c_str()), want[4 * c], 1e-3);
  }
  const PLIV_DataRangeRow none = PLIV_DsetColumnRangeRow(F.D, -1);  // a negative column is the last one
  ASSERT_TRUE(none.ok);
  EXPECT_NEAR(none.range[0], want[8], 1e-5);
  EXPECT_NEAR(none.range[1], want[10], 1e-5);
  // Column 9 does not exist. The message it may cause is caught to keep the test output quiet, and
  // the row shows a placeholder in place of a node.
  testing::internal::CaptureStderr();
  const PLIV_DataRangeRow bad = PLIV_DsetColumnRangeRow(F.D, 9);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(bad.max_node, "???");
}

TEST(RangeTables, AutomaticRanges) {
  Fixture F;
  PLIV_OVERLAYS *ov = PLIV_CreateOverlayPointer("panel.dset", F.D, "SO_1", nullptr);
  ASSERT_NE(ov, nullptr);
  PLIV_HUEMARK_OPT *O = ov->OptScl;
  const double dr[2] = {-2, 5};
  // The undecided case (-1) consults this variable, so a value inherited from the user's
  // environment would change the expected result.
  unsetenv("PLIV_Auto_I_Range");
  const struct {
    int automatic;
    double force0, force1;
    int sym;
    double want0, want1;
    int decided;
  } cases[] = {
      {1, 0, 0, 0, -2, 5, 1},   {1, -3, 3, 0, -3, 3, 1},
      {1, 0, 0, 1, -5, 5, 1},   {-1, 0, 0, 0, -2, 5, 0},  // undecided, variable unset: applied once, then manual
      {1, 0, 5, 0, 0, 5, 1},    {1, -4, 0, 0, -4, 0, 1},  // a forced range with one end 0 is still forced
      {1, 0, 5, 1, -5, 5, 1},                             // and made symmetric when asked
      {0, 0, 0, 0, 10, 20, 0},                            // manual: kept
      {0, 0, 0, 1, -20, 20, 0},                           // manual symmetric
  };
  // The range starts at 10 .. 20 in each case, so the first call must report a change exactly when
  // the wanted range differs from that. A forced range of 0, 0 counts as none. Symmetry takes the
  // larger magnitude for both ends: -2 .. 5 becomes -5 .. 5, and the manual 10 .. 20 becomes -20
  // .. 20.
  for (const auto &c : cases) {
    O->AutoIntRange = c.automatic;
    O->IntRange[0] = 10, O->IntRange[1] = 20;
    ov->ForceIntRange[0] = c.force0, ov->ForceIntRange[1] = c.force1;
    ov->SymIrange = c.sym;
    EXPECT_EQ(PLIV_ApplyAutoIntRange(ov, dr), c.want0 != 10 || c.want1 != 20);
    // This also covers the undecided case, which the first call has turned into manual: the second
    // call must leave the range it applied alone.
    EXPECT_FALSE(PLIV_ApplyAutoIntRange(ov, dr));  // nothing changes the second time
    EXPECT_EQ(O->IntRange[0], c.want0);
    EXPECT_EQ(O->IntRange[1], c.want1);
    EXPECT_EQ(O->AutoIntRange, c.decided);
  }
  // With the variable set to y, an undecided brightness range becomes automatic for good (1), in
  // contrast to the intensity case above, where the unset variable ends in manual (0).
  setenv("PLIV_Auto_B_Range", "y", 1);
  O->AutoBrtRange = -1;
  EXPECT_TRUE(PLIV_ApplyAutoBrtRange(ov, dr));
  EXPECT_EQ(O->AutoBrtRange, 1);
  EXPECT_EQ(O->BrightRange[1], 5);
  unsetenv("PLIV_Auto_B_Range");
  PLIV_FreeOverlayPointer(ov);
}

}  // namespace

namespace {

// A surface of 10 nodes whose plane shows a dataset with rows for the even
// nodes only.
struct Selection {
  PLIV_SurfaceObject *SO = nullptr;
  PLIV_DSET *D = nullptr;
  PLIV_OVERLAYS *plane = nullptr;
  Selection() {
    SO = PLIV_Alloc_SurfObject_Struct(1);
    SO->N_Node = 10;
    SO->idcode_str = strdup("sel-surf");
    SO->SurfCont = reinterpret_cast<PLIV_SurfaceViewerController *>(PLIV_CreateSurfContStruct("sel-surf", SO_type));
    // Node numbers and row numbers differ on purpose: node 4 is in row 2 and has a = 3.5. Code
    // that used the node as a row would read 5.5 instead.
    const std::vector<int> nodes = {0, 2, 4, 6, 8};
    const std::vector<float> a = {1.5f, 2.5f, 3.5f, 4.5f, 5.5f}, b = {7, 7, 7, 7, 7};
    D = PLIV_CreateDsetPointer("sel.dset", PLIV_NODE_BUCKET, nullptr, nullptr, 5);
    // The node index column is not counted among the value columns, so a is column 0 and b is
    // column 1 in the find, tind and bind numbers below.
    PLIV_AddDsetNelIndexCol(D, "n", PLIV_NODE_INDEX, nodes.data(), nullptr, 1);
    PLIV_AddDsetNelCol(D, "a", PLIV_NODE_FLOAT, a.data(), nullptr, 1);
    PLIV_AddDsetNelCol(D, "b", PLIV_NODE_FLOAT, b.data(), nullptr, 1);
    plane = PLIV_CreateOverlayPointer("sel.dset", D, "sel-surf", nullptr);
    PLIV_ADO_Cont(SO)->curColPlane = plane;
  }
  ~Selection() {
    // The controller lets go of the plane before the plane is freed, and the surface lets go of
    // the controller before it is freed itself, so neither still holds a pointer to freed memory
    // when its own turn comes.
    PLIV_ADO_Cont(SO)->curColPlane = nullptr;
    PLIV_FreeOverlayPointer(plane);
    PLIV_FreeDset(D);
    PLIV_FreeSurfContStruct(PLIV_ADO_Cont(SO));
    SO->SurfCont = nullptr;
    PLIV_Free_Surface_Object(SO);
  }
};

TEST(SelectionValues, ValuesAndLabelsAtNodes) {
  Selection s;
  testing::internal::CaptureStderr();
  const PLIV_SelectionValues at4 = PLIV_FormNodeValFieldStrings(s.SO, s.D, 4, 0, 1, -1, 0);
  const std::string read_err = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(at4.ok);
  EXPECT_EQ(at4.value[0], 3.5);
  EXPECT_EQ(at4.value[1], 7.0);
  EXPECT_EQ(at4.text[2], "X");  // no brightness column: read, and reported
  EXPECT_EQ(at4.value[2], -1.0);
  EXPECT_NE(read_err.find("Failed to get str_brt"), std::string::npos) << read_err;
  const PLIV_SelectionValues at3 = PLIV_FormNodeValFieldStrings(s.SO, s.D, 3, 0, 1, -1, 0);  // no row
  EXPECT_FALSE(at3.ok);
  EXPECT_EQ(at3.value[0], -1.0);
  EXPECT_FALSE(PLIV_FormNodeValFieldStrings(s.SO, s.D, -1, 0, 1, -1, 0).ok);

  const struct {
    int find, tind, bind, node;
    const char *label;
  } cases[] = {
      {0, 0, 0, 2, "(I,T,B)a=2.5"},      {0, 1, 1, 2, "(I)a=2.5 (B,T)b=7"},
      {1, 1, 0, 2, "(I,T)b=7 (B)a=2.5"}, {0, 1, 0, 2, "(I,B)a=2.5 (T)b=7"},
      {0, 1, -1, 8, "a=5.5 b=7"},  {0, 1, -1, 5, ""},  // a node without a row says nothing
  };
  // Columns used more than once are shown once, with the letters that share them. With find 0 and
  // tind and bind 1, node 2 gives (I)a=2.5 (B,T)b=7. The letters are missing when there is no
  // brightness column, as for node 8, where the label is just a=5.5 b=7.
  for (const auto &c : cases) {
    s.plane->OptScl->find = c.find, s.plane->OptScl->tind = c.tind, s.plane->OptScl->bind = c.bind;
    EXPECT_EQ(PLIV_GetLabelsAtSelection(s.SO, c.node, -1), c.label) << c.find << c.tind << c.bind;
  }
  // The selection is stored on the object, and the null plane in the next call makes it use the
  // current plane, which the fixture has set.
  PLIV_ADO_Set_SelectedDatum(s.SO, 6, nullptr, nullptr);
  EXPECT_EQ(PLIV_ADO_ColPlane_SelectedDatum(s.SO, nullptr), 6);
  // A tract or bundle level on a surface's plane gives the node, after the error.
  s.plane->dtlvl = 1;
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_ADO_ColPlane_SelectedDatum(s.SO, nullptr), 6);
  const std::string err = testing::internal::GetCapturedStderr();
  s.plane->dtlvl = 0;
  EXPECT_NE(err.find("Error PLIV_ADO_ColPlane_SelectedDatum"), std::string::npos) << err;
  EXPECT_NE(err.find("Not ready for non-elementary datum for type Surface"), std::string::npos) << err;
  const float xyz[3] = {1.5f, -2.0f, 30.25f};
  EXPECT_EQ(PLIV_CompactTriplet(xyz), "1.5, -2, 30.25");
}

// The values at the selection, read from the dataset: node 4 has the row
// (3.5, 7); node 3 has no row; a missing column reads -1.
TEST(SelectionValues, NumbersAtTheSelectionFromTheDataset) {
  Selection s;
  s.plane->OptScl->find = 0, s.plane->OptScl->tind = 1, s.plane->OptScl->bind = -1;
  const struct {
    int node;
    bool ok;
    float I, T, B;  // 99: left untouched
  } cases[] = {{4, true, 3.5f, 7, -1}, {8, true, 5.5f, 7, -1}, {0, true, 1.5f, 7, -1}, {3, false, 99, 99, 99}};
  for (const auto &c : cases) {
    PLIV_ADO_Set_SelectedDatum(s.SO, c.node, nullptr, nullptr);
    for (bool table : {false, true}) {  // no value fields: the table path reads the dataset too
      // 99 occurs nowhere in the dataset, so finding it afterwards proves that a failed call did
      // not write to the pointers.
      float I = 99, T = 99, B = 99;
      testing::internal::CaptureStderr();
      EXPECT_EQ(PLIV_GetValuesAtSelection(s.SO, table, &I, &T, &B), c.ok) << c.node;
      const std::string err = testing::internal::GetCapturedStderr();
      EXPECT_EQ(err.find("Failed to get sel values") != std::string::npos, !c.ok) << err;
      EXPECT_EQ(I, c.I) << c.node;
      EXPECT_EQ(T, c.T) << c.node;
      EXPECT_EQ(B, c.B) << c.node;
    }
    double dI = 99, dT = 99, dB = 99;
    // On a missing row this function differs from PLIV_GetValuesAtSelection: it sets the numbers
    // to -1 where the other leaves them as they were. For node 3 the 99s must therefore be gone.
    EXPECT_EQ(PLIV_GetNodeValsAtSelection(s.SO, s.D, c.node, 0, 1, -1, &dI, &dT, &dB), c.ok);
    EXPECT_EQ(dI, c.ok ? c.I : -1.0);
    EXPECT_EQ(dT, c.ok ? c.T : -1.0);
    EXPECT_EQ(dB, -1.0);
  }
  PLIV_ADO_Set_SelectedDatum(s.SO, 4, nullptr, nullptr);
  EXPECT_TRUE(PLIV_GetValuesAtSelection(s.SO, false, nullptr, nullptr, nullptr));  // every out-pointer optional
  NI_set_attribute(s.D->ngr, "Datum_Level", "7");  // an unknown level is said, and the values still read
  testing::internal::CaptureStderr();
  double v = 0;
  EXPECT_TRUE(PLIV_GetNodeValsAtSelection(s.SO, s.D, 4, 0, 1, -1, &v, nullptr, nullptr));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("You're not on the level 7"), std::string::npos);
  EXPECT_EQ(v, 3.5);
  // The level is put back so that the failures expected below come from the null object and the
  // missing plane alone.
  NI_set_attribute(s.D->ngr, "Datum_Level", "0");
  EXPECT_FALSE(PLIV_GetValuesAtSelection(nullptr, false, nullptr, nullptr, nullptr));
  EXPECT_FALSE(PLIV_GetNodeValsAtSelection(nullptr, s.D, 4, 0, 1, -1, nullptr, nullptr, nullptr));
  PLIV_ADO_Cont(s.SO)->curColPlane = nullptr;  // no current plane
  float I = 99;
  EXPECT_FALSE(PLIV_GetValuesAtSelection(s.SO, false, &I, nullptr, nullptr));
  EXPECT_EQ(I, 99);
  PLIV_ADO_Cont(s.SO)->curColPlane = s.plane;
}

// The controller's node field (NodeTable) and value fields (DataTable) of
// the Selection surface, two rows by four columns of numbers each.
struct Fields {
  // Only a reference is held, and the destructor goes through the surface's controller. A Fields
  // object must therefore be declared after its Selection, so that it is destroyed first.
  Selection &s;
  PLIV_TABLE_FIELD *NT = nullptr, *DT = nullptr;
  explicit Fields(Selection &sel) : s(sel) {
    NT = make("NodeTable");
    DT = make("DataTable");
  }
  ~Fields() {
    for (const char *name : {"NodeTable", "DataTable"}) {
      // The table is looked up through the controller and freed, then its slot is cleared, so the
      // controller that the Selection frees later does not refer to it any more.
      PLIV_FreeTableField(PLIV_SurfCont_Table(PLIV_ADO_Cont(s.SO), name));
      PLIV_ADO_Cont(s.SO)->Tables[slot(name)] = nullptr;
    }
  }
  // The result is used directly as an index into Tables, so name must be one of
  // PLIV_SurfCont_TableNames.
  static int slot(const char *name) {
    for (int i = 0; i < PLIV_N_CONT_TABLES; ++i)
      if (std::strcmp(PLIV_SurfCont_TableNames[i], name) == 0) return i;
    return -1;
  }
  PLIV_TABLE_FIELD *make(const char *name) {
    PLIV_TABLE_FIELD *TF = PLIV_AllocTableField(name);
    TF->N_Rows = 2, TF->N_Cols = 4, TF->ValueType = PLIV_VT_FLOAT;
    // Eight numbers are the two rows by four columns set above. They must stay in step with N_Rows
    // and N_Cols, because show computes its indices from N_Rows.
    TF->NumValues = static_cast<float *>(std::calloc(8, sizeof(float)));
    PLIV_ADO_Cont(s.SO)->Tables[slot(name)] = TF;
    return TF;
  }
  // The node field shows node; the value fields show I, T, B.
  void show(float node, float I, float T, float B) const {
    // Cells are stored column by column, at column * N_Rows + row. With two rows the node is at
    // index 2 (row 0, column 1), and I, T and B are at 3, 5 and 7 (row 1, columns 1 to 3).
    NT->NumValues[NT->N_Rows] = node;
    DT->NumValues[1 * DT->N_Rows + 1] = I, DT->NumValues[2 * DT->N_Rows + 1] = T, DT->NumValues[3 * DT->N_Rows + 1] = B;
  }
};

// The refresh callback is a plain function pointer that receives only the object, so the test
// hands it the fields through this global. It has to be set before a case refreshes and is cleared
// at the end of the test.
Fields *g_fields = nullptr;  // the fields the refresh below fills
int refresh_to_dataset(void *) {
  // These are the values of the dataset at node 4, and the node field is set to 4 as well, so the
  // fields match the selection afterwards. The return value 1 reports success, against the 0 of
  // refresh_fails.
  g_fields->show(4, 3.5f, 7, -1);
  return 1;
}
int refresh_fails(void *) { return 0; }

TEST(SelectionValues, NumbersAtTheSelectionFromTheValueFields) {
  Selection s;
  s.plane->OptScl->find = 0, s.plane->OptScl->tind = 1, s.plane->OptScl->bind = -1;
  PLIV_ADO_Set_SelectedDatum(s.SO, 4, nullptr, nullptr);
  Fields f(s);
  g_fields = &f;
  PLIV_ColourPlaneControlsScope scope;
  const float nan = std::nanf("");
  // The fields show 10, 20, 30 while the dataset holds 3.5, 7 and no brightness at node 4, so the
  // numbers returned tell which source was read. A NaN in the node field must count as another
  // node and cause a refresh, although no comparison with NaN is ever equal.
  const struct {
    const char *what;
    float shown;  // the node the node field shows
    int type;
    int (*refresh)(void *);
    bool notice;
    float I, T, B;
    const char *error;
  } cases[] = {
      {"fields of the selection", 4, PLIV_VT_FLOAT, nullptr, false, 10, 20, 30, nullptr},
      {"integer fields", 4, PLIV_VT_INT, nullptr, false, 10, 20, 30, nullptr},
      {"text fields", 4, PLIV_VT_TEXT, nullptr, false, 0, 0, 0, "Macro for numerical tables only"},
      {"another node, refreshed", 6, PLIV_VT_FLOAT, refresh_to_dataset, true, 3.5f, 7, -1, nullptr},
      {"NaN shown, refreshed", nan, PLIV_VT_FLOAT, refresh_to_dataset, true, 3.5f, 7, -1, nullptr},
      // Stale fields are never read: without a refresh the dataset answers.
      {"another node, no refresh", 6, PLIV_VT_FLOAT, nullptr, true, 3.5f, 7, -1, nullptr},
      {"another node, refresh fails", 6, PLIV_VT_FLOAT, refresh_fails, true, 3.5f, 7, -1, nullptr},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    f.show(c.shown, 10, 20, 30);
    f.DT->ValueType = c.type;
    // A null refresh means that no callback is installed, so the state of the previous case is
    // overwritten for each row of the table.
    scope.set(&PLIV_ColourPlaneControls::refresh_node_val_field, c.refresh);
    float I = 99, T = 99, B = 99;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(PLIV_GetValuesAtSelection(s.SO, true, &I, &T, &B));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(I, c.I);
    EXPECT_EQ(T, c.T);
    EXPECT_EQ(B, c.B);
    EXPECT_EQ(err.find("Forced update of value fields (4) (") != std::string::npos, c.notice) << err;
    if (c.error != nullptr) {
      EXPECT_NE(err.find(c.error), std::string::npos) << err;
    }
    // Without the flag the fields are not read.
    ASSERT_TRUE(PLIV_GetValuesAtSelection(s.SO, false, &I, &T, &B));
    EXPECT_EQ(I, 3.5f);
  }
  g_fields = nullptr;
}

// The developer's node mask of the selection: the mask of each expression
// against numpy's, over a column of ten node values written by numpy.
TEST(SelectionNodeMask, ExpressionOfTheSelectedValue) {
  Selection s;
  s.plane->OptScl->find = 0, s.plane->OptScl->tind = 1, s.plane->OptScl->bind = -1;
  ornu_test::TempDir dir("selmask");
  ASSERT_TRUE(dir.ok());
  const std::string vals = dir.file("v.1D"), few = dir.file("few.1D");
  // The first file holds -2, -0.5, 1, 2.5 and so on up to 11.5, one value per node. The second has
  // 7 values for a surface of 10 nodes and serves the case of a mask with the wrong length.
  const auto made = ornu_test::run_python(
      "import sys, numpy as np\n"
      "np.savetxt(sys.argv[1], np.arange(10) * 1.5 - 2, fmt='%g')\n"
      "np.savetxt(sys.argv[2], np.arange(7), fmt='%g')\n",
      {vals, few});
  ASSERT_TRUE(made.ok()) << made.err;
  // numpy's mask of a > sel over the node values, as a text of 0 and 1.
  auto want = [&](int sel) {
    const auto r = ornu_test::run_python(
        "import sys, numpy as np\n"
        "a = np.loadtxt(sys.argv[1])\n"
        "print(''.join(str(int(x)) for x in (a - int(sys.argv[2]) > 0)))\n",
        {vals, std::to_string(sel)});
    std::string t = r.out;
    while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
    return t;
  };
  // An empty text means that there is no mask, which differs from a mask of ten zeros.
  auto mask = [&]() {
    std::string t;
    if (s.SO->DW != nullptr && s.SO->DW->nodemask != nullptr)
      for (int k = 0; k < s.SO->N_Node; ++k) t += s.SO->DW->nodemask[k] ? '1' : '0';
    return t;
  };
  // PLIVg_CF is global and shared with other tests, so the previous pointer is kept and put back
  // at the end.
  PLIV_CommonFields *saved_cf = PLIVg_CF;
  testing::internal::CaptureStderr();
  PLIVg_CF = PLIV_Create_CommonFields();
  (void)testing::internal::GetCapturedStderr();
  const std::string good = "-a " + vals + " -expr step(a-$SEL)";
  // The selected value enters the expression cut to a whole number: node 4 has 3.5, so $SEL is 3
  // and six node values lie above it; rounding to 4 would leave five. Node 8 has 5.5, giving 5 and
  // five nodes. The generation grows with each evaluation or loss of the mask but not when the
  // same expression is repeated, so the regen numbers hold only in this order.
  const struct {
    const char *what;
    bool developer;
    std::string expr;  // "" unsets the variable
    int node;
    bool ok;
    int sel;    // the selection's value in the mask; -1: no mask
    int regen;  // the record's generation after the step
    const char *said;
  } cases[] = {
      {"not a developer", false, good, 4, false, -1, 0, nullptr},
      {"no expression", true, "", 4, false, -1, 0, nullptr},
      {"first evaluation", true, good, 4, true, 3, 1, "Evaluating -a "},
      {"same expression again", true, good, 4, true, 3, 1, "No re-eval last_cmask_exp: -a "},
      {"another selection", true, good, 8, true, 5, 2, "OK, 5 non zeros, regenID 2"},
      {"a bad expression", true, "-a " + vals + " -expr step(a-$SEL", 8, false, -1, 3, "Failed to setup mask with"},
      {"the good one after it", true, good, 8, true, 5, 4, "Evaluating -a "},
      {"a mask of other length", true, "-a " + few + " -expr step(a-$SEL)", 8, false, -1, 5,
       "length of mask (7) != SO->N_Node (10)"},
      {"good again", true, good, 0, true, 1, 6, "OK, 7 non zeros"},
      {"a node without a value", true, good, 3, false, -1, 7, "Failed to get selection!"},
      // An expression without "$SEL" does not need the selection's value.
      {"no value, no $SEL", true, "-a " + vals + " -expr step(a-2)", 3, true, 2, 8, "Failed to get selection!"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    PLIVg_CF->DeveloperMode = c.developer ? 1 : 0;
    if (c.expr.empty())
      unsetenv("PLIV_TEMP_NODE_CMASK_EXPR");
    else
      setenv("PLIV_TEMP_NODE_CMASK_EXPR", c.expr.c_str(), 1);
    PLIV_ADO_Set_SelectedDatum(s.SO, c.node, nullptr, nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_SelectionNodeMask(s.SO), c.ok);
    const std::string err = testing::internal::GetCapturedStderr();
    // A case with sel -1 must leave no mask at all, so one from an earlier good expression may not
    // survive a failed step.
    EXPECT_EQ(mask(), c.sel < 0 ? "" : want(c.sel));
    // The first two cases do nothing, so there may be no draw record yet; that counts as
    // generation 0.
    EXPECT_EQ(s.SO->DW != nullptr ? s.SO->DW->regenID : 0, c.regen);
    if (c.said != nullptr) {
      EXPECT_NE(err.find(c.said), std::string::npos) << err;
    } else {
      EXPECT_EQ(err, "");
    }
    if (c.sel >= 0) {
      const std::string m = mask();
      // The stored count must agree with the mask itself, here counted afresh from its text.
      EXPECT_EQ(s.SO->DW->N_nodemask, static_cast<int>(std::count(m.begin(), m.end(), '1')));
    }
  }
  unsetenv("PLIV_TEMP_NODE_CMASK_EXPR");
  // The draw record is freed and cleared here, before the Selection's destructor frees the
  // surface.
  PLIV_FreeDrawMasks(s.SO->DW);
  s.SO->DW = nullptr;
  PLIV_Free_CommonFields(PLIVg_CF);
  PLIVg_CF = saved_cf;
}

}  // namespace
