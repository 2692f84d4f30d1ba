// Tract lengths of a tract object: against numpy's polyline lengths, the
// cache kept and refreshed on request, the index past the end, and a
// network whose first bundle slot is empty.
#include "viewer/objects/tract_lengths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "surface/tracts/tract_records.h"
#include "tests/support/oracle.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/records/auxiliary_records.h"
#include "viewer/viewer.h"

namespace {

TEST(TractLengths, PolylineLengthsCachedAndRefreshed) {
  ASSERT_TRUE(PLIV_viewer_startup());
  std::vector<float> a = {0, 0, 0, 3, 4, 0, 3, 4, 12}, b = {1, 1, 1, 2, 3, 5}, c = {0, 0, 0};
  VANDREL_TRACT first[1] = {{0, 9, a.data()}}, second[2] = {{1, 6, b.data()}, {2, 3, c.data()}};
  VANDREL_BUNDLE *b0 = AppCreateBundle(nullptr, 1, first), *b1 = AppCreateBundle(nullptr, 2, second);
  VANDREL_NETWORK *net = AppAddBundleToNetwork(nullptr, &b0, 0, -1, nullptr, "zero");
  ASSERT_EQ(AppAddBundleToNetwork(net, &b1, 1, -1, nullptr, "one"), net);
  // the first slot emptied: the tracts of the second bundle are 0 and 1
  Free_Bundle(net->bundles[0]);
  net->bundles[0] = nullptr;
  net->N_tracts_cache = net->N_points_cache = -1;
  testing::internal::CaptureStderr();
  PLIV_TractDO *TDO = PLIV_Net2TractDO(net, "lengths", nullptr);
  testing::internal::GetCapturedStderr();
  ASSERT_NE(TDO, nullptr);
  ASSERT_NE(PLIV_ADO_TSaux(TDO), nullptr);

  const auto r = ornu_test::run_python(
      "import numpy as np\n"
      "for p in ([[1,1,1],[2,3,5]], [[0,0,0]]):\n"
      "    p = np.array(p, dtype=np.float32)\n"
      "    print(repr(float(np.sum(np.sqrt(np.sum(np.diff(p, axis=0)**2, axis=1))))))\n");
  ASSERT_TRUE(r.ok()) << r.err;
  const std::vector<double> want = ornu_test::parse_numbers(r.out);
  ASSERT_EQ(want.size(), 2u);
  EXPECT_EQ(PLIV_TDO_tract_length(TDO, -1), 0.0f);
  for (int t = 0; t < 2; ++t) EXPECT_NEAR(PLIV_TDO_tract_length(TDO, t), want[static_cast<size_t>(t)], 1e-5) << t;
  EXPECT_EQ(PLIV_TDO_tract_length(TDO, 2), -2.0f);

  // the cache stays until a refresh is asked for
  float *cache = PLIV_ADO_TSaux(TDO)->tract_lengths;
  ASSERT_NE(cache, nullptr);
  cache[0] = 99.0f;
  EXPECT_EQ(PLIV_TDO_tract_length(TDO, -1), 0.0f);
  EXPECT_EQ(PLIV_TDO_tract_length(TDO, 0), 99.0f);
  EXPECT_EQ(PLIV_TDO_tract_length(TDO, -2), 0.0f);
  EXPECT_NEAR(PLIV_TDO_tract_length(TDO, 0), want[0], 1e-5);

  // a network that gained a tract gets its lengths made again, never read
  // past the end of the old cache
  std::vector<float> d = {0, 0, 0, 0, 0, 2};
  VANDREL_TRACT third[1] = {{3, 6, d.data()}};
  VANDREL_BUNDLE *b2 = AppCreateBundle(nullptr, 1, third);
  ASSERT_EQ(AppAddBundleToNetwork(net, &b2, 2, -1, nullptr, "two"), net);
  net->N_tracts_cache = net->N_points_cache = -1;
  EXPECT_EQ(PLIV_TDO_tract_length(TDO, -1), 0.0f);
  EXPECT_NEAR(PLIV_TDO_tract_length(TDO, 2), 2.0f, 1e-6);

  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_TDO_tract_length(nullptr, 0), -1.0f);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("NULL input"), std::string::npos);
  PLIV_free_TractDO(TDO);
  PLIV_viewer_shutdown();
}

}  // namespace
