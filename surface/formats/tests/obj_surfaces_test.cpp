// Wavefront OBJ surfaces: the records used and those skipped, the face
// references after "/", and bad records failing with the record's text.
#include "surface/formats/obj_surfaces.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "surface/loading/surface_load.h"
#include "surface/loading/surface_loading_engine.h"
#include "surface/log/command_lists.h"
#include "surface/log/message_log.h"
#include "surface/objects/sphere_point_objects.h"
#include "surface/objects/surface_file_codes.h"
#include "surface/objects/surface_object.h"
#include "tests/support/oracle.h"

namespace {

// Feeds short OBJ texts to the code at three levels. PLIV_OBJ_Read returns the records with their
// 1-based node numbers, PLIV_OBJ_Read_SO fills a surface and refuses numbers that name no vertex,
// and the loaders return a finished surface with 0-based triangles. Stderr is captured around the
// calls whose messages matter. Two tests also install a message log to tell printed reports from
// logged ones; that log is global, so it is detached before its list is destroyed.
TEST(ObjSurfaces, ReadsVerticesFacesAndPointsSkippingTheRest) {
  ornu_test::TempDir dir;
  // Four of the five v records count: the one with a tab after the letter is skipped, while
  // trailing blanks and an exponent are accepted. In the faces, whatever follows a slash is
  // dropped and 1.9 is cut to 1.
  const std::string f = dir.write("m.obj",
                                  "# made by hand\nmtllib m.mtl\no thing\nv 0 0 0\nv 1 0 0\nv\t9 9 9\n"
                                  "v 0 1 0  \nvn 0 0 1\nvt 0.5 0.5\nv 1 1 1.5e0\ng part\nusemtl red\ns 1\n"
                                  "f 1/1/1 2/2/1 3/3/1\nf 2// 4// 3//\nf 1.9 2 4\np 4\n");
  testing::internal::CaptureStderr();
  PLIV_OBJ *obj = PLIV_OBJ_Read(f.c_str());
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_NE(obj, nullptr);
  size_t warnings = 0;
  // Counts each place the notice occurs, restarting one character past the last match. Several
  // corners carry extra references, yet the notice must appear once for the whole file.
  for (size_t at = err.find("Ignoring additional face parameters"); at != std::string::npos;
       at = err.find("Ignoring additional face parameters", at + 1))
    ++warnings;
  EXPECT_EQ(warnings, 1u);
  ASSERT_EQ(obj->N_vertices, 4);
  EXPECT_EQ(obj->N_vertices_alloc, 4);
  // Index 11 is the z of the fourth vertex, written as 1.5e0.
  EXPECT_EQ(obj->vertices[11], 1.5f);
  ASSERT_EQ(obj->N_faces, 3);
  const int want[9] = {1, 2, 3, 2, 4, 3, 1, 2, 4};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(obj->faces[i], want[i]) << i;
  ASSERT_EQ(obj->N_points, 1);
  EXPECT_EQ(obj->points[0], 4);
  PLIV_Free_OBJ(obj);

  // Through the loader: 0-based triangles.
  PLIV_SurfaceObject *SO = PLIV_Load_Surface_Object_Wrapper(f.c_str(), nullptr, nullptr, PLIV_OBJ_MESH, 0, nullptr, 0);
  ASSERT_NE(SO, nullptr);
  EXPECT_EQ(SO->FileType, PLIV_OBJ_MESH);
  EXPECT_EQ(SO->N_Node, 4);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(SO->FaceSetList[i], want[i] - 1) << i;
  PLIV_Free_Surface_Object(SO);
}

TEST(ObjSurfaces, BadRecordsFail) {
  ornu_test::TempDir dir;
  // Parse errors are printed only; the read failure alone enters the message log.
  DList *log = PLIV_CreateMessageList();
  ASSERT_NE(log, nullptr);
  PLIV_set_message_log(log);
  // An empty message marks a text that must be read without failing. In the third case the Z is
  // missing and the next line starts with a letter, so the number cannot be taken from there; the
  // message quotes the text from the failing record onwards. Nodes are counted from 1, so the x in
  // "f 1 x 2" is node 2.
  const struct {
    const char *text, *message;
  } cases[] = {
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nf 1 2 3 4\n", "Face is not for triangle"},
      {"v 1 2 3 # note\n", "Unexplained jibberish on line"},
      {"v 1 2\nv 3 4 5\n", "Failed to get Z coord at v 1 2\nv 3 4 5"},
      {"v 0 0 0\nf 1 x 2\n", "Failed to get node 2"},
      {"p\n", ""},  // not a record (no blank after the letter): skipped
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    const std::string f = dir.write("bad.obj", c.text);
    testing::internal::CaptureStderr();
    PLIV_OBJ *obj = PLIV_OBJ_Read(f.c_str());
    const std::string err = testing::internal::GetCapturedStderr();
    if (c.message[0] == '\0') {
      EXPECT_NE(obj, nullptr);
    } else {
      EXPECT_EQ(obj, nullptr);
      EXPECT_NE(err.find(c.message), std::string::npos) << err;
      EXPECT_NE(err.find(f), std::string::npos) << err;
    }
    PLIV_Free_OBJ(obj);
  }
  // Checked before the absent file is tried, because that failure adds the single entry expected
  // below.
  EXPECT_EQ(log->size, 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_OBJ_Read(dir.file("absent.obj").c_str()), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Failed to read file.\n("), std::string::npos);
  ASSERT_EQ(log->size, 1);
  EXPECT_EQ(std::string(static_cast<PLIV_MessageData *>(log->head->data)->text).rfind("Failed to read file.", 0), 0u);
  // An empty file: the same error, naming the file only.
  const std::string empty = dir.write("empty.obj", "");
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_OBJ_Read(empty.c_str()), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Failed to read file.\n(" + empty + ")\n"), std::string::npos);
  // Detach first: destroying the list while it is still the message log would leave the global
  // pointing at freed memory.
  PLIV_set_message_log(nullptr);
  PLIV_EmptyDestroyList(log);
  // Vertex numbers outside 1..N_vertices fail the surface read.
  for (const char *text : {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 4\n", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 1 2\n"}) {
    SCOPED_TRACE(text);
    const std::string f = dir.write("range.obj", text);
    PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(PLIV_OBJ_Read_SO(f.c_str(), SO, nullptr));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(f), std::string::npos) << err;
    // The numbers are refused before any nodes are handed to the surface, so the caller gets it
    // back without a node list.
    EXPECT_EQ(SO->NodeList, nullptr);
    PLIV_Free_Surface_Object(SO);
  }
}

// The loader's own reports on an OBJ surface are printed under the error
// header and not logged: a failed read, and a volume parent that fails to load.
TEST(ObjSurfaces, LoaderReportsArePrintedOnly) {
  ornu_test::TempDir dir;
  DList *log = PLIV_CreateMessageList();
  PLIV_set_message_log(log);
  const std::string bad = dir.write("range.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 4\n");
  testing::internal::CaptureStderr();
  PLIV_SurfaceObject *SO = PLIV_Load_Surface_Object_eng(bad.c_str(), PLIV_OBJ_MESH, PLIV_ASCII, nullptr, 0);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(SO, nullptr);
  EXPECT_NE(err.find("--     Error PLIV_Load_Surface_Object_eng ("), std::string::npos) << err;
  EXPECT_NE(err.find("Failed to read " + bad + "\n"), std::string::npos) << err;
  EXPECT_EQ(log->size, 0);
  // A closed tetrahedron that loads without trouble, so the missing parent volume is the only
  // thing left to report.
  const std::string good = dir.write("tri.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nf 1 2 3\nf 1 3 4\nf 1 4 2\nf 2 4 3\n");
  testing::internal::CaptureStderr();
  SO = PLIV_Load_Surface_Object_eng(good.c_str(), PLIV_OBJ_MESH, PLIV_ASCII, dir.file("absent.nii").c_str(), 0);
  err = testing::internal::GetCapturedStderr();
  ASSERT_NE(SO, nullptr) << err;
  // A missing parent does not fail the load: the surface comes back, marked as not aligned.
  EXPECT_EQ(SO->PLIV_VolPar_Aligned, 0);
  // The report must follow the header's closing "):" and newline. The next check rules out the
  // other form, with the function name and text on one line.
  EXPECT_NE(err.find("):\nFailed to load parent volume attributes.\n"), std::string::npos) << err;
  EXPECT_EQ(err.find("Error PLIV_Load_Surface_Object_eng: Failed to load parent"), std::string::npos) << err;
  PLIV_Free_Surface_Object(SO);
  PLIV_set_message_log(nullptr);
  PLIV_EmptyDestroyList(log);
}

// Point records become sphere markers on their nodes, and free spheres at
// the nodes' coordinates when asked for; a point beyond the surface is
// skipped.
TEST(ObjSurfaces, PointsBecomeNodeMarkers) {
  ornu_test::TempDir dir;
  // Three vertices with points on 3 and 9: the first maps to node index 2, the second to no node.
  const std::string f = dir.write("pts.obj", "v 0 0 0\nv 1 0 0\nv 0 1 2\nf 1 2 3\np 3\np 9\n");
  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  void *sph = nullptr;
  testing::internal::CaptureStderr();
  // Passing the address of sph asks for the free spheres as well; the test then owns them and
  // frees them apart from the surface.
  ASSERT_TRUE(PLIV_OBJ_Read_SO(f.c_str(), SO, &sph));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Losing link of points to node ids here"), std::string::npos) << err;
  ASSERT_NE(SO->NodeNIDOObjects, nullptr);
  EXPECT_EQ(SO->NodeNIDOObjects[0], nullptr);
  EXPECT_EQ(SO->NodeNIDOObjects[1], nullptr);
  ASSERT_NE(SO->NodeNIDOObjects[2], nullptr);
  auto *sdo = static_cast<PLIV_SphereDO *>(sph);
  ASSERT_NE(sdo, nullptr);
  // The spheres are counted by point record, so there are two. The first has the coordinates of
  // vertex 3, and the place of the skipped point 9 holds zeros.
  EXPECT_EQ(sdo->N_n, 2);
  EXPECT_EQ(std::vector<float>(sdo->cxyz, sdo->cxyz + 6), (std::vector<float>{0, 1, 2, 0, 0, 0}));
  PLIV_free_SphereDO(sdo);
  PLIV_Free_Surface_Object(SO);
}

}  // namespace
