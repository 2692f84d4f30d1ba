// Loading a graph dataset file in a started viewer gives it its graph
// record, colour plane and graph link objects; loading it again keeps the
// plane.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "surface/colour/dataset_loading.h"
#include "surface/colour/overlay_planes.h"
#include "surface/datasets/dataset_identity.h"
#include "surface/datasets/graph_datasets.h"
#include "surface/datasets/surface_dataset_list.h"
#include "surface/gifti/surface_dataset_files.h"
#include "surface/tracts/network_markup.h"
#include "tests/support/oracle.h"
#include "viewer/common_fields.h"
#include "viewer/graphs/graph_link_objects.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/records/auxiliary_records.h"
#include "viewer/viewer_startup.h"

namespace {

// Writes graph dataset g as a markup file named name and frees it; the
// file's path, empty on failure.
std::string write_and_free(PLIV_DSET *g, const std::string &name) {
  testing::internal::CaptureStderr();
  char *written = PLIV_WriteDset_s(name.c_str(), g, PLIV_ASCII_ZARL, 1, 0);
  testing::internal::GetCapturedStderr();
  PLIV_FreeDset(g);
  std::string file = written != nullptr ? written : "";
  std::free(written);
  return file;
}

TEST(GraphDatasetLoading, LoadGivesThePlaneAndLinksAndAReloadKeepsThePlane) {
  ornu_test::TempDir dir("graph_load");
  ASSERT_TRUE(dir.ok());
  std::string file;
  {
    float w[3] = {0.5f, 1.5f, 2.5f};
    float *vec[1] = {w};
    const int i0[3] = {0, 1, 2}, i1[3] = {1, 2, 0};
    PLIV_DSET *g = PLIV_FloatVec_to_GDSET(vec, 1, 3, "sparse", nullptr, nullptr, i0, i1);
    ASSERT_NE(g, nullptr);
    int I[3] = {0, 1, 2};
    const float X[3] = {10, 20, 30}, Y[3] = {0, 1, 0}, Z[3] = {1, 2, 3};
    ASSERT_NE(PLIV_AddGDsetNodeListElement(g, I, X, Y, Z, nullptr, nullptr, nullptr, 3), nullptr);
    file = write_and_free(g, dir.file("net"));
    ASSERT_FALSE(file.empty());
  }
  ASSERT_TRUE(PLIV_viewer_startup());
  testing::internal::CaptureStderr();
  const bool ok = PLIV_LoadDsetOntoSO_eng(file.c_str(), nullptr, 1, 0, 1, nullptr);
  std::string err = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(ok) << err;
  EXPECT_EQ(err.find("That is weird"), std::string::npos) << "a first load makes its record silently";
  ASSERT_EQ(PLIVg_CF->DsetList->size, 1);
  auto *dset = static_cast<PLIV_DSET *>(PLIVg_CF->DsetList->head->data);
  PLIV_GRAPH_AUX *G = PLIV_ADO_GSaux(dset);
  ASSERT_NE(G, nullptr);
  ASSERT_NE(G->Overlay, nullptr);
  EXPECT_EQ(G->Overlay->dset_link, dset);
  EXPECT_FLOAT_EQ(G->Overlay->OptScl->BrightFact, 0.8f);
  EXPECT_DOUBLE_EQ(G->Overlay->OptScl->IntRange[1], 2.5);
  for (const char *variant : {"TheShadow", "G3D", "GMATRIX"})
    EXPECT_NE(PLIV_find_Dset_GLDO(dset, variant, nullptr), nullptr) << variant;

  PLIV_OVERLAYS *plane = G->Overlay;
  G->Overlay->OptScl->BrightFact = 0.3f;
  testing::internal::CaptureStderr();
  const bool again = PLIV_LoadDsetOntoSO_eng(file.c_str(), nullptr, 1, 0, 1, nullptr);
  err = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(again) << err;
  EXPECT_EQ(PLIVg_CF->DsetList->size, 1);
  EXPECT_EQ(PLIV_ADO_GSaux(dset)->Overlay, plane);
  EXPECT_FLOAT_EQ(plane->OptScl->BrightFact, 0.3f) << "a reload keeps the plane's settings";

  // The plane holds a link to the dataset; drop it so the shutdown frees both.
  PLIV_FreeOverlayPointer(G->Overlay);
  G->Overlay = nullptr;
  PLIV_viewer_shutdown();
}

// A dataset listed before without a plane, loaded again with one: the
// reload finds no graph record, warns and makes one.
TEST(GraphDatasetLoading, AReloadWithoutARecordWarnsAndMakesOne) {
  ornu_test::TempDir dir("graph_reload_no_record");
  ASSERT_TRUE(dir.ok());
  std::string file;
  {
    float w[2] = {0.5f, 1.5f};
    float *vec[1] = {w};
    const int i0[2] = {0, 1}, i1[2] = {1, 0};
    PLIV_DSET *g = PLIV_FloatVec_to_GDSET(vec, 1, 2, "sparse", nullptr, nullptr, i0, i1);
    ASSERT_NE(g, nullptr);
    file = write_and_free(g, dir.file("bare"));
    ASSERT_FALSE(file.empty());
  }
  ASSERT_TRUE(PLIV_viewer_startup());
  auto dset_of = [] { return static_cast<PLIV_DSET *>(PLIVg_CF->DsetList->head->data); };
  testing::internal::CaptureStderr();
  const bool first = PLIV_LoadDsetOntoSO_eng(file.c_str(), nullptr, 0, 0, 0, nullptr);
  std::string err = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(first) << err;
  ASSERT_EQ(PLIVg_CF->DsetList->size, 1);
  PLIV_DSET *dset = dset_of();
  ASSERT_NE(dset->Aux, nullptr);
  ASSERT_EQ(dset->Aux->Saux, nullptr);  // no plane, no record
  testing::internal::CaptureStderr();
  const bool again = PLIV_LoadDsetOntoSO_eng(file.c_str(), nullptr, 1, 0, 0, nullptr);
  err = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(again) << err;
  EXPECT_NE(err.find("oo     Warning PLIV_LoadGraphDsetDisplay"), std::string::npos) << err;
  EXPECT_NE(err.find("That is weird, should this happen?"), std::string::npos) << err;
  PLIV_GRAPH_AUX *G = PLIV_ADO_GSaux(dset_of());
  ASSERT_NE(G, nullptr);
  ASSERT_NE(G->Overlay, nullptr);
  PLIV_FreeOverlayPointer(G->Overlay);
  G->Overlay = nullptr;
  PLIV_viewer_shutdown();
}

// A graph dataset file whose group carries its tract network: bundle tag 0
// of one tract.  The file's path, empty on failure.
std::string graph_file_with_network(const ornu_test::TempDir &dir) {
  float w[1] = {1.0f};
  float *vec[1] = {w};
  const int i0[1] = {0}, i1[1] = {1};
  PLIV_DSET *g = PLIV_FloatVec_to_GDSET(vec, 1, 1, "sparse", nullptr, nullptr, i0, i1);
  if (g == nullptr) return {};
  static float pts[6] = {0, 0, 0, 1, 0, 0};
  VANDREL_TRACT tract[1] = {{0, 6, pts}};
  VANDREL_BUNDLE *bundle = AppCreateBundle(nullptr, 1, tract);
  VANDREL_NETWORK *net = AppAddBundleToNetwork(nullptr, &bundle, 0, -1, nullptr, "0<->1");
  NI_group *ngr = net != nullptr ? Network_2_NIgr(net, 1) : nullptr;
  if (net != nullptr) Free_Network(net);
  if (ngr == nullptr) {
    PLIV_FreeDset(g);
    return {};
  }
  NI_add_to_group(g->ngr, ngr);
  return write_and_free(g, dir.file("bundled"));
}

// A reload replaces the dataset's group, network included: the graph record
// takes its bundles from the new group whether or not the plane is set up
// again, and never keeps pointing into the group that was freed.
TEST(GraphDatasetLoading, AReloadTakesTheBundlesOfTheNewGroup) {
  ornu_test::TempDir dir("graph_reload_bundles");
  ASSERT_TRUE(dir.ok());
  const std::string file = graph_file_with_network(dir);
  ASSERT_FALSE(file.empty());
  ASSERT_TRUE(PLIV_viewer_startup());
  for (int setup : {1, 0}) {
    SCOPED_TRACE(setup);
    testing::internal::CaptureStderr();
    const bool ok = PLIV_LoadDsetOntoSO_eng(file.c_str(), nullptr, setup, 0, 0, nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(ok) << err;
    ASSERT_EQ(PLIVg_CF->DsetList->size, 1);
    auto *dset = static_cast<PLIV_DSET *>(PLIVg_CF->DsetList->head->data);
    PLIV_GRAPH_AUX *G = PLIV_ADO_GSaux(dset);
    ASSERT_NE(G, nullptr);
    ASSERT_NE(G->net, nullptr);
    bool inside = false;
    for (int i = 0; i < dset->ngr->part_num; ++i) inside = inside || dset->ngr->part[i] == G->net;
    EXPECT_TRUE(inside) << "the network is that of the group the dataset holds now";
    const auto *nel = static_cast<const NI_element *>(PLIV_GSeg_pick(dset, G, 0, -1));
    ASSERT_NE(nel, nullptr);
    EXPECT_STREQ(nel->name, "tracts");
  }
  auto *dset = static_cast<PLIV_DSET *>(PLIVg_CF->DsetList->head->data);
  PLIV_GRAPH_AUX *G = PLIV_ADO_GSaux(dset);
  PLIV_FreeOverlayPointer(G->Overlay);
  G->Overlay = nullptr;
  PLIV_viewer_shutdown();
}

// A file written again with fewer edges under the same identifier: the
// reload replaces the dataset's content in place, and the matrix shape and
// index ranges follow the new content (stale ones would reach past it).
TEST(GraphDatasetLoading, AReloadTakesTheMatrixShapeOfTheNewContent) {
  ornu_test::TempDir dir("graph_reload_shape");
  ASSERT_TRUE(dir.ok());
  const std::string name = dir.file("shrinking");
  std::string id, file;
  auto write = [&](int n_edges) {
    float w[3] = {0.5f, 1.5f, 2.5f};
    float *vec[1] = {w};
    const int i0[3] = {0, 1, 2}, i1[3] = {1, 2, 3};
    PLIV_DSET *g = PLIV_FloatVec_to_GDSET(vec, 1, n_edges, "sparse", nullptr, nullptr, i0, i1);
    if (g == nullptr) return false;
    if (id.empty())
      id = PLIV_sdset_id(g);
    else
      NI_set_attribute(g->ngr, "self_idcode", id.c_str());
    testing::internal::CaptureStderr();
    char *written = PLIV_WriteDset_s(name.c_str(), g, PLIV_ASCII_ZARL, 1, 0);
    testing::internal::GetCapturedStderr();
    PLIV_FreeDset(g);
    file = written != nullptr ? written : "";
    std::free(written);
    return !file.empty();
  };
  ASSERT_TRUE(write(3));
  ASSERT_TRUE(PLIV_viewer_startup());
  for (int n_edges : {3, 1}) {
    SCOPED_TRACE(n_edges);
    if (n_edges == 1) {
      ASSERT_TRUE(write(1));
    }
    testing::internal::CaptureStderr();
    const bool ok = PLIV_LoadDsetOntoSO_eng(file.c_str(), nullptr, 1, 0, 0, nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(ok) << err;
    ASSERT_EQ(PLIVg_CF->DsetList->size, 1);
    auto *dset = static_cast<PLIV_DSET *>(PLIVg_CF->DsetList->head->data);
    ASSERT_NE(dset->inel, nullptr);
    ASSERT_EQ(dset->inel->vec_len, n_edges);
    EXPECT_EQ(dset->Aux->matrix_max_index, n_edges);
    EXPECT_EQ(dset->Aux->range_edge_index[1], n_edges - 1);
    EXPECT_EQ(dset->Aux->range_node_index[1], n_edges);
  }
  auto *dset = static_cast<PLIV_DSET *>(PLIVg_CF->DsetList->head->data);
  PLIV_GRAPH_AUX *G = PLIV_ADO_GSaux(dset);
  PLIV_FreeOverlayPointer(G->Overlay);
  G->Overlay = nullptr;
  PLIV_viewer_shutdown();
}

}  // namespace
