// The surface object: start values, building from arrays, release, normals
// against numpy, member face sets and the dimension block.
#include "surface/objects/surface_object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "surface/objects/surface_normals.h"
#include "surface/tests/curvature_test_mesh.h"
#include "tests/support/oracle.h"

namespace {

// Builds small meshes in memory, passes them to the surface routines and checks the records that
// come back. copy_array supplies malloc'd copies because PLIV_NewSO takes pointers to the caller's
// arrays and sets them to null when it succeeds, while a refused call leaves the arrays for the
// test to free. The normals are compared with values that a Python script works out from the same
// mesh; the other tests carry their expected values in the code. Options are released separately
// from the object they helped to build.
template <typename T>
T *copy_array(const std::vector<T> &v) {
  // The copy is made byte for byte, so T has to be a plain type such as the float and int used
  // here.
  T *p = static_cast<T *>(malloc(sizeof(T) * v.size()));
  memcpy(p, v.data(), sizeof(T) * v.size());
  return p;
}

TEST(SurfaceObject, AllocatorStartValues) {
  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  // Node 0 and face set 0 are real indices, so a start value of 0 would look like a selection. The
  // fields are flattened into one int list, so a failure prints the wrong value but not the field
  // that held it.
  for (int v : {SO->SelectedNode, SO->SelectedFaceSet, SO->MaxCentDistNode, SO->MinCentDistNode, SO->RotationWeight,
                SO->ViewCenterWeight, SO->ShowMeshAxis, SO->isSphere})
    EXPECT_EQ(v, -1);
  EXPECT_EQ(SO->EmbedDim, 3);
  EXPECT_EQ(SO->Show, 1);
  EXPECT_EQ(SO->do_type, 1);
  EXPECT_EQ(SO->FileFormat, 0);
  EXPECT_FLOAT_EQ(SO->SphereRadius, -1.0f);
  EXPECT_FLOAT_EQ(SO->PointSize, -1.0f);
  ASSERT_NE(SO->Overlays, nullptr);
  for (int i = 0; i < PLIV_MAX_OVERLAYS; ++i) EXPECT_EQ(SO->Overlays[i], nullptr);
  ASSERT_NE(SO->VisX0.Xchain, nullptr);
  EXPECT_TRUE(PLIV_Free_Surface_Object(SO));
  // Null is accepted by both release routines, and null counts as success for the object. The
  // first pass of the next test depends on this when it frees options that it never made.
  EXPECT_TRUE(PLIV_Free_Surface_Object(nullptr));
  PLIV_FreeNewSOOpt(nullptr);
}

TEST(SurfaceObject, NewSOWithDefaultsAndGivenIdentifier) {
  // The first pass gives null options and the second gives options with an identifier, so both
  // ways in are held to the same results.
  for (int given = 0; given < 2; ++given) {
    curvature_test::Mesh m;
    curvature_test::icosphere(m, 1, 10.0f);
    float *nodes = copy_array(m.nodes);
    int *faces = copy_array(m.faces);
    PLIV_NewSOOpt *opt = nullptr;
    if (given) {
      opt = PLIV_NewNewSOOpt();
      opt->idcode_str = strdup("XYZ_given_code");
    }
    PLIV_SurfaceObject *SO = PLIV_NewSO(&nodes, m.n_node(), &faces, m.n_face(), opt);
    ASSERT_NE(SO, nullptr);
    // The nulled pointers mark the handover: from here the test releases the object, not the
    // arrays.
    EXPECT_EQ(nodes, nullptr);
    EXPECT_EQ(faces, nullptr);
    EXPECT_EQ(SO->FileFormat, 1);
    EXPECT_EQ(SO->FileType, 0);
    EXPECT_NE(SO->NodeNormList, nullptr);
    EXPECT_NE(SO->EL, nullptr);
    ASSERT_NE(SO->MF, nullptr);
    // The twelve corners of an icosahedron have five triangles each, and the nodes added by
    // subdivision have six, so 6 is the largest membership.
    EXPECT_EQ(SO->MF->MaxMembCount, 6);
    EXPECT_STREQ(SO->LocalDomainParent, "SAME");
    // A surface made from plain arrays is its own domain parent. Comparing with its own idcode_str
    // keeps the check valid in both passes.
    EXPECT_STREQ(SO->LocalDomainParentID, SO->idcode_str);
    if (given) {
      EXPECT_STREQ(SO->idcode_str, "XYZ_given_code");
    }
    // This compares addresses, not contents: the two lists are one block, so code that replaces
    // NodeList has to renew glar_NodeList as well.
    EXPECT_EQ(SO->glar_NodeList, SO->NodeList);
    // Outward normals on a sphere about the origin.
    EXPECT_EQ(PLIV_SurfNormDir(SO), 1);
    PLIV_FreeNewSOOpt(opt);
    PLIV_Free_Surface_Object(SO);
  }
}

TEST(SurfaceObject, FitBoxScalesAboutTheOrigin) {
  // x from 0 to 4 around a centre at x = 2: reach 2, box 10 gives 2.5.
  std::vector<float> n = {0, 0, 0, 4, 0, 0, 2, 1, 0, 2, -1, 0};
  std::vector<int> f = {0, 1, 2, 0, 3, 1};
  float *nodes = copy_array(n);
  int *faces = copy_array(f);
  PLIV_NewSOOpt *opt = PLIV_NewNewSOOpt();
  opt->FitBoxSize = 10;
  PLIV_SurfaceObject *SO = PLIV_NewSO(&nodes, 4, &faces, 2, opt);
  ASSERT_NE(SO, nullptr);
  // Half the box, 5, over the reach of 2 gives 2.5. The factor applies to the raw coordinates, so
  // x = 0 stays at 0, x = 4 goes to 10, and the centre moves from 2 to 5.
  for (size_t i = 0; i < n.size(); ++i) EXPECT_FLOAT_EQ(SO->NodeList[i], n[i] * 2.5f);
  EXPECT_FLOAT_EQ(SO->Center[0], 5.0f);
  EXPECT_FLOAT_EQ(SO->MaxDims[0], 10.0f);
  // The smallest value over all three axes comes from y here: -1 * 2.5. It also shows that the
  // dimensions are taken after the scaling.
  EXPECT_FLOAT_EQ(SO->aMinDims, -2.5f);
  PLIV_FreeNewSOOpt(opt);
  PLIV_Free_Surface_Object(SO);
}

TEST(SurfaceObject, NewSORefusesBadTriangles) {
  std::vector<float> n = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  // Three nodes allow the indices 0 to 2, so these two values lie just outside either end.
  for (int bad : {-1, 3}) {
    float *nodes = copy_array(n);
    int *faces = copy_array(std::vector<int>{0, 1, bad});
    EXPECT_EQ(PLIV_NewSO(&nodes, 3, &faces, 1, nullptr), nullptr);
    // After a refusal the arrays still belong to the caller.
    free(nodes);
    free(faces);
  }
}

// Triangle and node normals, including a degenerate (collinear) triangle and
// a node whose triangles' normals cancel, against numpy.
TEST(SurfaceNormals, AgreeWithNumpy) {
  const std::vector<float> nodes = {0, 0, 0, 1, 0, 0, 0, 1, 0, 2, 0, 0, 3, 0, 0, 0, 0, 1, 5, 5, 5};
  // Triangles 0-2 ordinary, 3 collinear (1, 3, 4), 4 and 5 share node 5
  // with opposite windings.  Node 6 belongs to no triangle.
  const std::vector<int> faces = {0, 1, 2, 0, 2, 5, 1, 3, 2, 1, 3, 4, 0, 1, 5, 1, 0, 5};
  PLIV_SurfNorm_set_warned(1);
  PLIV_SurfNormResult r = PLIV_SurfNorm(nodes.data(), 7, faces.data(), 6);
  // The script repeats the mesh, so both copies must change together. A triangle without area gets
  // (1, 1, 1), and so does a node in no triangle, which skips the final scaling: node 6 stays at 1
  // per axis, while node 4, found only in the collinear triangle, is scaled to about 0.577. At
  // node 5 triangles 4 and 5 cancel and leave (1, 0, 0) from triangle 1.
  const char *script = R"(
import numpy as np, sys
P = np.array([0,0,0,1,0,0,0,1,0,2,0,0,3,0,0,0,0,1,5,5,5], np.float32).reshape(-1,3)
F = np.array([0,1,2,0,2,5,1,3,2,1,3,4,0,1,5,1,0,5]).reshape(-1,3)
fn = []
for a,b,c in F:
    n = np.cross(P[a]-P[b], P[b]-P[c]).astype(np.float32)
    l = np.sqrt((n*n).sum(dtype=np.float32))
    fn.append(np.ones(3, np.float32) if l == 0 else n / l)
fn = np.array(fn, np.float32)
nn = np.zeros((len(P),3), np.float32); cnt = np.zeros(len(P))
for t,(a,b,c) in enumerate(F):
    for k in (a,b,c): nn[k] += fn[t]; cnt[k] += 1
for k in range(len(P)):
    if cnt[k] == 0: nn[k] = 1; continue
    nn[k] /= cnt[k]; l = np.linalg.norm(nn[k])
    if l != 0: nn[k] /= l
print(' '.join('%.7g' % x for x in np.concatenate([fn.ravel(), nn.ravel()])))
)";
  const std::vector<double> want = ornu_test::parse_numbers(ornu_test::run_python(script).out);
  // Six triangles give 18 values and seven nodes give 21, in that order. The assertion also stops
  // the test before the loops index past the end if Python printed too little.
  ASSERT_EQ(want.size(), 3u * 6 + 3u * 7);
  for (int i = 0; i < 18; ++i) EXPECT_NEAR(r.FaceNormList[i], want[i], 1e-6) << "face value " << i;
  for (int i = 0; i < 21; ++i) EXPECT_NEAR(r.NodeNormList[i], want[18 + i], 1e-6) << "node value " << i;
  free(r.FaceNormList);
  free(r.NodeNormList);
}

TEST(MemberFaceSets, RowsCountsAndBadIndices) {
  const std::vector<int> faces = {0, 1, 2, 0, 2, 3, 0, 3, 4};
  PLIV_MemberFaceSetsRecord *MF = PLIV_MemberFaceSets(5, faces.data(), 3, 3, "owner");
  ASSERT_NE(MF, nullptr);
  ASSERT_NE(MF->NodeMemberOfFaceSet, nullptr);
  // Node 0 belongs to all three triangles, which sets the width of the rows.
  EXPECT_EQ(MF->MaxMembCount, 3);
  EXPECT_EQ(MF->NodeCount, 5);
  EXPECT_EQ(std::vector<int>(MF->NodeMemberOfFaceSet[0], MF->NodeMemberOfFaceSet[0] + 3), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(MF->N_Memb[1], 1);
  EXPECT_EQ(MF->NodeMemberOfFaceSet[1][0], 0);
  // Node 1 is in triangle 0 alone, so -1 marks the end of its shorter list.
  EXPECT_EQ(MF->NodeMemberOfFaceSet[1][1], -1);
  EXPECT_EQ(MF->N_Memb[3], 2);
  EXPECT_STREQ(MF->OwnerID, "owner");
  PLIV_Free_MemberFaceSets(MF);
  // With five nodes the last valid index is 4. A bad index still yields a record, but one with a
  // null row table, so callers must test the table and not just the record.
  const std::vector<int> bad = {0, 1, 5};
  MF = PLIV_MemberFaceSets(5, bad.data(), 1, 3, nullptr);
  ASSERT_NE(MF, nullptr);
  EXPECT_EQ(MF->NodeMemberOfFaceSet, nullptr);
  PLIV_Free_MemberFaceSets(MF);
}

TEST(SurfaceObject, DimensionsBlock) {
  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  EXPECT_FALSE(PLIV_SO_dims_block_set(SO));
  // NaN must count as a set value. An ordering test against zero would miss it, because such
  // comparisons with NaN are false.
  SO->aMinDims = NAN;
  EXPECT_TRUE(PLIV_SO_dims_block_set(SO));
  // Cleared again so that the next positive answer comes from PLIV_SetSODims and not from the NaN
  // left behind.
  SO->aMinDims = 0;
  std::vector<float> n = {0, 0, 0, 2, 0, 0, 0, 4, 0};
  SO->NodeList = copy_array(n);
  SO->N_Node = 3;
  SO->NodeDim = 3;
  EXPECT_TRUE(PLIV_SetSODims(SO));
  EXPECT_TRUE(PLIV_SO_dims_block_set(SO));
  // The centre is the mean of the nodes, (0 + 0 + 4) / 3, and not the middle of the y range, which
  // would be 2.
  EXPECT_FLOAT_EQ(SO->Center[1], 4.0f / 3.0f);
  // From the centre (2/3, 4/3, 0) the squared distances are 20/9, 32/9 and 68/9, so node 2 is
  // farthest.
  EXPECT_EQ(SO->MaxCentDistNode, 2);
  EXPECT_TRUE(PLIV_SO_reset_dims_block(SO));
  EXPECT_FLOAT_EQ(SO->MaxDims[1], 0.0f);
  char *info = PLIV_SurfaceObject_Info(SO, nullptr);
  ASSERT_NE(info, nullptr);
  EXPECT_NE(std::string(info).find("N_Node: 3"), std::string::npos);
  free(info);
  // A null object gives a message instead of a null pointer, and that string is freed like any
  // other result.
  info = PLIV_SurfaceObject_Info(nullptr, nullptr);
  EXPECT_STREQ(info, "NULL Surface Object Pointer.");
  free(info);
  PLIV_Free_Surface_Object(SO);
}

}  // namespace
