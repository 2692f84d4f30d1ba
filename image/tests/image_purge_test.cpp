// Purging image pixels to temporary files and bringing them back.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "image/image.h"

namespace {

// Any stat failure counts as absent, and so does a null path, so the tests can pass a path without
// checking it first.
bool exists(const char *path) {
  struct stat st;
  return path != nullptr && stat(path, &st) == 0;
}

// Pixel i holds 0.5 * i - 3, so pixel 0 is -3, pixel 6 is 0 and pixel 7 is 0.5. At the sizes used
// here these values are exact in float, which lets the round trip be compared with ==. The caller
// owns the image and releases it with mri_free.
MRI_IMAGE *ramp_image(int n) {
  MRI_IMAGE *im = mri_new(n, 1, MRI_float);
  float *f = mri_float_ptr(im);
  for (int i = 0; i < n; ++i) f[i] = 0.5f * i - 3.0f;
  return im;
}

TEST(ImagePurge, NullAndEmptyImagesDoNothing) {
  mri_purge(nullptr);
  mri_unpurge(nullptr);
  mri_killpurge(nullptr);
  // This image has its sizes but no pixel array. There is nothing to write, so the purge must
  // neither mark it as purged nor give it a file name.
  MRI_IMAGE *im = mri_new_3D_nodata(4, 4, 1, MRI_short);
  mri_purge(im);
  EXPECT_EQ(im->fondisk, 0);
  EXPECT_EQ(im->fname, nullptr);
  mri_free(im);
}

TEST(ImagePurge, RoundTripThroughFileIsPrivateAndTransparent) {
  MRI_IMAGE *im = ramp_image(1000);
  mri_purge(im);
  ASSERT_EQ(im->fondisk, MRI_PURGED);
  EXPECT_EQ(im->data, nullptr);
  ASSERT_NE(im->fname, nullptr);
  std::string path = im->fname;
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // The mask drops the file type bits. What is left must be read and write for the owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // 1000 floats of 4 bytes each: the file holds the raw pixels with no header.
  EXPECT_EQ(st.st_size, 4000);

  // Name: <tempdir>/TIM_<suffix><19 characters of an identifier code>.
  std::string base = path.substr(path.rfind('/') + 1);
  // A reverse search limited to position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(base.rfind("TIM_", 0), 0u);
  EXPECT_EQ(base.substr(4, 3), std::string(mri_purge_suffix()));
  EXPECT_EQ(path.substr(0, path.rfind('/')), std::string(mri_temp_directory()));

  const float *f = mri_float_ptr(im);  // restores transparently
  ASSERT_NE(f, nullptr);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(f[i], 0.5f * i - 3.0f);
  // After a restore fname is still set, so a path alone does not mean purged; fondisk is what
  // tells the two states apart.
  EXPECT_EQ(im->fondisk, 0);
  EXPECT_FALSE(exists(path.c_str()));
  EXPECT_STREQ(im->fname, path.c_str());  // the old path is kept
  mri_free(im);
}

TEST(ImagePurge, PurgingTwiceUsesANewFile) {
  MRI_IMAGE *im = ramp_image(10);
  mri_purge(im);
  // The path is copied because the second purge gives the image a new fname.
  std::string first = im->fname;
  mri_purge(im);  // restores, then writes a new file
  std::string second = im->fname;
  EXPECT_NE(first, second);
  EXPECT_FALSE(exists(first.c_str()));
  EXPECT_TRUE(exists(second.c_str()));
  std::string b1 = first.substr(first.rfind('/') + 1), b2 = second.substr(second.rfind('/') + 1);
  // The first seven characters are "TIM_" and the three-character suffix, which both purges share.
  // Only the identifier code after them differs.
  EXPECT_EQ(b1.substr(0, 7), b2.substr(0, 7));
  mri_free(im);  // deletes the purge file without reading it
  EXPECT_FALSE(exists(second.c_str()));
}

TEST(ImagePurge, KillpurgeAndClearDiscardTheFile) {
  MRI_IMAGE *im = ramp_image(10);
  mri_purge(im);
  std::string path = im->fname;
  // Unlike mri_unpurge, this drops the file without reading it back, so the pixels are lost. A
  // later mri_data_pointer then returns null, with neither an array nor a file to draw on.
  mri_killpurge(im);
  EXPECT_EQ(im->fondisk, 0);
  EXPECT_FALSE(exists(path.c_str()));
  EXPECT_EQ(mri_data_pointer(im), nullptr);
  mri_free(im);

  im = ramp_image(10);
  mri_purge(im);
  path = im->fname;
  // Clearing a purged image must also remove its file, or the file would stay behind with no image
  // to restore it. The fname text survives, as it does after a restore.
  mri_clear_data(im);
  EXPECT_EQ(im->data, nullptr);
  EXPECT_EQ(im->fondisk, 0);
  EXPECT_STREQ(im->fname, path.c_str());
  EXPECT_FALSE(exists(path.c_str()));
  mri_free(im);
}

TEST(ImagePurge, UnpurgeWithPixelsPresentChangesNothing) {
  MRI_IMAGE *im = ramp_image(4);
  mri_purge(im);
  std::string path = im->fname;
  // The array comes from calloc because the image takes it over and mri_free releases it.
  auto *arr = static_cast<float *>(calloc(4, sizeof(float)));
  // The image is now marked purged and has pixels at the same time. A restore here would replace
  // the caller's array with the file contents, so mri_unpurge must leave both alone.
  mri_set_data_pointer(arr, im);
  mri_unpurge(im);
  EXPECT_EQ(im->fondisk, MRI_PURGED);
  EXPECT_TRUE(exists(path.c_str()));
  mri_free(im);  // kills the file, frees the array
  EXPECT_FALSE(exists(path.c_str()));
}

// A restore that cannot read every byte must not lose or zero-fill data:
// the image stays purged and its file stays on disk.
TEST(ImagePurge, FailedRestoreKeepsFileAndReportsError) {
  MRI_IMAGE *im = ramp_image(100);
  mri_purge(im);
  std::string path = im->fname;
  // 100 floats take 400 bytes. Cutting the file to 40 leaves 10 pixels, so the file still opens
  // but the read comes up short.
  ASSERT_EQ(truncate(path.c_str(), 40), 0);
  // Capture must start before mri_data_pointer, since that call triggers the restore and its
  // message.
  testing::internal::CaptureStderr();
  EXPECT_EQ(mri_data_pointer(im), nullptr);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("mri_unpurge: Can't read 400 bytes from " + path), std::string::npos) << err;
  EXPECT_EQ(im->fondisk, MRI_PURGED);
  EXPECT_TRUE(exists(path.c_str()));
  mri_free(im);
  EXPECT_FALSE(exists(path.c_str()));

  im = ramp_image(4);
  mri_purge(im);
  path = im->fname;
  // Here the file is gone altogether, so the restore fails at the open and not at the read. The
  // image still stays marked purged, and mri_free must cope with a missing file.
  ASSERT_EQ(std::remove(path.c_str()), 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(mri_data_pointer(im), nullptr);
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("mri_unpurge: Can't open file " + path), std::string::npos) << err;
  EXPECT_EQ(im->fondisk, MRI_PURGED);
  mri_free(im);
}

TEST(ImagePurge, UniqueTempPath) {
  // The result is a heap string that the caller frees. Only a name is made: no file exists at that
  // path afterwards.
  char *p = mri_unique_temp_path("abc");
  std::string dir = mri_temp_directory();
  std::string s = p;
  free(p);
  std::string expect_prefix = dir + (dir.back() == '/' ? "" : "/") + "abc_";
  EXPECT_EQ(s.rfind(expect_prefix, 0), 0u) << s;
  EXPECT_EQ(s.find("//"), std::string::npos);
  EXPECT_FALSE(exists(s.c_str()));
  p = mri_unique_temp_path(nullptr);
  s = p;
  free(p);
  // With a null prefix the base name is just the identifier code. For a directory "/tmp", base is
  // 5; in "/tmp/ABC_" plus 22 characters the underscore is at 8, so us is 3 and the tail is 31 - 5
  // - 3 - 1 = 22.
  const size_t base = dir.size() + (dir.back() == '/' ? 0 : 1);
  // The search starts at base so that an underscore in the directory name is not taken for the one
  // in the code.
  const size_t us = s.find('_', base) - base;  // identifier code: 1-3 prefix letters, "_", 22 more
  EXPECT_GE(us, 1u);
  EXPECT_LE(us, 3u);
  EXPECT_EQ(s.size() - base - us - 1, 22u) << s;
}

using ImagePurgeDeathTest = ::testing::Test;

// Runs in a child: purge files left at exit are removed with a notice.
TEST_F(ImagePurgeDeathTest, LeftoverFilesRemovedAtExit) {
  // Both images are left purged on purpose, so the cleanup run by std::exit has two files to
  // remove. The pattern wants one removal line for each, and the exit code must stay 0.
  EXPECT_EXIT(
      {
        MRI_IMAGE *a = ramp_image(8);
        MRI_IMAGE *b = ramp_image(8);
        mri_purge(a);
        mri_purge(b);
        std::string pa = a->fname;
        std::exit(0);
      },
      ::testing::ExitedWithCode(0),
      "temp files: if program crashes, do /bin/rm -f .*/TIM_...\\*(.|\n)*"
      "removing temporary image file .*TIM_(.|\n)*removing temporary image file .*TIM_(.|\n)*"
      "-usetemp: Check .*/ for other TIM_...\\* files");
}

TEST_F(ImagePurgeDeathTest, NothingPrintedWhenAllRestored) {
  // END is printed after the image is freed and just before exit. As the pattern ties END to the
  // end of stderr, any cleanup notice at exit would break the match.
  EXPECT_EXIT(
      {
        MRI_IMAGE *a = ramp_image(8);
        mri_purge(a);
        mri_unpurge(a);
        mri_free(a);
        std::fprintf(stderr, "END\n");
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "END\n$");
}

TEST_F(ImagePurgeDeathTest, TmpdirThatIsAFileFallsBack) {
  // TEMPDIR is unset so that it cannot supply a directory in place of the unusable TMPDIR. The
  // lookup runs while the file still exists, and a wrong answer becomes exit code 3. The
  // environment changes stay in the child.
  EXPECT_EXIT(
      {
        char tmpl[] = "/tmp/imgpurge_XXXXXX";
        int fd = mkstemp(tmpl);
        close(fd);
        setenv("TMPDIR", tmpl, 1);
        unsetenv("TEMPDIR");
        const char *d = mri_temp_directory();
        std::remove(tmpl);
        std::exit(std::strcmp(d, "/tmp") == 0 ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(ImagePurgeDeathTest, SuffixMadeSilentlyIsNotAnnounced) {
  // Asking for the suffix before the first purge must suppress the announcement. The pattern
  // covers stderr from start to end, so any text besides SAME fails, and SAME shows that the purge
  // used the suffix already handed out.
  EXPECT_EXIT(
      {
        const char *s = mri_purge_suffix();
        MRI_IMAGE *a = ramp_image(8);
        mri_purge(a);
        std::string base = std::string(a->fname).substr(std::string(a->fname).rfind('/') + 1);
        mri_free(a);
        std::fprintf(stderr, "%s\n", base.substr(4, 3) == s ? "SAME" : "DIFF");
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "^SAME\n$");
}

}  // namespace
