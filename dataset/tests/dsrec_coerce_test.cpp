// Datum coercion, automatic scale factors and sub-brick substitution.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "dataset/dataset.h"
#include "dataset/tests/dsrec_test_util.h"
#include "runtime/messages.h"

using dsrec_test::make_dataset;
using DsetPtr = std::unique_ptr<THD_3DIM_DATASET, dsrec_test::DsetFree>;

namespace {

// Pins down the results of converting voxel arrays between datum kinds and of replacing a
// sub-brick's array inside a dataset. The DsrecCoerce tests pass small plain arrays to the
// conversion routines and compare with results worked out by hand; the DsrecSubst tests build a
// dataset, let the substitution calls change it and read it back through the DSET_ macros.
// Reported text is caught either from standard error or by switching message capture on, making
// the call and switching it off again. The text is copied while capture is still on, and a null
// result becomes an empty string.
std::string captured() {
  const char *c = get_captured_messages();
  return c != nullptr ? c : "";
}

}  // namespace

TEST(DsrecCoerce, FloatToByteAndShortRounding) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<float> in = {-0.3f, 0.5f, 2.5f, 2.6f, 254.9f, 255.4f, 300.0f, nan};
  // The fill value 77 is not an expected result, so an element that the conversion skipped cannot
  // pass as one of the zeros.
  std::vector<uint8_t> out(in.size(), 77);
  EDIT_coerce_type((int)in.size(), MRI_float, in.data(), MRI_byte, out.data());
  // Negative values and NaN become 0, and values above 255 become 255. The ties 0.5 and 2.5 go
  // down to 0 and 2 here, unlike the ties to short below.
  const uint8_t want[] = {0, 0, 2, 3, 255, 255, 255, 0};
  for (size_t i = 0; i < in.size(); i++) EXPECT_EQ(out[i], want[i]) << i;

  // To short, a tie goes to the larger neighbour, as floor(x + 0.5) does: 2.5 gives 3, but -2.5
  // gives floor(-2.0) = -2.
  std::vector<float> fs = {2.5f, -2.5f, 3.5f, -3.5f, 1e9f, nan};
  std::vector<short> ss(fs.size());
  EDIT_coerce_type((int)fs.size(), MRI_float, fs.data(), MRI_short, ss.data());
  EXPECT_EQ(ss[0], 3);
  EXPECT_EQ(ss[1], -2);
  EXPECT_EQ(ss[2], 4);
  EXPECT_EQ(ss[3], -3);
  EXPECT_EQ(ss[4], 32767);  // out of range: clipped
  EXPECT_EQ(ss[5], 0);      // NaN: 0

  // Narrowing clips and does not wrap: 300 must give 255, not its low byte 44.
  short sh[3] = {-5, 17, 300};
  uint8_t b[3];
  EDIT_coerce_type(3, MRI_short, sh, MRI_byte, b);
  EXPECT_EQ(b[0], 0);
  EXPECT_EQ(b[1], 17);
  EXPECT_EQ(b[2], 255);
}

TEST(DsrecCoerce, ComplexRgbAndBadKinds) {
  complex c = {3, 4};
  float f;
  uint8_t b;
  short s;
  // A complex value becomes a real one through its modulus, sqrt(3*3 + 4*4) = 5, whatever the
  // output kind.
  EDIT_coerce_type(1, MRI_complex, &c, MRI_float, &f);
  EDIT_coerce_type(1, MRI_complex, &c, MRI_byte, &b);
  EDIT_coerce_type(1, MRI_complex, &c, MRI_short, &s);
  EXPECT_FLOAT_EQ(f, 5);
  EXPECT_EQ(b, 5);
  EXPECT_EQ(s, 5);
  uint8_t by = 200;
  complex oc;
  EDIT_coerce_type(1, MRI_byte, &by, MRI_complex, &oc);
  EXPECT_FLOAT_EQ(oc.r, 200);
  EXPECT_FLOAT_EQ(oc.i, 0);
  uint8_t white[3] = {255, 255, 255};
  EDIT_coerce_type(1, MRI_rgb, white, MRI_float, &f);
  // The tolerance leaves room for float rounding on the way from three channels to one grey value.
  EXPECT_NEAR(f, 255, 1e-3);
  EDIT_coerce_type(1, MRI_rgb, white, MRI_byte, &b);
  EXPECT_EQ(b, 255);

  // Messages go straight to standard error: capture it.
  fflush(stderr);
  testing::internal::CaptureStderr();
  // A sentinel: the two refused calls that target g and the call with a count of 0 must leave it
  // at -1. By now f holds 255, so a stray copy from it would show.
  float g = -1;
  EDIT_coerce_scale_type(1, 2.0f, MRI_rgb, white, MRI_float, &g);
  int iv = 3;
  EDIT_coerce_type(1, MRI_int, &iv, MRI_float, &g);
  EDIT_coerce_scale_type(1, 2.0f, MRI_float, &f, MRI_int, &iv);
  EDIT_coerce_type(0, MRI_float, &f, MRI_float, &g);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FLOAT_EQ(g, -1);
  // The plain and the scaled routine name themselves in their messages. RGB input is refused only
  // with a factor; the plain call above accepted it.
  EXPECT_NE(err.find("** Unknown itype=6 in EDIT_coerce_scale_type"), std::string::npos) << err;
  EXPECT_NE(err.find("** Unknown itype=2 in EDIT_coerce_type"), std::string::npos) << err;
  EXPECT_NE(err.find("** Unknown otype=2 in EDIT_coerce_scale_type"), std::string::npos) << err;
}

TEST(DsrecCoerce, ScaledConversions) {
  float three = 3;
  short s;
  uint8_t b;
  // The factor multiplies before rounding and clipping: 3 * -2 = -6 fits a short, while the same
  // product stored as a byte becomes 0.
  EDIT_coerce_scale_type(1, -2.0f, MRI_float, &three, MRI_short, &s);
  EXPECT_EQ(s, -6);
  EDIT_coerce_scale_type(1, -2.0f, MRI_float, &three, MRI_byte, &b);
  EXPECT_EQ(b, 0);
  short hundred = 100, m3 = -3, s3 = 3;
  EDIT_coerce_scale_type(1, 0.5f, MRI_short, &hundred, MRI_byte, &b);
  EXPECT_EQ(b, 50);
  EDIT_coerce_scale_type(1, 2.0f, MRI_short, &m3, MRI_byte, &b);
  EXPECT_EQ(b, 0);
  uint8_t b200 = 200;
  // The product 400 is clipped to 255. In the next case 3 * 0.5 = 1.5 rounds to 2, so the scaling
  // is not done in integers.
  EDIT_coerce_scale_type(1, 2.0f, MRI_byte, &b200, MRI_byte, &b);
  EXPECT_EQ(b, 255);
  EDIT_coerce_scale_type(1, 0.5f, MRI_short, &s3, MRI_short, &s);
  EXPECT_EQ(s, 2);
}

TEST(DsrecCoerce, AutomaticFactors) {
  std::vector<float> a = {1, -2, 4};
  std::vector<short> s(3);
  // A returned factor of 0 means that no scaling was needed and the values were stored as they
  // are.
  EXPECT_EQ(EDIT_coerce_autoscale(3, MRI_float, a.data(), MRI_short, s.data()), 0.0f);
  EXPECT_EQ(s[0], 1);
  EXPECT_EQ(s[1], -2);
  EXPECT_EQ(s[2], 4);
  // 65534 does not fit a short, so the factor is 32767 / 65534 = 0.5.
  std::vector<float> big = {65534, -3};
  EXPECT_FLOAT_EQ(EDIT_coerce_autoscale(2, MRI_float, big.data(), MRI_short, s.data()), 0.5f);

  // This variant stretches to the full short range even though the data would fit unscaled: 32767
  // / 4 = 8191.75. The element -2 becomes -16383.5, and that tie goes up to -16383.
  EXPECT_FLOAT_EQ(EDIT_coerce_autoscale_new(3, MRI_float, a.data(), MRI_short, s.data()), 8191.75f);
  EXPECT_EQ(s[0], 8192);
  EXPECT_EQ(s[1], -16383);
  EXPECT_EQ(s[2], 32767);
  // With a largest magnitude of 0 there is nothing to divide by, so the result is 0 and not
  // infinity.
  std::vector<float> zero = {0, 0};
  EXPECT_EQ(EDIT_coerce_autoscale_new(2, MRI_float, zero.data(), MRI_short, s.data()), 0.0f);

  std::vector<float> half = {0.5f, 1.0f}, whole = {2, 3}, frac = {2.5f};
  // The last argument is the top value to scale to, and 0 selects 32767 here. Whole numbers that
  // fit need no factor and return 0; 2.5 with a top of 1000 gives 1000 / 2.5 = 400.
  EXPECT_FLOAT_EQ(EDIT_convert_dtype(2, MRI_float, half.data(), MRI_short, s.data(), 0), 32767.0f);
  EXPECT_EQ(EDIT_convert_dtype(2, MRI_float, whole.data(), MRI_short, s.data(), 0), 0.0f);
  EXPECT_FLOAT_EQ(EDIT_convert_dtype(1, MRI_float, frac.data(), MRI_short, s.data(), 1000), 400.0f);
  // All-zero complex data are not whole numbers, yet get no infinite factor.
  std::vector<complex> czero(2, complex{0, 0});
  // Nonzero contents show that the zeros checked below were really written. The assignment also
  // shrinks the vector to two elements, which matches the count passed.
  s = {7, 7};
  EXPECT_EQ(EDIT_convert_dtype(2, MRI_complex, czero.data(), MRI_short, s.data(), 0), 0.0f);
  EXPECT_EQ(s[0], 0);
  EXPECT_EQ(s[1], 0);
}

TEST(DsrecCoerce, IntegralClipAndAmax) {
  // 3e9 is a whole number but lies above the int maximum 2147483647, so it does not count as
  // integral. The int minimum, tested below, is the lowest value that does.
  float f3e9 = 3e9f;
  EXPECT_EQ(is_integral_data(1, MRI_float, &f3e9), 0);
  complex c{1, 0};
  // Complex data are rejected by kind alone, even with a count of 0.
  EXPECT_EQ(is_integral_data(0, MRI_complex, &c), 0);
  uint8_t by = 3;
  EXPECT_EQ(is_integral_data(1, MRI_byte, &by), 1);
  float fint = -2147483648.0f;
  EXPECT_EQ(is_integral_data(1, MRI_float, &fint), 1);
  float nanv = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(is_integral_data(1, MRI_float, &nanv), 0);

  float clip[3] = {-5, 0.5f, 7};
  // The limit is symmetric: values are forced into -2 to 2, and 0.5 inside it stays untouched.
  EDIT_clip_float(2, 3, clip);
  EXPECT_EQ(clip[0], -2);
  EXPECT_EQ(clip[1], 0.5f);
  EXPECT_EQ(clip[2], 2);
  // A limit of 0 means no clipping; otherwise the -2 left by the first call would become 0.
  EDIT_clip_float(0, 3, clip);
  EXPECT_EQ(clip[0], -2);

  int ints[2] = {5, 100};
  // An int volume is not searched and yields 0 in spite of the 100 in it, so a caller cannot tell
  // this result from an all-zero volume.
  EXPECT_EQ(KDX_vol_amax(2, 1, 1, MRI_int, ints), 0.0f);
  short sh[3] = {3, -9, 4};
  EXPECT_EQ(KDX_vol_amax(3, 1, 1, MRI_short, sh), 9.0f);
  complex cc[2] = {{3, 4}, {0, 1}};
  EXPECT_FLOAT_EQ(KDX_vol_amax(2, 1, 1, MRI_complex, cc), 5.0f);
}

TEST(DsrecCoerce, MisfitWarningGrades) {
  short s3 = 3;
  float f = 3.4f;
  // Factor 0 means unscaled, so 3 stands for 3.4 and the relative error is 0.4 / 3.4 = 0.1176.
  // Zero floats, tested next, must not cause a division by zero.
  EXPECT_NEAR(EDIT_scale_misfit(1, 0, &s3, &f), 0.1176f, 1e-4);
  float zeros[2] = {0, 0};
  short sz[2] = {0, 0};
  EXPECT_EQ(EDIT_scale_misfit(2, 0, sz, zeros), 0.0f);
  // factor 0.001: short 1500 for the float 1.5 gives w = 2 and error 1/3
  short s1500 = 1500;
  float f15 = 1.5f;
  EXPECT_NEAR(EDIT_scale_misfit(1, 0.001f, &s1500, &f15), 1.0f / 3.0f, 1e-5);

  set_message_capture(1);
  // The misfit 0.1176 is reported as 11.8% and graded as a caution. The long explanation comes
  // with the first warning only and is remembered between calls, so an earlier warning in the same
  // process would make these checks fail.
  EDIT_warn_scale_misfit("lab", 4, 1, 0, &s3, &f);
  std::string first = captured();
  set_message_capture(0);
  EXPECT_NE(first.find("lab[4] scale to shorts mean misfit error = 11.8% -- * Caution"), std::string::npos)
      << first;
  EXPECT_NE(first.find(std::string(59, '+')), std::string::npos);
  EXPECT_NE(first.find("Don't panic!"), std::string::npos);
  // Restarting the capture keeps the first warning's text out of the second; otherwise the check
  // that the explanation is absent could not hold.
  set_message_capture(1);
  EDIT_warn_scale_misfit("lab", 5, 1, 0, &s3, &f);
  std::string second = captured();
  set_message_capture(0);
  EXPECT_NE(second.find("lab[5]"), std::string::npos);
  EXPECT_EQ(second.find("Don't panic!"), std::string::npos);
}

TEST(DsrecSubst, SubstituteBrickRules) {
  DsetPtr ds(make_dataset(3, 2, 2, 2, MRI_short, false));
  int64_t tot0 = DSET_TOTALBYTES(ds.get());
  // A null array asks for a new zero-filled one. The 12 voxels grow from 24 bytes as short to 48
  // as float, and the dataset's total must grow by the same 24.
  EDIT_substitute_brick(ds.get(), 0, MRI_float, nullptr);
  ASSERT_NE(DSET_ARRAY(ds.get(), 0), nullptr);
  EXPECT_EQ(DSET_BRICK_TYPE(ds.get(), 0), MRI_float);
  EXPECT_EQ(DSET_BRICK_BYTES(ds.get(), 0), 48);
  EXPECT_EQ(DSET_TOTALBYTES(ds.get()), tot0 + 24);
  EXPECT_EQ(static_cast<float *>(DSET_ARRAY(ds.get(), 0))[11], 0.0f);

  EDIT_substitute_brick(ds.get(), 1, MRI_fvect, nullptr);  // refused
  EXPECT_EQ(DSET_BRICK_TYPE(ds.get(), 1), MRI_short);
  EDIT_substitute_brick(ds.get(), 2, MRI_float, nullptr);  // bad index
  ds->dblk->malloc_type = DATABLOCK_MEM_MMAP;
  EDIT_substitute_brick(ds.get(), 1, MRI_float, nullptr);  // not heap memory
  EXPECT_EQ(DSET_BRICK_TYPE(ds.get(), 1), MRI_short);
  // Restored before the dataset is destroyed, because its arrays really are heap memory and must
  // be released as such.
  ds->dblk->malloc_type = DATABLOCK_MEM_MALLOC;
}

TEST(DsrecSubst, SubstituteMarksStatisticsUnknown) {
  DsetPtr ds(make_dataset(2, 2, 2, 2, MRI_float));
  THD_refresh_brick_stats(ds.get());
  ASSERT_TRUE(ISVALID_STATISTIC(ds->statistics));
  // A proper range must exist first, so that the reversed one below can only come from the
  // substitution.
  EXPECT_LE(ds->statistics->bstat[0].min, ds->statistics->bstat[0].max);
  EDIT_substitute_brick(ds.get(), 0, MRI_float, nullptr);
  // A minimum above the maximum marks the range as unknown, since the old one no longer describes
  // the new array.
  EXPECT_EQ(ds->statistics->bstat[0].min, 1.0f);
  EXPECT_EQ(ds->statistics->bstat[0].max, -1.0f);
}

TEST(DsrecSubst, SubstscaleToShortsAndBytes) {
  DsetPtr ds(make_dataset(3, 1, 1, 1, MRI_short, false));
  std::vector<float> v = {0, 0.5f, -4};
  set_message_capture(1);
  EDIT_substscale_brick(ds.get(), 0, MRI_float, v.data(), MRI_short, 0);
  set_message_capture(0);
  const short *s = static_cast<short *>(DSET_ARRAY(ds.get(), 0));
  EXPECT_EQ(s[0], 0);
  // The multiplier is 32767 / 4 = 8191.75, so 0.5 becomes 4095.875 and rounds to 4096. The dataset
  // keeps the reciprocal, because a reader multiplies the stored short by the factor to get the
  // value back.
  EXPECT_EQ(s[1], 4096);
  EXPECT_EQ(s[2], -32767);
  EXPECT_FLOAT_EQ(DSET_BRICK_FACTOR(ds.get(), 0), 1.0f / 8191.75f);

  std::vector<float> w = {3, -7, 100};
  EDIT_substscale_brick(ds.get(), 0, MRI_float, w.data(), MRI_short, 0);
  // The array pointer is fetched again after each substitution, since the call may have replaced
  // the array.
  s = static_cast<short *>(DSET_ARRAY(ds.get(), 0));
  EXPECT_EQ(s[1], -7);
  EXPECT_EQ(DSET_BRICK_FACTOR(ds.get(), 0), 0.0f);

  std::vector<float> h = {2, 4, 6};
  // A multiplier given by the caller is applied even to whole numbers that would fit: 6 * 0.5 = 3,
  // with 1 / 0.5 = 2 stored as the factor.
  EDIT_substscale_brick(ds.get(), 0, MRI_float, h.data(), MRI_short, 0.5f);
  s = static_cast<short *>(DSET_ARRAY(ds.get(), 0));
  EXPECT_EQ(s[2], 3);
  EXPECT_FLOAT_EQ(DSET_BRICK_FACTOR(ds.get(), 0), 2.0f);

  std::vector<float> bb = {-2, 0, 100};
  EDIT_substscale_brick(ds.get(), 0, MRI_float, bb.data(), MRI_byte, 0);
  EXPECT_EQ(bb[0], 0.0f);  // caller's negative value zeroed
  const uint8_t *b = static_cast<uint8_t *>(DSET_ARRAY(ds.get(), 0));
  EXPECT_EQ(b[2], 100);
  EXPECT_EQ(DSET_BRICK_FACTOR(ds.get(), 0), 0.0f);

  // With no value above 0 there is nothing a byte can hold, so the call reports it.
  std::vector<float> neg = {-1, -2, 0};
  set_message_capture(1);
  EDIT_substscale_brick(ds.get(), 0, MRI_float, neg.data(), MRI_byte, 0);
  std::string msg = captured();
  set_message_capture(0);
  EXPECT_NE(msg.find("no positive data for -> byte"), std::string::npos) << msg;

  int iv[3] = {1, 2, 3};
  set_message_capture(1);
  EDIT_substscale_brick(ds.get(), 0, MRI_int, iv, MRI_short, 0);
  msg = captured();
  set_message_capture(0);
  // The first number in the message is the input kind, 2 for MRI_int.
  EXPECT_NE(msg.find("non-float and non-double input! (2 1 1)"), std::string::npos) << msg;

  // same kind: the caller's array itself is attached
  float *own = static_cast<float *>(malloc(3 * sizeof(float)));
  // The dataset takes this block over, so it has to come from malloc and must not be freed here.
  // The vectors above could keep their storage because their data were converted into another
  // array.
  own[0] = own[1] = own[2] = 1.5f;
  EDIT_substscale_brick(ds.get(), 0, MRI_float, own, MRI_float, 0);
  EXPECT_EQ(DSET_ARRAY(ds.get(), 0), (void *)own);
}
