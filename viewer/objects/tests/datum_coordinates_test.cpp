// Datum counts and coordinates of surfaces, tract points, mask nodes and
// graph edges.

#include "viewer/objects/datum_coordinates.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "markup/ni_element.h"
#include "runtime/string_arrays.h"
#include "surface/datasets/graph_datasets.h"
#include "surface/datasets/object_type_names.h"
#include "surface/datasets/surface_dataset_index_attributes.h"
#include "surface/objects/mask_objects.h"
#include "surface/objects/surface_object.h"
#include "surface/objects/tract_objects.h"
#include "surface/tracts/tract_records.h"
#include "viewer/objects/graph_geometry.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/records/auxiliary_records.h"

namespace {

// Checks one rule over several kinds of object: a datum index runs from 0 to the count less one,
// and what a datum is depends on the kind and, for tracts, on the level.
TEST(DatumCoordinates, SurfacesTractsAndMasks) {
  // The record lives on the stack and borrows the local array, so it must not be handed to the
  // library's release function.
  PLIV_SurfaceObject so{};
  so.do_type = SO_type;
  float nodes[6] = {1, 2, 3, 4, 5, 6};
  so.NodeList = nodes;
  so.N_Node = 3;
  // With two coordinates per node, node 1 starts at nodes[2]: the result is 3, 4 and a third
  // coordinate filled in as 0.
  so.NodeDim = 2;
  float *x = PLIV_ADO_DatumXYZ(&so, 1, nullptr);
  EXPECT_EQ(x[0], 3);
  EXPECT_EQ(x[1], 4);
  EXPECT_EQ(x[2], 0);
  x = PLIV_ADO_DatumXYZ(&so, 3, nullptr);  // past the nodes: zeros
  EXPECT_EQ(x[0] + x[1] + x[2], 0);
  EXPECT_EQ(PLIV_ADO_Max_Datum_Index(&so), 2);

  // two tracts of 2 and 3 points in one bundle, one tract of 1 point in another
  float a[6] = {0, 0, 0, 1, 1, 1}, b[9] = {2, 2, 2, 3, 3, 3, 4, 4, 4}, c[3] = {9, 8, 7};
  VANDREL_TRACT t1[2] = {{}, {}}, t2[1] = {{}};
  // N_coords counts numbers, not points: 6 stands for two points and 9 for three.
  t1[0].N_coords = 6, t1[0].pts = a, t1[1].N_coords = 9, t1[1].pts = b, t2[0].N_coords = 3, t2[0].pts = c;
  VANDREL_BUNDLE *b1 = AppCreateBundle(nullptr, 2, t1), *b2 = AppCreateBundle(nullptr, 1, t2);
  // The first call has no network to add to and makes one; the second adds to the network that
  // came back.
  VANDREL_NETWORK *net = AppAddBundleToNetwork(nullptr, &b1, 1, -1, nullptr, nullptr);
  net = AppAddBundleToNetwork(net, &b2, 2, -1, nullptr, nullptr);
  PLIV_TractDO *TDO = PLIV_Net2TractDO(net, "t", nullptr);
  ASSERT_NE(TDO, nullptr);
  // Level 0 counts points (2 + 3 + 1 = 6), level 1 tracts (2 + 1 = 3) and level 2 bundles (2).
  EXPECT_EQ(PLIV_ADO_N_Datum_Lev(TDO, 0), 6);
  EXPECT_EQ(PLIV_ADO_N_Datum_Lev(TDO, 1), 3);
  EXPECT_EQ(PLIV_ADO_N_Datum_Lev(TDO, 2), 2);
  EXPECT_EQ(PLIV_ADO_Max_Datum_Index_Lev(TDO, 1), 2);
  float p[3];
  // Points are numbered through all tracts: 0 and 1 lie in the first, 2 to 4 in the second, and 5
  // in the other bundle. Index 4 is therefore the last point of b.
  ASSERT_TRUE(PLIV_TDO_PointXYZ_eng(TDO, 4, nullptr, p));  // bundle 0, tract 1, point 2
  EXPECT_EQ(p[0], 4);
  // A triple names bundle, tract and point. The negative entry in neg makes the call fall back on
  // the point index 5, while btp is valid and wins over the index 0 passed with it.
  const int neg[3] = {0, -1, 0}, btp[3] = {1, 0, 0};
  ASSERT_TRUE(PLIV_TDO_PointXYZ_eng(TDO, 5, neg, p));  // the triple is ignored
  EXPECT_EQ(p[0], 9);
  ASSERT_TRUE(PLIV_TDO_PointXYZ_eng(TDO, 0, btp, p));
  EXPECT_EQ(p[2], 7);
  testing::internal::CaptureStderr();
  // Six points have the indices 0 to 5, so 6 is the first one out of range.
  EXPECT_FALSE(PLIV_TDO_PointXYZ_eng(TDO, 6, nullptr, p));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Bad point index"), std::string::npos);
  PLIV_free_TractDO(TDO);

  // masks: 8 data per box without surface; "VURAZO" none; the pair of a box
  PLIV_MaskDO *m = PLIV_Alloc_MaskDO(3, "m", nullptr, nullptr, 0);
  std::strcpy(m->mtype, "BOX");
  // Three boxes with 8 data each give 24.
  EXPECT_EQ(PLIV_ADO_N_Datum(m), 24);
  std::strcpy(m->mtype, "VURAZO");
  EXPECT_EQ(PLIV_ADO_N_Datum(m), 0);
  std::strcpy(m->mtype, "vurazo");
  testing::internal::CaptureStderr();
  // The type name is compared with regard to case. An unknown name gives -1, which callers can
  // tell from the 0 of a known type without data.
  EXPECT_EQ(PLIV_ADO_N_Datum(m), -1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Not ready for this combo type >vurazo<"), std::string::npos);
  std::strcpy(m->mtype, "BOX");
  testing::internal::CaptureStderr();
  const int pair[2] = {1, 2};
  EXPECT_FALSE(PLIV_MDO_PointXYZ_eng(m, 0, pair, p));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("SO no formed yet"), std::string::npos);
  PLIV_free_MaskDO(m);
}

// Edges store only node indices, so their coordinates come from the node list added to the graph
// dataset; the second half of the test reads ranges and centres from that same list.
TEST(DatumCoordinates, GraphEdgesThroughTheirNodes) {
  float w[3] = {1, 2, 3};
  float *vec[1] = {w};
  // The three edges form a ring: 0 to 1, 1 to 2 and 2 to 0.
  const int i0[3] = {0, 1, 2}, i1[3] = {1, 2, 0};
  PLIV_DSET *g = PLIV_FloatVec_to_GDSET(vec, 1, 3, "sparse", nullptr, nullptr, i0, i1);
  ASSERT_NE(g, nullptr);
  int I[3] = {0, 1, 2};
  const float X[3] = {10, 20, 30}, Y[3] = {0, 0, 0}, Z[3] = {1, 2, 3};
  ASSERT_NE(PLIV_AddGDsetNodeListElement(g, I, X, Y, Z, nullptr, nullptr, nullptr, 3), nullptr);
  float e[6];
  // The result holds the first node's x, y, z and then the second's: 20, 0, 2, 30, 0, 3.
  ASSERT_TRUE(PLIV_GDSET_EdgeXYZ_eng(g, 1, "G3D", e));  // nodes 1 and 2
  EXPECT_EQ(e[0], 20);
  EXPECT_EQ(e[3], 30);
  EXPECT_EQ(e[5], 3);
  EXPECT_FALSE(PLIV_GDSET_EdgeXYZ_eng(g, 3, "G3D", e));  // no such edge
  // A failed call still writes the output: the 20 of the earlier edge is gone.
  EXPECT_EQ(e[0], 0);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_GDSET_EdgeXYZ_eng(g, 1, nullptr, e));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("No XYZ on dset without variant"), std::string::npos);
  // Without a buffer from the caller the result lies in one of ten that are used in turn. One call
  // and nine more use them all, so the eleventh returns the first address again, and a kept
  // pointer would by then show newer data.
  float *first = PLIV_GDSET_NodeXYZ(g, 0, "G3D", nullptr);
  for (int k = 0; k < 9; ++k) PLIV_GDSET_NodeXYZ(g, 0, "G3D", nullptr);
  EXPECT_EQ(PLIV_GDSET_NodeXYZ(g, 0, "G3D", nullptr), first);
  EXPECT_EQ(first[0], 10);

  // extent and centre of the graph in space; the centre is kept in the node list
  const float *r = PLIV_GDSET_XYZ_Range(g, "G3D", nullptr);
  // The six numbers are a lowest and a highest value for each axis: x in 0 and 1, y in 2 and 3, z
  // in 4 and 5.
  EXPECT_EQ(r[0], 10);
  EXPECT_EQ(r[1], 30);
  EXPECT_EQ(r[5], 3);
  float c[3];
  PLIV_GDSET_XYZ_Center(g, "G3D", c);
  // The centre is the mean of the nodes: (10 + 20 + 30) / 3 = 20 and (1 + 2 + 3) / 3 = 2.
  EXPECT_FLOAT_EQ(c[0], 20);
  EXPECT_FLOAT_EQ(c[2], 2);
  PLIV_GDSET_XYZ_Center(g, "G3D", c);  // read back from the kept means
  EXPECT_FLOAT_EQ(c[0], 20);

  // a range field must hold exactly four numbers: five stop the reading,
  // leaving that axis and the later ones at -10 to 10
  {
    NI_element *nel = PLIV_FindGDsetNodeListElement(g);
    ASSERT_NE(nel, nullptr);
    const char *labs = NI_get_attribute(nel, "COLMS_LABS");
    // Ranges are matched to columns by position, so the places of the x and y labels are looked up
    // instead of being assumed.
    const int ix = PLIV_NI_find_in_cs_string(labs, ";", "Gnode X");
    const int iy = PLIV_NI_find_in_cs_string(labs, ";", "Gnode Y");
    ASSERT_GE(ix, 0);
    ASSERT_GE(iy, 0);
    std::string rng;
    for (int k = 0; k < PLIV_NI_get_num_strings(labs, ";"); ++k)
      rng += std::string(k == ix ? "1.5 7 0 12" : k == iy ? "1 2 3 4 5" : "0 1 0 1") + ";";
    NI_set_attribute(nel, "COLMS_RANGE", rng.c_str());
    testing::internal::CaptureStderr();
    const float *r5 = PLIV_GDSET_XYZ_Range(g, "G3D", nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Failed to read 6 nums from range."), std::string::npos);
    // Only the first two numbers of a field are used, the lowest and the highest value. The x
    // field was read before the bad y field, so it keeps its values.
    EXPECT_FLOAT_EQ(r5[0], 1.5f);
    EXPECT_FLOAT_EQ(r5[1], 7);
    EXPECT_EQ(r5[2], -10);
    EXPECT_EQ(r5[5], 10);
  }
  testing::internal::CaptureStderr();
  // When no range can be had, the call gives -10 to 10 and not a null pointer.
  EXPECT_EQ(PLIV_GDSET_XYZ_Range(g, "TheShadow", nullptr)[1], 10);
  EXPECT_EQ(PLIV_GDSET_XYZ_Range(g, "GMATRIX", nullptr)[1], 10);  // no matrix drawing headless
  PLIV_GDSET_XYZ_Center(g, "G4D", c);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Cannot create an SO this early"), std::string::npos);
  EXPECT_NE(err.find("Bad draw variant >G4D<"), std::string::npos);
  PLIV_FreeDset(g);
}

}  // namespace
