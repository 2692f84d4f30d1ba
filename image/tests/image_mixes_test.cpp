// Checkerboards, wipers and blends of two images.
#include "image/image_mixes.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Builds small images of constant value 1 and 2, combines them with the checkerboard, wiper and
// blend calls, and reads the result back as letters or numbers. In the letter patterns 'a' marks a
// pixel taken from the first image and 'b' one from the second. Results go straight into the Im
// smart pointer, so they are released even when an ASSERT leaves the test early.
struct ImFree {
  void operator()(MRI_IMAGE *im) const { mri_free(im); }
};
using Im = std::unique_ptr<MRI_IMAGE, ImFree>;

// Handles four kinds; for any other kind no pixel is written.
Im filled(int nx, int ny, int kind, double v) {
  MRI_IMAGE *im = mri_new(nx, ny, kind);
  for (int k = 0; k < nx * ny; ++k) {
    if (kind == MRI_byte) mri_byte_ptr(im)[k] = (uint8_t)v;
    if (kind == MRI_short) mri_short_ptr(im)[k] = (int16_t)v;
    if (kind == MRI_float) mri_float_ptr(im)[k] = (float)v;
    if (kind == MRI_int) mri_int_ptr(im)[k] = (int)v;
  }
  return Im(im);
}

// 'a' or 'b' per pixel of a byte result made from images of 1 and 2.
std::string pattern(MRI_IMAGE *im) {
  std::string s;
  for (int j = 0; j < im->ny; ++j) {
    for (int i = 0; i < im->nx; ++i) s += mri_byte_ptr(im)[i + j * im->nx] == 1 ? 'a' : 'b';
    s += '\n';
  }
  return s;
}

TEST(ImageMixes, CheckerboardBlocks) {
  Im a = filled(8, 8, MRI_byte, 1), b = filled(8, 8, MRI_byte, 2);
  Im auto_blocks(mri_check_2D(0, a.get(), b.get()));  // sqrt(8) -> blocks of 2
  ASSERT_NE(auto_blocks, nullptr);
  EXPECT_EQ(pattern(auto_blocks.get()).substr(0, 18), "aabbaabb\naabbaabb\n");
  Im three(mri_check_2D(3, a.get(), b.get()));
  EXPECT_EQ(pattern(three.get()).substr(0, 9), "aaabbbaa\n");
  // Each row of the pattern takes 9 characters, 8 pixels and a newline, so offset 27 is row 3,
  // where the second band of 3-pixel blocks starts with 'b'.
  EXPECT_EQ(pattern(three.get()).substr(27, 9), "bbbaaabb\n");
  Im f = filled(8, 8, MRI_float, 1);
  // Images of different kinds are refused by all three calls.
  EXPECT_EQ(mri_check_2D(2, a.get(), f.get()), nullptr);
  EXPECT_EQ(mri_wiper_2D(1, a.get(), f.get(), 0.5f), nullptr);
  EXPECT_EQ(mri_mix_2D(0.5f, a.get(), f.get()), nullptr);
}

TEST(ImageMixes, WipersRoundHalvesToEvenAndCopyAtTheEnds) {
  struct {
    int code, nx, ny;
    float frac;
    // Half of 5 columns is 2.5, which rounds to 2; half of 7 is 3.5, which rounds to 4.
    const char *first_row;
  } cases[] = {{1, 5, 3, 0.5f, "aabbb\n"}, {1, 7, 3, 0.5f, "aaaabbb\n"}, {2, 4, 4, 0.5f, "aaaa\n"}};
  for (const auto &c : cases) {
    Im a = filled(c.nx, c.ny, MRI_byte, 1), b = filled(c.nx, c.ny, MRI_byte, 2);
    Im w(mri_wiper_2D(c.code, a.get(), b.get(), c.frac));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(pattern(w.get()).substr(0, c.nx + 1), c.first_row) << c.code << " " << c.nx;
  }
  Im a = filled(4, 4, MRI_byte, 1), b = filled(4, 4, MRI_byte, 2);
  Im rows(mri_wiper_2D(2, a.get(), b.get(), 0.5f));
  EXPECT_EQ(pattern(rows.get()), "aaaa\naaaa\nbbbb\nbbbb\n");
  for (int code : {1, 2, 3}) {
    Im zero(mri_wiper_2D(code, a.get(), b.get(), 0.0f)), one(mri_wiper_2D(code, a.get(), b.get(), 1.0f));
    EXPECT_EQ(pattern(zero.get()), "bbbb\nbbbb\nbbbb\nbbbb\n");
    EXPECT_EQ(pattern(one.get()), "aaaa\naaaa\naaaa\naaaa\n");
  }
  Im e = filled(5, 5, MRI_byte, 1), g = filled(5, 5, MRI_byte, 2);
  Im ellipse(mri_wiper_2D(3, e.get(), g.get(), 0.5f));
  EXPECT_EQ(pattern(ellipse.get()), "bbbbb\nbbabb\nbaaab\nbbabb\nbbbbb\n");
}

TEST(ImageMixes, BlendRoundsByAddingAlmostAHalf) {
  // The fraction weights the second image: 0.75 * 100 + 0.25 * 200 = 125.
  Im a = filled(2, 2, MRI_byte, 100), b = filled(2, 2, MRI_byte, 200);
  Im m(mri_mix_2D(0.25f, a.get(), b.get()));
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(mri_byte_ptr(m.get())[0], 125);
  Im one = filled(2, 2, MRI_byte, 1), two = filled(2, 2, MRI_byte, 2);
  Im half(mri_mix_2D(0.5f, one.get(), two.get()));
  // The exact blend is 1.5; adding slightly less than 0.5 and truncating gives 1.
  EXPECT_EQ(mri_byte_ptr(half.get())[3], 1);
  Im fa = filled(2, 2, MRI_float, 1), fb = filled(2, 2, MRI_float, 3);
  Im fm(mri_mix_2D(0.25f, fa.get(), fb.get()));
  EXPECT_FLOAT_EQ(mri_float_ptr(fm.get())[0], 1.5f);
  Im ia = filled(2, 2, MRI_int, 1), ib = filled(2, 2, MRI_int, 3);
  EXPECT_EQ(mri_mix_2D(0.5f, ia.get(), ib.get()), nullptr);
  // Int images cannot be blended, but a fraction of 1 still returns the second image.
  Im copy(mri_mix_2D(1.0f, ia.get(), ib.get()));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(mri_int_ptr(copy.get())[0], 3);
}

}  // namespace
