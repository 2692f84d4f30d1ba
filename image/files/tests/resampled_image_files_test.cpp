// Reading many files brought to one size: files written by numpy (raw float
// images, PGM pictures), results checked against numpy's slices of what was
// written, with the blur seen through a recording hook.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "image/image.h"
#include "image/upcalls.h"
#include "tests/support/oracle.h"

namespace {

std::vector<float> g_sigmas;
int g_blur_kind = -1;

// Stands in for the blur: records its width and returns a copy.
MRI_IMAGE *recording_blur(float sigma, MRI_IMAGE *im) {
  g_sigmas.push_back(sigma);
  g_blur_kind = im->kind;
  return mri_copy(im);
}

class ResampledImageFiles : public ::testing::Test {
 protected:
  MRI_UpcallScope upcalls;
  void SetUp() override {
    ASSERT_TRUE(dir_.ok());
    // f86: 8x6 float ramp (2 slices), f43: 4x3 float, f84: 8x4 float,
    // and the numpy slices the resizes must give
    const std::string code =
        "import numpy as np, sys\n"
        "D = sys.argv[1]\n"
        "f86 = (np.arange(2*6*8, dtype=np.float32).reshape(2, 6, 8) * 1.5 - 7)\n"
        "f86.tofile(D + '/f86.raw')\n"
        "f86[:, ::2, ::2].astype(np.float32).tofile(D + '/f86_half.want')\n"
        "f43 = np.arange(12, dtype=np.float32).reshape(3, 4) * -2.25\n"
        "f43.tofile(D + '/f43.raw')\n"
        "f84 = np.arange(32, dtype=np.float32).reshape(4, 8) + 0.5\n"
        "f84.tofile(D + '/f84.raw')\n"
        "w = np.zeros((4, 4), np.float32); w[1:3] = f84[::2, ::2]\n"
        "w.tofile(D + '/f84_fit.want')\n"
        "for name, nx, ny, v in (('wide', 256, 192, 200), ('tall', 64, 128, 90), ('small', 8, 6, 17)):\n"
        "    open(D + '/' + name + '.pgm', 'wb').write(b'P5 %d %d 255\\n' % (nx, ny) + bytes([v]) * (nx * ny))\n";
    ASSERT_TRUE(ornu_test::run_python(code, {dir_.path()}).ok());
    upcalls.set(&MRI_Upcalls::byte_blur2D, recording_blur);
    g_sigmas.clear();
  }

  std::string raw(const char *file, int nx, int ny, int nz) const {
    return "3Df:0:0:" + std::to_string(nx) + ":" + std::to_string(ny) + ":" + std::to_string(nz) + ":" +
           dir_.file(file);
  }
  std::vector<float> want(const char *file) const {
    const std::string b = dir_.read(file);
    std::vector<float> v(b.size() / 4);
    memcpy(v.data(), b.data(), v.size() * 4);
    return v;
  }
  static std::vector<float> floats(MRI_IMAGE *im) {
    const float *p = mri_float_ptr(im);
    return std::vector<float>(p, p + static_cast<size_t>(im->nx) * im->ny);
  }
  static MRI_IMARR *read(std::vector<std::string> names, int w, int h, int pad) {
    std::vector<char *> argv;
    for (auto &n : names) argv.push_back(n.data());
    return mri_read_resamp_many_files(static_cast<int>(argv.size()), argv.data(), w, h, pad);
  }
  ornu_test::TempDir dir_{"resamp"};
};

TEST_F(ResampledImageFiles, SizeOfTheFirstImageAndPassThrough) {
  // W < 0: the first image's 4x3 is the target, H = 100 is ignored (its
  // sign asks for no padding); the 8x6 slices shrink to every other pixel
  MRI_IMARR *arr = read({raw("f43.raw", 4, 3, 1), raw("f86.raw", 8, 6, 2)}, -1, 100, 0);
  ASSERT_NE(arr, nullptr);
  ASSERT_EQ(arr->num, 3);
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(arr->imarr[i]->nx, 4);
    EXPECT_EQ(arr->imarr[i]->ny, 3);
    EXPECT_EQ(arr->imarr[i]->kind, MRI_float);
  }
  EXPECT_EQ(floats(arr->imarr[0]), want("f43.raw"));  // unchanged
  const std::vector<float> half = want("f86_half.want");
  std::vector<float> got = floats(arr->imarr[1]);
  const std::vector<float> second = floats(arr->imarr[2]);
  got.insert(got.end(), second.begin(), second.end());
  EXPECT_EQ(got, half);
  EXPECT_TRUE(g_sigmas.empty());  // float images are resized unblurred
  mri_imarr_destroy(arr);
}

TEST_F(ResampledImageFiles, AspectKeptAndPadded) {
  // 256x192 into 128x128: blurred (f = 0.5), 128x96, 16 rows of the pad's
  // low byte (300 & 255 = 44) below and above; 64x128 (no shrink, no blur)
  // becomes 64 columns centred between 32 + 32 pad columns
  MRI_IMARR *arr = read({dir_.file("wide.pgm"), dir_.file("tall.pgm"), dir_.file("wide.pgm")}, 128, -128, 300);
  ASSERT_NE(arr, nullptr);
  ASSERT_EQ(arr->num, 3);
  ASSERT_EQ(g_sigmas.size(), 2U);
  EXPECT_NEAR(g_sigmas[0], 0.3456789f / 0.5f, 1e-6);
  EXPECT_EQ(g_blur_kind, MRI_byte);
  const struct {
    int image;
    bool rows;  // padded in y (else in x)
    int lo, hi, value;
  } cases[] = {{0, true, 16, 112, 200}, {1, false, 32, 96, 90}};
  for (const auto &c : cases) {
    MRI_IMAGE *im = arr->imarr[c.image];
    ASSERT_EQ(im->nx, 128);
    ASSERT_EQ(im->ny, 128);
    ASSERT_EQ(im->kind, MRI_byte);
    const uint8_t *p = mri_byte_ptr(im);
    int bad = 0;
    for (int j = 0; j < 128; j++)
      for (int i = 0; i < 128; i++) {
        const int k = c.rows ? j : i;
        bad += p[j * 128 + i] != ((k >= c.lo && k < c.hi) ? c.value : 44);
      }
    EXPECT_EQ(bad, 0) << "image " << c.image;
  }
  mri_imarr_destroy(arr);

  // float values through a fit: 8x4 into 4x4 gives 4x2 (every other pixel)
  // with one zero row below and above
  arr = read({raw("f84.raw", 8, 4, 1)}, 4, -4, 0);
  ASSERT_NE(arr, nullptr);
  ASSERT_EQ(arr->num, 1);
  EXPECT_EQ(floats(arr->imarr[0]), want("f84_fit.want"));
  mri_imarr_destroy(arr);
}

TEST_F(ResampledImageFiles, Failures) {
  // an unreadable file in the list: null, named, nothing kept
  const std::string bad = dir_.file("missing.pgm");
  testing::internal::CaptureStderr();
  EXPECT_EQ(read({dir_.file("small.pgm"), bad, dir_.file("tall.pgm")}, 4, 4, 0), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot read images from file " + bad), std::string::npos);
  EXPECT_EQ(read({}, 4, 4, 0), nullptr);
  // a target side of 0 is refused with a message (it does not end the program)
  testing::internal::CaptureStderr();
  EXPECT_EQ(read({dir_.file("small.pgm")}, 0, 5, 0), nullptr);
  EXPECT_EQ(read({dir_.file("small.pgm")}, 5, 0, 0), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("** ERROR"), std::string::npos);
}

}  // namespace
