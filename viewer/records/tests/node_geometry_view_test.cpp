// Node coordinates of the objects node-based segments stand on, and the
// point coordinates of a graph dataset per drawing variant.

#include "viewer/records/node_geometry_view.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "surface/datasets/graph_datasets.h"
#include "surface/datasets/object_type_names.h"
#include "surface/datasets/surface_dataset.h"
#include "surface/objects/cifti_domain_objects.h"
#include "surface/objects/surface_object.h"

namespace {

// The variant name decides which coordinates a graph dataset gives, which is why the general view
// by object kind cannot serve graphs and refuses them.
TEST(NodeGeometryView, GraphPointsPerVariantAndViewsByKind) {
  float edges[4] = {1, 2, 3, 4};
  float *vec[1] = {edges};
  const int i0[4] = {0, 0, 1, 2}, i1[4] = {1, 2, 2, 0};
  PLIV_DSET *g = PLIV_FloatVec_to_GDSET(vec, 1, 4, "sparse", nullptr, nullptr, i0, i1);
  ASSERT_NE(g, nullptr);
  int I[3] = {0, 1, 2};
  const float X[3] = {1, 2, 3}, Y[3] = {4, 5, 6}, Z[3] = {7, 8, 9};
  ASSERT_NE(PLIV_AddGDsetNodeListElement(g, I, X, Y, Z, nullptr, nullptr, nullptr, 3), nullptr);
  int n = 0, *ind = nullptr;
  const float *xyz = PLIV_GDSET_NodeList(g, &n, 0, &ind, "G3D");
  ASSERT_NE(xyz, nullptr);
  ASSERT_EQ(n, 3);
  for (int p = 0; p < 3; ++p) {
    EXPECT_EQ(xyz[3 * p], X[p]);
    EXPECT_EQ(xyz[3 * p + 1], Y[p]);
    EXPECT_EQ(xyz[3 * p + 2], Z[p]);
  }
  ASSERT_NE(ind, nullptr);
  EXPECT_EQ(ind[2], 2);
  // The coordinates belong to the dataset: a repeated call returns the same array, and the caller
  // must not free it. The index output may be null.
  EXPECT_EQ(PLIV_GDSET_NodeList(g, &n, 0, nullptr, "G3D"), xyz);  // kept in the dataset
  int sentinel = 0, *keep = &sentinel;
  // An unknown variant fails before the index output is touched, so the caller's pointer still
  // holds its old value.
  EXPECT_EQ(PLIV_GDSET_NodeList(g, &n, 0, &keep, "TheShadowOfG3D"), nullptr);
  EXPECT_EQ(keep, &sentinel);
  EXPECT_EQ(PLIV_GDSET_NodeList(g, &n, 0, &keep, nullptr), nullptr);  // GMATRIX
  // The matrix variant has no point list either, but here the outputs are reset: the index pointer
  // to null and the count to -1.
  EXPECT_EQ(keep, nullptr);
  EXPECT_EQ(n, -1);

  PLIV_DUMB_DO ddo;
  // Zeroed apart from type and node count, so there is no edge list to take an average edge length
  // from.
  PLIV_SurfaceObject so{};
  so.do_type = SO_type;
  so.N_Node = 5;
  EXPECT_TRUE(PLIV_Load_Dumb_DO(&so, &ddo));
  EXPECT_EQ(ddo.AvgLe, 0);  // no edge list
  EXPECT_EQ(ddo.N_Node, 5);
  int graph_kind = GDSET_type;
  testing::internal::CaptureStderr();
  // A bare int holding the type code is enough of an object here, since the kind alone causes the
  // refusal.
  EXPECT_FALSE(PLIV_Load_Dumb_DO(&graph_kind, &ddo));
  PLIV_CIFTI_DO *CO = PLIV_CreateCIFTIObject("dom");
  // This call reports success but supplies no nodes. The view was last filled with 5 nodes, so the
  // zero count and null list below show that the old contents are gone.
  EXPECT_TRUE(PLIV_Load_Dumb_DO(CO, &ddo));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Bad idea, no nodelist possible without variant"), std::string::npos);
  EXPECT_NE(err.find("Not ready yet. Whos is calling?"), std::string::npos);
  EXPECT_EQ(ddo.N_Node, 0);
  EXPECT_EQ(ddo.NodeList, nullptr);
  PLIV_FreeCIFTIObject(CO);
  PLIV_FreeDset(g);
}

}  // namespace
