// The viewer's display flips against numpy's rotations and mirrors, and the
// zoom, pan and crop arithmetic.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/oracle.h"
#include "widgets/imseq/geometry.h"
#include "widgets/imseq/imseq.h"

namespace {

// Every orientation: rotation radio value and mirror flag.
struct orientation {
  int rotation, flip;
};
const orientation all_orientations[] = {{1, 0}, {2, 0}, {4, 0}, {8, 0}, {1, 1}, {2, 1}, {4, 1}, {8, 1}};

TEST(ImseqFlips, DisplayedPixelsMatchNumpyRotationsForAllOrientations) {
  // The image is W x H with value x + 100 y; numpy turns it as the display
  // does (CCW 90 = rot90 k=1 with rows drawn downwards, mirror after it).
  const int W = 5, H = 3;
  const std::string script =
      "import numpy as np, sys\n"
      "W, H = 5, 3\n"
      "a = np.array([[x + 100*y for x in range(W)] for y in range(H)])\n"
      "for rot, flip in [(1,0),(2,0),(4,0),(8,0),(1,1),(2,1),(4,1),(8,1)]:\n"
      "    d = np.rot90(a, {1:0, 2:1, 4:2, 8:-1}[rot])\n"
      "    if flip: d = np.fliplr(d)\n"
      "    print(d.shape[1], d.shape[0], ' '.join(str(v) for v in d.ravel()))\n";
  const auto r = ornu_test::run_python(script);
  ASSERT_TRUE(r.ok()) << r.err;
  const std::vector<double> v = ornu_test::parse_numbers(r.out);
  ASSERT_EQ(v.size(), 8u * (2 + W * H));
  size_t k = 0;
  for (const orientation &o : all_orientations) {
    const int nx = static_cast<int>(v[k++]), ny = static_cast<int>(v[k++]);
    for (int Y = 0; Y < ny; ++Y)
      for (int X = 0; X < nx; ++X) {
        const int want = static_cast<int>(v[k++]);
        int x = X, y = Y;
        ISQ_flip_point(o.rotation, o.flip, nx, ny, &x, &y);
        ASSERT_TRUE(x >= 0 && x < W && y >= 0 && y < H) << o.rotation << "/" << o.flip;
        EXPECT_EQ(x + 100 * y, want) << "rotation " << o.rotation << " mirror " << o.flip << " at " << X << "," << Y;
        int bx = x, by = y;
        ISQ_unflip_point(o.rotation, o.flip, nx, ny, &bx, &by);
        EXPECT_EQ(bx, X);
        EXPECT_EQ(by, Y);
      }
  }
}

TEST(ImseqFlips, RotatedTallImageCorner) {
  int x = 0, y = 0;
  ISQ_unflip_point(2, 0, 32, 64, &x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 63);
  ISQ_flip_point(2, 0, 32, 64, &x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  // An unknown rotation value acts as none.
  x = 3, y = 4;
  ISQ_flip_point(3, 0, 10, 10, &x, &y);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 4);
}

TEST(ImseqZoom, OffsetsFollowTheLevelChanges) {
  float h = 0, v = 0;
  ISQ_zoom_offsets(1, 2, &h, &v);
  EXPECT_FLOAT_EQ(h, 0.25f);
  EXPECT_FLOAT_EQ(v, 0.25f);
  ISQ_zoom_offsets(2, 4, &h, &v);
  EXPECT_FLOAT_EQ(h, 0.375f);
  // Going down shrinks them, and they never leave 0 .. (z - 1.001) / z.
  h = v = 0.49f;
  ISQ_zoom_offsets(4, 2, &h, &v);
  EXPECT_FLOAT_EQ(h, 0.365f);
  h = v = 0.01f;
  ISQ_zoom_offsets(4, 2, &h, &v);
  EXPECT_EQ(h, 0.0f);
  h = v = 0.01f;
  ISQ_zoom_offsets(2, 3, &h, &v);
  EXPECT_NEAR(h, 0.01 + (0.5 - 1.0 / 3) / 2, 1e-6);
  ISQ_zoom_offsets(3, 1, &h, &v);
  EXPECT_EQ(h, 0.0f);
  EXPECT_EQ(v, 0.0f);
}

TEST(ImseqZoom, PanIsBoundedAndZoomOneDoesNothing) {
  float h = 0, v = 0;
  EXPECT_FALSE(ISQ_pan_step(1, 1, 1, &h, &v));
  EXPECT_TRUE(ISQ_pan_set(2, 0.9f, -1.0f, &h, &v));
  EXPECT_FLOAT_EQ(h, 0.4995f);
  EXPECT_EQ(v, 0.0f);
  EXPECT_FALSE(ISQ_pan_set(2, 0.6f, 0.0f, &h, &v));  // clamps to the stored values
  EXPECT_FALSE(ISQ_pan_step(2, 1, -1, &h, &v));      // both already at their bounds
  EXPECT_TRUE(ISQ_pan_step(2, -1, 0, &h, &v));
  EXPECT_FLOAT_EQ(h, 0.4995f - 0.01f);
  // Copy offsets stay inside the pixmap.
  EXPECT_EQ(ISQ_zoom_source(200, 100, 0.6f), 100);
  EXPECT_EQ(ISQ_zoom_source(200, 100, 0.25f), 50);
}

TEST(ImseqCrop, SizesAndRectanglesAreRefusedAsTheyShouldBe) {
  struct {
    int w, h, W, H;
    bool ok;
  } sizes[] = {{8, 100, 200, 200, false}, {64, 64, 64, 200, false}, {9, 9, 16, 16, false},
               {20, 30, 64, 64, true},    {11, 11, 12, 12, true}};
  for (const auto &c : sizes) {
    int r[4] = {-7, -7, -7, -7};
    EXPECT_EQ(ISQ_crop_centred(c.w, c.h, c.W, c.H, r), c.ok) << c.w << "x" << c.h << " in " << c.W << "x" << c.H;
    if (c.ok) {
      EXPECT_EQ(r[0], (c.W - c.w) / 2);
      EXPECT_EQ(r[1] - r[0] + 1, c.w);
      EXPECT_EQ(r[3] - r[2] + 1, c.h);
    } else {
      EXPECT_EQ(r[0], -7);
    }
  }
  EXPECT_FALSE(ISQ_crop_rect_ok(0, 9, 0, 20, 0, 0));
  EXPECT_TRUE(ISQ_crop_rect_ok(0, 10, 0, 20, 0, 0));
  EXPECT_FALSE(ISQ_crop_rect_ok(0, 10, 0, 20, 10, 0));
  EXPECT_FALSE(ISQ_crop_rect_ok(-1, 10, 0, 20, 0, 0));
}

TEST(ImseqCrop, EdgesMoveInScreenDirections) {
  // Unrotated: widening the right edge moves x2.
  int r[4] = {10, 30, 5, 25};
  ASSERT_TRUE(ISQ_crop_moved(1, 0, 21, 21, 0, 2, 0, 0, 64, 64, r));
  EXPECT_EQ(r[1], 32);
  // Mirrored: the screen's right edge is the image's left edge.
  int m[4] = {10, 30, 5, 25};
  ASSERT_TRUE(ISQ_crop_moved(1, 1, 21, 21, 0, 2, 0, 0, 64, 64, m));
  EXPECT_EQ(m[0], 8);
  EXPECT_EQ(m[1], 30);
  // Shrinking to 10 pixels wide is refused; so is leaving the image.
  int s[4] = {10, 30, 5, 25};
  EXPECT_FALSE(ISQ_crop_moved(1, 0, 21, 21, 0, -11, 0, 0, 64, 64, s));
  EXPECT_FALSE(ISQ_crop_moved(1, 0, 21, 21, -11, 0, 0, 0, 64, 64, s));
  EXPECT_EQ(s[0], 10);
  // Recentring on an unanswered focus query changes nothing.
  EXPECT_FALSE(ISQ_crop_recentred(-666, -666, 64, 64, s));
  ASSERT_TRUE(ISQ_crop_recentred(60, 2, 64, 64, s));
  EXPECT_EQ(s[1], 63);
  EXPECT_EQ(s[0], 43);
  EXPECT_EQ(s[2], 0);
}

TEST(ImseqWindow, AspectAndScreenFit) {
  int W = 0, H = 0;
  ISQ_aspect_size(64, 64, 128, 64, &W, &H);  // pixels twice as wide as high
  EXPECT_EQ(W, 128);
  EXPECT_EQ(H, 64);
  ISQ_aspect_size(64, 32, 0, 0, &W, &H);  // no pixel size: square pixels
  EXPECT_EQ(W, 64);
  EXPECT_EQ(H, 32);
  ISQ_aspect_size(10, 10, 10, 20, &W, &H);
  EXPECT_EQ(W, 10);
  EXPECT_EQ(H, 20);
  // A tiny image grows to 2% of a 1000 x 1000 screen; a huge one shrinks to 0.9 of it.
  double w = 10, h = 10;
  ISQ_screen_fit(&w, &h, 1000, 1000, 0.02, 0.9);
  EXPECT_NEAR(w * h, 0.02 * 1000 * 1000, 1e-6);
  w = 4000, h = 2000;
  ISQ_screen_fit(&w, &h, 1000, 1000, 0.02, 0.9);
  EXPECT_NEAR(w, 900, 1e-9);
  EXPECT_NEAR(h, 450, 1e-9);
  int fw = 0, fh = 0;
  ISQ_form_size(200, 100, 1000, 1000, 0.02, 0.9, &fw, &fh);
  EXPECT_EQ(fw, 250);
  EXPECT_EQ(fh, 125);
  ISQ_form_size(880, 440, 1000, 1000, 0.02, 0.9, &fw, &fh);
  EXPECT_EQ(fw, 900);  // 1100 x 550 limited again to the screen
  EXPECT_EQ(fh, 450);
}

TEST(ImseqWindow, FractionSettings) {
  struct {
    const char *text;
    double upper, want;
  } cases[] = {{nullptr, 0.9, 0.02}, {"0.5", 0.9, 0.5}, {"0.95", 0.9, 0.02}, {"0.95", 1.0, 0.95},
               {"0", 1.0, 0.02},     {"abc", 1.0, 0.02}, {"-1", 1.0, 0.02}};
  for (const auto &c : cases)
    EXPECT_NEAR(ISQ_fraction_setting(c.text, c.upper, 0.02), c.want, 1e-6) << (c.text ? c.text : "(unset)");
}

}  // namespace

TEST(ImseqStatus, CopyKeepsEveryMemberAndSharesTheLists) {
  KDX_imseq_funcs funcs{};
  int spare = 0;
  KDX_imseq_info status{7, 3, nullptr, &funcs, nullptr, &funcs, &spare, nullptr};
  KDX_imseq_info *copy = ISQ_copy_status(&status);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, &status);
  EXPECT_EQ(copy->image_count, 7);
  EXPECT_EQ(copy->series_count, 3);
  EXPECT_EQ(copy->pointwise_funcs, &funcs);
  EXPECT_EQ(copy->global_funcs, nullptr);
  EXPECT_EQ(copy->slab_funcs, &funcs);
  EXPECT_EQ(copy->spare1, &spare);
  XtFree(reinterpret_cast<char *>(copy));
  EXPECT_EQ(ISQ_copy_status(nullptr), nullptr);
}
