// The dot-product map of a seed node against numpy's correlation of the
// detrended, band-passed series; the preprocessed series are made once per
// dataset; a node the dataset does not hold is refused.
#include "viewer/masks/dot_seed_map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "surface/datasets/column_types.h"
#include "surface/datasets/surface_dataset_add_columns.h"
#include "surface/datasets/surface_dataset_list.h"
#include "surface/datasets/surface_dataset_series_attributes.h"
#include "surface/datasets/surface_dataset_types.h"
#include "surface/objects/surface_object.h"
#include "surface/stats/seed_correlation.h"
#include "tests/support/oracle.h"
#include "viewer/common_fields.h"
#include "viewer/masks/tests/dot_correlation_oracle.h"
#include "viewer/objects/display_objects.h"
#include "viewer/viewer_startup.h"

namespace {

constexpr int kNodes = 12, kSamples = 64;
constexpr float kTR = 2.0f, kLow = 0.01f, kHigh = 0.1f;

// Node series: a linear drift, a shared slow wave on odd nodes, fast noise.
std::vector<std::vector<float>> make_columns() {
  std::mt19937 gen(17);
  std::normal_distribution<float> g(0.0f, 1.0f);
  std::vector<std::vector<float>> cols(kSamples, std::vector<float>(kNodes));
  for (int t = 0; t < kSamples; ++t) {
    const float wave = std::sin(2.0f * 3.14159265f * 0.04f * kTR * t);
    for (int n = 0; n < kNodes; ++n) cols[t][n] = 0.1f * t * (n + 1) + (n % 2 ? 2.0f * wave : 0.0f) + g(gen);
  }
  return cols;
}

TEST(DotSeedMap, AgreesWithNumpyAndPreprocessesOnce) {
  // The viewer's common dataset list, and the domain surface the
  // preprocessed copy is shown on.
  ASSERT_TRUE(PLIV_viewer_startup());
  DList *list = PLIVg_CF->DsetList;
  ASSERT_EQ(list->size, 0);
  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  SO->idcode_str = strdup("SURF");
  SO->N_Node = 2 * kNodes;
  ASSERT_TRUE(PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, SO, SO_type, PLIV_LOCAL));
  const auto cols = make_columns();
  std::vector<int> nodes(kNodes);
  for (int i = 0; i < kNodes; ++i) nodes[i] = 2 * i;  // node 2i on row i
  PLIV_DSET *d = PLIV_CreateDsetPointer("ts.niml.dset", PLIV_NODE_BUCKET, nullptr, "SURF", kNodes);
  for (const auto &c : cols) ASSERT_EQ(PLIV_AddDsetNelCol(d, "t", PLIV_NODE_FLOAT, c.data(), nullptr, 1), 1);
  ASSERT_EQ(PLIV_AddDsetNelIndexCol(d, "n", PLIV_NODE_INDEX, nodes.data(), nullptr, 1), 1);
  ASSERT_TRUE(PLIV_SetDsetTR(d, kTR));
  testing::internal::CaptureStderr();
  NI_element *opts = PLIV_set_dotopts(nullptr, kSamples, 1, 1, 2, nullptr, kHigh, kLow);
  testing::internal::GetCapturedStderr();
  ASSERT_NE(opts, nullptr);
  std::string text;
  char buf[32];
  for (int n = 0; n < kNodes; ++n)
    for (int t = 0; t < kSamples; ++t) {
      std::snprintf(buf, sizeof buf, "%.9g ", cols[t][n]);
      text += buf;
    }

  PLIV_DSET *map = nullptr;
  for (int seed_row : {3, 4}) {
    testing::internal::CaptureStderr();
    const bool ok = PLIV_DotXform_SeedMap(d, nodes[seed_row], -1, opts, &map);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(ok) << err;
    const auto r = ornu_test::run_python(dot_test::kOracle,
                                         {std::to_string(kNodes), std::to_string(kSamples), std::to_string(seed_row),
                                          std::to_string(kTR), std::to_string(kLow), std::to_string(kHigh), text});
    ASSERT_TRUE(r.ok()) << r.err;
    const auto want = ornu_test::parse_numbers(r.out);
    ASSERT_EQ(static_cast<int>(want.size()), kNodes);
    const float *got = static_cast<const float *>(map->dnel->vec[0]);
    for (int n = 0; n < kNodes; ++n) EXPECT_NEAR(got[n], want[n], 1e-4) << "seed " << seed_row << " node " << n;
    EXPECT_EQ(list->size, 1);  // one preprocessed copy, made for the first seed
  }
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_DotXform_SeedMap(d, -1, -1, opts, &map));
  EXPECT_FALSE(PLIV_DotXform_SeedMap(d, 3, -1, opts, &map));  // odd nodes are not in the dataset
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Node -1 not in dataset"), std::string::npos);
  PLIV_FreeDset(map);
  PLIV_FreeDset(d);
  NI_free_element(opts);
  PLIV_viewer_shutdown();
}

}  // namespace
