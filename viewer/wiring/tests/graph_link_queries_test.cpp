// A started viewer answers the centre and range of a graph link from the
// graph dataset it draws, in the link's variant, and keeps them cached.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "surface/datasets/dataset_identity.h"
#include "surface/datasets/graph_datasets.h"
#include "surface/datasets/surface_dataset_list.h"
#include "surface/objects/object_centre_range.h"
#include "viewer/common_fields.h"
#include "viewer/objects/graph_links.h"
#include "viewer/records/auxiliary_records.h"
#include "viewer/viewer_startup.h"

namespace {

TEST(GraphLinkQueries, CentreAndRangeFollowTheLinksVariant) {
  ASSERT_TRUE(PLIV_viewer_startup());
  float w[3] = {1, 2, 3};
  float *vec[1] = {w};
  const int i0[3] = {0, 1, 2}, i1[3] = {1, 2, 0};
  PLIV_DSET *g = PLIV_FloatVec_to_GDSET(vec, 1, 3, "sparse", nullptr, nullptr, i0, i1);
  ASSERT_NE(g, nullptr);
  int I[3] = {0, 1, 2};
  const float X[3] = {10, 20, 30}, Y[3] = {-4, 0, 4}, Z[3] = {1, 2, 3};
  ASSERT_NE(PLIV_AddGDsetNodeListElement(g, I, X, Y, Z, nullptr, nullptr, nullptr, 3), nullptr);
  ASSERT_TRUE(PLIV_DsetEnsureAux(g));
  ASSERT_TRUE(PLIV_AddDsetSaux(g));  // as a loaded graph dataset gets it
  PLIV_DSET *listed = g;
  ASSERT_TRUE(PLIV_InsertDsetPointer(&listed, PLIVg_CF->DsetList, 0));
  const std::string id = PLIV_sdset_id(g);

  const struct {
    const char *variant, *dataset;
    float centre_x, min_x, max_y;
    const char *message;
  } cases[] = {
      {"G3D", id.c_str(), 20, 10, 4, nullptr},
      {"TheShadowG3D", id.c_str(), 0, 1e24f, -1e24f, nullptr},
      {"G4D", id.c_str(), 0, 1e24f, -1e24f, "Not ready for variant G4D"},
      {"G3D", "no-such-dataset", 0, 1e24f, -1e24f, "No graph dataset for link"},
  };
  for (const auto &c : cases) {
    PLIV_GraphLinkDO *GLDO = PLIV_Alloc_GLDO("link", c.variant, c.dataset);
    testing::internal::CaptureStderr();
    const float *centre = PLIV_ADO_Center(GLDO, nullptr);
    const float *range = PLIV_ADO_Range(GLDO, nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FLOAT_EQ(centre[0], c.centre_x) << c.variant;
    EXPECT_FLOAT_EQ(range[0], c.min_x) << c.variant;
    EXPECT_FLOAT_EQ(range[3], c.max_y) << c.variant;
    EXPECT_EQ(err.find("Not ready to return"), std::string::npos) << err;
    if (c.message != nullptr) {
      EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
    PLIV_free_GLDO(GLDO);
  }
  // The G3D centre and range are kept in the graph's record after the first
  // call, and later calls are served from there.
  auto *G = static_cast<PLIV_GRAPH_AUX *>(g->Aux->Saux);
  ASSERT_NE(G, nullptr);
  ASSERT_NE(G->buffers[0], nullptr);
  ASSERT_NE(G->buffers[1], nullptr);
  EXPECT_EQ(G->buffers[2], nullptr);
  static_cast<float *>(G->buffers[0])[0] = 77.0f;
  static_cast<float *>(G->buffers[1])[0] = -77.0f;
  PLIV_GraphLinkDO *GLDO = PLIV_Alloc_GLDO("link", "G3D", id.c_str());
  EXPECT_FLOAT_EQ(PLIV_ADO_Center(GLDO, nullptr)[0], 77.0f);
  EXPECT_FLOAT_EQ(PLIV_ADO_Range(GLDO, nullptr)[0], -77.0f);
  PLIV_free_GLDO(GLDO);
  PLIV_viewer_shutdown();
}

}  // namespace
