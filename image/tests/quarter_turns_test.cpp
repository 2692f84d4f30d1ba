// Quarter turns and mirrors of 2-D images.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/mri_image.h"
#include "image/quarter_turns.h"

namespace {

// A 3x2 byte image with rows "abc" and "def".
MRI_IMAGE *letters() {
  // Pixels are stored row by row, so pixel (x, y) is at y * 3 + x and 'd', the start of the second
  // row, is at index 3.
  MRI_IMAGE *im = mri_new(3, 2, MRI_byte);
  const char *s = "abcdef";
  for (int i = 0; i < 6; i++) mri_byte_ptr(im)[i] = uint8_t(s[i]);
  // Three different spacings let a test see which of them were exchanged by a turn.
  im->dx = 1.5f;
  im->dy = 2.5f;
  im->dz = 4.0f;
  return im;
}

// The rows of a byte image, separated by '/'.
std::string rows(MRI_IMAGE *im) {
  std::string out;
  for (int y = 0; y < im->ny; y++) {
    if (y) out += '/';
    for (int x = 0; x < im->nx; x++) out += char(mri_byte_ptr(im)[y * im->nx + x]);
  }
  return out;
}

}  // namespace

TEST(QuarterTurns, EveryCodeMovesPixelsAsListed) {
  struct Case {
    int rot, mirror;
    const char *want;
  };
  // Code 2 brings the right column to the top (c, f first), 8 brings the left column there from
  // the bottom up, and 4 is a half turn. A nonzero mirror then reverses each row of the turned
  // image: "cf/be/ad" becomes "fc/eb/da".
  const std::vector<Case> cases = {{2, 0, "cf/be/ad"}, {8, 0, "da/eb/fc"}, {4, 0, "fed/cba"},
                                   {1, 1, "cba/fed"},  {4, 7, "def/abc"},  {8, 1, "ad/be/cf"},
                                   {2, 1, "fc/eb/da"}};
  MRI_IMAGE *im = letters();
  for (const Case &c : cases) {
    MRI_IMAGE *r = mri_flippo(c.rot, c.mirror, im);
    // This must stop the test: were the input itself returned, freeing r would destroy im while
    // later cases still use it.
    ASSERT_NE(r, im) << c.rot;
    EXPECT_EQ(rows(r), c.want) << c.rot << " " << c.mirror;
    // The input is 3 wide, so a width of 2 means a quarter turn, which must exchange dx and dy as
    // well.
    const bool swapped = r->nx == 2;
    EXPECT_EQ(r->dx, swapped ? 2.5f : 1.5f);
    EXPECT_EQ(r->dy, swapped ? 1.5f : 2.5f);
    EXPECT_EQ(r->dz, 4.0f);
    mri_free(r);
  }
  EXPECT_EQ(rows(im), "abc/def");  // the input is never changed
  mri_free(im);
}

TEST(QuarterTurns, InputReturnedOrNullWhereNoTurnIsMade) {
  EXPECT_EQ(mri_flippo(2, 0, nullptr), nullptr);
  MRI_IMAGE *im = letters();
  // Code 1 without a mirror changes nothing, and 5 and 16 are not turn codes, even with a mirror
  // asked for. The caller gets its own pointer back and must not free both.
  EXPECT_EQ(mri_flippo(1, 0, im), im);
  EXPECT_EQ(mri_flippo(5, 0, im), im);
  EXPECT_EQ(mri_flippo(16, 1, im), im);
  // Codes 2 and 8 undo each other, in pixels and in spacings.
  MRI_IMAGE *a = mri_flippo(2, 0, im);
  MRI_IMAGE *b = mri_flippo(8, 0, a);
  EXPECT_EQ(rows(b), "abc/def");
  EXPECT_EQ(b->dx, 1.5f);
  mri_free(a);
  mri_free(b);
  mri_free(im);

  MRI_IMAGE *vol = mri_new_3D(3, 2, 2, MRI_float);
  EXPECT_EQ(mri_flippo(1, 0, vol), vol);
  testing::internal::CaptureStderr();
  EXPECT_EQ(mri_flippo(2, 0, vol), vol);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("mri_flippo only works with 2D images: nx=3 ny=2 nz=2"),
            std::string::npos);
  mri_free(vol);

  MRI_IMAGE *rgb = mri_new(2, 2, MRI_rgb);
  for (int i = 0; i < 12; i++) mri_rgb_bytes(rgb)[i] = uint8_t(i);
  // A half turn reverses the order of the four pixels but not the bytes within one, so the result
  // starts with 9, 10, 11.
  MRI_IMAGE *t = mri_flippo(4, 0, rgb);
  EXPECT_EQ(mri_rgb_bytes(t)[0], 9);  // the last pixel's three bytes come first
  EXPECT_EQ(mri_rgb_bytes(t)[2], 11);
  mri_free(t);
  mri_free(rgb);

  MRI_IMAGE *empty = mri_new_3D_nodata(3, 2, 1, MRI_byte);  // nothing to turn
  EXPECT_EQ(mri_flippo(2, 0, empty), nullptr);
  mri_free(empty);
}
