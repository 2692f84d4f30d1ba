// What a state switch carries between the surfaces of a hemisphere, on
// small surfaces without a display: the hemisphere's last selection, the
// node that stands for it on a subset of the parent, the nearest node to a
// shown point, and the triangle that goes with a carried node.
#include "viewer_gl/windows/carried_selection.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "surface/objects/surface_object.h"
#include "viewer_gl/surfaces/crosshair_markers.h"

namespace {

// A surface of n nodes on the x axis (node i at x = i), its triangles
// given, its local domain parent `parent` (its own id when empty).
PLIV_SurfaceObject *line_surface(const char *id, const char *parent, int n, const std::vector<int> &tri) {
  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  SO->idcode_str = strdup(id);
  SO->LocalDomainParentID = strdup(*parent != '\0' ? parent : id);
  SO->N_Node = n;
  SO->NodeDim = 3;
  SO->NodeList = static_cast<float *>(std::calloc(3 * static_cast<size_t>(n), sizeof(float)));
  for (int i = 0; i < n; ++i) SO->NodeList[3 * i] = static_cast<float>(i);
  SO->FaceSetDim = 3;
  SO->N_FaceSet = static_cast<int>(tri.size() / 3);
  SO->FaceSetList = static_cast<int *>(std::calloc(tri.size() + 1, sizeof(int)));
  std::copy(tri.begin(), tri.end(), SO->FaceSetList);
  SO->SelectedNode = SO->SelectedFaceSet = -1;
  return SO;
}

struct Objects {
  std::vector<PLIV_SurfaceObject *> surfaces;
  std::vector<PLIV_DO> dov;
  PLIV_SurfaceObject *add(PLIV_SurfaceObject *SO) {
    surfaces.push_back(SO);
    dov.push_back({SO, SO_type, 2});
    return SO;
  }
  ~Objects() {
    for (PLIV_SurfaceObject *SO : surfaces) PLIV_Free_Surface_Object(SO);
  }
};

TEST(CarriedSelection, TheHemispheresLastSelectionAndItsStandIn) {
  Objects o;
  // The parent first in the list (index 0), a subset of its first 5 nodes,
  // and another hemisphere.
  PLIV_SurfaceObject *pial = o.add(line_surface("cs_lh_pial", "", 10, {}));
  PLIV_SurfaceObject *patch = o.add(line_surface("cs_lh_patch", "cs_lh_pial", 5, {}));
  PLIV_SurfaceObject *other = o.add(line_surface("cs_rh_pial", "", 10, {}));
  EXPECT_EQ(PLIV_HemisphereSelection(patch), -1);
  PLIV_NoteHemisphereSelection(patch, 3);
  PLIV_NoteHemisphereSelection(pial, 7);
  PLIV_NoteHemisphereSelection(pial, -1);  // no selection: the last one stays
  EXPECT_EQ(PLIV_HemisphereSelection(patch), 7) << "one hemisphere, whichever surface";
  EXPECT_EQ(PLIV_HemisphereSelection(other), -1) << "the other hemisphere has none";
  EXPECT_EQ(PLIV_HemisphereSelection(nullptr), -1);
  // Node k of the parent on the subset: the nearest of the nodes it has.
  const int n_dov = static_cast<int>(o.dov.size());
  const struct {
    int node, stand_in;
  } cases[] = {{7, 4}, {5, 4}, {2, 2}, {0, 0}, {10, -1}, {-1, -1}};
  for (const auto &c : cases)
    EXPECT_EQ(PLIV_StandInNode(patch, c.node, o.dov.data(), n_dov), c.stand_in) << "node " << c.node;
  EXPECT_EQ(PLIV_StandInNode(other, 7, o.dov.data(), 1), -1) << "no parent in the list";
  // The shown node nearest a point (the first of equal distances).
  const float at[3] = {6.4f, 1.0f, 0.0f}, middle[3] = {2.5f, 0, 0}, beyond[3] = {40.0f, 0, 0};
  EXPECT_EQ(PLIV_NearestShownNode(pial, at), 6);
  EXPECT_EQ(PLIV_NearestShownNode(pial, middle), 2);
  EXPECT_EQ(PLIV_NearestShownNode(patch, beyond), 4);
}

TEST(CarriedSelection, TheTriangleFollowsTheCarriedNode) {
  Objects o;
  // Node 4 stands first in triangle 1 only; triangles 2 and 3 hold it too.
  const std::vector<int> tri = {0, 1, 2, 4, 5, 6, 5, 4, 7, 7, 8, 4};
  PLIV_SurfaceObject *pial = o.add(line_surface("ct_lh_pial", "", 9, tri));
  PLIV_SurfaceObject *inflated = o.add(line_surface("ct_lh_inflated", "ct_lh_pial", 9, tri));
  inflated->FaceSetMarker = PLIV_Alloc_FaceSetMarker();
  // Face normals told apart: triangle f's is (f, 10 f, 100 f).
  inflated->FaceNormList = static_cast<float *>(std::calloc(3 * 4, sizeof(float)));
  for (int f = 0; f < 4; ++f)
    for (int a = 0; a < 3; ++a) inflated->FaceNormList[3 * f + a] = static_cast<float>(f * (a == 0 ? 1 : a == 1 ? 10 : 100));
  const int n_dov = static_cast<int>(o.dov.size());
  // The first triangle that holds the node, its corners outlined.
  inflated->SelectedNode = 4;
  inflated->SelectedFaceSet = 0;
  PLIV_SelectTriangleOfNode(inflated, o.dov.data(), n_dov);
  EXPECT_EQ(inflated->SelectedFaceSet, 1);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(inflated->FaceSetMarker->Corners[c][0], static_cast<float>(tri[3 + c]));
  EXPECT_EQ(inflated->FaceSetMarker->Normal[1], 10.0f) << "the outline's normal is triangle 1's";
  // A triangle that holds it stays.
  inflated->SelectedFaceSet = 3;
  PLIV_SelectTriangleOfNode(inflated, o.dov.data(), n_dov);
  EXPECT_EQ(inflated->SelectedFaceSet, 3);
  // The one picked on another surface of the hemisphere at that node.
  pial->SelectedNode = 4;
  pial->SelectedFaceSet = 2;
  inflated->SelectedFaceSet = 0;
  PLIV_SelectTriangleOfNode(inflated, o.dov.data(), n_dov);
  EXPECT_EQ(inflated->SelectedFaceSet, 2);
  // No selected node: no triangle.
  inflated->SelectedNode = -1;
  PLIV_SelectTriangleOfNode(inflated, o.dov.data(), n_dov);
  EXPECT_EQ(inflated->SelectedFaceSet, -1);
  PLIV_Free_FaceSetMarker(inflated->FaceSetMarker);
  inflated->FaceSetMarker = nullptr;
}

}  // namespace
