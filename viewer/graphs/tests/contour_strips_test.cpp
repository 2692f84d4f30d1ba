// Contours as line strips in the order of their edges: joins, gaps, patches, and the contour of a
// planted field following its level set on an icosphere.

#include "viewer/graphs/contour_strips.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "surface/colour/plane_contour_rois.h"
#include "surface/mesh/first_neighbours.h"
#include "surface/objects/box_ball_surfaces.h"
#include "surface/objects/drawn_rois.h"
#include "surface/objects/surface_object.h"
#include "viewer/objects/display_objects.h"
#include "viewer/viewer_startup.h"

namespace {

using Strips = std::vector<std::vector<int>>;

TEST(ContourStrips, EdgesJoinIntoStripsAndLeaveOutWhatIsNotShown) {
  PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
  SO->N_Node = 10;
  const struct {
    std::vector<PLIV_CONTOUR_EDGES> edges;
    std::vector<unsigned char> mask;  // empty: no patch
    Strips strips;
  } cases[] = {
      {{{1, 2}, {2, 3}, {4, 5}}, {}, {{1, 2, 3}, {4, 5}}},
      {{{1, 2}, {2, 3}, {3, 1}}, {}, {{1, 2, 3, 1}}},
      // the list's order decides: edges out of order or turned round are not joined
      {{{2, 3}, {1, 2}, {3, 1}}, {}, {{2, 3}, {1, 2}, {3, 1}}},
      {{{4, 5}, {1, 2}, {3, 2}, {0, 1}}, {}, {{4, 5}, {1, 2}, {3, 2}, {0, 1}}},
      {{{1, 2}, {2, 42}, {42, 3}, {3, 4}}, {}, {{1, 2}, {3, 4}}},  // a node off the surface
      {{{1, 2}, {40, 3}, {3, 4}}, {}, {{1, 2}, {3, 4}}},  // a left-out edge joins nothing
      {{{50, 1}, {1, 2}}, {}, {{1, 2}}},  // no strip begins off the surface
      // the patch holds 1..4 and 6: edges leaving it are left out, each gap
      // starts a strip; the first begins at the start edge's first node
      {{{0, 7}, {7, 1}, {1, 2}, {2, 9}, {9, 3}, {3, 4}, {4, 6}},
       {0, 1, 1, 1, 1, 0, 1, 0, 0, 0},
       {{7}, {1, 2}, {3, 4, 6}}},
      {{{0, 7}, {8, 9}}, {0, 1, 1, 1, 1, 0, 1, 0, 0, 0}, {}},  // nothing touches the patch
  };
  for (const auto &c : cases) {
    SO->patchNodeMask = c.mask.empty() ? nullptr : const_cast<unsigned char *>(c.mask.data());
    const PLIV_ContourStrips s = PLIV_ContourToStrips(SO, c.edges.data(), static_cast<int>(c.edges.size()));
    EXPECT_EQ(s.strips, c.strips);
  }
  // a flat patch lifts its lines by 3 normals of the first shown edge's second node
  std::vector<float> normals(30, 0.0f);
  normals[3 * 7 + 2] = 1.0f;
  SO->EmbedDim = 2;
  SO->NodeNormList = normals.data();
  const std::vector<unsigned char> mask = {0, 1, 1, 1, 1, 0, 1, 1, 0, 0};
  SO->patchNodeMask = const_cast<unsigned char *>(mask.data());
  const std::vector<PLIV_CONTOUR_EDGES> e = {{0, 7}, {7, 1}};
  const PLIV_ContourStrips s = PLIV_ContourToStrips(SO, e.data(), 2);
  EXPECT_EQ(s.offset[2], 3.0f);
  EXPECT_EQ(s.strips, (Strips{{0}, {7, 1}}));
  const PLIV_ContourStrips o = PLIV_ROIOutlineSegments(SO, e.data(), 2);
  EXPECT_EQ(o.strips, (Strips{{7, 1}}));
  SO->NodeNormList = nullptr;
  SO->patchNodeMask = nullptr;
  PLIV_Free_Surface_Object(SO);
}

// A field planted on the upper cap of an icosphere (z above 20): its
// contour runs along the level set: its nodes are the cap nodes with a
// neighbour outside the cap, each of its lines joins two neighbours, and
// the lines are the contour's edges in their order.
TEST(ContourStrips, ContourOfAPlantedFieldFollowsItsLevelSet) {
  ASSERT_TRUE(PLIV_viewer_startup());
  const float hw[3] = {50, 50, 50};
  PLIV_SurfaceObject *ball = PLIV_ball_surface(hw, nullptr, nullptr, 1);
  ASSERT_NE(ball, nullptr);
  ASSERT_TRUE(PLIV_AddDO(PLIVg_DOv, &PLIVg_N_DOv, ball, SO_type, PLIV_LOCAL));
  std::vector<int> nodes, values;
  std::set<int> cap;
  for (int n = 0; n < ball->N_Node; ++n)
    if (ball->NodeList[3 * n + 2] > 20) {
      nodes.push_back(n);
      values.push_back(1);
      cap.insert(n);
    }
  ASSERT_GT(cap.size(), 5u);
  int N = 0;
  PLIV_DrawnROI **c = PLIV_ColumnsToContourROIs(static_cast<int>(nodes.size()), nodes.data(), values.data(), nullptr,
                                                1, "cap", ball->idcode_str, &N);
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(N, 1);
  ASSERT_GT(c[0]->N_CE, 0);
  const PLIV_ContourStrips s = PLIV_ContourToStrips(ball, static_cast<PLIV_CONTOUR_EDGES *>(c[0]->CE), c[0]->N_CE);
  // the strips draw the contour's edges one by one in the list's order:
  // each strip's segments, strip after strip, are the edges as listed
  std::vector<std::pair<int, int>> drawn, listed;
  for (const auto &strip : s.strips)
    for (size_t k = 1; k < strip.size(); ++k) drawn.emplace_back(strip[k - 1], strip[k]);
  const auto *ce = static_cast<PLIV_CONTOUR_EDGES *>(c[0]->CE);
  for (int k = 0; k < c[0]->N_CE; ++k) listed.emplace_back(ce[k].n1, ce[k].n2);
  EXPECT_EQ(drawn, listed);
  if (ball->FN == nullptr) ball->FN = PLIV_Build_FirstNeighb(ball->EL, ball->N_Node, ball->idcode_str, 1);
  ASSERT_NE(ball->FN, nullptr);
  auto neighbours = [&](int a, int b) {
    for (int k = 0; k < ball->FN->N_Neighb[a]; ++k)
      if (ball->FN->FirstNeighb[a][k] == b) return true;
    return false;
  };
  std::set<int> on_contour;
  for (const auto &strip : s.strips)
    for (size_t k = 0; k < strip.size(); ++k) {
      on_contour.insert(strip[k]);
      if (k > 0) {
        EXPECT_TRUE(neighbours(strip[k - 1], strip[k])) << strip[k - 1] << "-" << strip[k];
      }
    }
  // the boundary of the cap: cap nodes with a neighbour outside it
  std::set<int> boundary;
  for (int n : cap) {
    for (int k = 0; k < ball->FN->N_Neighb[n]; ++k) {
      if (!cap.count(ball->FN->FirstNeighb[n][k])) boundary.insert(n);
    }
  }
  EXPECT_EQ(on_contour, boundary);
  for (int k = 0; k < N; ++k) PLIV_freeDrawnROI(c[k]);
  std::free(c);
  PLIV_viewer_shutdown();
}

}  // namespace
