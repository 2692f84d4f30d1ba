// Child surfaces: new children from new nodes or new triangles, in-place
// node replacement, and the refusals, which leave parent and arrays alone.
#include "surface/objects/child_surfaces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "surface/objects/icosahedron.h"
#include "tests/support/oracle.h"

namespace {

// Checks how PLIV_CreateChildSO treats node and triangle arrays handed to it, using a fresh
// icosahedral parent for each test. scaled_nodes and flipped_faces build malloc'd arrays from that
// parent. An accepted array becomes the child's own, or the parent's in an in-place call, and is
// released with that surface; a refused one must be freed by the test. Bounds are compared with
// numpy's, and normals with the parent's, which scaling and shifting leave alone and flipped
// triangles negate.
float *scaled_nodes(const PLIV_SurfaceObject *SO, float s, float dx) {
  auto *p = static_cast<float *>(malloc(sizeof(float) * 3 * SO->N_Node));
  // Index i runs over single coordinates, so i % 3 == 0 picks x and only x is shifted. With s = 2
  // and dx = 5, node (1, 2, 3) becomes (7, 4, 6).
  for (int i = 0; i < 3 * SO->N_Node; ++i) p[i] = SO->NodeList[i] * s + (i % 3 == 0 ? dx : 0.0f);
  return p;
}

// Swaps the second and third corner of each triangle, so (0, 1, 2) becomes (0, 2, 1). The
// triangles cover the same nodes with the opposite winding, which is what turns the normals round.
int *flipped_faces(const PLIV_SurfaceObject *SO) {
  auto *p = static_cast<int *>(malloc(sizeof(int) * 3 * SO->N_FaceSet));
  for (int t = 0; t < SO->N_FaceSet; ++t) {
    p[3 * t] = SO->FaceSetList[3 * t];
    p[3 * t + 1] = SO->FaceSetList[3 * t + 2];
    p[3 * t + 2] = SO->FaceSetList[3 * t + 1];
  }
  return p;
}

// Min, max and mean per axis of the nodes, computed by numpy.
std::vector<double> numpy_bounds(const float *xyz, int n) {
  std::ostringstream text;
  // Nine significant digits carry a float through text without loss, so numpy's float32 minima and
  // maxima are those of the very same values.
  text.precision(9);
  for (int i = 0; i < 3 * n; ++i) text << xyz[i] << ' ';
  ornu_test::TempDir dir("child_bounds");
  const std::string path = dir.write("nodes.txt", text.str());
  const auto r = ornu_test::run_python(
      "import sys, numpy as np\n"
      "x = np.loadtxt(sys.argv[1], dtype=np.float32).reshape(-1, 3)\n"
      "print(*x.min(0), *x.max(0), *x.astype(np.float64).mean(0))\n",
      {path});
  // Nine numbers come back: minima at 0 to 2, maxima at 3 to 5 and means at 6 to 8, each in x, y,
  // z order.
  return ornu_test::parse_numbers(r.out);
}

class ChildSurfaces : public testing::Test {
 protected:
  void SetUp() override {
    parent = PLIV_Bexalite(10.0f, 1, nullptr, "y", 1);
    ASSERT_NE(parent, nullptr);
    // Gives the parent a known label, so that the "cp." prefix of a child's label can be checked
    // against fixed text. It has to be heap memory, like the one it replaces.
    free(parent->Label);
    parent->Label = strdup("lh.smoothwm");
  }
  void TearDown() override { PLIV_Free_Surface_Object(parent); }
  PLIV_SurfaceObject *parent = nullptr;
};

TEST_F(ChildSurfaces, NewChildWithNodes) {
  float *xyz = scaled_nodes(parent, 2.0f, 5.0f);
  // With nodes but no triangles, the child takes its triangles from the parent.
  PLIV_SurfaceObject *child = PLIV_CreateChildSO(parent, xyz, parent->N_Node, nullptr, 0, 0);
  ASSERT_NE(child, nullptr);
  ASSERT_NE(child, parent);
  // Pointer equality shows that the array is adopted, not copied, which is why the test never
  // frees xyz itself.
  EXPECT_EQ(child->NodeList, xyz);
  EXPECT_EQ(child->N_FaceSet, parent->N_FaceSet);
  // A different address with equal bytes means a real copy, so freeing the child leaves the
  // parent's triangles intact for TearDown.
  ASSERT_NE(child->FaceSetList, parent->FaceSetList);
  EXPECT_EQ(0, memcmp(child->FaceSetList, parent->FaceSetList, sizeof(int) * 3 * parent->N_FaceSet));
  EXPECT_STREQ(child->Label, "cp.lh.smoothwm");
  EXPECT_STRNE(child->idcode_str, parent->idcode_str);
  EXPECT_STREQ(child->LocalDomainParentID, parent->LocalDomainParentID);
  EXPECT_EQ(child->EL, nullptr);  // copied triangles get no metrics
  ASSERT_NE(child->NodeNormList, nullptr);
  // The glar_ pointers share the addresses of the plain lists, so whatever replaces a list must
  // move its glar_ pointer too.
  EXPECT_EQ(child->glar_NodeList, child->NodeList);
  EXPECT_EQ(child->glar_NodeNormList, child->NodeNormList);
  // The normals of a scaled, shifted sphere are those of the sphere.
  for (int i = 0; i < 3 * parent->N_Node; ++i) EXPECT_NEAR(child->NodeNormList[i], parent->NodeNormList[i], 1e-5);
  const std::vector<double> b = numpy_bounds(child->NodeList, child->N_Node);
  ASSERT_EQ(b.size(), 9u);
  for (int k = 0; k < 3; ++k) {
    EXPECT_FLOAT_EQ(child->MinDims[k], static_cast<float>(b[k]));
    EXPECT_FLOAT_EQ(child->MaxDims[k], static_cast<float>(b[3 + k]));
    // The mean depends on the order and precision of the summing, so it gets a tolerance; the
    // extremes are actual node coordinates and do not need one.
    EXPECT_NEAR(child->Center[k], b[6 + k], 1e-4);
  }
  // The a-prefixed bounds are single numbers: the smallest and largest coordinate over all three
  // axes together.
  EXPECT_FLOAT_EQ(child->aMinDims, static_cast<float>(std::min({b[0], b[1], b[2]})));
  EXPECT_FLOAT_EQ(child->aMaxDims, static_cast<float>(std::max({b[3], b[4], b[5]})));
  EXPECT_FLOAT_EQ(parent->NodeList[0] * 2.0f + 5.0f, child->NodeList[0]);  // parent unchanged
  PLIV_Free_Surface_Object(child);
}

TEST_F(ChildSurfaces, NewChildWithTriangles) {
  int *ijk = flipped_faces(parent);
  // The mirror case: triangles are adopted and the parent's nodes are copied.
  PLIV_SurfaceObject *child = PLIV_CreateChildSO(parent, nullptr, 0, ijk, parent->N_FaceSet, 0);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->FaceSetList, ijk);
  ASSERT_NE(child->NodeList, parent->NodeList);
  EXPECT_EQ(0, memcmp(child->NodeList, parent->NodeList, sizeof(float) * 3 * parent->N_Node));
  // Edge list and MF are built for triangles that are new, whereas copied ones leave EL null.
  EXPECT_NE(child->EL, nullptr);
  EXPECT_NE(child->MF, nullptr);
  // Bounds are not worked out for copied nodes, so they stay at zero here.
  for (int k = 0; k < 3; ++k) EXPECT_EQ(child->MaxDims[k], 0.0f);
  // Flipped triangles flip the normals.
  for (int i = 0; i < 3 * parent->N_Node; ++i) EXPECT_NEAR(child->NodeNormList[i], -parent->NodeNormList[i], 1e-5);
  PLIV_Free_Surface_Object(child);
}

TEST_F(ChildSurfaces, InPlaceNodes) {
  // The id is copied first, because the call works on the parent itself and a saved pointer would
  // show any change as equal.
  char *id = strdup(parent->idcode_str);
  int *faces = parent->FaceSetList;
  float *xyz = scaled_nodes(parent, 1.0f, 100.0f);
  // With the last argument at 1 the parent itself is returned, keeping its id, triangles and
  // label. It now holds xyz, so TearDown releases that array.
  EXPECT_EQ(PLIV_CreateChildSO(parent, xyz, parent->N_Node, nullptr, 0, 1), parent);
  EXPECT_STREQ(parent->idcode_str, id);
  EXPECT_EQ(parent->FaceSetList, faces);
  EXPECT_EQ(parent->NodeList, xyz);
  EXPECT_EQ(parent->glar_NodeList, xyz);
  EXPECT_NEAR(parent->Center[0], 100.0f, 1e-3);
  EXPECT_STREQ(parent->Label, "lh.smoothwm");
  free(id);
}

TEST_F(ChildSurfaces, Refusals) {
  const float x0 = parent->NodeList[0];
  struct Case {
    const char *what;
    bool give_nodes;
    int node_delta;
    bool give_faces;
    // Only the sign counts: positive plants N_Node, the first index past the end, negative plants
    // -1, and 0 leaves the triangles as they are.
    int bad_index;
    int replace;
    const char *message;
  };
  const Case cases[] = {
      {"triangles in place on a parent that has them", true, 0, true, 0, 1, "Should not be here"},
      {"a node list one node short", true, -1, false, 0, 0, "Not ready for partial node lists."},
      {"a triangle naming a node past the end", false, 0, true, 1, 0, "outside 0.."},
      {"a negative triangle index", false, 0, true, -1, 0, "outside 0.."},
  };
  for (const Case &c : cases) {
    float *xyz = c.give_nodes ? scaled_nodes(parent, 3.0f, 0.0f) : nullptr;
    int *ijk = c.give_faces ? flipped_faces(parent) : nullptr;
    // Entry 4 is the second corner of the second triangle, so a check of the first triangle alone
    // would miss it.
    if (c.bad_index > 0) ijk[4] = parent->N_Node;
    if (c.bad_index < 0) ijk[4] = -1;
    testing::internal::CaptureStderr();
    PLIV_SurfaceObject *r =
        PLIV_CreateChildSO(parent, xyz, parent->N_Node + c.node_delta, ijk, parent->N_FaceSet, c.replace);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(r, nullptr) << c.what;
    EXPECT_NE(err.find(c.message), std::string::npos) << c.what << ": " << err;
    EXPECT_EQ(parent->NodeList[0], x0) << c.what;
    // When no nodes are given xyz is null, and this then checks that the parent still has a node
    // list.
    EXPECT_NE(parent->NodeList, xyz) << c.what;
    free(xyz);  // refused arrays stay the caller's
    free(ijk);
  }
  EXPECT_EQ(PLIV_CreateChildSO(nullptr, nullptr, 0, nullptr, 0, 0), nullptr);
  testing::internal::CaptureStderr();
  // In place with no arrays is not a refusal: the parent comes back, along with a message.
  EXPECT_EQ(PLIV_CreateChildSO(parent, nullptr, 0, nullptr, 0, 1), parent);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Nothing to do"), std::string::npos);
}

// The one test that passes both arrays at once. Nothing here keeps their pointers, so the child is
// their only owner, and repeating the cycle gives a double release or damaged heap more chances to
// show.
TEST_F(ChildSurfaces, BuildAndFreeInALoop) {
  for (int round = 0; round < 50; ++round) {
    PLIV_SurfaceObject *child = PLIV_CreateChildSO(parent, scaled_nodes(parent, 1.5f, 0.0f), parent->N_Node,
                                                   flipped_faces(parent), parent->N_FaceSet, 0);
    ASSERT_NE(child, nullptr);
    PLIV_Free_Surface_Object(child);
  }
}

}  // namespace
