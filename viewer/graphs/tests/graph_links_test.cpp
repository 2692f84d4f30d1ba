// Graph links of a dataset: creation, look-up, registration with the
// viewers, and the drawing dispatch over the variants.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "markup/ni_element.h"
#include "runtime/ni_uniq.h"
#include "surface/datasets/object_type_names.h"
#include "viewer/graphs/graph_link_dispatch.h"
#include "viewer/graphs/graph_link_objects.h"
#include "viewer/graphs/tests/graph_fixture.h"
#include "viewer/objects/colour_lists.h"
#include "viewer/objects/display_objects.h"
#include "viewer/setup/viewer_registration.h"
#include "viewer/surface_viewer.h"

namespace {

using graph_fixture::make_graph;

// Shared record of which drawer ran and for which variant, in call order; SetUp clears it because
// it outlives a single test.
std::vector<std::string> drawn;
bool draw_matrix(PLIV_GraphLinkDO *g, PLIV_SurfaceViewer *) {
  drawn.push_back(std::string("GMATRIX:") + g->variant);
  return true;
}
// Colour lists of graph datasets come from the object accessors; here one
// colour per data row.
bool draw_3d(PLIV_GraphLinkDO *g, PLIV_SurfaceViewer *) {
  drawn.push_back(std::string("G3D:") + g->variant);
  return false;  // a failing variant does not fail the dispatch
}

// Starts the viewer state with one surface viewer and puts the recording drawers in place of real
// drawing, so the tests can check the dispatch without a window.
class GraphLinks : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(PLIV_viewer_startup());
    // Whatever the viewer's allocation prints is captured and dropped, to keep it out of the test
    // output.
    testing::internal::CaptureStderr();
    PLIVg_SVv = PLIV_Alloc_SurfaceViewer_Struct(1);
    (void)testing::internal::GetCapturedStderr();
    PLIVg_N_SVv = 1;
    drawers.set({draw_matrix, draw_3d, nullptr});
    drawn.clear();
  }
  void TearDown() override {
    PLIV_Free_SurfaceViewer_Struct_Vect(PLIVg_SVv, PLIVg_N_SVv);
    PLIVg_SVv = nullptr;
    PLIVg_N_SVv = 0;
    // The planes must go before the shutdown, while the datasets they link to still exist.
    graph_fixture::release_planes();
    PLIV_viewer_shutdown();
  }
  PLIV_GraphVariantDrawersScope drawers;
};

TEST_F(GraphLinks, CreatedPerVariantWithLabelsAndIdCodes) {
  PLIV_DSET *d = make_graph(3, 0);
  ASSERT_NE(d, nullptr);
  NI_set_attribute(d->ngr, "label", "conn");
  ASSERT_TRUE(PLIV_CreateGraphDOs(d));
  const char *variants[] = {"TheShadow", "G3D", "GMATRIX"};
  // The links are the first objects added after startup, so k is both the place in variants and
  // the expected position in the object vector.
  for (int k = 0; k < 3; ++k) {
    // No valid position is -7, so a look-up that leaves ind alone would show.
    int ind = -7;
    PLIV_GraphLinkDO *g = PLIV_find_Dset_GLDO(d, variants[k], &ind);
    ASSERT_NE(g, nullptr) << variants[k];
    EXPECT_EQ(ind, k);
    EXPECT_EQ(std::string(g->Label), std::string(variants[k]) + "_DOlink_conn");
    char *h = UNIQ_hashcode(g->Label);
    // The shadow link carries the dataset's own id code; the other two carry the hash of their
    // label, such as "GMATRIX_DOlink_conn".
    EXPECT_STREQ(g->idcode_str, k == 0 ? PLIV_sdset_id(d) : h);
    std::free(h);
  }
  // Starts from a plausible position, so the -1 below must have been written by the failed
  // look-up.
  int ind = 3;
  EXPECT_EQ(PLIV_find_Dset_GLDO(d, "GRELIEF", &ind), nullptr);
  EXPECT_EQ(ind, -1);

  // without a label the id code stands in; without a variant "default"
  PLIV_DSET *e = make_graph(2, 0);
  NI_remove_attribute(e->ngr, "label");
  PLIV_GraphLinkDO *g = PLIV_Alloc_GraphLinkDO(nullptr, e);
  ASSERT_NE(g, nullptr);
  EXPECT_STREQ(g->variant, "default");
  EXPECT_EQ(std::string(g->Label), std::string("default_DOlink_") + PLIV_sdset_id(e));
  // This link was never added to the object vector, so the test frees it itself.
  PLIV_free_GraphLinkDO(g);

  // a dataset that is not a graph is refused and nothing is added
  const int before = PLIVg_N_DOv;
  PLIV_DSET *plain = PLIV_CreateDsetPointer(nullptr, 0, "plain_id", nullptr, 4);
  // Both refusals share one capture; the check asks for the message at least once, while the
  // object count shows that neither call added anything.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_CreateGraphDOs(plain));
  EXPECT_FALSE(PLIV_CreateGraphDOs(nullptr));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("NULL or non Graph input"), std::string::npos);
  EXPECT_EQ(PLIVg_N_DOv, before);
  PLIV_FreeDset(plain);
}

TEST_F(GraphLinks, RegisteredWithTheViewerAndDispatchedByVariant) {
  PLIV_DSET *d = make_graph(3, 0);
  NI_set_attribute(d->ngr, "label", "conn");
  ASSERT_TRUE(PLIV_CreateGraphDOs(d));
  testing::internal::CaptureStderr();
  ASSERT_TRUE(PLIV_RegisterGraphDOs(d, nullptr));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("Failed to register"), std::string::npos) << err;
  PLIV_SurfaceViewer *sv = &PLIVg_SVv[0];
  EXPECT_GE(sv->N_DO, 1);  // the links of the viewer's state

  PLIV_GraphLinkDO *shadow = PLIV_find_Dset_GLDO(d, "TheShadow", nullptr),
                   *g3 = PLIV_find_Dset_GLDO(d, "G3D", nullptr), *gm = PLIV_find_Dset_GLDO(d, "GMATRIX", nullptr);
  // The shadow link succeeds but leaves no entry in drawn, which is why the list below begins with
  // the matrix.
  EXPECT_TRUE(PLIV_DrawGraphLinkDO(shadow, sv));
  EXPECT_TRUE(PLIV_DrawGraphLinkDO(gm, sv));
  // draw_3d returns false, yet the dispatch still reports success.
  EXPECT_TRUE(PLIV_DrawGraphLinkDO(g3, sv));
  // The matrix link is passed in but the named variant wins, which gives the second "G3D:G3D"
  // entry.
  EXPECT_TRUE(PLIV_DrawGraphDO(gm, sv, "G3D"));  // the dataset's G3D link is drawn
  EXPECT_EQ(drawn, (std::vector<std::string>{"GMATRIX:GMATRIX", "G3D:G3D", "G3D:G3D"}));

  // Neither link is registered or in the object vector; a null variant becomes "default", which
  // goes to the matrix drawer.
  PLIV_GraphLinkDO *dflt = PLIV_Alloc_GraphLinkDO(nullptr, d), *odd = PLIV_Alloc_GraphLinkDO("relief", d);
  drawn.clear();
  EXPECT_TRUE(PLIV_DrawGraphDO(dflt, sv, nullptr));
  EXPECT_EQ(drawn, (std::vector<std::string>{"GMATRIX:default"}));
  // Three refusals in one capture: an unknown variant, a variant the dataset has no link for, and
  // a null link. Each has its own message, checked separately below.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_DrawGraphDO(odd, sv, nullptr));
  EXPECT_FALSE(PLIV_DrawGraphDO(gm, sv, "GRELIEF"));
  EXPECT_FALSE(PLIV_DrawGraphLinkDO(nullptr, sv));
  const std::string err2 = testing::internal::GetCapturedStderr();
  EXPECT_NE(err2.find("Don't know about variant relief"), std::string::npos);
  EXPECT_NE(err2.find("Could not find variant GRELIEF of dset conn"), std::string::npos);
  EXPECT_NE(err2.find("NULL pointer."), std::string::npos);
  PLIV_free_GraphLinkDO(dflt);
  PLIV_free_GraphLinkDO(odd);

  // a link whose dataset has gone is dropped from the viewer, with a warning
  int i3 = -1;
  PLIV_find_Dset_GLDO(d, "G3D", &i3);
  // The viewer's register is cut down to the G3D link alone, so its removal shows as a count of 0.
  sv->N_DO = 0;
  sv->RegistDO[sv->N_DO].iDO = i3;
  std::snprintf(sv->RegistDO[sv->N_DO++].idcode_str, PLIV_DO_REF_IDCODE_LENGTH, "%s", g3->idcode_str);
  // The old parent id is freed before being replaced by a heap copy, so the link can release the
  // new one in the same way.
  std::free(g3->Parent_idcode_str);
  g3->Parent_idcode_str = strdup("no_such_dataset");
  testing::internal::CaptureStderr();
  // The lost dataset gives a warning but not a failed draw.
  EXPECT_TRUE(PLIV_DrawGraphLinkDO(g3, sv));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("asking for bad bad trouble"), std::string::npos);
  EXPECT_EQ(sv->N_DO, 0);
}

}  // namespace

TEST_F(GraphLinks, ColourListsOfGraphsAndTheirLinksHaveOneColourPerEdge) {
  PLIV_DSET *d = make_graph(3, 0);
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(PLIV_CreateGraphDOs(d));
  int ind = -1;
  PLIV_GraphLinkDO *g = PLIV_find_Dset_GLDO(d, "GMATRIX", &ind);
  ASSERT_NE(g, nullptr);
  // The accessor takes an untyped object, and the casts give both pointers one type for the list.
  // The link must answer with its dataset's values: 3 x 3 = 9 edges and the dataset's id code.
  for (const void *ado : {static_cast<const void *>(d), static_cast<const void *>(g)}) {
    int N = 0;
    const char *id = nullptr;
    ASSERT_TRUE(PLIV_ADO_FillColorList_Params(ado, &N, &id));
    EXPECT_EQ(N, 9);
    EXPECT_STREQ(id, PLIV_sdset_id(d));
  }
  // registering the link gives the viewer the graph's list, once
  ASSERT_TRUE(PLIV_FillColorList(&PLIVg_SVv[0], g));
  // The list was filled through the link but is found under the dataset's id code.
  PLIV_ColorListStruct *cl = PLIV_GetColorListStruct(&PLIVg_SVv[0], PLIV_sdset_id(d));
  ASSERT_NE(cl, nullptr);
  // Nine edges with four floats each make 36.
  EXPECT_EQ(cl->N_glar_floats, 36);
  // Filling again through the dataset itself, when the list already exists, must also succeed.
  EXPECT_TRUE(PLIV_FillColorList(&PLIVg_SVv[0], d));
  EXPECT_TRUE(PLIV_EmptyColorList(&PLIVg_SVv[0], nullptr));

  // a link whose graph is gone: no points, no identifier, no failure
  PLIV_GraphLinkDO *orphan = PLIV_Alloc_GLDO("orphan", "GMATRIX", "no_such_graph");
  ASSERT_NE(orphan, nullptr);
  // N and id start with values that differ from the expected -1 and null, so both must be written
  // by the call.
  int N = 0;
  const char *id = "x";
  EXPECT_TRUE(PLIV_ADO_FillColorList_Params(orphan, &N, &id));
  EXPECT_EQ(N, -1);
  EXPECT_EQ(id, nullptr);
  PLIV_free_GraphLinkDO(orphan);

  // a dataset that is not a graph has no colour list of its own
  PLIV_DSET *plain = PLIV_CreateDsetPointer(nullptr, 0, "plain_id", nullptr, 4);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_ADO_FillColorList_Params(plain, &N, &id));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Dataset should be graph type"), std::string::npos);
  PLIV_FreeDset(plain);
}
