// ANALYZE 7.5 pairs written by nibabel: values, byte order, spacings,
// names, scale factor, orientation hint and the refusals of bad pairs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "image/image.h"
#include "tests/support/oracle.h"

namespace {

// Fixture for readers of header and pixel file pairs. One Python script writes the pairs into a
// directory shared by the whole suite, next to .raw files holding the expected pixel bytes. Tests
// open a pair by its .hdr name and compare the images with the .raw bytes. The directory outlives
// each test, so a pair derived by one test needs a name that does not clash with a script-made
// one. Two environment variables change how pixels are read, so they are cleared around each test.
class Analyze : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new ornu_test::TempDir("analyze");
    // The && keeps the script from running when the directory could not be made. Either failure
    // leaves made_ false, which SetUp turns into a failure of each test.
    made_ = dir_->ok() && ornu_test::run_python_file(std::string(ORNU_SOURCE_ROOT) + "/image/tests/analyze_fixtures.py",
                                                     {dir_->path()})
                              .ok();
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  void SetUp() override {
    // A fatal failure in SetUp makes googletest skip the test body, so no test runs on absent
    // fixtures.
    ASSERT_TRUE(made_);
    unsetenv("ORNU_ANALYZE_SCALE");
    unsetenv("ORNU_ANALYZE_FLOATIZE");
  }
  void TearDown() override {
    // TearDown runs even when an ASSERT leaves the body early, so a variable set halfway through a
    // test does not reach the next one.
    unsetenv("ORNU_ANALYZE_SCALE");
    unsetenv("ORNU_ANALYZE_FLOATIZE");
  }
  static std::string path(const std::string &name) { return dir_->file(name); }
  static std::string raw(const std::string &name) { return ornu_test::read_file(path(name)); }
  // Concatenated pixel bytes of every image of the array.
  static std::string all_bytes(MRI_IMARR *arr) {
    // Nothing is put between images, so slices and whole volumes of the same data give the same
    // string, and either can be compared with one .raw file.
    std::string s;
    for (int i = 0; i < arr->num; ++i) {
      MRI_IMAGE *im = arr->imarr[i];
      s.append(static_cast<const char *>(mri_data_pointer(im)), static_cast<size_t>(im->nvox * im->pixel_size));
    }
    return s;
  }
  // Copies a header file with 16-bit fields changed (byte offset, value in
  // this machine's order).
  static std::string patched(const std::string &from, const std::string &to, std::vector<std::pair<int, int16_t>> edits,
                             size_t keep = 348) {
    // Cutting comes before editing, so each edited offset plus its two bytes must lie within keep.
    // The call that keeps 200 bytes passes no edits.
    std::string h = raw(from).substr(0, keep);
    for (auto [at, v] : edits) memcpy(&h[static_cast<size_t>(at)], &v, 2);
    const std::string out = dir_->write(to, h);
    // Both names must end in a three-letter extension, which is replaced by "img". Copying the
    // pixels along keeps a refusal from being caused by a missing pixel file.
    const std::string img = raw(from.substr(0, from.size() - 3) + "img");
    dir_->write(to.substr(0, to.size() - 3) + "img", img);
    return out;
  }
  static ornu_test::TempDir *dir_;
  static bool made_;
};
ornu_test::TempDir *Analyze::dir_ = nullptr;
bool Analyze::made_ = false;

TEST_F(Analyze, EveryDatumKindInBothByteOrders) {
  const struct {
    const char *name;
    int kind;
  } kinds[] = {{"u1", MRI_byte},  {"i2", MRI_short},  {"i4", MRI_int},
               {"f4", MRI_float}, {"f8", MRI_double}, {"c8", MRI_complex}};
  for (const auto &k : kinds) {
    // One .raw file serves both byte orders, so the big-endian pair must come out with its bytes
    // already swapped to the machine's order.
    const std::string want = raw(std::string(k.name) + ".raw");
    for (const char *end : {"le", "be"}) {
      const std::string h = path(std::string(k.name) + end + ".hdr");
      MRI_IMARR *arr = mri_read_analyze75(h.c_str());
      ASSERT_NE(arr, nullptr) << h;
      ASSERT_EQ(arr->num, 3) << h;
      MRI_IMAGE *im = arr->imarr[0];
      EXPECT_EQ(im->kind, k.kind) << h;
      EXPECT_EQ(im->nx, 5);
      EXPECT_EQ(im->ny, 4);
      EXPECT_FLOAT_EQ(im->dx, 2.0f);
      EXPECT_FLOAT_EQ(im->dy, 3.0f);
      EXPECT_FLOAT_EQ(im->dz, 4.0f);
      // Expecting 1 for "be" and 0 for "le" presumes a little-endian machine.
      EXPECT_EQ(im->was_swapped, end[0] == 'b' ? 1 : 0) << h;
      // The suffix counts from zero and follows the pixel file's name, not the header's: the third
      // image ends in ".img#2".
      EXPECT_EQ(std::string(arr->imarr[2]->name), path(std::string(k.name) + end + ".img#2"));
      EXPECT_EQ(all_bytes(arr), want) << h;
      mri_imarr_destroy(arr);
    }
  }
  // The 3-D reader refuses double data and reads the others as one volume.
  testing::internal::CaptureStderr();
  EXPECT_EQ(mri_read3D_analyze75(path("f8be.hdr").c_str()), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Unknown ANALYZE datatype=64 (double)"), std::string::npos);
  MRI_IMARR *vol = mri_read3D_analyze75(path("c8be.hdr").c_str());
  ASSERT_NE(vol, nullptr);
  ASSERT_EQ(vol->num, 1);
  EXPECT_EQ(vol->imarr[0]->nz, 3);
  EXPECT_EQ(all_bytes(vol), raw("c8.raw"));
  mri_imarr_destroy(vol);

  MRI_IMARR *rgb = mri_read_analyze75(path("rgb.hdr").c_str());
  ASSERT_NE(rgb, nullptr);
  EXPECT_EQ(rgb->imarr[0]->kind, MRI_rgb);
  EXPECT_EQ(all_bytes(rgb), raw("rgb.raw"));
  mri_imarr_destroy(rgb);
}

TEST_F(Analyze, FourDimensionsAndTheDispatcher) {
  const std::string want = raw("four.raw");
  MRI_IMARR *sl = mri_read_file(path("four.hdr").c_str());
  ASSERT_NE(sl, nullptr);
  // Five slices in each of three volumes give 15 images, so the last is #14. The 3-D reader
  // returns the same bytes as 3 images with nz 5.
  ASSERT_EQ(sl->num, 15);
  EXPECT_EQ(std::string(sl->imarr[14]->name), path("four.img#14"));
  EXPECT_EQ(all_bytes(sl), want);
  mri_imarr_destroy(sl);
  EXPECT_EQ(mri_imcount(path("four.hdr").c_str()), 15);

  MRI_IMARR *vols = mri_read3D_analyze75(path("four.hdr").c_str());
  ASSERT_NE(vols, nullptr);
  ASSERT_EQ(vols->num, 3);
  EXPECT_EQ(vols->imarr[0]->nz, 5);
  EXPECT_FLOAT_EQ(vols->imarr[0]->dt, 2.5f);
  EXPECT_FLOAT_EQ(vols->imarr[0]->dz, 3.0f);
  EXPECT_EQ(std::string(vols->imarr[1]->name), path("four.img#1"));
  EXPECT_EQ(all_bytes(vols), want);
  mri_imarr_destroy(vols);

  // dim[0] = 2: one slice under the plain pixel name, dim[3] ignored.
  const std::string two = patched("four.hdr", "two.hdr", {{40, static_cast<int16_t>(0x0200)}});
  // The edit 0x0200 is stored on a little-endian machine as bytes 00 02, which a big-endian header
  // reads as 2.
  MRI_IMARR *one = mri_read_analyze75(two.c_str());
  ASSERT_NE(one, nullptr);
  ASSERT_EQ(one->num, 1);
  EXPECT_EQ(std::string(one->imarr[0]->name), path("two.img"));
  EXPECT_EQ(all_bytes(one), want.substr(0, 128));
  mri_imarr_destroy(one);

  // Only a name ending exactly in "hdr" is a header: upper and mixed case are not.
  dir_->write("UP.HDR", raw("i2le.hdr"));
  // The pixel file is supplied too, so the refusal comes from the header's name and not from a
  // missing partner.
  dir_->write("UP.IMG", raw("i2le.img"));
  EXPECT_EQ(mri_read_analyze75(path("UP.HDR").c_str()), nullptr);
  dir_->write("mix.Hdr", raw("i2le.hdr"));
  EXPECT_EQ(mri_read_analyze75(path("mix.Hdr").c_str()), nullptr);
  EXPECT_EQ(mri_read_analyze75("a.hdr"), nullptr);  // four characters
}

TEST_F(Analyze, ScaleFactorFloatizingAndOrientationHint) {
  const std::string rawv = raw("spm.raw");
  std::vector<int16_t> v(rawv.size() / 2);
  memcpy(v.data(), rawv.data(), rawv.size());

  // The hint is a global that a read may leave untouched. Clearing it first proves that this read
  // set it.
  memset(MRILIB_orients, 0, sizeof(MRILIB_orients));
  MRI_IMARR *arr = mri_read_analyze75(path("spm_in.hdr").c_str());  // factor 2, big-endian
  ASSERT_NE(arr, nullptr);
  EXPECT_STREQ(MRILIB_orients, "LRPAIS");
  ASSERT_EQ(arr->num, 20);
  MRI_IMAGE *im = arr->imarr[7];
  ASSERT_EQ(im->kind, MRI_float);
  EXPECT_EQ(im->was_swapped, 1);
  const float *f = MRI_FLOAT_PTR(im);
  // Each slice has 4096 values, so slice 7 starts at 7 * 4096 = 28672 in the flat array.
  for (int i = 0; i < 4096; ++i) ASSERT_EQ(f[i], 2.0f * v[7 * 4096 + i]) << i;
  mri_imarr_destroy(arr);

  // Origins outside the grid leave the hint alone; factor 1 and negative
  // factors mean no scaling.
  for (const char *tag : {"spm_x0.hdr", "spm_z20.hdr"}) {
    // Seven bytes are the six letters and the terminating null. This order differs from the one
    // set above, so an unwanted update would show.
    memcpy(MRILIB_orients, "RLAPSI", 7);
    arr = mri_read_analyze75(path(tag).c_str());
    ASSERT_NE(arr, nullptr);
    EXPECT_STREQ(MRILIB_orients, "RLAPSI") << tag;
    EXPECT_EQ(arr->imarr[0]->kind, MRI_short) << tag;
    mri_imarr_destroy(arr);
  }

  // A tiny factor warns and still scales.
  testing::internal::CaptureStderr();
  arr = mri_read_analyze75(path("spm_tiny.hdr").c_str());
  EXPECT_NE(testing::internal::GetCapturedStderr().find("has scale factor (funused1) set to"), std::string::npos);
  ASSERT_NE(arr, nullptr);
  EXPECT_FLOAT_EQ(MRI_FLOAT_PTR(arr->imarr[0])[5], 1e-7f * v[5]);
  mri_imarr_destroy(arr);

  setenv("ORNU_ANALYZE_SCALE", "NO", 1);
  arr = mri_read_analyze75(path("spm_in.hdr").c_str());
  ASSERT_NE(arr, nullptr);
  EXPECT_EQ(arr->imarr[0]->kind, MRI_short);
  EXPECT_EQ(MRI_SHORT_PTR(arr->imarr[0])[9], v[9]);
  mri_imarr_destroy(arr);
  // Cleared here so the floatizing checks below run with this variable unset.
  unsetenv("ORNU_ANALYZE_SCALE");

  setenv("ORNU_ANALYZE_FLOATIZE", "YES", 1);
  arr = mri_read_analyze75(path("i4le.hdr").c_str());
  ASSERT_NE(arr, nullptr);
  EXPECT_EQ(arr->imarr[0]->kind, MRI_float);
  const std::string i4 = raw("i4.raw");
  int32_t first;
  memcpy(&first, i4.data(), 4);
  // Exact comparison works because both sides are the same integer converted to float.
  EXPECT_EQ(MRI_FLOAT_PTR(arr->imarr[0])[0], static_cast<float>(first));
  mri_imarr_destroy(arr);
  arr = mri_read_analyze75(path("c8le.hdr").c_str());  // no effect on complex
  ASSERT_NE(arr, nullptr);
  EXPECT_EQ(arr->imarr[0]->kind, MRI_complex);
  mri_imarr_destroy(arr);
}

TEST_F(Analyze, BadPairsAreRefusedWithTheFileNamed) {
  // A pixel file one byte short.
  dir_->write("short.hdr", raw("i2le.hdr"));
  // The full file is 5 * 4 * 3 shorts, 120 bytes, so 119 is the longest length that must fail.
  dir_->write("short.img", raw("i2le.img").substr(0, 119));
  // A header shorter than 348 bytes.
  patched("i2le.hdr", "cut.hdr", {}, 200);
  // Datatypes 1 and 99; a missing pixel file.
  patched("i2le.hdr", "bin.hdr", {{70, 1}});
  patched("i2le.hdr", "odd.hdr", {{70, 99}});
  dir_->write("lone.hdr", raw("i2le.hdr"));
  // Lengths whose product overflows 64-bit byte counts.
  patched("i4le.hdr", "huge.hdr", {{40, 4}, {42, 32767}, {44, 32767}, {46, 32767}, {48, 32767}});
  const struct {
    const char *name;
    const char *msg;
  } cases[] = {
      {"short.hdr", "is 119 bytes long but must be at least 120 bytes long"},
      {"bin.hdr", "Unknown ANALYZE datatype=1 (binary)"},
      {"odd.hdr", "Unknown ANALYZE datatype=99 (unknown)"},
      {"lone.hdr", "Can't find ANALYZE file"},
      {"huge.hdr", "bytes long but must be at least"},
      {"gone.hdr", "mri_read_analyze75: couldn't open file"},
  };
  for (const auto &c : cases) {
    testing::internal::CaptureStderr();
    MRI_IMARR *arr = mri_read_analyze75(path(c.name).c_str());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(arr, nullptr) << c.name;
    if (arr != nullptr) mri_imarr_destroy(arr);
    EXPECT_NE(err.find(c.msg), std::string::npos) << c.name << ": " << err;
    // Dropping ".hdr" leaves a stem common to both files, so a message naming either one passes.
    const std::string stem = path(c.name).substr(0, path(c.name).size() - 4);  // header or pixel file
    EXPECT_NE(err.find(stem), std::string::npos) << err;
  }
  // A header shorter than 348 bytes is refused silently.
  testing::internal::CaptureStderr();
  EXPECT_EQ(mri_read_analyze75(path("cut.hdr").c_str()), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // Zero, negative and one-pixel lengths: silently not an image here; the
  // dispatcher then reports the file as not recognised.
  for (int16_t nx : {0, -64, 1}) {
    // Offset 42 is dim[1], the x length. Each pass rewrites the same pair, so it must be read
    // before the next pass.
    const std::string h = patched("i2le.hdr", "neg.hdr", {{42, nx}});
    EXPECT_EQ(mri_read_analyze75(h.c_str()), nullptr);
    testing::internal::CaptureStderr();
    MRI_IMARR *arr = mri_read_file(h.c_str());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(arr, nullptr);
    if (arr != nullptr) mri_imarr_destroy(arr);
    EXPECT_NE(err.find("do not recognize image file " + h), std::string::npos) << err;
  }
  patched("i2le.hdr", "dimz.hdr", {{40, 0}});
  EXPECT_EQ(mri_read_analyze75(path("dimz.hdr").c_str()), nullptr);
}

}  // namespace
