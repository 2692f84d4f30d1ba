// Masks as text, and masks from a specification.
#include "dataset/series/mask_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/oracle.h"

namespace {

// Checks that byte masks survive the trip to text and back, that malformed texts are refused, and
// that a mask can be made from text, a text file or a dataset. This string is the text of one
// ten-voxel mask, shared by the round trip and the specification checks. The caller frees every
// returned buffer, and for a THD_byte_mask both the mask array and the struct.
const char *kExample = "eNrjZQIAAB4AEA=====10";

}  // namespace

TEST(MaskText, ExampleRoundTripAndPacking) {
  const uint8_t ten[10] = {1, 0, 1, 1, 0, 0, 0, 0, 0, 1};
  char *t = THD_mask_to_text(10, ten);
  ASSERT_NE(t, nullptr);
  EXPECT_STREQ(t, kExample);
  free(t);
  int n = 0;
  uint8_t *m = THD_mask_from_text(kExample, &n);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(n, 10);
  EXPECT_EQ(std::vector<int>(m, m + 10), std::vector<int>(ten, ten + 10));
  free(m);
  EXPECT_EQ(THD_mask_text_voxel_count(kExample), 10);
  EXPECT_EQ(THD_mask_text_voxel_count("abc"), 0);

  // Nine voxels need two bytes, lowest bit first: voxel 7 is the top bit of byte 0 (0x80) and
  // voxel 8 the bottom bit of byte 1 (0x01). Values 7 and 200 both come back as 1, since only zero
  // or non-zero is kept.
  const uint8_t nine[9] = {0, 0, 0, 0, 0, 0, 0, 7, 200};
  uint8_t *bits = THD_mask_pack_bits(9, nine);
  EXPECT_EQ(bits[0], 0x80);
  EXPECT_EQ(bits[1], 0x01);
  uint8_t *back = THD_mask_unpack_bits(9, bits);
  EXPECT_EQ(back[7], 1);
  EXPECT_EQ(back[8], 1);
  free(bits);
  free(back);

  // A long random mask round-trips through text lines of 72 characters.
  std::vector<uint8_t> big(5000);
  // 7919 % 13 is 2, so the pattern is fixed and repeats every 13 voxels, with voxels 0, 1, 7 and 8
  // of each group on.
  for (size_t i = 0; i < big.size(); i++) big[i] = uint8_t((i * 7919u) % 13u < 4u);
  t = THD_mask_to_text(int(big.size()), big.data());
  ASSERT_NE(t, nullptr);
  m = THD_mask_from_text(t, &n);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(m, m + n), big);
  free(m);
  free(t);
}

TEST(MaskText, BadTextsFail) {
  // A marker value: a failed conversion must leave the count untouched.
  int n = 77;
  for (const char *bad : {"eNrjZQ", "eNrjZQIAAB4AEAAAAAAA10", "eNrjZQIAAB4AEA=====0", "eNrjZQIAAB4AEA=====9999"}) {
    EXPECT_EQ(THD_mask_from_text(bad, &n), nullptr) << bad;
    EXPECT_EQ(n, 77);
  }
  EXPECT_EQ(THD_mask_from_text(nullptr, &n), nullptr);
}

TEST(MaskText, SpecificationsByDatasetFileOrText) {
  ornu_test::TempDir dir("masktext");
  ASSERT_TRUE(dir.ok());
  const std::string file = dir.write("mask.txt", std::string(kExample) + "\n");
  THD_byte_mask *bm = THD_create_mask(file.c_str());
  ASSERT_NE(bm, nullptr);
  EXPECT_EQ(bm->nvox, 10);
  EXPECT_EQ(bm->mask[9], 1);
  free(bm->mask);
  free(bm);
  bm = THD_create_mask(kExample);
  ASSERT_NE(bm, nullptr);
  EXPECT_EQ(bm->mask[2], 1);
  free(bm->mask);
  free(bm);

  const std::string nii = dir.file("m.nii");
  // The dataset has two volumes of 12 voxels. The 9 lies at voxel 0 of the second volume and must
  // not show up in the mask, which comes from the first.
  const ornu_test::RunResult o = ornu_test::run_python(R"(
import sys, numpy as np, nibabel as nib
d = np.zeros((3, 2, 2, 2), np.float32); d[1, 0, 0, 0] = 5; d[2, 1, 1, 0] = -1; d[0, 0, 0, 1] = 9
nib.save(nib.Nifti1Image(d, np.eye(4)), sys.argv[1])
)",
                                                       {nii});
  ASSERT_EQ(o.status, 0);
  testing::internal::CaptureStderr();
  bm = THD_create_mask(nii.c_str());
  testing::internal::GetCapturedStderr();
  ASSERT_NE(bm, nullptr);
  EXPECT_EQ(bm->nvox, 12);
  std::vector<int> want(12, 0);
  want[1] = 1;
  // Index is i + nx * (j + ny * k), here 2 + 3 * 3 = 11. Its value is -1, so negative voxels count
  // as set.
  want[2 + 3 * (1 + 2 * 1)] = 1;
  EXPECT_EQ(std::vector<int>(bm->mask, bm->mask + 12), want);
  free(bm->mask);
  free(bm);

  const std::string long_words(6000, 'q');
  testing::internal::CaptureStderr();
  EXPECT_EQ(THD_create_mask(long_words.c_str()), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Don't understand mask string 'qqqqqqqqqqqqqqqq'"),
            std::string::npos);
  testing::internal::CaptureStderr();
  EXPECT_EQ(THD_create_mask("no_such_mask"), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Failed to open mask 'no_such_mask'"), std::string::npos);
}
