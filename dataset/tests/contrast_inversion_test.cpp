// Contrast inversion inside a foreground mask.
#include "dataset/contrast_inversion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ContrastInversion, MaskedValuesBecomeCutMinusValue) {
  MRI_IMAGE *im = mri_new(20, 10, MRI_short);
  int16_t *s = mri_short_ptr(im);
  for (int k = 0; k < 200; ++k) s[k] = (int16_t)(k % 50 - 5);  // -5 .. 44
  std::vector<uint8_t> mask(200, 1);
  mask[7] = 0;
  mri_invertcontrast_inplace(im, 100.0f, mask.data());  // cut = the largest masked value, 44
  for (int k = 0; k < 200; ++k) {
    const int v = k % 50 - 5;
    const int want = (k == 7 || v <= 0) ? 0 : 44 - v;
    ASSERT_EQ(s[k], want) << k;
  }
  mri_free(im);

  // fewer than 100 masked pixels: unchanged
  MRI_IMAGE *f = mri_new(20, 10, MRI_float);
  for (int k = 0; k < 200; ++k) mri_float_ptr(f)[k] = (float)k;
  std::vector<uint8_t> few(200, 0);
  for (int k = 0; k < 99; ++k) few[k] = 1;
  mri_invertcontrast_inplace(f, 95.0f, few.data());
  EXPECT_FLOAT_EQ(mri_float_ptr(f)[150], 150.0f);
  mri_free(f);

  MRI_IMAGE *b = mri_new(20, 10, MRI_byte);
  mri_byte_ptr(b)[3] = 9;
  testing::internal::CaptureStderr();
  mri_invertcontrast_inplace(b, 95.0f, mask.data());
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("unknown image type byte in mri_invertcontrast_inplace()"), std::string::npos) << err;
  EXPECT_EQ(mri_byte_ptr(b)[3], 9);
  // with fewer than 100 masked pixels a byte image returns before the warning
  testing::internal::CaptureStderr();
  mri_invertcontrast_inplace(b, 95.0f, few.data());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  mri_free(b);

  // kind 8 is not one of the named kinds: "unknown"
  MRI_IMAGE *v = mri_new_fvect_3D(20, 10, 1, 2);
  testing::internal::CaptureStderr();
  mri_invertcontrast_inplace(v, 95.0f, mask.data());
  const std::string verr = testing::internal::GetCapturedStderr();
  EXPECT_NE(verr.find("unknown image type unknown in mri_invertcontrast_inplace()"), std::string::npos) << verr;
  mri_free(v);
}

}  // namespace
