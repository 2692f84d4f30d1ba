/*
 * Builds bundles and networks from tracts of known point counts and checks growth, ownership,
 * cached totals and index conversions. Indices count from 0: network-wide tract and point numbers
 * run through the bundles in order, while tract_first_point counts inside one bundle.
 * AppCreateBundle copies the tracts it is given; AppAddBundleToNetwork takes the bundle itself and
 * clears the caller's pointer, so Free_Network releases it later.
 */
#include "surface/tracts/tract_records.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dataset/editing/edit_empty_copy.h"
#include "dataset/records.h"
#include "tests/support/oracle.h"

namespace {

// n tracts of the given point counts, point j of tract k at (k, j, 0);
// the caller keeps ownership of the storage.
struct Tracts {
  // tt holds raw pointers into pts, so pts gets its full size before the loop and must live as
  // long as tt is used. A copied Tracts would still point into the first one's storage.
  std::vector<std::vector<float>> pts;
  std::vector<VANDREL_TRACT> tt;
  explicit Tracts(const std::vector<int> &counts) {
    pts.resize(counts.size());
    for (size_t k = 0; k < counts.size(); ++k) {
      for (int j = 0; j < counts[k]; ++j) pts[k].insert(pts[k].end(), {float(k), float(j), 0.0f});
      tt.push_back({int(k) + 100, 3 * counts[k], pts[k].data()});
    }
  }
};

std::string shown_tract(const VANDREL_TRACT &t, int detail) {
  ornu_test::TempDir dir;
  const std::string path = dir.path() + "/show.txt";
  FILE *f = std::fopen(path.c_str(), "w");
  Show_Vandrel_Tract(&t, f, detail);
  std::fclose(f);
  return ornu_test::read_file(path);
}

int count_lines(const std::string &s) {
  int n = 0;
  for (char c : s) n += c == '\n';
  return n;
}

}  // namespace

TEST(TractRecords, BundleGrowsByThousandsAndCopiesTracts) {
  std::vector<VANDREL_TRACT> many(2500);
  float pt[3] = {1, 2, 3};
  for (auto &t : many) t = {7, 3, pt};
  VANDREL_BUNDLE *b = AppCreateBundle(nullptr, 2500, many.data());
  ASSERT_NE(b, nullptr);
  // Space grows in steps of 1000: 2500 tracts need 3000 slots, and 1000 more make 3500 and need
  // 4000.
  EXPECT_EQ(b->N_alloc, 3000);
  EXPECT_EQ(b->N_tracts, 2500);
  EXPECT_NE(b->tracts[0].pts, pt);  // a copy, never the caller's array
  EXPECT_EQ(b->tracts[2499].pts[2], 3.0f);
  ASSERT_EQ(AppCreateBundle(b, 1000, many.data()), b);
  EXPECT_EQ(b->N_alloc, 4000);
  EXPECT_EQ(b->tract_first_point[3499], 3499);
  EXPECT_EQ(Bundle_N_points(b, false), 3500);
  Free_Bundle(b);
}

TEST(TractRecords, FirstPointsAndIndexConversions) {
  // Bundle 0 has 6 points and bundle 1 has 11 (7 + 1 + 3), so network-wide points run from 0 to 16
  // and tracts from 0 to 4. The numbers below follow from this.
  Tracts a({4, 2}), c({7, 1, 3});
  VANDREL_BUNDLE *b0 = AppCreateBundle(nullptr, 2, a.tt.data());
  VANDREL_BUNDLE *b1 = AppCreateBundle(nullptr, 3, c.tt.data());
  ASSERT_TRUE(b0 && b1);
  EXPECT_EQ(b1->tract_first_point[1], 7);
  EXPECT_EQ(b1->tract_first_point[2], 8);
  VANDREL_NETWORK *net = AppAddBundleToNetwork(nullptr, &b0, 5, -1, nullptr, "000<->1");
  ASSERT_NE(net, nullptr);
  EXPECT_EQ(b0, nullptr);
  EXPECT_STREQ(net->atlas_space, "UNKNOWN");
  ASSERT_EQ(AppAddBundleToNetwork(net, &b1, 6, 2, nullptr, nullptr), net);
  EXPECT_EQ(net->N_alloc, 99);
  EXPECT_STREQ(net->bundles[0]->ends, "000<->1");

  EXPECT_EQ(Network_N_points(net, false), 17);
  EXPECT_EQ(Network_N_tracts(net, false), 5);
  EXPECT_EQ(Network_N_bundles(net), 2);
  int t = -9, b = -9;
  EXPECT_EQ(Network_Max_tract_length(net, false, &t, &b), 7);
  EXPECT_EQ(t, 0);
  EXPECT_EQ(b, 1);

  // Tract 1 of bundle 1 comes after the two tracts of bundle 0: 2 + 1 = 3.
  EXPECT_EQ(Network_TB_to_1T(net, 1, 1), 3);
  EXPECT_EQ(Network_TB_to_1T(net, 2, 0), -1);
  int fp = -9, lp = -9;
  ASSERT_EQ(Network_1T_to_TB(net, 4, &t, &b, &fp, &lp), 1);
  EXPECT_EQ(t, 2);
  EXPECT_EQ(b, 1);
  // 6 points in bundle 0 plus tract_first_point 8 give 14; the tract's 3 points end at 16.
  EXPECT_EQ(fp, 14);
  EXPECT_EQ(lp, 16);
  EXPECT_EQ(Network_1T_to_TB(net, 5, &t, &b, nullptr, nullptr), -1);

  EXPECT_EQ(Network_PTB_to_1P(net, 3, 0, 0), 3);
  EXPECT_EQ(Network_PTB_to_1P(net, 0, 1, 1), 13);
  EXPECT_EQ(Network_PTB_to_1P(net, 1, 1, 1), -1);  // tract has one point
  EXPECT_EQ(Network_1B_to_1P(net, 1, &lp), 6);
  EXPECT_EQ(lp, 16);

  // Every network-wide point maps to its triple and back.
  for (int P = 0; P < 17; ++P) {
    int p, tt, bb, T = -1;
    ASSERT_EQ(Network_1P_to_PTB(net, P, &p, &tt, &bb, &T), 1) << P;
    EXPECT_EQ(Network_PTB_to_1P(net, p, tt, bb), P);
    EXPECT_EQ(Network_TB_to_1T(net, tt, bb), T);
  }
  int p = -9;
  // One past the last point: this conversion reports 0, not -1, and leaves p alone.
  EXPECT_EQ(Network_1P_to_PTB(net, 17, &p, &t, &b, nullptr), 0);
  EXPECT_EQ(p, -9);
  Free_Network(net);
}

TEST(TractRecords, NetworkSlotsGrowByHundred) {
  VANDREL_NETWORK *net = nullptr;
  for (int i = 0; i < 100; ++i) {
    VANDREL_BUNDLE *b = AppCreateBundle(nullptr, 0, nullptr);
    net = AppAddBundleToNetwork(net, &b, i, -1, nullptr, nullptr);
    ASSERT_NE(net, nullptr);
    // The first bundle brings 99 slots; the 100th no longer fits and adds 100.
    EXPECT_EQ(net->N_alloc, i < 99 ? 99 : 199);
  }
  // Empty bundles only: a cached total of 0 counts as unknown.
  EXPECT_EQ(Network_N_tracts(net, false), 0);
  EXPECT_EQ(Network_Max_tract_length(net, false, nullptr, nullptr), 0);
  VANDREL_BUNDLE *none = nullptr;
  // The result is not stored in net: null here means refusal, and the network still has to be
  // freed.
  EXPECT_EQ(AppAddBundleToNetwork(net, &none, 0, 0, nullptr, nullptr), nullptr);
  Free_Network(net);
}

TEST(TractRecords, AddingABundleRefreshesTheCachedTotals) {
  Tracts a({2}), c({9});
  VANDREL_BUNDLE *b0 = AppCreateBundle(nullptr, 1, a.tt.data());
  VANDREL_NETWORK *net = AppAddBundleToNetwork(nullptr, &b0, 0, -1, nullptr, nullptr);
  // Asking now fills the cached totals, so the later answers 2 and 9 show that adding a bundle
  // renews them.
  EXPECT_EQ(Network_N_tracts(net, false), 1);
  EXPECT_EQ(Network_Max_tract_length(net, false, nullptr, nullptr), 2);
  VANDREL_BUNDLE *b1 = AppCreateBundle(nullptr, 1, c.tt.data());
  AppAddBundleToNetwork(net, &b1, 1, -1, nullptr, nullptr);
  EXPECT_EQ(Network_N_tracts(net, false), 2);
  EXPECT_EQ(Network_Max_tract_length(net, false, nullptr, nullptr), 9);
  Free_Network(net);
}

TEST(TractRecords, LengthAgainstNumpy) {
  std::vector<float> pts = {0, 0, 0, 3, 4, 0, 3, 4, 12, -1.5f, 2.25f, 7};
  VANDREL_TRACT t = {1, 12, pts.data()};
  auto r = ornu_test::run_python(
      "import numpy as np\n"
      "p=np.array([0,0,0,3,4,0,3,4,12,-1.5,2.25,7],dtype=np.float32).reshape(-1,3)\n"
      "print(repr(float(np.sum(np.linalg.norm(np.diff(p,axis=0),axis=1)))))\n");
  ASSERT_TRUE(r.ok());
  // By hand the steps are 5, 12 and about 6.951, 23.951 in all; the tolerance allows for single
  // precision.
  EXPECT_NEAR(Tract_Length(&t), ornu_test::parse_numbers(r.out).at(0), 1e-4);
  VANDREL_TRACT one = {1, 3, pts.data()};
  EXPECT_EQ(Tract_Length(&one), 0.0f);
  EXPECT_EQ(Tract_Length(nullptr), -1.0f);
}

TEST(TractRecords, CreateTractShiftsOntoTheGridAndRefusesOtherOrientations) {
  float p0[3] = {1, 1, 1}, p1[3] = {2, 3, 4};
  float *list[2] = {p0, p1};
  VANDREL_TRACT *t = Create_Tract(0, 1, list, 9, nullptr);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->N_coords, 6);
  EXPECT_EQ(t->pts[5], 4.0f);
  Free_Tract(t, 1);
  // From 1 to 0 is an empty range and gives a tract without points, not null; 0 to 1 above
  // includes both ends.
  VANDREL_TRACT *empty = Create_Tract(1, 0, list, 9, nullptr);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->N_coords, 0);
  Free_Tract(empty, 1);

  THD_3DIM_DATASET *grid = EDIT_empty_copy(nullptr);
  grid->daxes->xxorient = 0;
  grid->daxes->yyorient = 3;
  grid->daxes->zzorient = 4;
  grid->daxes->xxorg = 10;
  grid->daxes->yyorg = 20;
  grid->daxes->zzorg = 30;
  grid->daxes->xxdel = 2;
  grid->daxes->yydel = -2;
  grid->daxes->zzdel = 2;
  t = Create_Tract(0, 0, list, 1, grid);
  ASSERT_NE(t, nullptr);
  // 10 + 1 - 1: the origin is added and half the step of 2 taken off. The y step is -2, yet 20
  // comes out, so its size counts; with the sign it would be 22.
  EXPECT_EQ(t->pts[0], 10.0f);
  EXPECT_EQ(t->pts[1], 20.0f);
  EXPECT_EQ(t->pts[2], 30.0f);
  Free_Tract(t, 1);
  // Only this axis code changes, so the null comes from the orientation.
  grid->daxes->yyorient = 2;
  EXPECT_EQ(Create_Tract(0, 0, list, 1, grid), nullptr);
  THD_free_dataset(grid);
}

TEST(TractRecords, ReportsShowFivePointsAtDetailZero) {
  Tracts a({4, 6});
  // The sums are the header line plus the points: detail 0 stops at 5, -1 shows all 6, and 2 shows
  // two.
  EXPECT_EQ(count_lines(shown_tract(a.tt[0], 0)), 1 + 4);
  EXPECT_EQ(count_lines(shown_tract(a.tt[1], 0)), 1 + 5);
  EXPECT_EQ(count_lines(shown_tract(a.tt[1], -1)), 1 + 6);
  EXPECT_EQ(count_lines(shown_tract(a.tt[1], 2)), 1 + 2);
  const std::string s = shown_tract(a.tt[1], 1);
  EXPECT_EQ(s, "  track id 101, Npts=6\n   1.000000 0.000000 0.000000\n");
}

TEST(TractRecords, TractRowTypeIsDefinedOnce) {
  const int code = NI_tract_type();
  EXPECT_GE(code, 0);
  EXPECT_EQ(NI_tract_type(), code);
}
