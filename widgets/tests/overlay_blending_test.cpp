// Blending an overlay into an underlay, short index images to colours, the
// overlay mask and the automask, on a display context filled by hand (no
// display is needed).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "tests/support/env_guard.h"

// The X headers come after GoogleTest's (their macros clash with its templates).
#include "widgets/overlay_blending.h"

namespace {

// A context with a grey palette (entry i has the colour i, i, i) and the
// overlay colours none, red, green.
struct HandContext {
  KDX_DC dc{};
  DC_overlay_table table{};
  HandContext() {
    for (int i = 0; i < 256; ++i)
      dc.image_red[i] = dc.image_green[i] = dc.image_blue[i] = static_cast<unsigned char>(i);
    table.count = 3;
    table.red[1] = 255;
    table.green[2] = 255;
    dc.overlays = &table;
    dc.image_color_count = 256;
  }
};

struct ImageFree {
  void operator()(MRI_IMAGE *im) const { mri_free(im); }
};
using Image = std::unique_ptr<MRI_IMAGE, ImageFree>;

Image rgb_image(int n, const unsigned char (*px)[3]) {
  Image im(mri_new(n, 1, MRI_rgb));
  std::memcpy(mri_rgb_bytes(im.get()), px, static_cast<size_t>(3 * n));
  return im;
}

Image short_image(std::initializer_list<int> v) {
  Image im(mri_new(static_cast<int>(v.size()), 1, MRI_short));
  int i = 0;
  for (int x : v) mri_short_ptr(im.get())[i++] = static_cast<int16_t>(x);
  return im;
}

TEST(OverlayBlending, ShortOnShortOpaqueStaysAnIndexImage) {
  HandContext h;
  Image ul = short_image({7, 8, 9}), ov = short_image({3, 0, -2});
  for (float opacity : {1.0f, 1.5f}) {
    Image out(ISQ_overlay(&h.dc, ul.get(), ov.get(), opacity));
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(out->kind, MRI_short);
    EXPECT_EQ(mri_short_ptr(out.get())[0], -3);
    EXPECT_EQ(mri_short_ptr(out.get())[1], 8);
    EXPECT_EQ(mri_short_ptr(out.get())[2], 9);
  }
  EXPECT_EQ(ISQ_overlay(&h.dc, ul.get(), ov.get(), 0.0f), nullptr);
  Image shorter = short_image({1, 2});
  EXPECT_EQ(ISQ_overlay(&h.dc, ul.get(), shorter.get(), 1.0f), nullptr);
  Image fl(mri_new(3, 1, MRI_float));
  EXPECT_EQ(ISQ_overlay(&h.dc, fl.get(), ov.get(), 1.0f), nullptr);
}

TEST(OverlayBlending, HalfOpacityMixesCoveredPixelsOnly) {
  HandContext h;
  // short underlay at 0.5: uncovered pixels keep their palette colour
  Image ul = short_image({100, 40}), ov = short_image({1, 0});
  Image out(ISQ_overlay(&h.dc, ul.get(), ov.get(), 0.5f));
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(out->kind, MRI_rgb);
  const uint8_t *p = mri_rgb_bytes(out.get());
  EXPECT_EQ(p[0], 177);  // int(255*0.5 + 100*0.5)
  EXPECT_EQ(p[1], 50);
  EXPECT_EQ(p[2], 50);
  EXPECT_EQ(p[3], 40);
  EXPECT_EQ(p[4], 40);
  EXPECT_EQ(p[5], 40);

  // an rgba overlay pixel of alpha 128 at opacity 1 over rgb is a weighted mix
  const unsigned char under[1][3] = {{0, 0, 200}};
  Image rul = rgb_image(1, under);
  Image rov(mri_new(1, 1, MRI_rgba));
  uint8_t *o = static_cast<uint8_t *>(mri_data_pointer(rov.get()));
  o[0] = 255, o[1] = 0, o[2] = 0, o[3] = 128;
  Image mix(ISQ_overlay(&h.dc, rul.get(), rov.get(), 1.0f));
  ASSERT_NE(mix, nullptr);
  const float f = 128.0f / 255.0f;
  EXPECT_EQ(mri_rgb_bytes(mix.get())[0], static_cast<int>(255 * f));
  EXPECT_EQ(mri_rgb_bytes(mix.get())[2], static_cast<int>(200 * (1 - f)));
}

TEST(OverlayBlending, BrightnessBlendSpansTheUnderlayRange) {
  HandContext h;
  EnvGuard env;
  env.set("ORNU_MIX_BY_BRIGHT", "1");
  const unsigned char under[3][3] = {{10, 10, 10}, {200, 200, 200}, {50, 50, 50}};
  const unsigned char over[3][3] = {{100, 100, 100}, {100, 100, 100}, {0, 0, 0}};
  Image ul = rgb_image(3, under), ov = rgb_image(3, over);
  Image out(ISQ_overlay(&h.dc, ul.get(), ov.get(), 0.5f));
  ASSERT_NE(out, nullptr);
  const uint8_t *p = mri_rgb_bytes(out.get());
  EXPECT_EQ(p[0], 25);   // darkest covered: factor a^2 = 0.25
  EXPECT_EQ(p[3], 175);  // brightest covered: factor 2 - a^2 = 1.75
  EXPECT_EQ(p[6], 50);   // uncovered keeps the underlay
}

TEST(OverlayBlending, RgbaUnderlayBlendsWithItsAlpha) {
  HandContext h;
  Image ul(mri_new(3, 1, MRI_rgba)), ov(mri_new(3, 1, MRI_rgba));
  uint8_t *u = static_cast<uint8_t *>(mri_data_pointer(ul.get()));
  uint8_t *o = static_cast<uint8_t *>(mri_data_pointer(ov.get()));
  const uint8_t uv[12] = {0, 0, 0, 255, 0, 0, 0, 100, 9, 9, 9, 255};
  const uint8_t ovv[12] = {255, 0, 0, 255, 255, 0, 0, 128, 0, 0, 0, 255};
  std::memcpy(u, uv, 12);
  std::memcpy(o, ovv, 12);
  Image out(ISQ_overlay(&h.dc, ul.get(), ov.get(), 1.0f));
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(out->kind, MRI_rgba);
  const uint8_t *r = static_cast<const uint8_t *>(mri_data_pointer(out.get()));
  EXPECT_EQ(r[0], 255);  // opaque overlay replaces
  EXPECT_EQ(r[3], 255);
  const float f = 128.0f / 255.0f, A = (1 - f) * (100 / 255.0f) + f, w = f / A;
  EXPECT_EQ(r[4], static_cast<int>(255 * w + 0.4f));
  EXPECT_EQ(r[7], static_cast<int>(A * 255 + 0.4f));
  EXPECT_EQ(r[8], 9);  // black overlay is empty
}

TEST(OverlayBlending, MasksAndAutomask) {
  Image rgba(mri_new(2, 1, MRI_rgba));
  uint8_t *p = static_cast<uint8_t *>(mri_data_pointer(rgba.get()));
  const uint8_t v[8] = {1, 2, 3, 254, 1, 2, 3, 255};
  std::memcpy(p, v, 8);
  Image m(ISQ_binarize_overlay(rgba.get()));
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(mri_byte_ptr(m.get())[0], 0);
  EXPECT_EQ(mri_byte_ptr(m.get())[1], 1);
  Image fl(mri_new(2, 1, MRI_float));
  EXPECT_EQ(ISQ_binarize_overlay(fl.get()), nullptr);

  mri_float_ptr(fl.get())[0] = 3.5f;
  mri_float_ptr(fl.get())[1] = -2.0f;
  Image mask(mri_new(2, 1, MRI_byte));
  mri_byte_ptr(mask.get())[1] = 1;
  ISQ_apply_automask(mask.get(), fl.get());
  EXPECT_EQ(mri_float_ptr(fl.get())[0], 0.0f);
  EXPECT_EQ(mri_float_ptr(fl.get())[1], -2.0f);
  Image wrong(mri_new(3, 1, MRI_byte));
  ISQ_apply_automask(wrong.get(), fl.get());  // count mismatch: unchanged
  EXPECT_EQ(mri_float_ptr(fl.get())[1], -2.0f);
}

TEST(OverlayBlending, ShortToRgbClampsIndicesBeyondTheTables) {
  HandContext h;
  Image s = short_image({5, -1, -9, 300, 0});
  Image c(ISQ_short_to_rgb(&h.dc, 0, s.get()));
  ASSERT_NE(c, nullptr);
  const uint8_t *p = mri_rgb_bytes(c.get());
  EXPECT_EQ(p[0], 5);
  EXPECT_EQ(p[3], 255);  // overlay 1: red
  EXPECT_EQ(p[7], 255);  // overlay 9 clamps to the last (green)
  EXPECT_EQ(p[9], 255);  // palette 300 clamps to 255
  Image all(ISQ_short_to_rgb(&h.dc, 1, s.get()));
  EXPECT_EQ(mri_rgb_bytes(all.get())[0], 0);  // 5 is overlay 5: clamped to green
  EXPECT_EQ(mri_rgb_bytes(all.get())[1], 255);
  EXPECT_EQ(mri_rgb_bytes(all.get())[12], 0);  // 0: black
  EXPECT_EQ(ISQ_short_to_rgb(&h.dc, 0, nullptr), nullptr);
}

}  // namespace
