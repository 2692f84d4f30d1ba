// Threshold and label masks from one sub-brick.
#include "dataset/series/brick_masks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dataset/editing/edit_items.h"
#include "dataset/editing/edit_substitute_brick.h"
#include "dataset/tests/dsrec_test_util.h"

namespace {

std::vector<int> bytes(const uint8_t *m, size_t n) { return std::vector<int>(m, m + n); }

}  // namespace

TEST(BrickMasks, ThresholdsByKind) {
  struct Case {
    int kind;
    std::vector<double> values;
    float fac, thresh;
    int absflag;
    std::vector<int> want;
  };
  // Short and byte values equal to the threshold are left out, while int and float ones are kept:
  // 2 against 2 gives 0 for short and 1 for int. With fac 0.5 the threshold 4 is 8 in stored
  // units, so 9 passes and 8 does not. The byte row at 2.6 behaves as if the threshold were
  // rounded to 3. An absflag of 1 compares magnitudes, so -3 passes a threshold of 2.
  const std::vector<Case> cases = {
      {MRI_short, {-5, -3, 0, 2, 3}, 0, 2, 0, {0, 0, 0, 0, 1}},
      {MRI_short, {-5, -3, 0, 2, 3}, 0, 2, 1, {1, 1, 0, 0, 1}},
      {MRI_int, {-5, -3, 0, 2, 3}, 0, 2, 0, {0, 0, 0, 1, 1}},
      {MRI_int, {-5, -3, 0, 2, 3}, 0, 2, 1, {1, 1, 0, 1, 1}},
      {MRI_float, {-2, 0, 1.5, 2}, 0, 2, 0, {0, 0, 0, 1}},
      {MRI_float, {-2, 0, 1.5, 2}, 0, 2, 1, {1, 0, 0, 1}},
      {MRI_byte, {1, 200, 255}, 1, 300, 0, {0, 0, 0}},
      {MRI_short, {8, 9, 10}, 0.5f, 4, 0, {0, 1, 1}},
      {MRI_byte, {3, 4, 5}, 0, 2.6f, 1, {0, 1, 1}},
  };
  for (const Case &c : cases) {
    THD_3DIM_DATASET *ds = nullptr;
    // The values are listed as double and converted to the stored type; c.kind matches one of
    // these four branches.
    if (c.kind == MRI_short)
      ds = dsrec_test::one_brick(c.kind, std::vector<int16_t>(c.values.begin(), c.values.end()), c.fac);
    if (c.kind == MRI_int)
      ds = dsrec_test::one_brick(c.kind, std::vector<int32_t>(c.values.begin(), c.values.end()), c.fac);
    if (c.kind == MRI_float)
      ds = dsrec_test::one_brick(c.kind, std::vector<float>(c.values.begin(), c.values.end()), c.fac);
    if (c.kind == MRI_byte)
      ds = dsrec_test::one_brick(c.kind, std::vector<uint8_t>(c.values.begin(), c.values.end()), c.fac);
    uint8_t *m = nullptr;
    int want_count = 0;
    // The function returns the number of voxels set, so the expected count is the sum of the
    // expected bytes.
    for (int w : c.want) want_count += w;
    EXPECT_EQ(thd_mask_from_brick(ds, 0, c.thresh, &m, c.absflag), want_count) << c.kind << " " << c.thresh;
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(bytes(m, c.want.size()), c.want) << c.kind << " " << c.thresh << " " << c.absflag;
    free(m);
    THD_free_dataset(ds);
  }
}

TEST(BrickMasks, LabelsWrapModulo256) {
  uint8_t *m = nullptr;
  THD_3DIM_DATASET *s = dsrec_test::one_brick(MRI_short, std::vector<int16_t>{1, 255, 256, -1}, 0);
  EXPECT_EQ(thd_multi_mask_from_brick(s, 0, &m), 0);
  EXPECT_EQ(bytes(m, 4), (std::vector<int>{1, 255, 0, 255}));
  free(m);
  THD_free_dataset(s);
  // With fac 2 the scaled labels are 2, 510, 512 and -2, which modulo 256 are 2, 254, 0 and 254.
  s = dsrec_test::one_brick(MRI_short, std::vector<int16_t>{1, 255, 256, -1}, 2);
  EXPECT_EQ(thd_multi_mask_from_brick(s, 0, &m), 0);
  EXPECT_EQ(bytes(m, 4), (std::vector<int>{2, 254, 0, 254}));
  free(m);
  THD_free_dataset(s);
  // Labels are truncated after scaling: 2.7 gives 2, and 2.7 * 1.5 = 4.05 gives 4. A fac of 0 acts
  // like 1.
  for (auto [fac, want] : std::vector<std::pair<float, int>>{{0, 2}, {1, 2}, {1.5f, 4}}) {
    THD_3DIM_DATASET *f = dsrec_test::one_brick(MRI_float, std::vector<float>{2.7f}, fac);
    EXPECT_EQ(thd_multi_mask_from_brick(f, 0, &m), 0);
    EXPECT_EQ(m[0], want) << fac;
    free(m);
    THD_free_dataset(f);
  }
}

TEST(BrickMasks, Refusals) {
  THD_3DIM_DATASET *d = dsrec_test::make_dataset(3, 1, 1, 1, MRI_double);
  uint8_t *m = reinterpret_cast<uint8_t *>(&d);  // must be reset to null
  testing::internal::CaptureStderr();
  EXPECT_EQ(thd_mask_from_brick(d, 0, 1.0f, &m, 0), -1);
  EXPECT_EQ(m, nullptr);
  EXPECT_EQ(thd_multi_mask_from_brick(d, 1, &m), -1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("** tmfb: invalid dataset type double, sorry..."), std::string::npos);
  EXPECT_NE(err.find("** tmmfb: sub-brick 1 out-of-range"), std::string::npos);
  // The capture has ended, so these three calls are checked for -1 and not for their messages.
  EXPECT_EQ(thd_mask_from_brick(d, -1, 1.0f, &m, 0), -1);
  EXPECT_EQ(thd_mask_from_brick(d, 0, 1.0f, nullptr, 0), -1);
  EXPECT_EQ(thd_multi_mask_from_brick(nullptr, 0, &m), -1);
  THD_free_dataset(d);
}
