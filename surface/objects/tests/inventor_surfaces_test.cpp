// Coordinates and triangles scanned from OpenInventor text files: the
// normal layout, numbers against brackets, odd value counts, missing
// sequences and unreadable files.
#include "surface/objects/inventor_surfaces.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/oracle.h"

namespace {

// Writes short Inventor texts to a temporary folder, runs the coordinate and triangle extractors
// on them, and checks the array, the count and the message on stderr. Both tests walk a table of
// cases and share this well-formed text, in which the last coordinate touches the closing bracket
// and each triangle ends in -1. The arrays handed back belong to the caller, so the tests release
// them with free.
const char kGood[] =
    "#Inventor V2.1 ascii\nSeparator {\n  Coordinate3 {\n    point [\n"
    "      0 0 0,\n      1 0 0,\n      0 1 0,\n      1.5 -2 3e1 ]\n  }\n"
    "  IndexedFaceSet {\n    coordIndex [\n      0, 1, 2, -1,\n      1, 3, 2, -1\n    ]\n  }\n}\n";

struct XyzCase {
  const char *what;
  std::string text;
  std::vector<float> want;  // empty: no coordinates
  // Searched for as a substring of stderr. An empty string is found in any text, so such a row
  // demands no message.
  const char *message;
  bool null_result = false;  // the read fails and gives no array
};

TEST(InventorSurfaces, Coordinates) {
  // Far longer than an ordinary word, to show that the scan gets past it and still finds the start
  // sequence.
  const std::string long_word(100000, 'x');
  const XyzCase cases[] = {
      {"the usual layout, last number against the bracket", kGood, {0, 0, 0, 1, 0, 0, 0, 1, 0, 1.5f, -2, 30}, ""},
      {"seven numbers", "Coordinate3 { point [ 1 2 3 4 5 6 7 ] }", {1, 2, 3, 4, 5, 6}, "not multiple of 3"},
      {"pointSize matches point", "Coordinate3 { pointSize [ 1 2 3 ]", {1, 2, 3}, ""},
      {"a very long word before the list", long_word + " Coordinate3 { point [ 4 5 6 ]", {4, 5, 6}, ""},
      {"number against the opening bracket", "Coordinate3 { point [0 0 0 ]", {}, "Must have a space character", true},
      {"no start sequence", "Separator { }", {}, "Could not find specified starting sequence", false},
      {"no end word", "Coordinate3 { point [ 1 2 3", {}, "Could not find specified ending sequence", false},
  };
  ornu_test::TempDir dir("inventor");
  for (const XyzCase &c : cases) {
    const std::string path = dir.write("s.iv", c.text);
    // No count can be -5, so a reader that leaves n untouched on failure is caught by the check
    // for 0.
    int n = -5;
    testing::internal::CaptureStderr();
    float *xyz = PLIV_IV_XYZextract(path.c_str(), &n, 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(c.message), std::string::npos) << c.what << ": " << err;
    if (c.want.empty()) {
      // A missing sequence gives an empty array and 0 nodes.
      EXPECT_EQ(xyz == nullptr, c.null_result) << c.what;
      EXPECT_EQ(n, 0) << c.what;
      EXPECT_NE(err.find(path), std::string::npos) << c.what << ": the message names the file";
      // Also reached with null for the row whose read fails, which free accepts.
      free(xyz);
      continue;
    }
    ASSERT_NE(xyz, nullptr) << c.what;
    // n counts nodes, not numbers. Of seven numbers the last is dropped, leaving 6 values and n =
    // 2.
    ASSERT_EQ(n, static_cast<int>(c.want.size() / 3)) << c.what;
    for (size_t i = 0; i < c.want.size(); ++i) EXPECT_FLOAT_EQ(xyz[i], c.want[i]) << c.what << " " << i;
    free(xyz);
  }
  const std::string path = dir.write("s.iv", kGood);
  int n = 0;
  // The last argument 1 puts the node's index before its coordinates, so each node takes four
  // floats instead of three.
  float *indexed = PLIV_IV_XYZextract(path.c_str(), &n, 1);
  ASSERT_EQ(n, 4);
  const float want[8] = {0, 0, 0, 0, 1, 1, 0, 0};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(indexed[i], want[i]);
  // Node 3 starts at 3 * 4 = 12 with its index; its z is at 15, where 3e1 reads as 30.
  EXPECT_EQ(indexed[12], 3.0f);
  EXPECT_EQ(indexed[15], 30.0f);
  free(indexed);
}

TEST(InventorSurfaces, Triangles) {
  struct Case {
    const char *what;
    std::string text;
    std::vector<int> want;
    const char *message;
  };
  const Case cases[] = {
      {"the usual layout", kGood, {0, 1, 2, 1, 3, 2}, ""},
      {"terminator against the bracket", "IndexedFaceSet { coordIndex [ 4, 5, 6, -1] }", {4, 5, 6}, ""},
      {"six values", "IndexedFaceSet { coordIndex [ 0 1 2 -1 7 8 ]", {0, 1, 2}, "not multiple of 4"},
      {"no coordIndex",
       "Coordinate3 { point [ 0 0 0 ] } IndexedFaceSet { }",
       {},
       "Could not find specified starting sequence"},
  };
  ornu_test::TempDir dir("inventor");
  for (const Case &c : cases) {
    const std::string path = dir.write("t.iv", c.text);
    int n = -5;
    testing::internal::CaptureStderr();
    int *ijk = PLIV_IV_FaceSetsextract(path.c_str(), &n);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(c.message), std::string::npos) << c.what << ": " << err;
    // n counts triangles, and the array holds three indices for each, without the -1. Six values 0
    // 1 2 -1 7 8 make one full group of four, so 7 and 8 are dropped and n is 1.
    EXPECT_EQ(n, static_cast<int>(c.want.size() / 3)) << c.what;
    if (c.want.empty()) {
      // A file without triangles still gives an array to free; null is what an unopened file
      // gives, as checked below.
      EXPECT_NE(ijk, nullptr) << c.what << ": an empty array";
      free(ijk);
      continue;
    }
    ASSERT_NE(ijk, nullptr) << c.what;
    EXPECT_EQ(std::vector<int>(ijk, ijk + c.want.size()), c.want) << c.what;
    free(ijk);
  }
  int n = -5;
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_IV_FaceSetsextract(dir.file("missing.iv").c_str(), &n), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Could not open input file"), std::string::npos);
  // The count is reset even when the file cannot be opened, so a caller looping to n does nothing.
  EXPECT_EQ(n, 0);
}

}  // namespace
