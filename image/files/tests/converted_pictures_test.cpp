// Pictures read through converter programs and movies through the frame
// decoder. The converters here are small scripts the tests write, found on
// a PATH that the test sets before the first lookup; they record the
// arguments they were given.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "image/image.h"
#include "tests/support/env_guard.h"
#include "tests/support/oracle.h"

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

namespace {

using ornu_test::read_file;
using ornu_test::run_python;
using ornu_test::TempDir;

void put_script(const TempDir &dir, const std::string &name, const std::string &text) {
  const std::string path = dir.write(name, text);
  ASSERT_EQ(chmod(path.c_str(), 0755), 0);
}

// Declared before the test's EnvGuard: once PATH is back, later tests look
// their programs up on it again.
struct LookupsAfresh {
  ~LookupsAfresh() { mri_forget_converters(); }
};

// Only the test's own programs are found, whatever the machine has
// installed; converters and decoder are looked up afresh on that path.
void use_path(EnvGuard &env, const TempDir &dir) {
  const std::string path = dir.path() + "/bin";
  // PNM files go through cat: the system's own, whatever else is there.
  symlink("/bin/cat", (path + "/cat").c_str());
  env.set("PATH", path.c_str());
  mri_forget_converters();
}

std::vector<std::string> entries(const std::string &d) {
  std::vector<std::string> out;
  if (DIR *dd = opendir(d.c_str())) {
    while (dirent *e = readdir(dd))
      if (e->d_name[0] != '.') out.push_back(e->d_name);
    closedir(dd);
  }
  return out;
}

TEST(ConvertedPictures, FilterGetsTheNameLiterallyAndGreyLevelsAreRescaled) {
  TempDir dir;
  ASSERT_EQ(mkdir(dir.file("bin").c_str(), 0755), 0);
  const std::string log = dir.file("args.log");
  put_script(
      dir, "bin/djpeg",
      "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + log +
          "'\nprintf 'P5\\n# made by the test\\n4 2\\n15\\n'\nprintf '\\017\\001\\000\\007\\017\\017\\001\\000'\n");
  LookupsAfresh afresh;
  EnvGuard env;
  use_path(env, dir);
  // Blanks, a ';' and a quote in the name reach the program as one argument.
  const std::string name = dir.write("my pic; rm -rf x'.jpg", "not really a jpeg");
  MRI_IMAGE *im = mri_read_stuff(name.c_str());
  ASSERT_NE(im, nullptr);
  EXPECT_EQ(read_file(log), name + "\n");
  EXPECT_EQ(im->kind, MRI_byte);
  EXPECT_EQ(im->nx, 4);
  EXPECT_EQ(im->ny, 2);
  EXPECT_EQ(std::string(im->name), name);
  // maximum 15: 15 -> 255, 1 -> 17, 7 -> 119
  const std::vector<int> want = {255, 17, 0, 119, 255, 255, 17, 0};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(mri_byte_ptr(im)[i], want[i]) << i;
  mri_free(im);

  // A picture that ends early is refused, not filled with black.
  put_script(dir, "bin/djpeg",
             "#!/bin/sh\nprintf 'P5\\n4 4\\n15\\n'\nprintf '\\017\\001\\000\\007\\017\\017\\001\\000\\001\\002'\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(mri_read_stuff(name.c_str()), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("ends after 10 of its 16 bytes"), std::string::npos);
}

TEST(ConvertedPictures, BitmapsCommentsAndRefusals) {
  TempDir dir;
  ASSERT_EQ(mkdir(dir.file("bin").c_str(), 0755), 0);
  LookupsAfresh afresh;
  EnvGuard env;
  use_path(env, dir);
  const std::string pbm = dir.file("b.pbm"), big = dir.file("big.pgm"), thin = dir.file("thin.ppm"),
                    rgb = dir.file("c.ppm");
  ASSERT_TRUE(run_python(R"PY(
import sys
pbm, big, thin, rgb = sys.argv[1:5]
open(pbm, 'wb').write(b'P4\n#c\n10 2\n' + bytes([0xC0, 0x40, 0xFF, 0xFF]) + b'\0' * 8)
open(big, 'wb').write(b'P5\n2 2\n65535\n' + bytes(8) + bytes(8))
open(thin, 'wb').write(b'P6\n1 4\n255\n' + bytes(12) + bytes(8))
open(rgb, 'wb').write(b'P6 # colour\n2 2 255\n' + bytes(range(10, 22)))
)PY",
                         {pbm, big, thin, rgb})
                  .ok());
  MRI_IMAGE *b = mri_read_stuff(pbm.c_str());
  ASSERT_NE(b, nullptr);
  const std::vector<int> row0 = {1, 1, 0, 0, 0, 0, 0, 0, 0, 1};
  for (int x = 0; x < 10; ++x) EXPECT_EQ(mri_byte_ptr(b)[x], row0[x]) << x;
  for (int x = 0; x < 10; ++x) EXPECT_EQ(mri_byte_ptr(b)[10 + x], 1) << x;
  mri_free(b);
  MRI_IMAGE *c = mri_read_stuff(rgb.c_str());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->kind, MRI_rgb);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(mri_rgb_bytes(c)[i], 10 + i);
  mri_free(c);

  EXPECT_EQ(mri_read_stuff(big.c_str()), nullptr);   // 16-bit samples
  EXPECT_EQ(mri_read_stuff(thin.c_str()), nullptr);  // 1 pixel wide
  EXPECT_EQ(mri_read_stuff(".jpg"), nullptr);        // too short a name
  EXPECT_EQ(mri_read_stuff(dir.file("x.Jpg").c_str()), nullptr);
  EXPECT_EQ(mri_read_stuff(dir.file("x.xyz").c_str()), nullptr);
  testing::internal::CaptureStderr();
  EXPECT_EQ(mri_read_stuff(dir.write("x.gif", "GIF89a").c_str()), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("program giftopnm not found"), std::string::npos);
}

// A frame decoder honouring the "-prefix P [-count] movie" contract: the
// movie's first line gives the frame count.
const char *kDecoder = R"PY(#!/usr/bin/python3
import sys
a = sys.argv[1:]
prefix = a[a.index('-prefix') + 1]
movie = a[-1]
n = int(open(movie).readline())
if '-count' in a:
    open(prefix + 'COUNT', 'w').write('%d\n' % n)
else:
    for i in range(n):
        cut = 17 if i == 1 and 'short' in open(movie).read() else 18
        open('%s%06d.ppm' % (prefix, i), 'wb').write(b'P6\n3 2\n255\n' + bytes([10 * i + k for k in range(cut)]))
if 'stop' in open(movie).read():
    sys.exit(3)
)PY";

class MovieFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.ok());
    ASSERT_EQ(mkdir(dir_.file("bin").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dir_.file("tmp").c_str(), 0700), 0);
    put_script(dir_, "bin/mpegtoppm", kDecoder);
    env_.set("TMPDIR", dir_.file("tmp").c_str());
    env_.set("ORNU_MPEG_GRAYIZE", nullptr);
    use_path(env_, dir_);
  }
  LookupsAfresh afresh_;
  EnvGuard env_;
  TempDir dir_;
};

TEST_F(MovieFrames, FramesInOrderAndNothingLeftBehind) {
  const std::string movie = dir_.write("a movie;x.mpg", "5\n");
  EXPECT_EQ(mri_imcount_mpeg(movie.c_str()), 5);
  MRI_IMARR *arr = mri_read_mpeg(movie.c_str());
  ASSERT_NE(arr, nullptr);
  ASSERT_EQ(arr->num, 5);
  for (int i = 0; i < 5; ++i) {
    MRI_IMAGE *im = arr->imarr[i];
    EXPECT_EQ(im->kind, MRI_rgb);
    EXPECT_EQ(im->nx, 3);
    EXPECT_EQ(im->ny, 2);
    EXPECT_EQ(mri_rgb_bytes(im)[17], 10 * i + 17);
  }
  // each frame is named by its frame file
  const std::string first = arr->imarr[0]->name;
  EXPECT_EQ(first.substr(first.size() - 10), "000000.ppm") << first;
  mri_imarr_destroy(arr);
  EXPECT_TRUE(entries(dir_.file("tmp")).empty());
}

TEST_F(MovieFrames, GreyFramesEmptyMoviesAndAMissingDecoder) {
  setenv("ORNU_MPEG_GRAYIZE", "yes", 1);
  const std::string movie = dir_.write("m.mpg", "2\n");
  MRI_IMARR *arr = mri_read_mpeg(movie.c_str());
  ASSERT_NE(arr, nullptr);
  ASSERT_EQ(arr->num, 2);
  EXPECT_EQ(arr->imarr[1]->kind, MRI_byte);
  mri_imarr_destroy(arr);
  // A decoder that stops with an error after two frames: both are read, its status is not looked at.
  testing::internal::CaptureStderr();
  arr = mri_read_mpeg(dir_.write("s.mpg", "2\nstop\n").c_str());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_NE(arr, nullptr);
  EXPECT_EQ(arr->num, 2);
  mri_imarr_destroy(arr);
  // A short frame ends the movie there.
  testing::internal::CaptureStderr();
  arr = mri_read_mpeg(dir_.write("c.mpg", "3\nshort\n").c_str());
  testing::internal::GetCapturedStderr();
  ASSERT_NE(arr, nullptr);
  EXPECT_EQ(arr->num, 1);
  mri_imarr_destroy(arr);
  const std::string empty = dir_.write("e.mpg", "");
  EXPECT_EQ(mri_read_mpeg(empty.c_str()), nullptr);
  EXPECT_EQ(mri_imcount_mpeg(empty.c_str()), 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(mri_read_mpeg(dir_.write("z.mpg", "0\n").c_str()), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // nothing decoded: the null result alone
  EXPECT_TRUE(entries(dir_.file("tmp")).empty());
}

TEST(MovieDecoder, MissingProgramIsNamed) {
  TempDir dir;
  ASSERT_EQ(mkdir(dir.file("bin").c_str(), 0755), 0);
  LookupsAfresh afresh;
  EnvGuard env;
  use_path(env, dir);
  const std::string movie = dir.write("m.mpg", "2\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(mri_read_mpeg(movie.c_str()), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("program mpegtoppm not found"), std::string::npos);
}

}  // namespace
