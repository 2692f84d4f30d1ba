// PLY surfaces: files written by the test (quadrilaterals, another element
// before the faces, both byte orders) read as they were written; the
// writer's ascii layout; unsupported types, negative list counts and
// truncated bodies fail naming the file.
#include "surface/formats/ply_surfaces.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/ni_uniq.h"
#include "runtime/prefilter.h"
#include "surface/loading/surface_load.h"
#include "surface/log/command_lists.h"
#include "surface/log/message_log.h"
#include "surface/objects/surface_file_codes.h"
#include "surface/objects/surface_object.h"
#include "tests/support/oracle.h"

namespace {

// A unit square of two quadrilaterals (six nodes), binary, with a "normal"
// element of two items before the faces; argv[2] is the byte order.
const char *kWriteQuads = R"(
import struct, sys
o = "<" if sys.argv[2] == "little" else ">"
nodes = [(0, 0, 0), (1, 0, 0), (2, 0, 0), (0, 1, 0), (1, 1, 0), (2, 1, 0)]
quads = [(0, 1, 4, 3), (1, 2, 5, 4)]
with open(sys.argv[1], "wb") as f:
    f.write(("ply\nformat binary_%s_endian 1.0\ncomment   made  by struct\n"
             "element vertex 6\nproperty float x\nproperty float y\nproperty float z\nproperty uchar flag\n"
             "element normal 2\nproperty double nx\nproperty list uchar short extra\n"
             "element face 2\nproperty list uchar int vertex_indices\nend_header\n" % sys.argv[2]).encode())
    for n in nodes:
        f.write(struct.pack(o + "fffB", *n, 5))
    for k in range(2):
        f.write(struct.pack(o + "dBhh", 0.5, 2, -1, 7))
    for q in quads:
        f.write(struct.pack(o + "B4i", 4, *q))
)";

// Reads one binary file in two ways: PLIV_Ply_Read keeps the quadrilaterals as they are, while the
// loading wrapper returns the same surface cut into triangles. Running both byte orders shows that
// the swapping applies to floats, shorts, doubles and ints alike.
TEST(PlySurfaces, QuadrilateralsFromStructAreSplitByTheLoader) {
  for (const char *order : {"little", "big"}) {
    SCOPED_TRACE(order);
    ornu_test::TempDir dir;
    const std::string f = dir.file("quads.ply");
    ASSERT_TRUE(ornu_test::run_python(kWriteQuads, {f, order}).ok());
    PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
    ASSERT_TRUE(PLIV_Ply_Read(f.c_str(), SO));
    EXPECT_EQ(SO->FileFormat, order[0] == 'l' ? PLIV_BINARY_LE : PLIV_BINARY_BE);
    EXPECT_EQ(SO->FaceSetDim, 4);
    ASSERT_EQ(SO->N_FaceSet, 2);
    // Entry 7 is the last corner of the second quadrilateral (1, 2, 5, 4), hence 4. It comes out
    // right only if the reader stepped over both "normal" items, whose lists make their length
    // depend on the data.
    EXPECT_EQ(SO->FaceSetList[7], 4);
    // Node 5 is (2, 1, 0), so its x sits at index 15. The extra flag byte after each node makes
    // the stride 13 bytes in the file, and a reader that ignored it would drift further with each
    // node.
    EXPECT_EQ(SO->NodeList[3 * 5], 2.0f);
    PLIV_Free_Surface_Object(SO);

    SO = PLIV_Load_Surface_Object_Wrapper(f.c_str(), nullptr, nullptr, PLIV_PLY, 0, nullptr, 0);
    ASSERT_NE(SO, nullptr);
    ASSERT_EQ(SO->N_FaceSet, 4);
    // A quadrilateral (a, b, c, d) becomes (a, b, c) and (a, c, d), which keeps the winding: (0,
    // 1, 4, 3) gives 0 1 4 and 0 4 3, and (1, 2, 5, 4) gives 1 2 5 and 1 5 4.
    const int want[12] = {0, 1, 4, 0, 4, 3, 1, 2, 5, 1, 5, 4};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(SO->FaceSetList[i], want[i]) << i;
    // the identifier comes from the file name
    char *id = UNIQ_hashcode(f.c_str());
    EXPECT_STREQ(SO->idcode_str, id);
    std::free(id);
    PLIV_Free_Surface_Object(SO);
  }
}

TEST(PlySurfaces, AsciiLayoutAsWritten) {
  ornu_test::TempDir dir;
  // Overwriting has to be off before the first write, because the second write below expects to be
  // refused when it meets the existing file.
  THD_set_overwrite(0);
  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  SO->NodeDim = SO->FaceSetDim = 3;
  SO->N_Node = 3;
  SO->N_FaceSet = 1;
  SO->NodeList = static_cast<float *>(std::calloc(9, sizeof(float)));
  // The zero fill already supplies the first corner, so only corners 1 and 2 are set afterwards
  // and the triangle is 0 1 2.
  SO->FaceSetList = static_cast<int *>(std::calloc(3, sizeof(int)));
  // 123.456789 has more digits than the ascii form keeps: it is expected back as 123.457, six
  // significant digits.
  const float xyz[9] = {0.5f, 1, -2, 123.456789f, 0, 0, 0, 1, 0};
  std::memcpy(SO->NodeList, xyz, sizeof xyz);
  SO->FaceSetList[1] = 1;
  SO->FaceSetList[2] = 2;
  ASSERT_TRUE(PLIV_Ply_Write(dir.file("t").c_str(), SO));
  // The first call was given "t" and produced "t.ply", so the suffix is added when absent. Giving
  // the full name here must lead to that same file and not to "t.ply.ply".
  EXPECT_FALSE(PLIV_Ply_Write(dir.file("t.ply").c_str(), SO));  // the same file: refused
  PLIV_Free_Surface_Object(SO);
  const std::string text = ornu_test::read_file(dir.file("t.ply"));
  const std::string head = "ply\nformat ascii 1.0\n";
  ASSERT_EQ(text.substr(0, head.size()), head);
  // The text is matched in two pieces because the comment lines between the format line and
  // obj_info are not fixed by the test. This piece runs from obj_info to the last face, including
  // the space that ends each data line.
  const size_t info = text.find(
      "\nobj_info random information\nelement vertex 3\nproperty float x\nproperty float "
      "y\nproperty float z\nelement face 1\nproperty list uchar int vertex_indices\n"
      "end_header\n0.5 1 -2 \n123.457 0 0 \n0 1 0 \n3 0 1 2 \n");
  EXPECT_NE(info, std::string::npos) << text;
  EXPECT_EQ(text.find("comment "), head.size()) << text;
}

TEST(PlySurfaces, BadFilesFailNamingTheFile) {
  ornu_test::TempDir dir;
  const std::string head = "ply\nformat ascii 1.0\nelement vertex 3\n";
  const std::string xyz = "property float x\nproperty float y\nproperty float z\n";
  const std::string faces = "element face 1\nproperty list uchar int vertex_indices\nend_header\n";
  const std::string nodes = "0 0 0\n1 0 0\n0 1 0\n";
  // Each case departs from a sound three-node, one-triangle file in one respect. The truncated
  // body, for example, holds 36 bytes of nodes (3 nodes of 3 floats), then a count of 3 followed
  // by only 5 of the 12 index bytes.
  const struct {
    const char *what;
    std::string text;
    bool dimensions;  // refused as of invalid dimensions, the one report that is logged
  } cases[] = {
      {"int16 property", head + "property int16 x\nproperty float y\nproperty float z\n" + faces + nodes + "3 0 1 2\n", false},
      {"uint32 list count",
       head + xyz + "element face 1\nproperty list uint32 int vertex_indices\nend_header\n" + nodes + "3 0 1 2\n", false},
      {"float64 property",
       head + "property float64 x\nproperty float y\nproperty float z\n" + faces + nodes + "3 0 1 2\n", false},
      {"negative list count",
       head + xyz + "element face 1\nproperty list int int vertex_indices\nend_header\n" + nodes + "-1 0 1 2\n", false},
      {"letters in a number", head + xyz + faces + "0 0 0\n1 x 0\n0 1 0\n3 0 1 2\n", false},
      {"index past the nodes", head + xyz + faces + nodes + "3 0 1 3\n", false},
      {"triangles and a quad", head + xyz + "element face 2\nproperty list uchar int vertex_indices\nend_header\n" +
                                   nodes + "3 0 1 2\n4 0 1 2 0\n", false},
      {"no faces", head + xyz + "element face 0\nproperty list uchar int vertex_indices\nend_header\n" + nodes, true},
      {"huge vertex count", "ply\nformat ascii 1.0\nelement vertex 2000000000\n" + xyz + faces + nodes, false},
      {"truncated binary body", "ply\nformat binary_little_endian 1.0\nelement vertex 3\n" + xyz + faces +
                                    std::string(36, '\0') + std::string("\x03\x00\x00\x00\x00\x01", 6), false},
      {"faces without vertex_indices",
       head + xyz + "element face 1\nproperty list uchar int vertex_index\nend_header\n" + nodes + "3 0 1 2\n", true},
  };
  DList *log = PLIV_CreateMessageList();
  PLIV_set_message_log(log);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string f = dir.write("bad.ply", c.text);
    PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
    // The log is shared by the whole loop, so a case is judged by how much the log grew and not by
    // its total size.
    const int logged = log->size;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(PLIV_Ply_Read(f.c_str(), SO));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(f), std::string::npos) << err;
    // Comparing two booleans checks both directions: the dimension message must appear for the
    // marked cases and must be absent for the others.
    EXPECT_EQ(err.find("PLIV_Ply_Read: invalid dimensions") != std::string::npos, c.dimensions) << err;
    EXPECT_EQ(log->size - logged, c.dimensions ? 1 : 0);
    PLIV_Free_Surface_Object(SO);
  }
  // So are the refusals of the reader's and the writer's arguments.
  const int logged = log->size;
  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_Ply_Read(nullptr, SO));
  EXPECT_FALSE(PLIV_Ply_Read(dir.file("absent.ply").c_str(), SO));
  // This object was never given nodes or faces, so the writer has nothing to write and must
  // refuse. The three refusals share one capture, and the log must not grow for them.
  EXPECT_FALSE(PLIV_Ply_Write(dir.file("out").c_str(), SO));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("NULL input"), std::string::npos) << err;
  EXPECT_EQ(log->size, logged);
  PLIV_Free_Surface_Object(SO);
  // The log is detached before it is destroyed, otherwise later messages would go to a list that
  // has been freed.
  PLIV_set_message_log(nullptr);
  PLIV_EmptyDestroyList(log);
}

}  // namespace
