// PPM pictures read into RGBA pixels bottom row first: a picture written by
// numpy comes back as numpy turns it over, and hostile headers or short
// data give null with an error naming the file and the problem.
#include "viewer/colour_bar/ppm_pixels.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/oracle.h"

namespace {

TEST(ReadPpm, PictureWrittenByNumpyComesBackBottomRowFirst) {
  ornu_test::TempDir tmp;
  const std::string path = tmp.file("pic.ppm"), want = tmp.file("want.raw");
  // 7 x 5 pixels, with a comment in the header; the expected bytes are the
  // rows turned over with alpha = floor of the mean of R, G and B.
  const auto r = ornu_test::run_python(
      "import sys, numpy as np\n"
      "rng = np.random.default_rng(3)\n"
      "p = rng.integers(0, 256, size=(5, 7, 3), dtype=np.uint8)\n"
      "open(sys.argv[1], 'wb').write(b'P6\\n# made by numpy\\n7 5\\n255\\n' + p.tobytes())\n"
      "a = (p.astype(np.int32).sum(axis=2) // 3).astype(np.uint8)\n"
      "open(sys.argv[2], 'wb').write(np.dstack([p, a])[::-1].tobytes())\n",
      {path, want});
  ASSERT_TRUE(r.ok()) << r.err;
  int w = -1, h = -1;
  unsigned char *px = PLIV_read_ppm(path.c_str(), &w, &h, 1);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(w, 7);
  EXPECT_EQ(h, 5);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(px), 7 * 5 * 4), ornu_test::read_file(want));
  std::free(px);

  // Two pixels, and a smaller maximum value stretched to 0..255.
  const std::string two =
      tmp.write("two.ppm", std::string("P6 2 1 255\n") + std::string("\x1e\x3c\x5a\x00\x00\x03", 6));
  px = PLIV_read_ppm(two.c_str(), &w, &h, 0);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(std::vector<int>(px, px + 8), (std::vector<int>{30, 60, 90, 60, 0, 0, 3, 1}));
  std::free(px);
  const std::string low = tmp.write("low.ppm", std::string("P6 1 1 1\n") + std::string("\x01\x00\x01", 3));
  px = PLIV_read_ppm(low.c_str(), &w, &h, 0);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(std::vector<int>(px, px + 4), (std::vector<int>{255, 0, 255, 170}));
  std::free(px);
  // a sign in the header is a separator: "-2" is read as 2
  const std::string neg =
      tmp.write("neg.ppm", std::string("P6 -2 +1 255\n") + std::string("\x1e\x3c\x5a\x00\x00\x03", 6));
  px = PLIV_read_ppm(neg.c_str(), &w, &h, 0);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 1);
  std::free(px);
}

// Hostile headers and short data are refused: null, no size; with the
// verbose flag the error names the file, without it nothing is said.
TEST(ReadPpm, HostileHeadersAndShortDataAreRefusedNamingTheFileWhenVerbose) {
  ornu_test::TempDir tmp;
  const std::string pixels(64, '\x7f');
  const struct {
    const char *name;
    std::string text;
  } cases[] = {
      {"pgm.ppm", "P5 2 2 255\n" + pixels},
      {"empty.ppm", ""},
      {"zerow.ppm", "P6 0 2 255\n" + pixels},
      {"hugew.ppm", "P6 99999999999 2 255\n" + pixels},
      {"huge.ppm", "P6 2147483647 2147483647 255\n" + pixels},
      {"max0.ppm", "P6 2 2 0\n" + pixels},
      {"max16.ppm", "P6 2 2 65535\n" + pixels},
      {"max70k.ppm", "P6 2 2 70000\n" + pixels},
      {"nomax.ppm", "P6 2 2"},
      {"short.ppm", "P6 4 4 255\n" + std::string(47, 'x')},
      {"nodata.ppm", "P6 3 3 255\n"},
  };
  for (const auto &k : cases) {
    const std::string path = tmp.write(k.name, k.text);
    for (int verbose : {0, 1}) {
      SCOPED_TRACE(std::string(k.name) + (verbose ? ", verbose" : ""));
      int w = -1, h = -1;
      testing::internal::CaptureStderr();
      unsigned char *px = PLIV_read_ppm(path.c_str(), &w, &h, verbose);
      const std::string err = testing::internal::GetCapturedStderr();
      EXPECT_EQ(px, nullptr);
      std::free(px);
      EXPECT_EQ(w, 0);
      EXPECT_EQ(h, 0);
      if (verbose) {
        EXPECT_NE(err.find("Failed to read " + path + "\n"), std::string::npos) << err;
      } else {
        EXPECT_EQ(err, "");
      }
    }
  }
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_read_ppm(tmp.file("missing.ppm").c_str(), nullptr, nullptr, 1), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Failed to read " + tmp.file("missing.ppm")), std::string::npos);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_read_ppm(nullptr, nullptr, nullptr, 1), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("NULL fname"), std::string::npos);
}

}  // namespace
