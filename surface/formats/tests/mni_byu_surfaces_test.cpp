// MNI object files and BYU files: fixtures written here as plain text,
// the written layouts, the index-base rules of BYU, and the faults every
// reader refuses naming the file (bad header, short data, indices outside
// the nodes).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/prefilter.h"
#include "surface/formats/byu_surfaces.h"
#include "surface/formats/mni_obj_surfaces.h"
#include "surface/mesh/edge_list.h"
#include "surface/objects/surface_file_codes.h"
#include "surface/objects/surface_object.h"
#include "surface/tests/message_log_capture.h"
#include "tests/support/oracle.h"

namespace {

// Runs the MNI OBJ and BYU readers and writers on small meshes and compares the surface fields,
// the text written and the messages printed. Reading cases go through read_with, which puts a text
// into a file, runs the reader with stderr captured and returns a Read that owns the surface and
// frees it when its scope ends. Writing cases start from strip, whose numbering is simple enough
// to work out the expected text by hand. The writers obey a process-wide overwrite flag, so both
// writing tests set it to 0 first, and the one that allows a replacement sets it back.
struct Read {
  bool ok;
  std::string err;
  PLIV_SurfaceObject *SO;
  ~Read() { PLIV_Free_Surface_Object(SO); }
};

// The braced return evaluates left to right and builds the result in the caller's object. A copied
// Read would share SO and free it twice, so pass one on by reference.
template <typename F>
Read read_with(F reader, const std::string &file, const std::string &text) {
  EXPECT_TRUE(ornu_test::write_file(file, text));
  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  testing::internal::CaptureStderr();
  const bool ok = reader(file.c_str(), SO);
  return {ok, testing::internal::GetCapturedStderr(), SO};
}

// A strip of n triangles over n + 2 nodes (node i at (i, i % 2, 0.5 i)).
PLIV_SurfaceObject *strip(int n) {
  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  SO->NodeDim = SO->FaceSetDim = 3;
  SO->N_Node = n + 2;
  SO->N_FaceSet = n;
  SO->NodeList = static_cast<float *>(std::malloc(sizeof(float) * 3 * (n + 2)));
  SO->FaceSetList = static_cast<int *>(std::malloc(sizeof(int) * 3 * n));
  for (int i = 0; i < n + 2; ++i) {
    SO->NodeList[3 * i] = float(i);
    SO->NodeList[3 * i + 1] = float(i % 2);
    SO->NodeList[3 * i + 2] = 0.5f * float(i);
  }
  for (int t = 0; t < n; ++t) {
    // Odd triangles swap their first two nodes: t = 0 gives 0 1 2, t = 1 gives 2 1 3, t = 2 gives
    // 2 3 4. Neighbours then run along their shared edge in opposite directions, which keeps one
    // winding over the whole strip.
    SO->FaceSetList[3 * t] = t + (t % 2);
    SO->FaceSetList[3 * t + 1] = t + 1 - (t % 2);
    SO->FaceSetList[3 * t + 2] = t + 2;
  }
  return SO;
}

const char *kMniTwoTriangles =
    "P 0.3 0.3 0.4 10 1 4\n 0 0 0\n 1 0 0\n 1 1 0\n 0 1 0\n"
    " 0 0 1\n 0 0 1\n 0 0 1\n 0 0 1\n\n 2\n 0 1 1 1 1\n\n 0 1\n 0 1 2 0 2 3\n";

TEST(MniObjSurfaces, ReadsAFixtureAndRefusesBrokenFiles) {
  ornu_test::TempDir dir;
  {
    Read r = read_with(PLIV_MNI_OBJ_Read, dir.file("ok.obj"), kMniTwoTriangles);
    ASSERT_TRUE(r.ok) << r.err;
    EXPECT_EQ(r.SO->N_Node, 4);
    ASSERT_EQ(r.SO->N_FaceSet, 2);
    const int tri[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(r.SO->FaceSetList[i], tri[i]);
    // Index 6 is the x of node 2, and index 11 is the z of node 3's normal, the last normal value
    // in the file.
    EXPECT_EQ(r.SO->NodeList[6], 1.0f);
    EXPECT_EQ(r.SO->NodeNormList[11], 1.0f);
    EXPECT_EQ(r.SO->FileType, PLIV_MNI_OBJ);
    EXPECT_STREQ(r.SO->Name.FileName, "ok.obj");
  }
  const std::string good = kMniTwoTriangles;
  // Cutting 6 characters removes "0 2 3" and the newline, leaving one of the two triangles
  // promised. Cutting 2 removes only "3" and the newline, so 4 or x takes the place of the last
  // index; with 4 nodes the largest index allowed is 3.
  const struct {
    const char *what;
    std::string text;
    const char *message;
  } bad[] = {
      {"a word with P before the header", "# Produced here\n" + good, "Don't understand format"},
      {"no P", "0.3 0.3", "Failed to find 'P'"},
      {"ends inside the coordinates", "P 0.3 0.3 0.4 10 1 4\n 0 0 0\n 1 0", "node XYZ"},
      {"ends inside the triangles", good.substr(0, good.size() - 6), "Failed to read triangles"},
      {"index equal to the node count", good.substr(0, good.size() - 2) + "4\n", "outside [0, 3]"},
      {"letters in the indices", good.substr(0, good.size() - 2) + "x\n", "Failed to read triangles"},
      {"no triangle count", "P 0.3 0.3 0.4 10 1 1\n 0 0 0\n 0 0 1\n", "Bad N_FaceSet of 0"},
  };
  for (const auto &c : bad) {
    SCOPED_TRACE(c.what);
    const std::string f = dir.file("bad.obj");
    LoggedMessages logged;  // these are printed only
    Read r = read_with(PLIV_MNI_OBJ_Read, f, c.text);
    EXPECT_TRUE(logged.texts().empty());
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(f), std::string::npos) << r.err;
  }
  {  // only a file that cannot be read enters the message log
    LoggedMessages logged;
    PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(PLIV_MNI_OBJ_Read(dir.file("absent.obj").c_str(), SO));
    // The text is dropped, but the call is still needed: it ends the capture, and gtest allows
    // only one stderr capture at a time.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(logged.texts(), (std::vector<std::string>{"Failed to read file.\n" + dir.file("absent.obj")}));
    PLIV_Free_Surface_Object(SO);
  }
}

TEST(MniObjSurfaces, WrittenLayoutAndName) {
  ornu_test::TempDir dir;
  THD_set_overwrite(0);
  // Nine triangles over 11 nodes are enough to make both number lists of the file wrap, since they
  // hold eight numbers to a line.
  PLIV_SurfaceObject *SO = strip(9);
  ASSERT_TRUE(PLIV_MNI_OBJ_Write(dir.file("brain").c_str(), SO, nullptr, 0));
  ASSERT_NE(SO->NodeNormList, nullptr);  // the normals stay with the surface
  const std::string text = ornu_test::read_file(dir.file("brain.obj"));
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. The
  // 11 is the node count.
  EXPECT_EQ(text.rfind("P 0.3 0.3 0.4 10 1 11\n 0.000000 0.000000 0.000000\n", 0), 0u) << text;
  const size_t ends = text.find("\n 9\n 0 1 1 1 1\n");
  ASSERT_NE(ends, std::string::npos) << text;
  // 15 is the length of the text just found, so the comparison starts right behind it. The nine
  // triangle numbers break after eight, and the 27 node indices fall into lines of 8, 8, 8 and 3.
  EXPECT_EQ(text.substr(ends + 15),
            "\n 0 1 2 3 4 5 6 7\n 8"
            "\n 0 1 2 2 1 3 2 3\n 4 4 3 5 4 5 6 6\n 5 7 6 7 8 8 7 9\n 8 9 10\n");
  // brain.obj is not doubled, and the existing file is not replaced.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_MNI_OBJ_Write(dir.file("brain.obj").c_str(), SO, nullptr, 0));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("brain.obj exists, will not overwrite"), std::string::npos);
  EXPECT_EQ(ornu_test::read_file(dir.file("brain.obj")), text);
  THD_set_overwrite(1);
  EXPECT_TRUE(PLIV_MNI_OBJ_Write(dir.file("brain.obj").c_str(), SO, nullptr, 0));
  THD_set_overwrite(0);
  EXPECT_FALSE(ornu_test::read_file(dir.file("brain.obj.obj")).size());

  Read r = read_with(PLIV_MNI_OBJ_Read, dir.file("brain.obj"), text);
  ASSERT_TRUE(r.ok) << r.err;
  // 33 is three values for each of 11 nodes, and 27 below is three indices for each of 9
  // triangles.
  for (int i = 0; i < 33; ++i) EXPECT_NEAR(r.SO->NodeList[i], SO->NodeList[i], 1e-6) << i;
  for (int i = 0; i < 33; ++i) EXPECT_NEAR(r.SO->NodeNormList[i], SO->NodeNormList[i], 1e-6) << i;
  for (int i = 0; i < 27; ++i) EXPECT_EQ(r.SO->FaceSetList[i], SO->FaceSetList[i]) << i;
  PLIV_Free_Surface_Object(SO);

  // The normals are made before the name is looked at: a refused name
  // leaves them in the surface.
  SO = strip(9);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_MNI_OBJ_Write(nullptr, SO, nullptr, 0));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("NULL filename"), std::string::npos);
  EXPECT_NE(SO->NodeNormList, nullptr);
  PLIV_Free_Surface_Object(SO);
}

TEST(ByuSurfaces, IndexBasesAndPolygons) {
  ornu_test::TempDir dir;
  // The polygon list is left out so that each case can add its own. The header's second number is
  // the node count and its third the polygon count.
  const std::string square = "1 4 1 4\n1 1\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n";
  {  // a 1-based quadrilateral becomes two 0-based triangles, with the notice
    // A negative number closes a polygon. The polygon 1 2 3 4 is split as a fan from its first
    // node into 1 2 3 and 1 3 4, and taking one off each index gives the triangles below.
    Read r = read_with(PLIV_BYU_Read, dir.file("q.byu"), square + "1 2 3 -4\n");
    ASSERT_TRUE(r.ok) << r.err;
    ASSERT_EQ(r.SO->N_FaceSet, 2);
    const int tri[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(r.SO->FaceSetList[i], tri[i]);
    EXPECT_NE(r.err.find("FaceSetList is 1 based, changing to 0"), std::string::npos) << r.err;
    EXPECT_EQ(r.SO->FileType, PLIV_BYU);
  }
  {  // 0-based up to N_Node - 1: no notice; a trailing comment ends the list
    Read r = read_with(PLIV_BYU_Read, dir.file("z.byu"), "2 4 2 6\n1 2\n0 0 0 1 0 0 1 1 0 0 1 0\n0 1 -2 0 2 -3 end\n");
    ASSERT_TRUE(r.ok) << r.err;
    EXPECT_EQ(r.SO->N_FaceSet, 2);
    EXPECT_EQ(r.err.find("1 based"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Not ready to deal with PART_NUM > 1. Have 2"), std::string::npos) << r.err;
  }
  // Indices that include 0 cannot be 1-based, so in the first case 4 is one too many for four
  // nodes.
  const struct {
    const char *what;
    std::string text;
    const char *message;
  } bad[] = {
      {"both 0 and N_Node", square + "0 1 -2 2 3 -4\n", "Node indices not strictly between [0, 3]\nhave [0, 4]"},
      {"all above 1000 and above N_Node", square + "1001 1002 -1003\n", "have [1000, 1003]"},
      {"short coordinates", "1 4 1 4\n1 1\n0 0 0\n1 0", "Failed to read coordinate"},
      {"no end flag", square + "1 2 3 4\n", "does not end with a negative"},
      {"missing header", "1 4", "Failed to read POLY_NUM"},
  };
  for (const auto &c : bad) {
    SCOPED_TRACE(c.what);
    const std::string f = dir.file("bad.byu");
    LoggedMessages logged;  // these are printed only
    Read r = read_with(PLIV_BYU_Read, f, c.text);
    EXPECT_TRUE(logged.texts().empty());
    EXPECT_FALSE(r.ok);
    // A refused read leaves both lists null, so a caller cannot take a half-read mesh for a whole
    // one.
    EXPECT_EQ(r.SO->NodeList, nullptr);
    EXPECT_EQ(r.SO->FaceSetList, nullptr);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(f), std::string::npos) << r.err;
  }
  {  // only a file that cannot be read enters the message log
    LoggedMessages logged;
    PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(PLIV_BYU_Read(dir.file("absent.byu").c_str(), SO));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(logged.texts(), (std::vector<std::string>{"Failed to read file.\n" + dir.file("absent.byu")}));
    PLIV_Free_Surface_Object(SO);
  }
  // Polygons shorter than a triangle give none and never read past the list.
  const int list[] = {5, -6, 1, 2, 3, -4, 7};
  // n goes in as the length of the list and comes back as the number of triangles. 5 -6 has two
  // nodes and the final 7 is never closed, so only 1 2 3 -4 yields triangles; their indices keep
  // the base of the list.
  int n = 7;
  int *t = PLIV_BYU_PolyFaceToTriFace(list, &n);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(n, 2);
  const int want[6] = {1, 2, 3, 1, 3, 4};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(t[i], want[i]);
  std::free(t);
}

TEST(ByuSurfaces, WrittenLayout) {
  ornu_test::TempDir dir;
  THD_set_overwrite(0);
  PLIV_SurfaceObject *SO = strip(2);
  ASSERT_TRUE(PLIV_BYU_Write(dir.file("a.byu").c_str(), SO, 1));
  const std::string text = ornu_test::read_file(dir.file("a.byu"));
  // The header holds 4 nodes and 2 triangles, with -1 in the edge place while the surface has no
  // edge list.
  EXPECT_EQ(
      text.rfind("      1       4       2      -1\n       1       2\n0.000000e+00  0.000000e+00  0.000000e+00 \n", 0),
      0u)
      << text;
  // Triangle 1 of the strip is 2 1 3; adding one to each index and negating the last gives 3 2 -4.
  EXPECT_NE(text.find("      3       2      -4\n"), std::string::npos) << text;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_BYU_Write(dir.file("a.byu").c_str(), SO, 1));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("exists, will not overwrite"), std::string::npos);
  // The distinct edges of the edge list; 0-based writing of a triangle ending
  // in node 0 is refused rather than losing its end mark.
  SO->EL = PLIV_Make_Edge_List_eng(SO->FaceSetList, SO->N_FaceSet, SO->N_Node, SO->NodeList, 0, nullptr);
  ASSERT_NE(SO->EL, nullptr);
  ASSERT_TRUE(PLIV_BYU_Write(dir.file("b.byu").c_str(), SO, 1));
  // Two triangles have six sides and share the one between nodes 1 and 2, so the header now shows
  // 5 edges.
  EXPECT_EQ(ornu_test::read_file(dir.file("b.byu")).rfind("      1       4       2       5\n", 0), 0u);
  // The first triangle becomes 0 1 0. Its end mark would be -0, which for an integer is just 0;
  // with base 1 it would be -1 and still readable.
  SO->FaceSetList[2] = 0;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_BYU_Write(dir.file("c.byu").c_str(), SO, 0));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Not sure what to do when base1 is off"), std::string::npos);
  EXPECT_EQ(ornu_test::read_file(dir.file("c.byu")), "");
  PLIV_Free_Surface_Object(SO);
}

}  // namespace
