// Tract objects: identifier codes, defaults, attaching, reading and
// releasing a network through the installed network routines.
#include "surface/tract_objects.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/ni_uniq.h"
#include "surface/network_markup.h"
#include "surface/tract_records.h"
#include "tests/support/oracle.h"

namespace {

// UNIQ_hashcode returns an allocated string; it is copied and freed here so that the expectations
// can use plain values.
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
  // A null label stands in as "NULL_" and the parent still brings its own underscore, hence the
  // two in "NULL__P1". A null parent adds "NULL" with no separator, hence "labNULL".
  for (const Case &c : {Case{"run1.zarl.tract", "P1", "run1.zarl.tract_P1"}, Case{"lab", nullptr, "labNULL"},
                        Case{nullptr, "P1", "NULL__P1"}, Case{nullptr, nullptr, "NULL_NULL"}}) {
    PLIV_TractDO *t = PLIV_Alloc_TractDO(c.label, c.parent);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->idcode_str, hash_of(c.joined)) << c.joined;
    EXPECT_EQ(t->do_type, 23);
    EXPECT_EQ(t->N_datum, -2);
    EXPECT_EQ(t->MaskStateID, -1);
    EXPECT_EQ(t->N_tmask, 0);
    EXPECT_EQ(t->net, nullptr);
    if (c.label) {
      EXPECT_STREQ(t->Label, c.label);
    } else {
      EXPECT_EQ(t->Label, nullptr);
    }
    PLIV_free_TractDO(t);
  }
}

TEST(TractObjects, NetworksAreReadAndOwnedOnceAttached) {
  ornu_test::TempDir dir("tractobj");
  ASSERT_TRUE(dir.ok());
  float pts[6] = {0, 0, 0, 1, 2, 3};
  float *rows[2] = {pts, pts + 3};
  VANDREL_TRACT *tr = Create_Tract(0, 1, rows, 7, nullptr);
  ASSERT_NE(tr, nullptr);
  VANDREL_BUNDLE *b = AppCreateBundle(nullptr, 1, tr);
  // The bundle must hold its own copy of the points, since it is still written to disk after the
  // tract is released.
  Free_Tract(tr, 1);
  VANDREL_NETWORK *net = AppAddBundleToNetwork(nullptr, &b, 0, -1, nullptr, nullptr);
  ASSERT_NE(net, nullptr);
  const std::string name = dir.file("good");
  ASSERT_EQ(Write_Network(net, name.c_str(), nullptr), 1);
  // Freed before any reading, so what the test later finds in t->net can only have come from the
  // file.
  Free_Network(net);

  // Null network, null file name and missing file each have to return null and leave their own
  // message in the one captured text.
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_Net2TractDO(nullptr, "x", nullptr), nullptr);
  EXPECT_EQ(PLIV_ReadTractDO(nullptr, nullptr), nullptr);
  const std::string bad = dir.file("bad.zarl.tract");
  EXPECT_EQ(PLIV_ReadTractDO(bad.c_str(), "P1"), nullptr);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("NULL net"), std::string::npos);
  EXPECT_NE(err.find("NULL s"), std::string::npos);
  EXPECT_NE(err.find("Failed to read"), std::string::npos);
  // Write_Network was given the bare name and added the ending itself. The object's label is the
  // full name passed to the reader.
  const std::string good = name + ".zarl.tract";
  PLIV_TractDO *t = PLIV_ReadTractDO(good.c_str(), "P1");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Label, good);
  EXPECT_STREQ(t->Parent_idcode_str, "P1");
  ASSERT_NE(t->net, nullptr);
  EXPECT_EQ(Network_N_tracts(t->net, true), 1);
  PLIV_free_TractDO(t);  // releases the network with it
}

TEST(TractObjects, DefaultPlaneColourRules) {
  // One segment along z: the difference is (0, 0, -10) and its length 10, so the sign drops out
  // and the colour is pure blue.
  const float up[6] = {0, 0, 0, 0, 0, 10};
  unsigned char c[3], pts[3 * 4];
  PLIV_TDO_tract_colour(up, 6, c);
  EXPECT_EQ(std::vector<int>(c, c + 3), (std::vector<int>{0, 0, 255}));
  EXPECT_EQ(PLIV_TDO_point_colours(up, 6, pts), 2);
  EXPECT_EQ(std::vector<int>(pts, pts + 6), (std::vector<int>{0, 0, 255, 0, 0, 255}));
  const float one[3] = {1, 2, 3};
  PLIV_TDO_tract_colour(one, 3, c);
  EXPECT_EQ(std::vector<int>(c, c + 3), (std::vector<int>{128, 128, 128}));
  EXPECT_EQ(PLIV_TDO_point_colours(one, 3, pts), 1);
  EXPECT_EQ(std::vector<int>(pts, pts + 3), (std::vector<int>{128, 128, 128}));
  // 2 / 3 is 0 in whole numbers, so nothing is written to pts and the count is 0.
  EXPECT_EQ(PLIV_TDO_point_colours(one, 2, pts), 0);  // no whole point
  // Four points: the tract colour is the segment ending at point 2, (3,4,0)
  // long; the point colours follow each segment, a repeated point is black.
  const float bent[12] = {0, 0, 0, 1, 0, 0, 4, 4, 0, 4, 4, 0};
  PLIV_TDO_tract_colour(bent, 12, c);
  // Four points give m = 2, the segment from point 1 to point 2. Its length is 5, so 3/5 and 4/5
  // of 255 give 153 and 204.
  EXPECT_EQ(std::vector<int>(c, c + 3), (std::vector<int>{153, 204, 0}));
  EXPECT_EQ(PLIV_TDO_point_colours(bent, 12, pts), 4);
  // Point 0 has no segment ending at it and borrows the red of point 1.
  EXPECT_EQ(std::vector<int>(pts, pts + 12), (std::vector<int>{255, 0, 0, 255, 0, 0, 153, 204, 0, 0, 0, 0}));
}

}  // namespace
