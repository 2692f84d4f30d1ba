// FreeSurfer surfaces: binary files written by nibabel and ASCII files
// written here load exactly; broken files fail with a message naming the
// file; patches are laid out in the parent numbering; the writers' output
// reads back.
#include "surface/formats/freesurfer_surfaces.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/prefilter.h"
#include "surface/loading/surface_load.h"
#include "surface/objects/surface_file_codes.h"
#include "surface/objects/surface_object.h"
#include "surface/tests/curvature_test_mesh.h"
#include "tests/support/oracle.h"

namespace {

// Writes a random mesh with nibabel and prints counts, coordinates and
// triangles.
const char *kWriteBinary = R"(
import sys, numpy as np, nibabel.freesurfer as fs
rng = np.random.default_rng(7)
n, f = 37, 50
xyz = (rng.standard_normal((n, 3)) * 40).astype(np.float32)
tri = rng.integers(0, n, size=(f, 3)).astype(np.int32)
fs.write_geometry(sys.argv[1], xyz, tri, create_stamp="made by the test")
print(n, f)
print(" ".join("%.9g" % v for v in xyz.ravel()))
print(" ".join(str(v) for v in tri.ravel()))
)";

// A mesh as the script printed it: three entries of xyz per node and three of tri per triangle.
// The indices are held as doubles, which represent integers of this size exactly.
struct Expected {
  int n = 0, f = 0;
  std::vector<double> xyz, tri;
};

// The numbers are the two counts, then 3n coordinates, then 3f indices; 37 nodes and 50 triangles
// make 2 + 111 + 150 = 263. Output of another length leaves both arrays empty instead of cutting
// them at wrong places.
Expected parse_expected(const std::string &out) {
  Expected e;
  std::vector<double> v = ornu_test::parse_numbers(out);
  if (v.size() < 2) return e;
  e.n = static_cast<int>(v[0]);
  e.f = static_cast<int>(v[1]);
  if (v.size() != 2 + 3 * static_cast<size_t>(e.n + e.f)) return e;
  e.xyz.assign(v.begin() + 2, v.begin() + 2 + 3 * e.n);
  e.tri.assign(v.begin() + 2 + 3 * e.n, v.end());
  return e;
}

// A failed ASSERT returns only from this helper and not from the test that called it, so callers
// must still check SO before using it.
void expect_surface(const PLIV_SurfaceObject *SO, const Expected &e) {
  ASSERT_NE(SO, nullptr);
  ASSERT_EQ(SO->N_Node, e.n);
  ASSERT_EQ(SO->N_FaceSet, e.f);
  // The script prints nine significant digits, enough to restore a 32-bit float exactly, so
  // equality is the right test.
  for (int i = 0; i < 3 * e.n; ++i) EXPECT_EQ(SO->NodeList[i], static_cast<float>(e.xyz[i])) << i;
  for (int i = 0; i < 3 * e.f; ++i) EXPECT_EQ(SO->FaceSetList[i], static_cast<int>(e.tri[i])) << i;
}

// The head brings its own line feeds because it can hold a comment line as well as the counts; the
// rows get theirs here.
std::string ascii_surface(const std::string &head, const std::vector<std::string> &nodes,
                          const std::vector<std::string> &tris) {
  std::string s = head;
  for (const auto &n : nodes) s += n + "\n";
  for (const auto &t : tris) s += t + "\n";
  return s;
}

// Reads a file with the FreeSurfer readers; the result and what they said.
struct ReadResult {
  bool ok;
  std::string err;
};

// Runs the reader straight on a new mesh, without the loader around it, and keeps what it printed.
// The mesh is freed whether or not the read worked, so a failed read has to leave it in a state
// that can be freed.
ReadResult read_fs(const std::string &path, bool binary) {
  PLIV_FreeSurferMesh *FS = PLIV_New_FreeSurfer();
  testing::internal::CaptureStderr();
  const bool ok =
      binary ? PLIV_FreeSurfer_ReadBin_eng(path.c_str(), FS, 0) : PLIV_FreeSurfer_Read_eng(path.c_str(), FS, 0);
  ReadResult r{ok, testing::internal::GetCapturedStderr()};
  if (binary && !ok) {
    // After a failed binary read a node array may remain only together with a positive node count.
    EXPECT_TRUE(FS->NodeList == nullptr || FS->N_Node > 0);
  }
  PLIV_Free_FreeSurfer(FS);
  return r;
}

TEST(FreeSurferSurfaces, BinaryFromNibabelLoadsExactly) {
  ornu_test::TempDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string path = dir.file("lh.white");
  ornu_test::RunResult r = ornu_test::run_python(kWriteBinary, {path});
  ASSERT_TRUE(r.ok());
  Expected e = parse_expected(r.out);
  ASSERT_EQ(e.n, 37);
  // No format is given, so the loader has to find out by itself that the file is binary; the check
  // below expects big-endian.
  PLIV_SurfaceObject *SO = PLIV_Load_Surface_Object_Wrapper(path.c_str(), nullptr, nullptr, PLIV_FREE_SURFER,
                                                            PLIV_FORMAT_NOT_SPECIFIED, nullptr, 0);
  expect_surface(SO, e);
  if (SO) {
    EXPECT_EQ(SO->FileType, PLIV_FREE_SURFER);
    EXPECT_EQ(SO->FileFormat, PLIV_BINARY_BE);
    EXPECT_STREQ(SO->Name.FileName, "lh.white");
    EXPECT_NE(SO->NodeNormList, nullptr);
    // The wrapper hands the engine's surface over as it is.
    EXPECT_EQ(SO->LocalDomainParent, nullptr);
    EXPECT_EQ(SO->LocalDomainParentID, nullptr);
  }
  PLIV_Free_Surface_Object(SO);
}

TEST(FreeSurferSurfaces, BrokenBinaryFilesFailNamingTheFile) {
  ornu_test::TempDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string good = dir.file("good");
  ASSERT_TRUE(ornu_test::run_python(kWriteBinary, {good}).ok());
  const std::string bytes = ornu_test::read_file(good);
  // The offset of the two counts. They are 4 bytes each, so the coordinates start at head + 8.
  const size_t head = bytes.find("\n\n") + 2;  // after the comment's two line feeds
  // Returns the good file with other counts, written big-endian: n at head and f at head + 4,
  // highest byte first. 37 becomes the bytes 0, 0, 0, 37.
  auto with_counts = [&](unsigned n, unsigned f) {
    std::string s = bytes;
    const unsigned v[2] = {n, f};
    for (int k = 0; k < 2; ++k)
      for (int b = 0; b < 4; ++b) s[head + 4 * k + b] = static_cast<char>((v[k] >> (24 - 8 * b)) & 0xff);
    return s;
  };
  std::string bad_index = bytes;
  // Overwrites the last index of the last triangle with 37, one more than the highest node.
  for (int b = 0; b < 4; ++b) bad_index[bytes.size() - 4 + b] = static_cast<char>(b == 3 ? 37 : 0);  // == N_Node
  std::string neg_index = bytes;
  // Four bytes of 0xff are -1 as a signed index.
  for (int b = 0; b < 4; ++b) neg_index[bytes.size() - 4 + b] = static_cast<char>(0xff);
  // Each entry breaks one stage of the read. "cut_in_nodes" leaves 100 of the 37 * 12 = 444
  // coordinate bytes, and "cut_in_counts" leaves the node count and one byte of the other.
  // "one_newline" drops one of the two line feeds after the comment. The count 2000001 is one
  // above the limit, and 0xffffffff is -1 when read as signed.
  const struct {
    const char *name;
    std::string content;
    const char *message;
  } cases[] = {
      {"cut_in_nodes", bytes.substr(0, head + 8 + 100), "Premature end of file!"},
      {"cut_in_triangles", bytes.substr(0, bytes.size() - 1), "Premature end of file!"},
      {"cut_in_counts", bytes.substr(0, head + 5), "Premature end of file!"},
      {"bad_magic", std::string("\xff\xff\xff", 3) + bytes.substr(3), "magic number"},
      {"one_newline", bytes.substr(0, head - 1) + bytes.substr(head), "second newline"},
      {"zero_nodes", with_counts(0, 50), "not a surface"},
      {"zero_faces", with_counts(37, 0), "not a surface"},
      {"too_many", with_counts(2000001, 50), "number of nodes"},
      {"minus_one", with_counts(0xffffffffu, 50), "number of nodes"},
      {"index_at_n", bad_index, "outside 0..36"},
      {"index_negative", neg_index, "outside 0..36"},
      {"empty", "", "magic number"},
  };
  for (const auto &c : cases) {
    const std::string p = dir.write(c.name, c.content);
    // Each file is read twice: by the reader, for the message and the path, and then by the
    // wrapper, which must return null.
    ReadResult r = read_fs(p, true);
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
    EXPECT_NE(r.err.find(p), std::string::npos) << c.name << ": " << r.err;
    // Captured only to keep the expected messages out of the test output.
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_Load_Surface_Object_Wrapper(p.c_str(), nullptr, nullptr, PLIV_FREE_SURFER, 0, nullptr, 0), nullptr)
        << c.name;
    testing::internal::GetCapturedStderr();
  }
  // The largest count the format allows passes the count test (and then
  // fails only because the file does not hold that many nodes).
  ReadResult big = read_fs(dir.write("big", with_counts(2000000, 50)), true);
  EXPECT_FALSE(big.ok);
  EXPECT_NE(big.err.find("Premature end of file!"), std::string::npos);
}

TEST(FreeSurferSurfaces, AsciiWrittenByHandLoadsExactly) {
  ornu_test::TempDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string path =
      dir.write("lh.test.asc", ascii_surface("#!ascii version of lh.test\n4 2\n",
                                             {"1.5 -2.25 3e1 0", "0.1 0.2 0.3 0", "-7 8 9.125 0", "1e-3  2  3  0"},
                                             {"0 1 2 0", "1 2 3 0"}));
  // The same numbers by hand: four nodes, two triangles, and the fourth column of every row left
  // out. The file mixes exponents such as 3e1 with double spaces, and both must be read.
  Expected e{4, 2, {1.5, -2.25, 30, 0.1, 0.2, 0.3, -7, 8, 9.125, 1e-3, 2, 3}, {0, 1, 2, 1, 2, 3}};
  testing::internal::CaptureStderr();
  PLIV_SurfaceObject *SO =
      PLIV_Load_Surface_Object_Wrapper(path.c_str(), nullptr, nullptr, PLIV_FREE_SURFER_PATCH, 0, nullptr, 0);
  testing::internal::GetCapturedStderr();
  expect_surface(SO, e);
  if (SO) {
    // The file was requested as a patch, but its first line does not call it one, so the surface
    // is marked as an ordinary FreeSurfer surface.
    EXPECT_EQ(SO->FileType, PLIV_FREE_SURFER);
    EXPECT_EQ(SO->FileFormat, PLIV_ASCII);
  }
  PLIV_Free_Surface_Object(SO);

  // Without a comment line the counts start the file.
  PLIV_FreeSurferMesh *FS = PLIV_New_FreeSurfer();
  const std::string plain =
      dir.write("plain.asc", ascii_surface("3 1\n", {"0 0 0 0", "1 0 0 0", "0 1 0 0"}, {"0 1 2 0"}));
  ASSERT_TRUE(PLIV_FreeSurfer_Read_eng(plain.c_str(), FS, 0));
  EXPECT_FALSE(FS->isPatch);
  // A missing comment line gives an empty string, not a null pointer.
  EXPECT_STREQ(FS->comment, "");
  // In a full surface each node's id is simply its position.
  EXPECT_EQ(FS->NodeId[2], 2);
  PLIV_Free_FreeSurfer(FS);
}

TEST(FreeSurferSurfaces, BrokenAsciiFilesFailNamingTheFile) {
  ornu_test::TempDir dir;
  ASSERT_TRUE(dir.ok());
  const std::vector<std::string> nodes = {"0 0 0 0", "1 0 0 0", "0 1 0 0", "0 0 1 0"};
  const std::vector<std::string> tris = {"0 1 2 0", "0 2 3 0"};
  const std::string head = "#surface\n4 2\n";
  // All files are meant to have 4 nodes and 2 triangles unless their own head says otherwise, so 4
  // is the first index outside 0..3. "1 0x" checks that a number with a letter glued to it is not
  // read as 0. The huge counts must be rejected by comparing them with the file's size, not by
  // trying to allocate for them.
  const struct {
    const char *name;
    std::string content;
    const char *message;
  } cases[] = {
      {"letters.asc", ascii_surface(head, {"0 0 0 0", "1 abc 0 0", "0 1 0 0", "0 0 1 0"}, tris), "is not a number"},
      {"letters_glued.asc", ascii_surface(head, {"0 0 0 0", "1 0x 0 0", "0 1 0 0", "0 0 1 0"}, tris),
       "is not a number"},
      {"index_at_n.asc", ascii_surface(head, nodes, {"0 1 4 0", "0 2 3 0"}), "outside 0..3"},
      {"index_negative.asc", ascii_surface(head, nodes, {"0 -1 2 0", "0 2 3 0"}), "outside 0..3"},
      {"index_letters.asc", ascii_surface(head, nodes, {"0 1 two 0", "0 2 3 0"}), "is not an integer"},
      {"short_triangles.asc", ascii_surface(head, nodes, {"0 1 2 0"}), "expected 2 FaceSets, 1 read"},
      {"short_nodes.asc", ascii_surface(head, {"0 0 0 0", "1 0 0 0", "0 1 0 0"}, {}), "Expected 4 nodes, 3 read"},
      {"zero_nodes.asc", ascii_surface("#x\n0 5\n", {}, {}), "Null or negative number"},
      {"negative_faces.asc", ascii_surface("#x\n5 -1\n", {}, {}), "Null or negative number"},
      {"huge_counts.asc", ascii_surface("#x\n2000000000 2000000000\n", nodes, tris), "exceed what the file holds"},
      {"no_counts.asc", "#only a comment\n", "Null or negative number"},
  };
  for (const auto &c : cases) {
    const std::string p = dir.write(c.name, c.content);
    ReadResult r = read_fs(p, false);
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
    EXPECT_NE(r.err.find(p), std::string::npos) << c.name << ": " << r.err;
  }
  // A file that does not exist gets its own message.
  ReadResult missing = read_fs(dir.file("absent.asc"), false);
  EXPECT_FALSE(missing.ok);
  EXPECT_NE(missing.err.find("does not exist"), std::string::npos);
}

TEST(FreeSurferSurfaces, CommentLengthAndPatchWord) {
  ornu_test::TempDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string body = "3 1\n0 0 0 0\n1 0 0 0\n0 1 0 0\n0 1 2 0\n";
  const std::string fits = "#" + std::string(997, 'c') + "\n";  // 999 characters with "#" and newline
  EXPECT_TRUE(read_fs(dir.write("fits.asc", fits + body), false).ok);
  // One "c" more than above: "#", 998 letters and the line feed make 1000 characters, which is one
  // too many.
  ReadResult tl = read_fs(dir.write("long.asc", "#" + std::string(998, 'c') + "\n" + body), false);
  EXPECT_FALSE(tl.ok);
  EXPECT_NE(tl.err.find("Too long a comment"), std::string::npos);
  PLIV_FreeSurferMesh *FS = PLIV_New_FreeSurfer();
  const std::string cap = dir.write("cap.asc", "#a Patch of cortex\n" + body);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_FreeSurfer_Read_eng(cap.c_str(), FS, 0));
  testing::internal::GetCapturedStderr();
  // The patch word is matched in lower case only, so "Patch" in the comment leaves this a full
  // surface.
  EXPECT_FALSE(FS->isPatch);
  // The comment is stored with its leading "#" and its line feed.
  EXPECT_STREQ(FS->comment, "#a Patch of cortex\n");
  PLIV_Free_FreeSurfer(FS);
}

TEST(FreeSurferSurfaces, PatchesUseTheParentNumbering) {
  ornu_test::TempDir dir;
  ASSERT_TRUE(dir.ok());
  // Node ids may be bare numbers or carry "vno="; both spellings must give the same mesh.
  for (const char *marker : {"", "vno="}) {
    const std::string p = dir.write("p.asc", std::string("#!ascii version of patch x\n2 1\n") + marker +
                                                 "5\n1.5 2 3\n" + marker + "9\n-1 -2 -3\n41\n5 9 7\n");
    PLIV_FreeSurferMesh *FS = PLIV_New_FreeSurfer();
    testing::internal::CaptureStderr();
    // The streamed part is evaluated only when the check fails. So the capture is ended once on
    // either path: here on failure, on the next line otherwise.
    ASSERT_TRUE(PLIV_FreeSurfer_Read_eng(p.c_str(), FS, 0)) << testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(FS->isPatch);
    // The file lists nodes 5 and 9 only. The highest id sets the size, 9 + 1 = 10, so that parent
    // indices can be used directly; the places in between are filled with nodes at the origin.
    ASSERT_EQ(FS->N_Node, 10);
    for (int i = 0; i < 10; ++i) {
      EXPECT_EQ(FS->NodeId[i], i);
      const float want[3] = {i == 5   ? 1.5f
                             : i == 9 ? -1.0f
                                      : 0.0f,
                             i == 5   ? 2.0f
                             : i == 9 ? -2.0f
                                      : 0.0f,
                             i == 5   ? 3.0f
                             : i == 9 ? -3.0f
                                      : 0.0f};
      for (int k = 0; k < 3; ++k) EXPECT_EQ(FS->NodeList[3 * i + k], want[k]) << marker << i;
    }
    ASSERT_EQ(FS->N_FaceSet, 1);
    EXPECT_EQ(FS->FaceSetIndexInParent[0], 41);
    // 41 is the triangle's number in the parent surface, kept beside its corners 5, 9 and 7.
    // Corner 7 is not listed among the patch's nodes but lies within the 10.
    EXPECT_EQ(FS->FaceSetList[2], 7);
    PLIV_Free_FreeSurfer(FS);
  }
  // "huge" has an index that does not fit a 32-bit int, "bigid" lists node 8 while its triangle
  // names 1, 2 and 3, and "short" ends after one of its two nodes.
  const struct {
    const char *name, *content, *message;
  } bad[] = {
      {"neg.asc", "#patch\n1 1\n-3\n0 0 0\n0\n0 0 0\n", "not a valid number"},
      {"huge.asc", "#patch\n1 1\n1\n0 0 0\n0\n1 1 99999999999\n", "not a valid number"},
      {"letters.asc", "#patch\n1 1\n1\n0 y 0\n0\n1 1 1\n", "not a valid number"},
      {"bigid.asc", "#patch\n1 1\n8\n0 0 0\n0\n1 2 3\n", "larger than Ids"},
      {"short.asc", "#patch\n2 1\n1\n0 0 0\n", "Expected 2 nodes, 1 read"},
      // 73 bytes whose ids would make a 4000001-node mesh
      {"span.asc", "#!ascii version of patch\n3 1\n0\n0 0 0\n1\n1 0 0\n4000000\n0 1 0\n0\n0 1 4000000\n",
       "the patch's 3 nodes are numbered up to 4000000"},
  };
  for (const auto &c : bad) {
    const std::string p = dir.write(c.name, c.content);
    ReadResult r = read_fs(p, false);
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
  }
}

// The mesh m and its vectors end with this function, so the arrays are copied to the heap and
// handed to PLIV_NewSO by address. They are not freed here; the caller frees the surface.
PLIV_SurfaceObject *icosphere_surface(int depth) {
  curvature_test::Mesh m;
  curvature_test::icosphere(m, depth, 50.0f);
  float *nodes = static_cast<float *>(malloc(m.nodes.size() * sizeof(float)));
  int *faces = static_cast<int *>(malloc(m.faces.size() * sizeof(int)));
  memcpy(nodes, m.nodes.data(), m.nodes.size() * sizeof(float));
  memcpy(faces, m.faces.data(), m.faces.size() * sizeof(int));
  return PLIV_NewSO(&nodes, m.n_node(), &faces, m.n_face(), nullptr);
}

TEST(FreeSurferSurfaces, WrittenSurfaceReadsBackAndIsNotOverwritten) {
  ornu_test::TempDir dir;
  ASSERT_TRUE(dir.ok());
  PLIV_SurfaceObject *SO = icosphere_surface(1);
  ASSERT_NE(SO, nullptr);
  const std::string path = dir.file("ico.asc");
  ASSERT_TRUE(PLIV_FS_Write(path.c_str(), SO, "!my first line"));
  // The writer puts "#" in front of the given comment, so "!my first line" becomes "#!my first
  // line".
  EXPECT_EQ(ornu_test::read_file(path).rfind("#!my first line\n", 0), 0u);
  testing::internal::CaptureStderr();
  PLIV_SurfaceObject *back =
      PLIV_Load_Surface_Object_Wrapper(path.c_str(), nullptr, nullptr, PLIV_FREE_SURFER, 0, nullptr, 0);
  testing::internal::GetCapturedStderr();
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->N_Node, SO->N_Node);
  ASSERT_EQ(back->N_FaceSet, SO->N_FaceSet);
  // The coordinates went through decimal text, so they are compared with a tolerance; the indices
  // must match exactly.
  for (int i = 0; i < 3 * SO->N_Node; ++i) EXPECT_NEAR(back->NodeList[i], SO->NodeList[i], 1e-6) << i;
  for (int i = 0; i < 3 * SO->N_FaceSet; ++i) EXPECT_EQ(back->FaceSetList[i], SO->FaceSetList[i]);
  PLIV_Free_Surface_Object(back);

  // Kept to show that the refused write leaves every byte of the file in place.
  const std::string before = ornu_test::read_file(path);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_FS_Write(path.c_str(), SO, nullptr));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("exists, will not overwrite"), std::string::npos);
  EXPECT_EQ(ornu_test::read_file(path), before);
  // A dangling link is an existing name, and the surface is never written through it.
  const std::string link = dir.file("link.asc"), target = dir.file("through_link.asc");
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_FS_Write(link.c_str(), SO, nullptr));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("exists, will not overwrite"), std::string::npos);
  // If the writer had followed the link, the target would now exist.
  EXPECT_NE(access(target.c_str(), F_OK), 0);
  // The switch is shared by the whole program, so its old value is saved and put back after the
  // one write that needs it.
  const int old = THD_get_overwrite();
  THD_set_overwrite(1);
  EXPECT_TRUE(PLIV_FS_Write(path.c_str(), SO, nullptr));
  THD_set_overwrite(old);
  // With a null comment the writer uses its own first line, and the old "#!my first line" is gone
  // because the file was replaced.
  EXPECT_EQ(ornu_test::read_file(path).rfind("#!ascii version of FreeSurfer surface\n", 0), 0u);
  PLIV_Free_Surface_Object(SO);
}

TEST(FreeSurferSurfaces, WrittenPatchCountsOnlyTheTrianglesItWrites) {
  ornu_test::TempDir dir;
  ASSERT_TRUE(dir.ok());
  PLIV_SurfaceObject *parent = icosphere_surface(1);
  ASSERT_NE(parent, nullptr);
  // The writer finds the parent's number for a patch triangle by searching for its edges in the
  // parent, so the parent must have its edge list.
  ASSERT_NE(parent->EL, nullptr);
  // The patch: parent triangles 3 and 7, and one triangle the parent lacks.
  std::vector<int> tri = {parent->FaceSetList[9],
                          parent->FaceSetList[10],
                          parent->FaceSetList[11],
                          parent->FaceSetList[21],
                          parent->FaceSetList[22],
                          parent->FaceSetList[23],
                          0,
                          20,
                          41};
  // The patch gets a copy of all the parent's nodes, so its triangles can use the parent's indices
  // as they are.
  float *nodes = static_cast<float *>(malloc(3 * parent->N_Node * sizeof(float)));
  memcpy(nodes, parent->NodeList, 3 * parent->N_Node * sizeof(float));
  int *faces = static_cast<int *>(malloc(tri.size() * sizeof(int)));
  memcpy(faces, tri.data(), tri.size() * sizeof(int));
  PLIV_NewSOOpt *opt = PLIV_NewNewSOOpt();
  opt->ComputeMetrics = 0;
  PLIV_SurfaceObject *patch = PLIV_NewSO(&nodes, parent->N_Node, &faces, 3, opt);
  PLIV_FreeNewSOOpt(opt);
  ASSERT_NE(patch, nullptr);
  const std::string path = dir.file("lh.patch.asc");
  testing::internal::CaptureStderr();
  ASSERT_TRUE(PLIV_FreeSurfer_WritePatch(path.c_str(), patch, nullptr, parent));
  // The triangle the parent lacks is told by the incidence search, then skipped.
  const std::string skipped = testing::internal::GetCapturedStderr();
  EXPECT_NE(skipped.find("No incident triangle found for edge similar to 0\n   and formed by nodes 0 and 41"),
            std::string::npos)
      << skipped;
  EXPECT_NE(skipped.find("Triangle skipped"), std::string::npos);
  // With no file names to build one from, the patch carries this placeholder label.
  EXPECT_EQ(std::string(patch->Label), "Ein_Lousy_Label");
  // A patch with file names takes its label from them, without the path.
  free(patch->Label);
  patch->Label = nullptr;
  patch->FileType = PLIV_SUREFIT;
  // The coordinate and topology names are what a label for this file type is built from. The old
  // strings are freed before they are replaced, and the path "/data/" is there to show that it is
  // left out.
  for (PLIV_FileName *n : {&patch->Name_coord, &patch->Name_topo}) {
    free(n->Path);
    free(n->FileName);
    n->Path = strdup("/data/");
    n->FileName = strdup(n == &patch->Name_coord ? "p.coord" : "p.topo");
  }
  testing::internal::CaptureStderr();
  ASSERT_TRUE(PLIV_FreeSurfer_WritePatch(dir.file("named.patch.asc").c_str(), patch, nullptr, parent));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::string(patch->Label), "p.coord__p.topo");
  // The default first line contains the word "patch" and the label, and that word is what lets the
  // reader tell a patch from a full surface.
  EXPECT_EQ(dir.read("named.patch.asc").rfind("#!ascii version of patch p.coord__p.topo\n", 0), 0u);

  PLIV_FreeSurferMesh *FS = PLIV_New_FreeSurfer();
  testing::internal::CaptureStderr();
  ASSERT_TRUE(PLIV_FreeSurfer_Read_eng(path.c_str(), FS, 0)) << testing::internal::GetCapturedStderr();
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(FS->isPatch);
  // The patch has three triangles, but the count in the file must be the two that were written, or
  // the reader would look for a third and fail.
  ASSERT_EQ(FS->N_FaceSet, 2);
  // The corners were taken from positions 9 and 21 of the parent's list, which are 3 * 3 and 3 *
  // 7, so the numbers 3 and 7 are expected.
  EXPECT_EQ(FS->FaceSetIndexInParent[0], 3);
  EXPECT_EQ(FS->FaceSetIndexInParent[1], 7);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(FS->FaceSetList[k], tri[k]);
  // Takes one coordinate from each corner of the first triangle: x of the first, y of the second,
  // z of the third. The same index works in both lists because the patch was read back in the
  // parent's numbering.
  for (int k = 0; k < 3; ++k) {
    const int n = tri[k];
    EXPECT_NEAR(FS->NodeList[3 * n + k], parent->NodeList[3 * n + k], 1e-5);
  }
  PLIV_Free_FreeSurfer(FS);
  testing::internal::CaptureStderr();
  // The first patch file still exists, so a second write to its path is refused.
  EXPECT_FALSE(PLIV_FreeSurfer_WritePatch(path.c_str(), patch, "#again", parent));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("will not overwrite"), std::string::npos);
  PLIV_Free_Surface_Object(patch);
  PLIV_Free_Surface_Object(parent);
}

TEST(FreeSurferSurfaces, WrapperRefusesWhatItCannotRead) {
  // The type, the second file name and the expected message. Surfaces in two files fail when the
  // second name is null or empty; once it is given, the missing b.surf is what gets reported.
  const struct {
    int type;
    const char *second;
    const char *message;
  } cases[] = {{PLIV_GENERIC_INVENTOR, nullptr, "Bad format 4."},
               {PLIV_GENERIC_INVENTOR, nullptr, "Bad format 4."},
               {PLIV_BYU, nullptr, "Failed to read file."},
               {PLIV_SUREFIT, nullptr, "needs a second"},
               {PLIV_SUREFIT, "b.topo", "File b.surf does not exist or cannot be read."},
               {PLIV_VEC, "", "needs a second"},
               {0, nullptr, "Bad format 0."},
               {7, nullptr, "Bad format 7."},
               {42, nullptr, "Bad format 42."}};
  for (const auto &c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_Load_Surface_Object_Wrapper("b.surf", c.second, nullptr, c.type, 0, nullptr, 0), nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(c.message), std::string::npos) << c.type << ": " << err;
    // A type the wrapper has no loader for: "Bad format %d." alone, then
    // the routine stack; the other failures name the file.
    const bool bad_format = std::string(c.message).rfind("Bad format", 0) == 0;
    // Comparing two truth values checks both directions: the trace appears for a bad format and is
    // absent otherwise, and the next line asks the opposite of the file name.
    EXPECT_EQ(err.find("Trace at Bad format") != std::string::npos, bad_format) << err;
    EXPECT_EQ(err.find("b.surf") != std::string::npos, !bad_format) << c.type << ": " << err;
  }
}

}  // namespace
