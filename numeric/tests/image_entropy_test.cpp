// Grey test, byte entropies (against numpy) and the colour-cube palette.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "image/mri_image.h"
#include "numeric/image_entropy.h"
#include "tests/support/oracle.h"

// Only an RGB image can be grey: null and a byte image both give 0. A single pixel with unequal
// channels is enough to turn the answer to 0.
TEST(ImageEntropy, GreyTest) {
  EXPECT_EQ(mri_isgray(nullptr), 0);
  MRI_IMAGE *b = mri_new(2, 1, MRI_byte);
  EXPECT_EQ(mri_isgray(b), 0);
  mri_free(b);
  MRI_IMAGE *rgb = mri_new(2, 1, MRI_rgb);
  uint8_t *p = mri_rgb_bytes(rgb);
  for (int i = 0; i < 6; i++) p[i] = 10;
  EXPECT_EQ(mri_isgray(rgb), 1);
  p[5] = 11;
  EXPECT_EQ(mri_isgray(rgb), 0);
  mri_free(rgb);
}

TEST(ImageEntropy, AgreesWithNumpyAndEdgeCases) {
  // The odd length matters: 1001 bytes hold 500 whole 16-bit words and one spare byte.
  MRI_IMAGE *im = mri_new(1001, 1, MRI_byte);
  uint8_t *p = mri_byte_ptr(im);
  std::string bytes;
  uint32_t s = 12345;
  for (int i = 0; i < 1001; i++) {
    s = s * 1103515245u + 12345u;
    // Taking the upper bits avoids the short cycles in the low bits of such a generator, and the
    // remainder keeps values in 0 to 36 so that they repeat.
    p[i] = uint8_t((s >> 16) % 37);
    bytes += std::to_string(int(p[i])) + " ";
  }
  // Prints the byte entropy first, then the entropy of the first 1000 bytes read as words. Byte
  // order within a word cannot change the result, since swapping only renames the symbols.
  const ornu_test::RunResult o = ornu_test::run_python(R"(
import sys, numpy as np
b = np.array([int(x) for x in sys.argv[1].split()], dtype=np.uint8)
def H(v):
    _, c = np.unique(v, return_counts=True); q = c / c.sum(); return -(q * np.log2(q)).sum()
print('%.12g %.12g' % (H(b), H(b[:1000].view('<u2'))))
)",
                                                       {bytes});
  ASSERT_EQ(o.status, 0);
  const std::vector<double> want = ornu_test::parse_numbers(o.out);
  ASSERT_EQ(want.size(), 2u);
  EXPECT_NEAR(mri_entropy8(im), want[0], 1e-9);
  EXPECT_NEAR(mri_entropy16(im), want[1], 1e-9);  // the odd last byte is ignored
  mri_free(im);

  MRI_IMAGE *all = mri_new(256, 1, MRI_byte);
  for (int i = 0; i < 256; i++) mri_byte_ptr(all)[i] = uint8_t(i);
  // 256 equally frequent values carry log2(256) = 8 bits.
  EXPECT_NEAR(mri_entropy8(all), 8.0, 1e-12);
  mri_free(all);
  MRI_IMAGE *word = mri_new(1, 1, MRI_short);
  EXPECT_EQ(mri_entropy16(word), 0.0);
  mri_free(word);
  MRI_IMAGE *same = mri_new(50, 1, MRI_short);
  for (int i = 0; i < 50; i++) mri_short_ptr(same)[i] = 77;
  EXPECT_EQ(mri_entropy16(same), 0.0);
  mri_free(same);
  EXPECT_EQ(mri_entropy8(nullptr), 0.0);
}

TEST(ImageEntropy, ColourCubePalette) {
  // The grey ramp is i * 255 / 76 truncated, so entry 3 is 10.07, stored as 10, and entry 76 is
  // white. The cube has 6 * 6 * 5 = 180 colours; black and white are already in the ramp, leaving
  // 178 for entries 77 to 254. Red varies fastest, in steps of 51.
  MRI_IMAGE *pal = mri_colorcube_palette(76, 6, 6, 5);
  ASSERT_NE(pal, nullptr);
  ASSERT_EQ(pal->nx, 255);
  const uint8_t *p = mri_rgb_bytes(pal);
  const std::vector<int> greys = {0, 3, 6, 10, 13, 16, 20, 23};
  for (size_t i = 0; i < greys.size(); i++) EXPECT_EQ(p[3 * i], greys[i]) << i;
  EXPECT_EQ(p[3 * 76], 255);
  EXPECT_EQ(p[3 * 76 + 2], 255);
  EXPECT_EQ(p[3 * 77], 51);
  EXPECT_EQ(p[3 * 77 + 1], 0);
  EXPECT_EQ(p[3 * 77 + 2], 0);
  EXPECT_EQ(p[3 * 254], 204);
  EXPECT_EQ(p[3 * 254 + 1], 255);
  EXPECT_EQ(p[3 * 254 + 2], 255);
  mri_free(pal);
}
