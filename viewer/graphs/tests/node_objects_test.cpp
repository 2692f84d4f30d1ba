// Node colours copied into a surface's node objects, and the texture a
// bound markup object offers a surface.

#include "viewer/graphs/node_objects.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "markup/ni_element.h"
#include "surface/datasets/object_type_names.h"
#include "surface/objects/markup_object_files.h"
#include "surface/objects/markup_objects.h"
#include "surface/objects/surface_object.h"
#include "viewer/objects/colour_lists.h"
#include "viewer/objects/display_objects.h"
#include "viewer/surface_viewer.h"
#include "viewer/viewer_startup.h"

namespace {

// Checks that node colours from a viewer's colour list reach the markup objects attached to a
// surface's nodes, and that a texture is offered only to surfaces its target admits. The fixture
// registers a 16-node surface in PLIVg_DOv and then fills the colour list of viewer 0 for it,
// which the colour test looks up by the surface's idcode. Teardown frees the viewers and clears
// their globals before the viewer shuts down.
class NodeObjects : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(PLIV_viewer_startup());
    testing::internal::CaptureStderr();
    PLIVg_SVv = PLIV_Alloc_SurfaceViewer_Struct(1);
    (void)testing::internal::GetCapturedStderr();
    PLIVg_N_SVv = 1;
    float *nodes = static_cast<float *>(std::calloc(3 * 16, sizeof(float)));
    int *faces = static_cast<int *>(std::calloc(3, sizeof(int)));
    faces[1] = 1, faces[2] = 2;
    for (int n = 0; n < 16; ++n) nodes[3 * n] = static_cast<float>(n), nodes[3 * n + 1] = static_cast<float>(n % 3);
    SO = PLIV_NewSO(&nodes, 16, &faces, 1, nullptr);
    ASSERT_NE(SO, nullptr);
    SO->Label = strdup("lh.smoothwm");
    ASSERT_TRUE(PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, SO, SO_type, PLIV_LOCAL));
    ASSERT_TRUE(PLIV_FillColorList(&PLIVg_SVv[0], SO));
  }
  void TearDown() override {
    PLIV_Free_SurfaceViewer_Struct_Vect(PLIVg_SVv, PLIVg_N_SVv);
    PLIVg_SVv = nullptr;
    PLIVg_N_SVv = 0;
    PLIV_viewer_shutdown();
  }
  PLIV_SurfaceObject *SO = nullptr;
};

TEST_F(NodeObjects, NodeObjectsTakeTheColoursOfTheirNodes) {
  float *colv = PLIV_GetColorList(&PLIVg_SVv[0], SO->idcode_str);
  ASSERT_NE(colv, nullptr);
  const float c12[4] = {1, 0.5f, 0, 1};
  // The list holds 4 floats per node, so node 12 starts at float 48. Writing there changes the
  // viewer's own list, which the calls below read.
  std::memcpy(colv + 4 * 12, c12, sizeof c12);
  PLIV_NIDO *nido = PLIV_ReadNIDO(
      "<nido_head />\n<T node='12' text='a' />\n<S node='99' />\n<S node='-4' />\n<S />\n", nullptr);
  ASSERT_NE(nido, nullptr);
  PLIV_DO entry = {nido, NIDO_type, PLIV_LOCAL};
  // The surface only borrows this local entry, so the pointer is taken off again before nido is
  // freed and before teardown.
  SO->NodeObjects = &entry;
  ASSERT_TRUE(PLIV_ApplyDataToNodeObjects(SO, &PLIVg_SVv[0]));
  EXPECT_STREQ(NI_get_attribute(nido->ngr->part[0], "col"), " 1.000000 0.500000 0.000000 1.000000");
  // Nodes 99 and -4 lie outside 0 to 15 and the last element names no node; such elements are
  // passed over without failing the call.
  for (int k = 1; k < 4; ++k) EXPECT_EQ(NI_get_attribute(nido->ngr->part[k], "col"), nullptr) << k;
  SO->NodeObjects = nullptr;
  // A surface without node objects makes the call return false.
  EXPECT_FALSE(PLIV_ApplyDataToNodeObjects(SO, &PLIVg_SVv[0]));
  PLIV_free_NIDO(nido);

  // One slot per node, zeroed, so that the 15 nodes without an object are null and get skipped.
  // The surface holds the array from here on, and the test does not free it.
  PLIV_NIDO **per_node = static_cast<PLIV_NIDO **>(std::calloc(SO->N_Node, sizeof(PLIV_NIDO *)));
  per_node[12] = PLIV_Alloc_NIDO(nullptr, "n12", SO->idcode_str);
  SO->NodeNIDOObjects = per_node;
  ASSERT_TRUE(PLIV_ApplyDataToNodeNIDOObjects(SO, &PLIVg_SVv[0]));
  EXPECT_STREQ(NI_get_attribute(per_node[12]->ngr, "default_color"), " 1.000000 0.500000 0.000000 1.000000");
}

TEST_F(NodeObjects, TexturesApplyToTheSurfacesTheyName) {
  const struct {
    const char *target;
    bool applies;
  } cases[] = {{nullptr, true}, {"ALL_SURFACES", true}, {"lh", true}, {"rh", false}};
  for (const auto &c : cases) {
    std::string body = "<nido_head bond='surface' />\n<Tex filename='x.ppm' ";
    if (c.target) body += std::string("target='") + c.target + "' ";
    body += "/>\n";
    PLIV_NIDO *nido = PLIV_ReadNIDO(body.c_str(), SO->idcode_str);
    ASSERT_NE(nido, nullptr);
    // A local list stands in for PLIVg_DOv, so nido is never registered with the viewer and can be
    // freed at the end of each round.
    PLIV_DO dov[2] = {{SO, SO_type, PLIV_LOCAL}, {nido, NIDO_type, PLIV_LOCAL}};
    NI_element *tex = PLIV_SO_NIDO_Node_Texture(SO, dov, 2);
    // No target and ALL_SURFACES both admit the surface; "lh" agrees with its label lh.smoothwm
    // and "rh" does not, which gives null.
    EXPECT_EQ(tex != nullptr, c.applies) << (c.target ? c.target : "(none)");
    PLIV_free_NIDO(nido);
  }
}

}  // namespace
