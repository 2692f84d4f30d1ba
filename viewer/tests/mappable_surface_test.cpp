// Preparing a mappable surface for display and the markers drawn at its
// nodes.
#include "viewer/mappable_surface.h"

#include <gtest/gtest.h>

#include <string>

#include "surface/icosahedron.h"
#include "surface/object_type_names.h"
#include "surface/overlay_planes.h"
#include "surface/overlay_record.h"
#include "tests/support/oracle.h"
#include "viewer/viewer.h"

namespace {

// Prepares one surface twice with the same arguments and uses the text on stderr to tell which
// path ran: the message about an existing controller must be missing after the first call and
// present after the second. The pointers cont and ov, taken after the first call, are compared
// after the second, so a rebuilt controller or overlay would fail.
TEST(MappableSurface, PreparesOnceAndKeepsWhatExistsOnASecondCall) {
  ASSERT_TRUE(PLIV_viewer_startup());
  testing::internal::CaptureStderr();
  PLIV_SurfaceObject *SO = PLIV_Bexalite(50.0f, 3, nullptr, "y", 1);
  ASSERT_NE(SO, nullptr);
  ASSERT_TRUE(PLIV_PrepAddmappableSO(SO, PLIVg_DOv, &PLIVg_N_DOv, 0, PLIVg_CF->DsetList));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_STREQ(SO->LocalDomainParentID, SO->idcode_str);
  // The count is exact, so the list must be empty when the surface is added.
  ASSERT_EQ(PLIVg_N_DOv, 1);
  EXPECT_EQ(PLIVg_DOv[0].OP, SO);
  EXPECT_EQ(PLIVg_DOv[0].ObjectType, SO_type);
  EXPECT_EQ(PLIVg_DOv[0].CoordType, PLIV_LOCAL);
  EXPECT_NE(SO->EL, nullptr);
  EXPECT_NE(SO->MF, nullptr);
  int ind = -1;
  PLIV_OVERLAYS *ov = PLIV_Fetch_OverlayPointer(SO, "Convexity", &ind);
  ASSERT_NE(ov, nullptr) << err;
  PLIV_X_SurfCont *cont = PLIV_SO_SurfCont(SO);
  ASSERT_NE(cont, nullptr);
  EXPECT_EQ(cont->curColPlane, ov);
  ASSERT_NE(SO->MeshAxis, nullptr);
  EXPECT_EQ(SO->MeshAxis->Style, 1);
  EXPECT_EQ(SO->ShowMeshAxis, 0);
  EXPECT_EQ(err.find("Surface Controller Exists Already."), std::string::npos);

  // Again: no second entry, the controller kept, the convexity found.
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_PrepAddmappableSO(SO, PLIVg_DOv, &PLIVg_N_DOv, 0, PLIVg_CF->DsetList));
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Surface Controller Exists Already."), std::string::npos);
  EXPECT_EQ(PLIVg_N_DOv, 1);
  EXPECT_EQ(PLIV_SO_SurfCont(SO), cont);
  EXPECT_EQ(cont->curColPlane, ov);
  PLIV_viewer_shutdown();  // releases the registered surface with its controller
}

TEST(MappableSurface, NodeMarkersReplaceEarlierOnesAndSurviveABadFile) {
  ornu_test::TempDir tmp;
  // The two files differ in their number of drawing elements, one against two, so part_num later
  // tells which file a node's marker came from.
  const std::string one = tmp.write("one.zarl.do", "<nido_head coord_type='mobile' />\n<S rad='2' />\n");
  const std::string two = tmp.write("two.zarl.do", "<nido_head coord_type='mobile' />\n<T text='a' />\n<S rad='1' />\n");
  PLIV_SurfaceObject *SO = PLIV_Bexalite(20.0f, 1, nullptr, "y", 1);
  ASSERT_NE(SO, nullptr);
  EXPECT_FALSE(PLIV_Load_SO_NodeMarker(SO, nullptr));
  testing::internal::CaptureStderr();
  ASSERT_TRUE(PLIV_Load_SO_NodeMarker(SO, one.c_str()));
  ASSERT_NE(SO->CommonNodeObject, nullptr);
  EXPECT_EQ(SO->CommonNodeObject->ObjectType, NIDO_type);
  // The head says coord_type='mobile', and that arrives as PLIV_LOCAL.
  EXPECT_EQ(SO->CommonNodeObject->CoordType, PLIV_LOCAL);
  ASSERT_NE(SO->NodeNIDOObjects, nullptr);
  for (int i = 0; i < SO->N_Node; ++i) {
    ASSERT_NE(SO->NodeNIDOObjects[i], nullptr) << i;
    EXPECT_EQ(SO->NodeNIDOObjects[i]->ngr->part_num, 1);
  }
  // Kept to compare identity: a load that fails must leave the very same object in place, not an
  // equal copy or null.
  PLIV_DO *first = SO->CommonNodeObject;
  EXPECT_FALSE(PLIV_Load_SO_NodeMarker(SO, (tmp.path() + "/missing.zarl.do").c_str()));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Failed to load"), std::string::npos);
  EXPECT_EQ(SO->CommonNodeObject, first);

  testing::internal::CaptureStderr();
  ASSERT_TRUE(PLIV_Load_SO_NodeMarker(SO, two.c_str()));
  (void)testing::internal::GetCapturedStderr();
  // A value of 1 here would mean that the node still carries the marker of the first file.
  for (int i = 0; i < SO->N_Node; ++i) EXPECT_EQ(SO->NodeNIDOObjects[i]->ngr->part_num, 2) << i;
  // This surface was never passed to PLIV_PrepAddmappableSO, so the test frees it directly instead
  // of leaving it to the viewer shutdown.
  PLIV_Free_Surface_Object(SO);
}

}  // namespace
