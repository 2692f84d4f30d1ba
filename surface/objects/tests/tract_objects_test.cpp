// Tract objects: identifier codes, defaults, attaching, reading and
// releasing a network through the installed network routines.
#include "surface/objects/tract_objects.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dataset/records.h"
#include "runtime/ni_uniq.h"
#include "surface/datasets/object_kind_queries.h"
#include "surface/objects/object_centre_range.h"
#include "surface/objects/object_kind_installers.h"
#include "surface/tracts/network_markup.h"
#include "surface/tracts/tract_records.h"
#include "tests/support/oracle.h"

namespace {

// Builds small tract networks, wraps them in tract objects and checks the identifiers, colours,
// counts and extents the objects report. A network reaches an object either directly through
// PLIV_Net2TractDO or by way of a file that PLIV_ReadTractDO opens. From then on the network
// belongs to the object, and PLIV_free_TractDO releases both. The object-wide queries keep their
// first answers, while the PLIV_TDO routines can return shared buffers that later calls reuse.
std::string hash_of(const std::string &t) {
  char *h = UNIQ_hashcode(t.c_str());
  std::string s = h;
  free(h);
  return s;
}

TEST(TractObjects, IdentifierCodesAndDefaults) {
  struct Case {
    const char *label, *parent;
    std::string joined;
  };
  // The joining is not uniform: a missing parent adds NULL without an underscore, and a missing
  // label alone gives two underscores. The code is a hash of this exact text, so a single changed
  // character gives a different identifier.
  for (const Case &c : {Case{"run1.zarl.tract", "P1", "run1.zarl.tract_P1"}, Case{"lab", nullptr, "labNULL"},
                        Case{nullptr, "P1", "NULL__P1"}, Case{nullptr, nullptr, "NULL_NULL"}}) {
    PLIV_TractDO *t = PLIV_Alloc_TractDO(c.label, c.parent);
    ASSERT_NE(t, nullptr);
    // Label and parent alone decide the code, so two objects made from the same pair share it.
    EXPECT_EQ(t->idcode_str, hash_of(c.joined)) << c.joined;
    EXPECT_EQ(t->do_type, 23);
    EXPECT_EQ(t->N_datum, -2);
    EXPECT_EQ(t->MaskStateID, -1);
    EXPECT_NE(t->MaskEvalParams, nullptr);  // made with the object
    EXPECT_EQ(t->N_tmask, 0);
    EXPECT_EQ(t->net, nullptr);
    if (c.label) {
      EXPECT_STREQ(t->Label, c.label);
    } else {
      // The word NULL goes into the hashed text only; the stored label stays a null pointer.
      EXPECT_EQ(t->Label, nullptr);
    }
    PLIV_free_TractDO(t);
  }
}

TEST(TractObjects, NetworksAreReadAndOwnedOnceAttached) {
  ornu_test::TempDir dir("tractobj");
  ASSERT_TRUE(dir.ok());
  float pts[6] = {0, 0, 0, 1, 2, 3};
  // Create_Tract takes one row pointer per point, here two rows into one flat buffer.
  float *rows[2] = {pts, pts + 3};
  VANDREL_TRACT *tr = Create_Tract(0, 1, rows, 7, nullptr);
  ASSERT_NE(tr, nullptr);
  VANDREL_BUNDLE *b = AppCreateBundle(nullptr, 1, tr);
  // The tract can go before the bundle is used, so the bundle must hold its own copy of the
  // points.
  Free_Tract(tr, 1);
  // The network now holds the bundle, which is why the test frees only the network below.
  VANDREL_NETWORK *net = AppAddBundleToNetwork(nullptr, &b, 0, -1, nullptr, nullptr);
  ASSERT_NE(net, nullptr);
  const std::string name = dir.file("good");
  // The name is passed without an extension; the file read back below is this name plus
  // .zarl.tract.
  ASSERT_EQ(Write_Network(net, name.c_str(), nullptr), 1);
  Free_Network(net);

  // Three failures are captured together: a null network, a null file name and a file that was
  // never written. Each returns null and leaves its own message, so the searches below can tell
  // them apart.
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_Net2TractDO(nullptr, "x", nullptr), nullptr);
  EXPECT_EQ(PLIV_ReadTractDO(nullptr, nullptr), nullptr);
  const std::string bad = dir.file("bad.zarl.tract");
  EXPECT_EQ(PLIV_ReadTractDO(bad.c_str(), "P1"), nullptr);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("NULL net"), std::string::npos);
  EXPECT_NE(err.find("NULL s"), std::string::npos);
  EXPECT_NE(err.find("Failed to read"), std::string::npos);
  const std::string good = name + ".zarl.tract";
  PLIV_TractDO *t = PLIV_ReadTractDO(good.c_str(), "P1");
  ASSERT_NE(t, nullptr);
  // The file name as given, path included, becomes the label and so feeds the identifier too.
  EXPECT_EQ(t->Label, good);
  EXPECT_STREQ(t->Parent_idcode_str, "P1");
  ASSERT_NE(t->net, nullptr);
  EXPECT_EQ(Network_N_tracts(t->net, true), 1);
  PLIV_free_TractDO(t);  // releases the network with it
}

TEST(TractObjects, DefaultPlaneColourRules) {
  const float up[6] = {0, 0, 0, 0, 0, 10};
  // Three bytes per point, with room for the four points of the longest tract below.
  unsigned char c[3], pts[3 * 4];
  // The size argument counts floats, not points. The colour is the absolute unit direction times
  // 255, so a run along z is pure blue.
  PLIV_TDO_tract_colour(up, 6, c);
  EXPECT_EQ(std::vector<int>(c, c + 3), (std::vector<int>{0, 0, 255}));
  EXPECT_EQ(PLIV_TDO_point_colours(up, 6, pts), 2);
  // No segment ends at the first point, so it borrows the colour of the segment that leaves it.
  EXPECT_EQ(std::vector<int>(pts, pts + 6), (std::vector<int>{0, 0, 255, 0, 0, 255}));
  const float one[3] = {1, 2, 3};
  PLIV_TDO_tract_colour(one, 3, c);
  // One point has no direction, and mid grey stands in for it.
  EXPECT_EQ(std::vector<int>(c, c + 3), (std::vector<int>{128, 128, 128}));
  EXPECT_EQ(PLIV_TDO_point_colours(one, 3, pts), 1);
  EXPECT_EQ(std::vector<int>(pts, pts + 3), (std::vector<int>{128, 128, 128}));
  EXPECT_EQ(PLIV_TDO_point_colours(one, 2, pts), 0);  // no whole point
  // Four points: the tract colour is the segment ending at point 2, (3,4,0)
  // long; the point colours follow each segment, a repeated point is black.
  const float bent[12] = {0, 0, 0, 1, 0, 0, 4, 4, 0, 4, 4, 0};
  PLIV_TDO_tract_colour(bent, 12, c);
  // The segment (3, 4, 0) has length 5, so the colour is 0.6 * 255 = 153 and 0.8 * 255 = 204.
  EXPECT_EQ(std::vector<int>(c, c + 3), (std::vector<int>{153, 204, 0}));
  EXPECT_EQ(PLIV_TDO_point_colours(bent, 12, pts), 4);
  EXPECT_EQ(std::vector<int>(pts, pts + 12), (std::vector<int>{255, 0, 0, 255, 0, 0, 153, 204, 0, 0, 0, 0}));
}

// A network of the given tracts (x, y, z per point), one bundle each; the
// bundle slots listed in `holes` are left empty.
VANDREL_NETWORK *network(const std::vector<std::vector<float>> &tracts, const std::vector<int> &holes = {}) {
  // Starting from null, the first append creates the network and later ones extend it. An empty
  // tract list therefore returns null.
  VANDREL_NETWORK *net = nullptr;
  int tag = 0;
  for (const auto &pts : tracts) {
    // The record only borrows the vector's storage, which works because bundles copy their tracts.
    // Its size is in floats, so a test can ask for a tract of two floats that holds no whole
    // point.
    VANDREL_TRACT tr{tag, (int)pts.size(), const_cast<float *>(pts.data())};
    VANDREL_BUNDLE *b = AppCreateBundle(nullptr, 1, &tr);
    net = AppAddBundleToNetwork(net, &b, tag++, -1, nullptr, nullptr);
  }
  for (int h : holes) {
    // The bundle count is left alone, so the later bundles keep their slot numbers and the
    // routines have to step over a null slot.
    Free_Bundle(net->bundles[h]);
    net->bundles[h] = nullptr;
  }
  return net;
}

TEST(TractObjects, CountsCentresAndExtent) {
  EXPECT_EQ(PLIV_TDO_N_tracts(nullptr), -1);
  EXPECT_EQ(PLIV_TDO_Max_tract_points(nullptr), -1);
  // three bundles, the middle slot empty: it counts nothing and holds no point
  PLIV_TractDO *t = PLIV_Net2TractDO(
      network({{0, 0, 0, 2, 4, 6, 4, 8, 12}, {100, 100, 100}, {-2, 1, 3, 6, 1, -9}}, {1}), "t", nullptr);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(PLIV_TDO_N_tracts(t), 2);
  EXPECT_EQ(PLIV_TDO_Max_tract_points(t), 3);
  const float *c = PLIV_TDO_Points_Center(t, nullptr);
  // The mean runs over points and not over tracts: the five x values 0, 2, 4, -2 and 6 sum to 10.
  // The 100s of the emptied slot must not show up here or in the range.
  EXPECT_FLOAT_EQ(c[0], 10.0f / 5);
  EXPECT_FLOAT_EQ(c[1], 14.0f / 5);
  EXPECT_FLOAT_EQ(c[2], 12.0f / 5);
  const float *r = PLIV_TDO_XYZ_Range(t, nullptr);
  // The range is laid out as minimum and maximum for x, then y, then z.
  EXPECT_EQ(std::vector<float>(r, r + 6), (std::vector<float>{-2, 6, 0, 8, -9, 12}));
  // no grid: the grid centre stays at the origin silently
  const float *g = PLIV_TDO_Grid_Center(t, nullptr);
  EXPECT_EQ(std::vector<float>(g, g + 3), (std::vector<float>{0, 0, 0}));

  // ten result buffers per routine: the first result survives nine more calls
  float *first = PLIV_TDO_Points_Center(t, nullptr);
  for (int i = 0; i < 9; ++i) EXPECT_NE(PLIV_TDO_Points_Center(t, nullptr), first);
  // The tenth call after the first gets the same buffer back and overwrites it, so a caller that
  // needs a result for longer should pass its own array.
  EXPECT_EQ(PLIV_TDO_Points_Center(t, nullptr), first);

  // the object-wide queries compute once and then serve the kept values
  PLIV_KindQueriesScope kinds;
  PLIV_install_tract_queries();
  float cen[3], mM[6];
  PLIV_ADO_Center(t, cen);
  PLIV_ADO_Range(t, mM);
  EXPECT_FLOAT_EQ(cen[0], 2.0f);
  EXPECT_EQ(std::vector<float>(mM, mM + 6), (std::vector<float>{-2, 6, 0, 8, -9, 12}));
  // A fresh computation would give a centre of (10 - 50) / 5 = -8 and a minimum of -50. The old 2
  // and -2 below prove that the kept values are served, so code that moves points cannot expect
  // these queries to follow.
  t->net->bundles[0]->tracts[0].pts[0] = -50;
  PLIV_ADO_Center(t, cen);
  PLIV_ADO_Range(t, mM);
  EXPECT_FLOAT_EQ(cen[0], 2.0f);
  EXPECT_FLOAT_EQ(mM[0], -2.0f);
  PLIV_free_TractDO(t);

  // tracts without points: the default extent and the origin as centre
  PLIV_TractDO *e = PLIV_Net2TractDO(network({{}, {1, 2}}), "e", nullptr);
  ASSERT_NE(e, nullptr);
  // Tracts are counted whether or not they hold a whole point.
  EXPECT_EQ(PLIV_TDO_N_tracts(e), 2);
  r = PLIV_TDO_XYZ_Range(e, nullptr);
  EXPECT_EQ(std::vector<float>(r, r + 6), (std::vector<float>{-20, 20, -20, 20, -20, 20}));
  c = PLIV_TDO_Points_Center(e, nullptr);
  EXPECT_EQ(std::vector<float>(c, c + 3), (std::vector<float>{0, 0, 0}));
  PLIV_free_TractDO(e);
}

TEST(TractObjects, GridCentreNeedsAValidMatrix) {
  PLIV_TractDO *t = PLIV_Net2TractDO(network({{1, 1, 1}}), "g", nullptr);
  ASSERT_NE(t, nullptr);
  THD_DATAXES ax{};
  THD_3DIM_DATASET grid{};
  grid.daxes = &ax;
  ax.nxx = 10;
  ax.nyy = 20;
  ax.nzz = 4;
  // The network borrows a record on the test's stack, so it has to be detached before the object
  // is freed.
  t->net->grid = &grid;
  testing::internal::CaptureStderr();
  const float *c = PLIV_TDO_Grid_Center(t, nullptr);
  // The matrix is still all zeros from the initialiser, which counts as invalid: the call
  // complains and answers with the origin.
  EXPECT_NE(testing::internal::GetCapturedStderr().find("no valid ijk_to_dicom_real"), std::string::npos);
  EXPECT_EQ(std::vector<float>(c, c + 3), (std::vector<float>{0, 0, 0}));
  // spacing 2, 3, -1 from an origin (-9, -30, 5)
  const float m[4][4] = {{2, 0, 0, -9}, {0, 3, 0, -30}, {0, 0, -1, 5}, {0, 0, 0, 1}};
  std::memcpy(ax.ijk_to_dicom_real.m, m, sizeof m);
  float cen[3];
  PLIV_TDO_Grid_Center(t, cen);
  // The centre is taken at index n / 2 on each axis, here (5, 10, 2): 2 * 5 - 9 = 1, 3 * 10 - 30 =
  // 0 and -2 + 5 = 3.
  EXPECT_EQ(std::vector<float>(cen, cen + 3), (std::vector<float>{1, 0, 3}));
  t->net->grid = nullptr;  // the record is the test's
  PLIV_free_TractDO(t);
}

}  // namespace
