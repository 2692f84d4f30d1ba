// Layered neighbourhoods: rings agree with scipy's breadth-first hop counts
// on a flat grid, the exact edge relaxation agrees with scipy's Dijkstra,
// distances follow the precursor rule on a hand-made mesh, the stopping
// rules of the limit and the cover flags, and bad input fails cleanly.
#include "surface/objects/geodesic_offsets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "surface/log/arrays_2d.h"
#include "surface/tests/curvature_test_mesh.h"
#include "surface/tests/grid_surface.h"
#include "tests/support/oracle.h"

namespace {

using grid_test::Grid;

// Hop counts (unweighted) or path lengths (weighted) from each centre by
// scipy, one line per centre, -1 for unreached nodes.
std::vector<std::vector<double>> scipy_paths(const Grid &g, const std::vector<int> &centres, bool weighted) {
  ornu_test::TempDir dir("geodesic");
  const std::string edges = dir.write("edges.txt", g.edges_text());
  std::string cs;
  for (int c : centres) cs += std::to_string(c) + ",";
  cs.pop_back();
  const std::string code = R"(
import sys
import numpy as np
from scipy.sparse import coo_matrix
from scipy.sparse.csgraph import shortest_path
e = np.loadtxt(sys.argv[1], ndmin=2)
n = int(sys.argv[2]); centres = [int(c) for c in sys.argv[3].split(',')]
w = e[:, 2] if sys.argv[4] == '1' else np.ones(len(e))
a = coo_matrix((w, (e[:, 0].astype(int), e[:, 1].astype(int))), shape=(n, n)).tocsr()
d = shortest_path(a, directed=False, unweighted=(sys.argv[4] != '1'), indices=centres)
d[np.isinf(d)] = -1
for row in d: print(' '.join('%.9g' % x for x in row))
)";
  const auto r = ornu_test::run_python(code, {edges, std::to_string(g.SO->N_Node), cs, weighted ? "1" : "0"});
  EXPECT_TRUE(r.ok());
  const auto all = ornu_test::parse_numbers(r.out);
  std::vector<std::vector<double>> rows;
  const size_t n = static_cast<size_t>(g.SO->N_Node);
  for (size_t k = 0; k < centres.size() && (k + 1) * n <= all.size(); ++k)
    rows.emplace_back(all.begin() + static_cast<long>(k * n), all.begin() + static_cast<long>((k + 1) * n));
  EXPECT_EQ(rows.size(), centres.size());
  return rows;
}

// Checks that the record's layers list exactly the nodes of LayerVect.
void expect_layers_match_vector(const PLIV_LAYERED_OFFSETS *OffS) {
  std::vector<int> seen(OffS->N_Node, -1);
  for (int k = 0; k < OffS->N_layers; ++k)
    for (int i = 0; i < OffS->layers[k].N_Nodes; ++i) seen[OffS->layers[k].Nodes[i]] = k;
  for (int n = 0; n < OffS->N_Node; ++n) ASSERT_EQ(seen[n], OffS->LayerVect[n]) << "node " << n;
}

TEST(GeodesicOffsets, RingsAreBreadthFirstHopCountsOnAGrid) {
  Grid g(70, 70);
  ASSERT_TRUE(g.ok());
  const std::vector<int> centres = {g.node(35, 35), g.node(0, 0), g.node(69, 12), g.node(3, 60)};
  const auto hops = scipy_paths(g, centres, false);
  ASSERT_EQ(hops.size(), centres.size());
  PLIV_LAYERED_OFFSETS *OffS = PLIV_Initialize_getoffsets(g.SO->N_Node);
  ASSERT_NE(OffS, nullptr);
  for (size_t c = 0; c < centres.size(); ++c) {
    for (float rings : {-1000.0f, -7.0f}) {  // every node, then 7 rings, on the recycled record
      ASSERT_TRUE(PLIV_getoffsets2(centres[c], g.SO, rings, OffS, nullptr, 0));
      expect_layers_match_vector(OffS);
      for (int n = 0; n < g.SO->N_Node; ++n) {
        const int want = hops[c][n] <= -rings ? static_cast<int>(hops[c][n]) : -1;
        ASSERT_EQ(OffS->LayerVect[n], want) << "centre " << centres[c] << " node " << n;
      }
      // Allocation rule: 200 entries, 200 more each time a ring fills them
      // (kept over recycling).
      for (int k = 1; k < OffS->N_layers; ++k) {
        const PLIV_OFFSET_LAYER &lay = OffS->layers[k];
        if (lay.N_Nodes > 0) {
          EXPECT_GE(lay.N_Alloc, 200 * (lay.N_Nodes / 200 + 1));
          EXPECT_EQ(lay.N_Alloc % 200, 0);
        }
      }
      ASSERT_TRUE(PLIV_Recycle_getoffsets(OffS));
    }
  }
  // The deep propagations left their layers: a shallow one keeps them, empty.
  EXPECT_GE(OffS->N_layers, 70);
  bool big_ring = false;
  for (int k = 0; k < OffS->N_layers; ++k) big_ring |= OffS->layers[k].N_Alloc >= 400;
  EXPECT_TRUE(big_ring);
  for (int n = 0; n < g.SO->N_Node; ++n) ASSERT_EQ(OffS->LayerVect[n], -1);
  PLIV_Free_getoffsets(OffS);
}

TEST(GeodesicOffsets, EdgeRelaxationAgreesWithDijkstra) {
  Grid g(12, 9);
  ASSERT_TRUE(g.ok());
  // Stretch the grid so lengths vary, then rebuild the edge lengths.
  for (int n = 0; n < g.SO->N_Node; ++n) {
    float *p = g.SO->NodeList + 3 * n;
    p[0] = p[0] * (1.0f + 0.1f * std::sin(3.0f * p[1]));
    p[2] = 0.3f * std::cos(p[0] + 2.0f * p[1]);
  }
  PLIV_free_Edge_List(g.SO->EL);
  g.SO->EL = PLIV_Make_Edge_List_eng(g.faces.data(), static_cast<int>(g.faces.size() / 3), g.SO->N_Node, g.SO->NodeList,
                                     0, nullptr);
  ASSERT_NE(g.SO->EL, nullptr);
  const std::vector<int> centres = {g.node(5, 4), g.node(0, 8)};
  const auto want = scipy_paths(g, centres, true);
  ASSERT_EQ(want.size(), centres.size());
  const float lim = 6.0f;
  for (size_t c = 0; c < centres.size(); ++c) {
    std::vector<float> off(g.SO->N_Node, -1.0f);
    off[centres[c]] = 0.0f;
    ASSERT_TRUE(PLIV_getoffsets(centres[c], g.SO, off.data(), lim));
    for (int n = 0; n < g.SO->N_Node; ++n) {
      if (want[c][n] >= 0 && want[c][n] < lim - 1e-4) {
        EXPECT_NEAR(off[n], want[c][n], 1e-4) << n;
      } else if (want[c][n] > lim + 1e-4) {
        EXPECT_LT(off[n], 0.0f) << n;
      }
    }
  }
}

// Four nodes by hand: centre 0 at the origin, 1 at (1, 0), 2 at (0, 3), and
// 3 at (1, 2.5) touching 1 and 2.  By the precursor rule node 3 goes through
// node 2 (the smaller squared step wins once a precursor is set), so its
// distance is 3 + sqrt(1.25), not the shorter 1 + 2.5 through node 1.
struct HandMesh {
  std::vector<float> xyz = {0, 0, 0, 1, 0, 0, 0, 3, 0, 1, 2.5f, 0};
  curvature_test::HandRings rings;
  PLIV_SurfaceObject so{};
  explicit HandMesh(std::vector<std::vector<int>> r) : rings(std::move(r)) {
    so.N_Node = 4;
    so.NodeDim = 3;
    so.NodeList = xyz.data();
    so.FN = &rings.FN;
  }
};

TEST(GeodesicOffsets, DistancesFollowThePrecursorRule) {
  for (auto order : {std::vector<int>{1, 2}, std::vector<int>{2, 1}}) {
    HandMesh m({{1, 2}, {0, 3}, {0, 3}, order});
    PLIV_LAYERED_OFFSETS *OffS = PLIV_Initialize_getoffsets(4);
    ASSERT_TRUE(PLIV_getoffsets2(0, &m.so, 100.0f, OffS, nullptr, 0));
    EXPECT_EQ(OffS->OffVect[1], 1.0f);
    EXPECT_EQ(OffS->OffVect[2], 3.0f);
    EXPECT_EQ(OffS->OffVect[3], static_cast<float>(3.0 + std::sqrt(1.25)));
    EXPECT_EQ(OffS->LayerVect[3], 2);
    PLIV_Free_getoffsets(OffS);

    // The list form gives the same rings, distances and order.
    DList *ll = PLIV_getoffsets_ll(0, &m.so, 100.0f, nullptr, 0);
    ASSERT_NE(ll, nullptr);
    std::vector<int> nodes, layers;
    std::vector<float> offs;
    for (DListElmt *e = ll->head; e; e = e->next) {
      auto *d = static_cast<PLIV_OFFSET_LL_DATUM *>(e->data);
      nodes.push_back(d->node);
      layers.push_back(d->layer);
      offs.push_back(d->off);
    }
    EXPECT_EQ(nodes, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(layers, (std::vector<int>{0, 1, 1, 2}));
    EXPECT_EQ(offs[3], static_cast<float>(3.0 + std::sqrt(1.25)));
    dlist_destroy(ll);
    std::free(ll);
  }
  // Euclidean first-neighbour distances.
  HandMesh m({{1, 2}, {0, 3}, {0, 3}, {1, 2}});
  float **D = PLIV_CalcNeighbDist(&m.so);
  ASSERT_NE(D, nullptr);
  EXPECT_FLOAT_EQ(D[0][1], 3.0f);
  EXPECT_FLOAT_EQ(D[3][0], 2.5f);
  PLIV_free2D(D, 4);
}

TEST(GeodesicOffsets, LimitsAndCoverFlagsDecideTheDepth) {
  HandMesh m({{1, 2}, {0, 3}, {0, 3}, {1, 2}});
  struct Case {
    float limit;
    int depth;  // deepest ring with nodes
  } cases[] = {{-0.5f, 0}, {-1.0f, 1}, {-2.7f, 2}, {0.0f, 1}, {0.5f, 1}, {2.0f, 2}, {100.0f, 2}};
  for (const Case &c : cases) {
    PLIV_LAYERED_OFFSETS *OffS = PLIV_Initialize_getoffsets(4);
    ASSERT_TRUE(PLIV_getoffsets2(0, &m.so, c.limit, OffS, nullptr, 0));
    int depth = 0;
    for (int k = 0; k < OffS->N_layers; ++k)
      if (OffS->layers[k].N_Nodes > 0) depth = k;
    EXPECT_EQ(depth, c.depth) << "limit " << c.limit;
    EXPECT_EQ(OffS->layers[0].N_Nodes, 1);
    EXPECT_EQ(OffS->layers[0].Nodes[0], 0);
    PLIV_Free_getoffsets(OffS);
  }
  // Cover flags: rings go on until every flagged node is reached, whatever
  // the distance; flags of reached nodes (the centre's too) are cleared.
  Grid g(15, 15);
  ASSERT_TRUE(g.ok());
  std::vector<int> cover(g.SO->N_Node, 0);
  cover[g.node(7, 7)] = cover[g.node(7, 12)] = cover[g.node(2, 7)] = 1;
  PLIV_LAYERED_OFFSETS *OffS = PLIV_Initialize_getoffsets(g.SO->N_Node);
  ASSERT_TRUE(PLIV_getoffsets2(g.node(7, 7), g.SO, 0.0f, OffS, cover.data(), 3));
  for (int f : cover) EXPECT_EQ(f, 0);
  EXPECT_EQ(OffS->LayerVect[g.node(2, 7)], 5);
  EXPECT_EQ(OffS->LayerVect[g.node(7, 12)], 5);
  EXPECT_EQ(OffS->N_layers, 7);  // the ring after the last wanted node ends it
  // A count of 0 on entry builds ring 1 only.
  PLIV_Recycle_getoffsets(OffS);
  ASSERT_TRUE(PLIV_getoffsets2(g.node(7, 7), g.SO, 0.0f, OffS, cover.data(), 0));
  EXPECT_EQ(OffS->layers[1].N_Nodes, 6);
  EXPECT_EQ(OffS->layers[2].N_Nodes, 0);
  // A layer index beyond the next one fails and changes nothing.
  const int before = OffS->N_layers;
  EXPECT_FALSE(PLIV_AddNodeToLayer(3, before + 1, OffS));
  EXPECT_EQ(OffS->N_layers, before);
  PLIV_Free_getoffsets(OffS);
  PLIV_Free_getoffsets(nullptr);
  PLIV_Free_Offset_ll_Datum(nullptr);
}

TEST(GeodesicOffsets, BadInputFailsWithAMessage) {
  EXPECT_EQ(PLIV_Initialize_getoffsets(0), nullptr);
  Grid g(4, 4, 1);  // node 16 is in no triangle
  ASSERT_TRUE(g.ok());
  PLIV_LAYERED_OFFSETS *OffS = PLIV_Initialize_getoffsets(g.SO->N_Node);
  PLIV_LAYERED_OFFSETS *small = PLIV_Initialize_getoffsets(5);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_getoffsets2(0, g.SO, 2.0f, nullptr, nullptr, 0));
  EXPECT_FALSE(PLIV_getoffsets2(-1, g.SO, 2.0f, OffS, nullptr, 0));
  EXPECT_FALSE(PLIV_getoffsets2(g.SO->N_Node, g.SO, 2.0f, OffS, nullptr, 0));
  EXPECT_FALSE(PLIV_getoffsets2(0, g.SO, 2.0f, small, nullptr, 0));
  EXPECT_EQ(PLIV_getoffsets_ll(99, g.SO, 2.0f, nullptr, 0), nullptr);
  PLIV_NODE_FIRST_NEIGHB *FN = g.SO->FN;
  g.SO->FN = nullptr;
  EXPECT_FALSE(PLIV_getoffsets2(0, g.SO, 2.0f, OffS, nullptr, 0));
  g.SO->FN = FN;
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("NULL OffS, or NULL SO->FN"), std::string::npos);
  EXPECT_NE(err.find("outside the surface"), std::string::npos);
  EXPECT_NE(err.find("record made for 5 nodes"), std::string::npos);
  // The isolated node's neighbourhood is itself alone.
  ASSERT_TRUE(PLIV_getoffsets2(16, g.SO, 5.0f, OffS, nullptr, 0));
  EXPECT_EQ(OffS->layers[0].N_Nodes, 1);
  EXPECT_TRUE(OffS->N_layers == 1 || OffS->layers[1].N_Nodes == 0);
  PLIV_Recycle_getoffsets(OffS);
  // Lists that are not symmetric: node 1 names 0's neighbour 3, 3 does not
  // name 1 or any node of ring 1.
  HandMesh m({{1, 2}, {0, 3}, {0}, {}});
  PLIV_LAYERED_OFFSETS *four = PLIV_Initialize_getoffsets(4);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_getoffsets2(0, &m.so, 10.0f, four, nullptr, 0));
  EXPECT_EQ(PLIV_getoffsets_ll(0, &m.so, 10.0f, nullptr, 0), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("No precursor found for node."), std::string::npos);
  PLIV_Free_getoffsets(four);
  PLIV_Free_getoffsets(small);
  PLIV_Free_getoffsets(OffS);
}

}  // namespace
