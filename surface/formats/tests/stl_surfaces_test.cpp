// STL surfaces: a binary file written with Python's struct (its header
// holding the word "solid") reads as binary, its facets joined where they
// share corners; the binary header the writer makes has the fixed layout;
// broken or empty files fail naming the file.
#include "surface/formats/stl_surfaces.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/file_extensions.h"
#include "runtime/prefilter.h"
#include "surface/objects/surface_file_codes.h"
#include "surface/objects/surface_normals.h"
#include "surface/objects/surface_object.h"
#include "surface/tests/message_log_capture.h"
#include "tests/support/oracle.h"

namespace {

// Two triangles sharing an edge, little-endian, header starting "solid".
const char *kWriteBinary = R"(
import struct, sys
tris = [((0, 0, 1), (0, 0, 0), (1, 0, 0), (0, 1, 0)),
        ((0, 0, 1), (1, 0, 0), (1, 1, 0.5), (0, 1, 0))]
with open(sys.argv[1], "wb") as f:
    f.write(b"solid made by struct".ljust(80, b" "))
    f.write(struct.pack("<I", len(tris)))
    for n, a, b, c in tris:
        f.write(struct.pack("<12fH", *n, *a, *b, *c, 7))
if len(sys.argv) > 2:
    data = open(sys.argv[1], "rb").read()
    open(sys.argv[2], "wb").write(data[:-20])
)";

TEST(StlSurfaces, BinaryFromStructReadsWithSharedCornersMerged) {
  ornu_test::TempDir dir;
  const std::string f = dir.file("two.stl"), cut = dir.file("cut.stl");
  ASSERT_TRUE(ornu_test::run_python(kWriteBinary, {f, cut}).ok());
  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  ASSERT_TRUE(PLIV_STL_Read(f.c_str(), SO));
  EXPECT_EQ(SO->FileFormat, PLIV_BINARY_LE);
  EXPECT_EQ(SO->FileType, PLIV_STL);
  ASSERT_EQ(SO->N_FaceSet, 2);
  // The two corners the facets share are one node each, numbered in order
  // of first appearance.
  ASSERT_EQ(SO->N_Node, 4);
  const float want[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0.5f};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(SO->NodeList[i], want[i]) << i;
  const int tri[6] = {0, 1, 2, 1, 3, 2};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(SO->FaceSetList[i], tri[i]) << i;
  for (int i = 0; i < 4; ++i) EXPECT_EQ(SO->NodeNormList[3 * i + 2], 1.0f) << i;
  EXPECT_EQ(SO->FaceNormList[5], 1.0f);
  PLIV_Free_Surface_Object(SO);

  // A truncated file is refused on standard error only: nothing enters the
  // message log.
  LoggedMessages logged;
  SO = PLIV_Alloc_SurfObject_Struct(1);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_STL_Read(cut.c_str(), SO));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(cut), std::string::npos) << err;
  EXPECT_TRUE(logged.texts().empty());
  PLIV_Free_Surface_Object(SO);

  // A header without "solid" makes the file binary: bytes after the
  // records it counts are not read.
  const std::string longer = dir.file("longer.stl");
  ASSERT_TRUE(
      ornu_test::run_python("import sys\nd = open(sys.argv[1], 'rb').read()\n"
                            "open(sys.argv[2], 'wb').write(b'made by struct'.ljust(80, b' ') + d[80:] + b'x' * 10)\n",
                            {f, longer})
          .ok());
  SO = PLIV_Alloc_SurfObject_Struct(1);
  ASSERT_TRUE(PLIV_STL_Read(longer.c_str(), SO));
  EXPECT_EQ(SO->FileFormat, PLIV_BINARY_LE);
  EXPECT_EQ(SO->N_FaceSet, 2);
  EXPECT_EQ(SO->NodeList[11], 0.5f);
  PLIV_Free_Surface_Object(SO);

  // A file that cannot be read: the plain line with the reason, not logged.
  SO = PLIV_Alloc_SurfObject_Struct(1);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_STL_Read(dir.file("absent.stl").c_str(), SO));
  const std::string missing = testing::internal::GetCapturedStderr();
  EXPECT_EQ(missing.rfind("Error PLIV_STL_Read: Failed to find/read " + dir.file("absent.stl") + ".\n(" +
                              dir.file("absent.stl") + ": it ",
                          0),
            0u)
      << missing;
  EXPECT_TRUE(logged.texts().empty());
  PLIV_Free_Surface_Object(SO);

  // A file that opens but whose bytes cannot be read (this process's memory file fails its first
  // read): the error is printed and logged.
  SO = PLIV_Alloc_SurfObject_Struct(1);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_STL_Read("/proc/self/mem", SO));
  const std::string unread = testing::internal::GetCapturedStderr();
  EXPECT_NE(unread.find("Error PLIV_STL_Read (stl_surfaces.cpp:"), std::string::npos) << unread;
  EXPECT_NE(unread.find("Failed to read file /proc/self/mem\n"), std::string::npos) << unread;
  EXPECT_EQ(logged.texts(), (std::vector<std::string>{"Failed to read file /proc/self/mem"}));
  PLIV_Free_Surface_Object(SO);
}

PLIV_SurfaceObject *one_triangle(const char *label, int format) {
  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  SO->NodeDim = SO->FaceSetDim = 3;
  SO->N_Node = 3;
  SO->N_FaceSet = 1;
  SO->NodeList = static_cast<float *>(std::calloc(9, sizeof(float)));
  SO->FaceSetList = static_cast<int *>(std::calloc(3, sizeof(int)));
  const float xyz[9] = {0, 0, 0, 2, 0, 0, 0, 2, 0};
  std::memcpy(SO->NodeList, xyz, sizeof xyz);
  SO->FaceSetList[1] = 1;
  SO->FaceSetList[2] = 2;
  SO->Label = label ? strdup(label) : nullptr;
  SO->FileFormat = format;
  return SO;
}

TEST(StlSurfaces, WrittenLayouts) {
  ornu_test::TempDir dir;
  THD_set_overwrite(0);
  // Binary: the 80-byte header text cut at 59 characters, blanks to 79, a
  // zero byte; then the count and one 50-byte record with the computed normal.
  const std::string label(40, 'L');
  PLIV_SurfaceObject *SO = one_triangle(label.c_str(), PLIV_BINARY);
  const int before = PLIV_SurfNorm_set_warned(0);
  ASSERT_TRUE(PLIV_STL_Write(dir.file("b.stl").c_str(), SO));
  // Making the normals leaves the orphan-node notice silenced.
  EXPECT_EQ(PLIV_SurfNorm_set_warned(before), 1);
  std::string bytes = ornu_test::read_file(dir.file("b.stl"));
  ASSERT_EQ(bytes.size(), 134u);
  std::string want_head = ("SO Label: " + label + ", Written by PLIV").substr(0, 59);
  want_head.resize(79, ' ');
  EXPECT_EQ(bytes.substr(0, 79), want_head);
  EXPECT_EQ(bytes[79], '\0');
  EXPECT_EQ(bytes.substr(80, 4), std::string("\x01\x00\x00\x00", 4));
  float nz;
  std::memcpy(&nz, bytes.data() + 84 + 8, 4);
  EXPECT_EQ(nz, 1.0f);
  EXPECT_EQ(bytes.substr(132, 2), std::string("\0\0", 2));
  // Refused byte order: nothing is created.
  SO->FileFormat = PLIV_BINARY_BE;
  EXPECT_FALSE(PLIV_STL_Write(dir.file("be").c_str(), SO));
  EXPECT_FALSE(PLIV_filexists(dir.file("be.stl").c_str()));
  PLIV_Free_Surface_Object(SO);

  // ASCII, given a name that already ends in ".stl".
  SO = one_triangle(nullptr, PLIV_FORMAT_NOT_SPECIFIED);
  ASSERT_TRUE(PLIV_STL_Write(dir.file("a.stl").c_str(), SO));
  EXPECT_EQ(ornu_test::read_file(dir.file("a.stl")),
            "solid (nil)\nfacet normal 0.000000 0.000000 1.000000\n   outer loop\n"
            "      vertex 0.000000 0.000000 0.000000\n      vertex 2.000000 0.000000 0.000000\n"
            "      vertex 0.000000 2.000000 0.000000\n   endloop\nendfacet\nendsolid (nil)\n");
  PLIV_Free_Surface_Object(SO);
}

TEST(StlSurfaces, BrokenAsciiFilesFailNamingTheFile) {
  ornu_test::TempDir dir;
  const std::string facet =
      "facet normal 0 0 1\n outer loop\n vertex 0 0 0\n vertex 1 0 0\n vertex 0 1 0\n endloop\nendfacet\n";
  const struct {
    const char *what;
    std::string text;
  } cases[] = {
      {"letters in a number",
       "solid x\n" + std::string("facet normal 0 0 1\n outer loop\n vertex 0 0 0\n vertex 1 zero 0\n "
                                 "vertex 0 1 0\n endloop\nendfacet\nendsolid x\n")},
      {"normal of two numbers",
       "solid x\nfacet normal 0 1\n outer loop\n vertex 0 0 0\n vertex 1 0 0\n vertex 0 1 0\n "
       "endloop\nendfacet\nendsolid x\n"},
      {"no endsolid", "solid x\n" + facet},
      {"no facets", "solid x\nendsolid x\n"},
      {"missing vertex",
       "solid x\nfacet normal 0 0 1\n outer loop\n vertex 0 0 0\n vertex 1 0 0\n endloop\nendfacet\n"
       "endsolid x\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string f = dir.write("bad.stl", c.text);
    PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(PLIV_STL_Read(f.c_str(), SO));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(f), std::string::npos) << err;
    PLIV_Free_Surface_Object(SO);
  }
  // The same facet, well formed and indented, reads.
  const std::string f = dir.write("good.stl", "  solid x\n" + facet + facet + "endsolid x\n");
  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  ASSERT_TRUE(PLIV_STL_Read(f.c_str(), SO));
  EXPECT_EQ(SO->FileFormat, PLIV_ASCII);
  EXPECT_EQ(SO->N_FaceSet, 2);
  EXPECT_EQ(SO->NodeList[3], 1.0f);
  PLIV_Free_Surface_Object(SO);
}

}  // namespace
