// Carrying points between a surface and its mapping reference through the
// node nearest to the point.

#include "viewer/engine/mapping_reference.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "surface/datasets/object_type_names.h"
#include "surface/objects/surface_object.h"

namespace {

PLIV_SurfaceObject *surface(const char *id, const char *ldp, const float *xyz, int n) {
  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  SO->idcode_str = strdup(id);
  SO->LocalDomainParentID = strdup(ldp);
  SO->N_Node = n;
  SO->NodeDim = 3;
  SO->NodeList = static_cast<float *>(std::malloc(3 * n * sizeof(float)));
  std::memcpy(SO->NodeList, xyz, 3 * n * sizeof(float));
  return SO;
}

TEST(MappingReference, NearestNodeIsTheClosestToThePointAndCarriesItAcross) {
  // node 0 near the point, node 1 near a corner of the search box, node 2 outside it
  const float child_xyz[] = {0.1f, 0, 0, 2.4f, 2.4f, 2.4f, 9, 9, 9};
  const float ref_xyz[] = {100, 0, 0, 200, 0, 0, 300, 0, 0};
  PLIV_SurfaceObject *ref = surface("REF", "REF", ref_xyz, 3), *child = surface("CHILD", "REF", child_xyz, 3);
  PLIV_DO dov[2] = {{ref, SO_type, 0}, {child, SO_type, 0}};
  const float P[3] = {0, 0, 0};
  int node = -1;
  testing::internal::CaptureStderr();
  float *m = PLIV_XYZ_XYZmap(P, child, dov, 2, &node, 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("2 nodes (out of 3) found in box"), std::string::npos);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(node, 0);
  EXPECT_EQ(m[0], 100.0f);
  float *back = PLIV_XYZmap_XYZ(m, child, dov, 2, &node, 1);  // the node found: no search
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back[0], 0.1f);
  std::free(m);
  std::free(back);

  // its own reference maps to itself; anatomically correct with the switch off too
  float *same = PLIV_XYZ_XYZmap(P, ref, dov, 2, &node, 1);
  EXPECT_EQ(same[0], 0.0f);
  std::free(same);

  // nothing close enough, and a given node outside the surface
  const float far[3] = {50, 50, 50};
  node = -1;
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_XYZ_XYZmap(far, child, dov, 2, &node, 1), nullptr);
  node = 7;
  EXPECT_EQ(PLIV_XYZ_XYZmap(P, child, dov, 2, &node, 1), nullptr);
  node = -1;
  child->AnatCorrect = 1;
  float *linked = PLIV_XYZmap_XYZ(far, child, dov, 2, &node, 1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("No node was close enough to XYZ="), std::string::npos);
  EXPECT_NE(err.find("linking by coordinate"), std::string::npos);
  ASSERT_NE(linked, nullptr);
  EXPECT_EQ(linked[0], 50.0f);
  std::free(linked);
  PLIV_Free_Surface_Object(ref);
  PLIV_Free_Surface_Object(child);
}

}  // namespace
