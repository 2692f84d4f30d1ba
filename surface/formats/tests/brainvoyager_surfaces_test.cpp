// BrainVoyager surfaces: files written with Python's struct in both byte
// orders, coordinates checked with numpy, hidden nodes, and broken files
// (truncated bodies, negative or impossible counts, bad indices) that fail
// naming the file.
#include "surface/formats/brainvoyager_surfaces.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "surface/loading/surface_loading_engine.h"
#include "surface/log/command_lists.h"
#include "surface/log/message_log.h"
#include "surface/objects/surface_file_codes.h"
#include "surface/objects/surface_object.h"
#include "tests/support/oracle.h"

namespace {

// argv: out, byte order ("<" or ">"), variant; prints the interleaved
// coordinates numpy makes of the three arrays.
const char kWriter[] = R"(
import struct, sys, numpy
out, e, variant = sys.argv[1], sys.argv[2], sys.argv[3]
x = [0.5, 10.25, 3.0, -7.5]; y = [1.0, 2.0, 30.5, 4.0]; z = [-1.0, 0.0, 2.5, 9.75]
colours = [0, 5, 0, -1]
neigh = [[1, 2], [0, 2, 3], [0, 1, 3], [1, 2]]
tris = [(0, 1, 2), (1, 2, 3)]
N, F = len(x), len(tris)
if variant == "tiny":
    x, y, z, colours, neigh, tris = x[:3], y[:3], z[:3], [0, 0, 0], [[1], [0], [0]], [(0, 1, 2)]
    N, F = 3, 1
if variant == "plain" and e == ">":
    # 200 nodes: read little-endian the node count is negative, so the file is swapped.
    x, y, z = x + [0.0] * 196, y + [0.0] * 196, z + [0.0] * 196
    colours, neigh, N = colours + [0] * 196, neigh + [[]] * 196, 200
if variant == "badindex":
    tris = [(0, 1, 2), (1, 2, 4)]
hdr_n = -1 if variant == "negative" else N
b = struct.pack(e + "fiii3f", 4.0, 0, hdr_n, F, 0, 0, 0)
b += struct.pack(e + "%df" % N, *x) + struct.pack(e + "%df" % N, *y) + struct.pack(e + "%df" % N, *z)
b += struct.pack(e + "%df" % (3 * N), *([0.0] * 3 * N)) + struct.pack(e + "8i", *range(8))
b += struct.pack(e + "%di" % N, *colours)
for i, nb in enumerate(neigh):
    k = 1000000 if (variant == "bigneigh" and i == 1) else len(nb)
    if variant == "swallow" and i == 0:
        k = 19  # every word that follows: the later counts are missing
    b += struct.pack(e + "i", k) + struct.pack(e + "%di" % len(nb), *nb)
for t in tris:
    b += struct.pack(e + "3i", *t)
if variant == "truncated":
    b = b[:-6]
if variant == "empty":
    b = struct.pack(e + "fiii3f", 4.0, 0, 0, 0, 0, 0, 0) + struct.pack(e + "8i", *range(8))
open(out, "wb").write(b)
print(*numpy.stack([x, y, z], axis=1).astype(numpy.float32).ravel())
)";

// Runs kWriter in Python to write file f in the given byte order and variant, and returns the
// coordinates it prints, x y z for one node after another. EXPECT_TRUE is used because gtest's
// ASSERT macros cannot stand in a function that returns a value, so after a failed script the
// caller still goes on. For "empty" the script prints the four default nodes although the file
// holds none, so that result must not be compared.
std::vector<double> write_fixture(const std::string &f, const char *order, const char *variant) {
  const auto r = ornu_test::run_python(kWriter, {f, order, variant});
  EXPECT_TRUE(r.ok()) << r.err;
  return ornu_test::parse_numbers(r.out);
}

TEST(BrainVoyagerSurfaces, BothByteOrdersAndHiddenNodes) {
  ornu_test::TempDir dir;
  for (const char *order : {"<", ">"}) {
    SCOPED_TRACE(order);
    const std::string f = dir.file(std::string(order[0] == '<' ? "le" : "be") + "_FLAT.srf");
    const std::vector<double> want = write_fixture(f, order, "plain");
    // The counts differ because the swap is judged by the node count: 200 is 0xC8 and reads in the
    // wrong order as 0xC8000000, a negative int, while 4 would read as 67108864 and look like a
    // real count.
    const int n = order[0] == '<' ? 4 : 200;
    ASSERT_EQ(want.size(), 3u * n);
    PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
    DList *log = PLIV_CreateMessageList();  // the flat-map notice is printed, not logged
    // The log is in place before the read, so a flat-map notice sent to it would be found by the
    // loop below.
    PLIV_set_message_log(log);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(PLIV_BrainVoyager_Read(f.c_str(), SO, 1, 1));
    const std::string err = testing::internal::GetCapturedStderr();
    for (DListElmt *e = log->head; e != nullptr; e = e->next)
      EXPECT_EQ(std::strstr(static_cast<PLIV_MessageData *>(e->data)->text, "Flat Maps"), nullptr);
    // Detach the log before destroying it; otherwise a later message would be appended to a freed
    // list.
    PLIV_set_message_log(nullptr);
    PLIV_EmptyDestroyList(log);
    EXPECT_NE(err.find("++     Notice "), std::string::npos) << err;
    EXPECT_NE(err.find("1 nodes have negative colors"), std::string::npos) << err;
    EXPECT_NE(err.find("Viewing BrainVoyager's Flat Maps"), std::string::npos) << err;
    ASSERT_EQ(SO->N_Node, n);  // the hidden node stays, used by no triangle
    // The fixture's coordinates, such as 10.25 and -7.5, are exact in binary, so equality is asked
    // and not a tolerance.
    for (int i = 0; i < 3 * n; ++i) EXPECT_EQ(SO->NodeList[i], static_cast<float>(want[i])) << i;
    // The colours start 0, 5, 0, -1, so node 3 is the hidden one. Triangle (1, 2, 3) uses it and
    // is dropped; (0, 1, 2) stays with its indices unchanged, because no node was removed.
    ASSERT_EQ(SO->N_FaceSet, 1);
    EXPECT_EQ(SO->FaceSetList[0], 0);
    EXPECT_EQ(SO->FaceSetList[2], 2);
    EXPECT_EQ(SO->FileType, PLIV_BRAIN_VOYAGER);
    EXPECT_EQ(SO->FileFormat, PLIV_BINARY);
    PLIV_Free_Surface_Object(SO);

    // Without hiding both triangles stay.
    SO = PLIV_Alloc_SurfObject_Struct(1);
    ASSERT_TRUE(PLIV_BrainVoyager_Read(f.c_str(), SO, 0, 0));
    EXPECT_EQ(SO->N_FaceSet, 2);
    // Element 5 is the last corner of the second triangle (1, 2, 3), the one that hiding drops.
    EXPECT_EQ(SO->FaceSetList[5], 3);
    PLIV_Free_Surface_Object(SO);
  }
  // A tiny big-endian file whose header also reads plausibly little-endian
  // (3 nodes and 1 triangle read as 50331648 and 16777216) is not swapped:
  // read little-endian, it fails as truncated.
  const std::string tiny = dir.file("tiny.srf");
  write_fixture(tiny, ">", "tiny");
  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_BrainVoyager_Read(tiny.c_str(), SO, 0, 1));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("cannot hold 50331648 nodes and 16777216 triangles"), std::string::npos) << err;
  PLIV_Free_Surface_Object(SO);
  // No nodes and no triangles: an empty surface, which the loader refuses.
  const std::string empty = dir.file("empty.srf");
  // The returned coordinates are ignored here: the file has just a header with zero counts and the
  // eight trailing integers.
  write_fixture(empty, "<", "empty");
  SO = PLIV_Alloc_SurfObject_Struct(1);
  EXPECT_TRUE(PLIV_BrainVoyager_Read(empty.c_str(), SO, 0, 1));
  EXPECT_EQ(SO->N_Node, 0);
  EXPECT_EQ(SO->N_FaceSet, 0);
  PLIV_Free_Surface_Object(SO);
}

TEST(BrainVoyagerSurfaces, BrokenFilesFailNamingTheFile) {
  ornu_test::TempDir dir;
  // Each variant breaks one thing. "truncated" cuts 6 of the last triangle's 12 bytes, and
  // "badindex" uses index 4 where nodes run 0..3. "swallow" lets node 0 claim 19 neighbours: its
  // own 2, the 4 + 4 + 3 words of the other three lists and the 6 triangle words make exactly 19,
  // so its list reads without error and node 1 is the first to find nothing left.
  const struct {
    const char *variant, *message;
  } cases[] = {
      {"truncated", "Failed to read all faceset info"},
      {"negative", "Negative values for N_Node and N_FaceSet."},
      {"bigneigh", "neighbour count of 1000000"},
      {"badindex", "names node 4"},
      {"swallow", "truncated in the neighbour list of node 1"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.variant);
    const std::string f = dir.file(std::string(c.variant) + ".srf");
    write_fixture(f, "<", c.variant);
    testing::internal::CaptureStderr();
    // Goes through the loader and not the reader, to show that a reader's failure ends in a null
    // surface while its message still reaches stderr.
    PLIV_SurfaceObject *SO = PLIV_Load_Surface_Object_eng(f.c_str(), PLIV_BRAIN_VOYAGER, PLIV_BINARY, nullptr, 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(SO, nullptr);
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_NE(err.find(f), std::string::npos) << err;
    PLIV_Free_Surface_Object(SO);
  }
  // A header promising more than the file holds is refused before allocation.
  const std::string huge = dir.write(
      "huge.srf", std::string("\x00\x00\x80\x40\0\0\0\0\xff\xff\xff\x0f\x01\0\0\0", 16) + std::string(12, '\0'));
  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  testing::internal::CaptureStderr();
  // The file is 16 + 12 = 28 bytes, the size of the seven header fields kWriter packs, so no
  // coordinates follow the counts. The std::string is built with an explicit length because the
  // bytes contain zeros that would end a C string.
  EXPECT_FALSE(PLIV_BrainVoyager_Read(huge.c_str(), SO, 0, 1));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("is truncated"), std::string::npos) << err;
  PLIV_Free_Surface_Object(SO);
}

}  // namespace
