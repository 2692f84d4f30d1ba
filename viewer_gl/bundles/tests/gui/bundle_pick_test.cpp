// Graph edges shown as their tract bundles, picked with the pointer: a
// button-3 press on a bundle's tract goes through the pick buffer drawn by
// the graph's pick pass (the bundle's tracts in the edge's identity
// colour) and selects the edge, located along the tract; where the edge's
// straight line would be nothing of it is drawn; an edge without a bundle,
// and every edge of a graph whose network file is missing, stays straight.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "markup/ni_element.h"
#include "surface/datasets/graph_datasets.h"
#include "surface/datasets/graph_edge_indices.h"
#include "surface/tracts/network_markup.h"
#include "tests/support/oracle.h"
#include "viewer/graphs/tests/graph_fixture.h"
#include "viewer/objects/graph_geometry.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/records/auxiliary_records.h"
#include "viewer/records/graph_bundles.h"
#include "viewer_gl/input/tests/gui/graph_pick_fixture.h"

namespace {

using BundlePick = input_gui_test::GraphPick;

// Edges 0->1, 1->2, 2->3 between points (-6, 0), (0, 6), (6, 0), (6, -6).
PLIV_DSET *four_points() {
  PLIV_DSET *d = graph_fixture::make_graph(0, 0, {0, 1, 2}, {1, 2, 3});
  if (d == nullptr) return nullptr;
  int I[4] = {0, 1, 2, 3};
  const float X[4] = {-6, 0, 6, 6}, Y[4] = {0, 6, 0, -6}, Z[4] = {0, 0, 0, 0};
  if (PLIV_AddGDsetNodeListElement(d, I, X, Y, Z, nullptr, nullptr, nullptr, 4) == nullptr) return nullptr;
  PLIV_OVERLAYS *cp = PLIV_ADO_GSaux(d)->Overlay;
  cp->Through = 1;
  cp->NodeRad = 1;
  cp->NodeRadGain = 0.25f;
  cp->Font = -1;
  return d;
}

int edge(PLIV_DSET *d, int n1, int n2) {
  int e = -1;
  return PLIV_GDSET_Nodes_To_EdgeIndex(d, n1, n2, &e) ? e : -1;
}

TEST_F(BundlePick, PressesOnABundlesTractsSelectItsEdge) {
  PLIV_DSET *d = four_points();
  ASSERT_NE(d, nullptr);
  const int e01 = edge(d, 0, 1), e12 = edge(d, 1, 2), e23 = edge(d, 2, 3);
  ASSERT_GE(e01, 0);
  ASSERT_GE(e12, 0);
  ASSERT_GE(e23, 0);
  // Edge 0->1 goes round by (-6, 6); edge 1->2 by (6, 6) and by (0, 0);
  // edge 2->3 has no bundle.
  std::vector<float> a = {-6, 0, 0, -6, 6, 0, 0, 6, 0}, b = {0, 6, 0, 6, 6, 0, 6, 0, 0},
                     c = {0, 6, 0, 0, 0, 0, 6, 0, 0};
  VANDREL_TRACT ta[1] = {{0, 9, a.data()}}, tb[2] = {{1, 9, b.data()}, {2, 9, c.data()}};
  VANDREL_BUNDLE *ba = AppCreateBundle(nullptr, 1, ta), *bb = AppCreateBundle(nullptr, 2, tb);
  VANDREL_NETWORK *net = AppAddBundleToNetwork(nullptr, &ba, e01, -1, nullptr, "0<->1");
  ASSERT_NE(net, nullptr);
  ASSERT_EQ(AppAddBundleToNetwork(net, &bb, e12, -1, nullptr, "1<->2"), net);
  NI_group *ngr = Network_2_NIgr(net, 1);
  Free_Network(net);
  ASSERT_NE(ngr, nullptr);
  NI_add_to_group(d->ngr, ngr);
  PLIV_GRAPH_AUX *G = PLIV_ADO_GSaux(d);
  ASSERT_TRUE(PLIV_GDSET_SetBundles(d, G));
  G->ShowBundles = 1;
  const float eye[3] = {0, 0, 50};
  show(d, "G3D", eye);
  const std::vector<PressCase> cases = {
      {"a fifth along the tract of 0->1", -6.0f, 2.4f, e01, 0, 1},
      {"three quarters along it", -3.0f, 6.0f, e01, 1, 0},
      {"a sixth along the first tract of 1->2", 2.0f, 6.0f, e12, 1, 2},
      {"three quarters along its second tract", 3.0f, 0.0f, e12, 2, 1},
      {"edge 2->3, straight, 30% along", 6.0f, -1.8f, e23, 2, 3},
  };
  check_presses(cases, 0.6f);

  // Where edge 0->1 would run straight nothing is drawn: the last pick stays.
  int x = 0, y = 0;
  window_of(-3.0f, 3.0f, &x, &y);
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  press(x, y);
  (void)testing::internal::GetCapturedStdout();
  (void)testing::internal::GetCapturedStderr();
  EXPECT_EQ(PLIV_ADO_GetPickResult(link_, nullptr)->datum, e23);
}

TEST_F(BundlePick, MissingNetworkFileIsReportedAndTheEdgesStayStraight) {
  ornu_test::TempDir dir{"bundle_pick"};
  ASSERT_TRUE(dir.ok());
  PLIV_DSET *d = four_points();
  ASSERT_NE(d, nullptr);
  NI_set_attribute(d->ngr, "filename", dir.file("g.niml.dset").c_str());
  NI_add_to_group(d->ngr, Network_link("absent"));
  PLIV_GRAPH_AUX *G = PLIV_ADO_GSaux(d);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_GDSET_SetBundles(d, G));  // loading goes on with the dataset's own tracts
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Could not find network_file \"absent.zarl.tract\" on disk for dset " + dir.file("g.niml.dset")),
            std::string::npos)
      << err;
  EXPECT_EQ(G->thd, nullptr);
  G->ShowBundles = 1;
  const float eye[3] = {0, 0, 50};
  show(d, "G3D", eye);
  const int e01 = edge(d, 0, 1);
  ASSERT_GE(e01, 0);
  check_presses({{"40% along edge 0->1", -3.6f, 2.4f, e01, 0, 1}}, 0.6f);
}

}  // namespace
