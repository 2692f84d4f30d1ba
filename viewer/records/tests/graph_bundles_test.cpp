// The bundles a graph's edges stand for: where the network comes from (the
// dataset's own group, a linked network file beside the dataset), every
// tag reaching its element, links that name no usable file (the dataset's
// own tracts then stand) and tracts elements that are told and left out.
#include "viewer/records/graph_bundles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "markup/ni_columns.h"
#include "markup/ni_element.h"
#include "markup/ni_write.h"
#include "surface/datasets/graph_datasets.h"
#include "surface/datasets/surface_dataset.h"
#include "surface/tracts/network_markup.h"
#include "tests/support/oracle.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/records/auxiliary_records.h"
#include "viewer/viewer_startup.h"

namespace {

// Three bundles: tag 0 (alt 5) of two tracts, tag 1 of one, tag 2 of one
// tract with a single point.
VANDREL_NETWORK *three_bundles() {
  static std::vector<float> a = {0, 0, 0, 1, 0, 0, 2, 1, 0}, b = {0, 1, 0, 0, 2, 0}, c = {5, 5, 5, 6, 6, 6},
                            d = {9, 9, 9};
  VANDREL_TRACT t0[2] = {{0, 9, a.data()}, {1, 6, b.data()}}, t1[1] = {{2, 6, c.data()}}, t2[1] = {{3, 3, d.data()}};
  VANDREL_BUNDLE *b0 = AppCreateBundle(nullptr, 2, t0), *b1 = AppCreateBundle(nullptr, 1, t1),
                 *b2 = AppCreateBundle(nullptr, 1, t2);
  VANDREL_NETWORK *net = AppAddBundleToNetwork(nullptr, &b0, 0, 5, nullptr, "0<->1");
  AppAddBundleToNetwork(net, &b1, 1, -1, nullptr, "1<->2");
  AppAddBundleToNetwork(net, &b2, 2, -1, nullptr, "0<->2");
  return net;
}

PLIV_DSET *graph(const std::string &filename) {
  std::vector<float> w = {1, 2, 3};
  std::vector<int> i0 = {0, 1, 0}, i1 = {1, 2, 2};
  float *vec[1] = {w.data()};
  PLIV_DSET *d = PLIV_FloatVec_to_GDSET(vec, 1, 3, "sparse", nullptr, nullptr, i0.data(), i1.data());
  if (d != nullptr && !filename.empty()) NI_set_attribute(d->ngr, "filename", filename.c_str());
  return d;
}

class GraphBundles : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(PLIV_viewer_startup());
    ASSERT_TRUE(dir.ok());
    net = three_bundles();
    ASSERT_NE(net, nullptr);
  }
  void TearDown() override {
    for (PLIV_DSET *d : dsets) PLIV_FreeDset(d);
    Free_Network(net);
    PLIV_viewer_shutdown();
  }
  PLIV_DSET *keep(PLIV_DSET *d) {
    dsets.push_back(d);
    return d;
  }
  ornu_test::TempDir dir{"graph_bundles"};
  VANDREL_NETWORK *net = nullptr;
  std::vector<PLIV_DSET *> dsets;
};

// Every tag (and the alternative tag) finds the element carrying it, whose
// tracts are those of the bundle.
void expect_tags(PLIV_DSET *d) {
  PLIV_GRAPH_AUX *G = PLIV_ADO_GSaux(d);
  ASSERT_NE(G, nullptr);
  ASSERT_NE(G->thd, nullptr);
  const struct {
    int tag, bundle_tag, tracts, lines;
  } cases[] = {{0, 0, 2, 3}, {5, 0, 2, 3}, {1, 1, 1, 1}, {2, 2, 1, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.tag);
    auto *nel = static_cast<NI_element *>(PLIV_GSeg_pick(d, G, c.tag, -1));
    ASSERT_NE(nel, nullptr);
    EXPECT_STREQ(nel->name, "tracts");
    EXPECT_EQ(std::stoi(NI_get_attribute(nel, "Bundle_Tag")), c.bundle_tag);
    VANDREL_BUNDLE view;
    ASSERT_TRUE(PLIV_GSeg_BundleView(nel, &view));
    EXPECT_EQ(view.N_tracts, c.tracts);
    std::vector<float> xyz;
    EXPECT_EQ(PLIV_GSeg_BundleLines(&view, xyz), static_cast<size_t>(c.lines));
    EXPECT_EQ(xyz.size(), static_cast<size_t>(6 * c.lines));
  }
  EXPECT_EQ(PLIV_GSeg_pick(d, G, 3, -1), nullptr);
}

TEST_F(GraphBundles, NetworkInTheDatasetsOwnGroup) {
  PLIV_DSET *d = keep(graph(dir.file("g.niml.dset")));
  ASSERT_NE(d, nullptr);
  NI_group *ngr = Network_2_NIgr(net, 1);
  ASSERT_NE(ngr, nullptr);
  NI_add_to_group(d->ngr, ngr);
  ASSERT_TRUE(PLIV_AddDsetSaux(d));
  EXPECT_EQ(PLIV_ADO_GSaux(d)->net, ngr);
  expect_tags(d);
  // The lines of the first bundle, tract by tract.
  VANDREL_BUNDLE view;
  ASSERT_TRUE(PLIV_GSeg_BundleView(static_cast<NI_element *>(PLIV_GSeg_pick(d, PLIV_ADO_GSaux(d), 0, -1)), &view));
  std::vector<float> xyz;
  PLIV_GSeg_BundleLines(&view, xyz);
  EXPECT_EQ(xyz, (std::vector<float>{0, 0, 0, 1, 0, 0, 1, 0, 0, 2, 1, 0, 0, 1, 0, 0, 2, 0}));
}

TEST_F(GraphBundles, NetworkFileBesideTheDatasetIsReadAndRefreshedOnReload) {
  ASSERT_EQ(Write_Network(net, dir.file("net").c_str(), "NI_fast_binary"), 1);
  PLIV_DSET *d = keep(graph(dir.file("g.niml.dset")));
  ASSERT_NE(d, nullptr);
  NI_add_to_group(d->ngr, Network_link("net"));
  ASSERT_TRUE(PLIV_AddDsetSaux(d));
  PLIV_GRAPH_AUX *G = PLIV_ADO_GSaux(d);
  ASSERT_NE(G->net, nullptr);
  EXPECT_EQ(G->net, G->own_net);
  expect_tags(d);
  // A second set-up reads the file again and releases the first group.
  ASSERT_TRUE(PLIV_AddDsetSaux(d));
  expect_tags(d);
}

// A tracts element of one tract, tagged when tag is not null.
NI_element *tracts(const char *tag) {
  static std::vector<float> p = {0, 0, 0, 1, 1, 1};
  VANDREL_TRACT t[1] = {{0, 6, p.data()}};
  NI_element *nel = Tracts_2_NIel(t, 1);
  if (nel != nullptr && tag != nullptr) NI_set_attribute(nel, "Bundle_Tag", tag);
  return nel;
}

TEST_F(GraphBundles, LinksToNoUsableFileAreReportedAndTheDatasetsOwnTractsStand) {
  // A real network one directory above the dataset, and its absolute path:
  // names that reach it through a directory part are not sought.  A markup
  // file beside the dataset that holds no network group.
  ASSERT_EQ(Write_Network(net, dir.file("net").c_str(), "NI_fast_binary"), 1);
  std::filesystem::create_directory(dir.file("sub"));
  NI_element *other = NI_new_data_element("weights", 0);
  NI_write_element_tofile(dir.file("sub/other.zarl.tract").c_str(), other, NI_TEXT_MODE);
  NI_free_element(other);
  const std::string absolute = dir.file("net.zarl.tract");
  const std::string dset = dir.file("sub/g.niml.dset");
  const auto missing = [&](const std::string &f) {
    return "Could not find network_file \"" + f + "\" on disk for dset " + dset;
  };
  const struct {
    const char *file;  // the link's network_file, null for none
    std::string message;
  } cases[] = {
      {"absent.zarl.tract", missing("absent.zarl.tract")},
      {"../net.zarl.tract", missing("../net.zarl.tract")},
      {absolute.c_str(), missing(absolute)},
      {"", missing("")},
      {nullptr, "Could not find network_file attribute in network_link"},
      {"other.zarl.tract", "Network link file does not contain networkgroup. Got me weights instead."},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.message);
    PLIV_DSET *d = keep(graph(dset));
    ASSERT_NE(d, nullptr);
    NI_group *link = NI_new_group_element();
    NI_rename_group(link, "network_link");
    if (c.file != nullptr) NI_set_attribute(link, "network_file", c.file);
    NI_add_to_group(d->ngr, link);
    NI_add_to_group(d->ngr, tracts("4"));
    testing::internal::CaptureStderr();
    EXPECT_TRUE(PLIV_AddDsetSaux(d));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    PLIV_GRAPH_AUX *G = PLIV_ADO_GSaux(d);
    ASSERT_NE(G, nullptr);
    EXPECT_EQ(G->net, nullptr);
    EXPECT_EQ(G->own_net, nullptr);
    // The tracts element of the dataset's own group, its last part.
    EXPECT_EQ(PLIV_GSeg_pick(d, G, 4, -1), d->ngr->part[d->ngr->part_num - 1]);
  }
}

TEST_F(GraphBundles, TractsOfAnotherRowTypeOrWithoutTagAreTold) {
  PLIV_DSET *d = keep(graph(dir.file("g.niml.dset")));
  ASSERT_NE(d, nullptr);
  NI_element *bad = NI_new_data_element("tracts", 1);
  const float v = 1.0f;
  NI_add_column(bad, NI_FLOAT, &v);
  NI_set_attribute(bad, "Bundle_Tag", "6");
  NI_add_to_group(d->ngr, bad);
  NI_add_to_group(d->ngr, tracts(nullptr));
  NI_add_to_group(d->ngr, tracts("7"));
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_AddDsetSaux(d));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Bad vec_type, have " + std::to_string(NI_FLOAT) + ", expected " +
                     std::to_string(NI_tract_type())),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("Loose tracts element in dataset"), std::string::npos) << err;
  PLIV_GRAPH_AUX *G = PLIV_ADO_GSaux(d);
  EXPECT_EQ(PLIV_GSeg_pick(d, G, 6, -1), nullptr);
  EXPECT_EQ(PLIV_GSeg_pick(d, G, 7, -1), d->ngr->part[d->ngr->part_num - 1]);
}

TEST(GraphBundleView, RefusesWhatIsNotATractsElement) {
  NI_element *other = NI_new_data_element("tract", 0);
  VANDREL_BUNDLE view{};
  view.N_tracts = 7;
  EXPECT_FALSE(PLIV_GSeg_BundleView(other, &view));
  EXPECT_EQ(view.N_tracts, 0);
  EXPECT_FALSE(PLIV_GSeg_BundleView(nullptr, &view));
  NI_free_element(other);
  std::vector<float> xyz;
  EXPECT_EQ(PLIV_GSeg_BundleLines(nullptr, xyz), 0u);
}

}  // namespace
