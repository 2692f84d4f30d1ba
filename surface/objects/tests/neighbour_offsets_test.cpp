// Neighbour tables, ring masks, listings and propagation locations on flat
// grids: ring numbers agree with the grid's own hop-count formula, kernel
// weights with the normal density, and bad input fails cleanly.
#include "surface/objects/neighbour_offsets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "surface/tests/grid_surface.h"

namespace {

using grid_test::Grid;

// Edge hops between grid nodes (i, j) and (k, l): a diagonal edge joins
// (i, j) and (i+1, j+1), so a step with both offsets of one sign costs the
// larger, otherwise their sum.
int grid_hops(int i, int j, int k, int l) {
  // From (0, 0) to (2, 3) takes two diagonal steps and one straight step, the larger offset, 3. To
  // (2, -1) no diagonal helps, so it takes 2 + 1 = 3.
  const int dx = k - i, dy = l - j;
  // Zero counts as positive in the sign test, hence the separate zero checks. With one offset at 0
  // both formulas agree anyway.
  if ((dx >= 0) == (dy >= 0) || dx == 0 || dy == 0) return std::max(std::abs(dx), std::abs(dy));
  return std::abs(dx) + std::abs(dy);
}

TEST(NeighbourOffsets, TableListsTheNeighbourhoodOfEveryMaskedNode) {
  Grid g(9, 8);
  ASSERT_TRUE(g.ok());
  std::vector<unsigned char> mask(g.SO->N_Node, 1);
  mask[g.node(4, 4)] = 0;
  testing::internal::CaptureStderr();
  // The limit of 2.2 is a distance, and the negative FWHM switches the weights off, so Dist holds
  // distances here.
  PLIV_NEIGHB_OFFSET *tab = PLIV_FormNeighbOffset(g.SO, nullptr, mask.data(), 2.2f, -1.0f);
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_NE(tab, nullptr);
  EXPECT_NE(err.find("Mean number of neighbors per node"), std::string::npos);
  // The table keeps a slot for every node, indexed by node number. A node that is masked out has
  // an empty slot, so the others can still be looked up directly.
  EXPECT_EQ(tab[g.node(4, 4)].N_Neighb, 0);
  EXPECT_EQ(tab[g.node(4, 4)].Neighb, nullptr);
  // An interior node: ring 1 is closer than 2.2, so ring 2 is listed in
  // full; rings in order, the centre left out.
  const int c = g.node(3, 3);
  const PLIV_NEIGHB_OFFSET &r = tab[c];
  ASSERT_GT(r.N_Neighb, 0);
  // Starting at 1 rules out ring 0 for the first entry, and the check against the previous value
  // keeps the rings from going back.
  int last_hops = 1;
  for (int k = 0; k < r.N_Neighb; ++k) {
    const int v = r.Neighb[k];
    ASSERT_NE(v, c);
    // Nodes are numbered row by row, so on this grid of width 9 the column is v % 9 and the row v
    // / 9.
    const int h = grid_hops(3, 3, v % 9, v / 9);
    EXPECT_GE(h, last_hops);
    last_hops = h;
    if (h == 1) {
      // Exact comparison works because a direct neighbour is a single edge away, of length 1 or
      // the diagonal, with no sum to round.
      EXPECT_TRUE(r.Dist[k] == 1.0f || r.Dist[k] == static_cast<float>(std::sqrt(2.0)));
    }
  }
  int within2 = 0;
  // Node (5, 5) is 2.83 away, past the limit of 2.2, but belongs to ring 2 and has to be counted.
  // So does the masked node (4, 4): the mask decides which nodes get a list of their own, not
  // which nodes may appear in the list of another.
  for (int v = 0; v < g.SO->N_Node; ++v) within2 += v != c && grid_hops(3, 3, v % 9, v / 9) <= 2;
  int listed2 = 0;
  for (int k = 0; k < r.N_Neighb; ++k) listed2 += grid_hops(3, 3, r.Neighb[k] % 9, r.Neighb[k] / 9) <= 2;
  EXPECT_EQ(listed2, within2);
  // The release routine returns null, so assigning its result leaves no dangling table pointer.
  tab = PLIV_free_NeighbOffset(g.SO, tab);
  EXPECT_EQ(tab, nullptr);

  // Positive FWHM and negative limit: 3.5 sigma, weights of the normal
  // density that fall with distance.
  const float fwhm = 2.0f;
  // 2.35482 is the ratio of full width at half maximum to sigma of a normal curve. Sigma is about
  // 0.849 here, and 3.5 sigma gives a limit of about 2.97.
  const double sigma = fwhm / 2.35482;
  testing::internal::CaptureStderr();
  tab = PLIV_FormNeighbOffset(g.SO, nullptr, nullptr, -1.0f, fwhm);
  testing::internal::GetCapturedStderr();
  ASSERT_NE(tab, nullptr);
  const PLIV_NEIGHB_OFFSET &w = tab[c];
  ASSERT_GT(w.N_Neighb, 0);
  for (int k = 0; k < w.N_Neighb; ++k) {
    const int v = w.Neighb[k];
    // Only direct neighbours are compared, since there the distance along the edges equals the
    // straight-line distance used in the formula. At distance 1, half the FWHM, the weight is half
    // the peak: about 0.235 of 0.470.
    if (grid_hops(3, 3, v % 9, v / 9) != 1) continue;
    const double d = std::hypot(v % 9 - 3, v / 9 - 3);
    EXPECT_NEAR(w.Dist[k], std::exp(-d * d / (2 * sigma * sigma)) / (sigma * std::sqrt(2 * M_PI)), 1e-6);
  }
  EXPECT_GT(w.Dist[0], w.Dist[w.N_Neighb - 1]);
  PLIV_free_NeighbOffset(g.SO, tab);
}

TEST(NeighbourOffsets, RingMasksMarkHopCounts) {
  Grid g(10, 10, 1);  // node 100 is in no triangle
  ASSERT_TRUE(g.ok());
  for (int rings : {1, 3}) {
    // The start value of -1 cannot be a real count, so a count that is never stored is noticed.
    int count = -1;
    unsigned char *m = PLIV_NodeNeighborMask(g.SO, g.node(5, 4), rings, &count);
    ASSERT_NE(m, nullptr);
    int marked = 0;
    for (int v = 0; v < 100; ++v) {
      const int h = grid_hops(5, 4, v % 10, v / 10);
      // The mask holds the ring number and not just a flag. The centre stays 0, the same as a node
      // out of reach, and is left out of the count.
      EXPECT_EQ(m[v], h >= 1 && h <= rings ? h : 0) << "rings " << rings << " node " << v;
      marked += m[v] != 0;
    }
    EXPECT_EQ(count, marked);
    std::free(m);
  }
  testing::internal::CaptureStderr();
  // The extra node brings the count to 101, so 101 is the first index past the end while 100 is a
  // valid index.
  EXPECT_EQ(PLIV_NodeNeighborMask(g.SO, 101, 2, nullptr), nullptr);
  EXPECT_EQ(PLIV_NodeNeighborMask(g.SO, -1, 1, nullptr), nullptr);
  EXPECT_EQ(PLIV_NodeNeighborMask(g.SO, 100, 1, nullptr), nullptr);  // no neighbour entry
  EXPECT_EQ(PLIV_NodeNeighborMask(nullptr, 0, 1, nullptr), nullptr);
  std::vector<unsigned char> none(g.SO->N_Node, 0);
  // A mask that excludes all nodes gives null and not a table of empty slots.
  EXPECT_EQ(PLIV_FormNeighbOffset(g.SO, nullptr, none.data(), 2.0f, -1.0f), nullptr);
  // With a negative limit the reach is derived from the FWHM, and a FWHM of 0 offers nothing to
  // derive it from.
  EXPECT_EQ(PLIV_FormNeighbOffset(g.SO, nullptr, nullptr, -1.0f, 0.0f), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("outside the surface"), std::string::npos);
  EXPECT_NE(err.find("Node 100's entry not found!"), std::string::npos);
  EXPECT_NE(err.find("removes every one"), std::string::npos);
  EXPECT_NE(err.find("and no FWHM"), std::string::npos);
}

TEST(NeighbourOffsets, FlatFormsAndListings) {
  Grid g(6, 6);
  ASSERT_TRUE(g.ok());
  const int c = g.node(2, 2);
  PLIV_LAYERED_OFFSETS *OffS = PLIV_Initialize_getoffsets(g.SO->N_Node);
  // A negative limit counts rings instead of distance: -2 takes in nodes up to two hops away,
  // whatever their distance.
  ASSERT_TRUE(PLIV_getoffsets2(c, g.SO, -2.0f, OffS, nullptr, 0));
  PLIV_NEIGHB_OFFSET one{};
  ASSERT_TRUE(PLIV_GetOffset2Offset(OffS, &one));
  // With no array passed in, the routine allocates the mask and the caller frees it.
  unsigned char *bytes = PLIV_GetOffset2bytemask(OffS, nullptr);
  int in_mask = 0;
  for (int v = 0; v < g.SO->N_Node; ++v) {
    const int h = grid_hops(2, 2, v % 6, v / 6);
    EXPECT_EQ(bytes[v], h <= 2 ? 1 : 0);
    in_mask += bytes[v];
  }
  // The byte mask marks the centre too, while the neighbour list leaves it out, hence the added 1.
  EXPECT_EQ(one.N_Neighb + 1, in_mask);
  std::free(bytes);
  // The record itself is a local variable, so only the two arrays filled into it are freed, one by
  // one.
  std::free(one.Neighb);
  std::free(one.Dist);

  char *text = PLIV_ShowOffset_Info(OffS);
  ASSERT_NE(text, nullptr);
  const std::string s(text);
  std::free(text);
  // Searching backwards from position 0 can only match at the very start, so this is a prefix
  // test. Node (2, 2) on a grid of width 6 is 2 + 2 * 6 = 14.
  EXPECT_EQ(s.rfind("#Node Offsets (graph distance) from node 14\n", 0), 0u);
  EXPECT_NE(s.find("\n    14\t     0\t0.000000\n"), std::string::npos);
  int lines = 0;
  for (char ch : s) lines += ch == '\n';
  EXPECT_EQ(lines, 4 + in_mask);  // header lines plus one per reached node

  DList *ll = PLIV_getoffsets_ll(c, g.SO, -1.0f, nullptr, 0);
  char *lt = PLIV_ShowOffset_ll_Info(ll);
  EXPECT_NE(std::string(lt).find("\n    14\t     0\t0.000000\n"), std::string::npos);
  std::free(lt);
  dlist_destroy(ll);
  // dlist_destroy releases the elements but not the list header, which the routine allocated as
  // well.
  std::free(ll);
  DList empty;
  dlist_init(&empty, nullptr);
  lt = PLIV_ShowOffset_ll_Info(&empty);
  // An empty list gives an empty string and not null, and that string must be freed too.
  EXPECT_STREQ(lt, "");
  std::free(lt);
  PLIV_Free_getoffsets(OffS);
}

TEST(NeighbourOffsets, PropagationLocationsLieFurtherOut) {
  Grid g(9, 9);
  ASSERT_TRUE(g.ok());
  const int c = g.node(4, 4);
  PLIV_LAYERED_OFFSETS *OffS = PLIV_Initialize_getoffsets(g.SO->N_Node);
  ASSERT_TRUE(PLIV_getoffsets2(c, g.SO, -2.0f, OffS, nullptr, 0));
  // Each node but the centre gets three numbers: ring 1 has 6 nodes and ring 2 has 12, 18 in all.
  // An entry that is never written keeps its -7, which the z check below catches; the distance
  // check alone would let it pass.
  std::vector<float> loc(3 * 18, -7.0f);
  ASSERT_TRUE(PLIV_OffsetLayerPropagationLocation(g.SO, OffS, loc.data()));
  int h = 0;
  // Layer 0 is the centre and has no location. h runs on across the layers, as the locations are
  // stored layer by layer in the order of each layer's nodes.
  for (int L = 1; L < OffS->N_layers; ++L)
    for (int i = 0; i < OffS->layers[L].N_Nodes; ++i, ++h) {
      const int n = OffS->layers[L].Nodes[i];
      const float *P = &loc[3 * h];
      EXPECT_EQ(P[2], 0.0f);
      EXPECT_GT(std::hypot(P[0] - 4, P[1] - 4), std::hypot(n % 9 - 4, n / 9 - 4)) << "node " << n;
    }
  EXPECT_EQ(h, 18);
  // The debug node traces every step of its search.
  PLIV_SetPropLocDebugNode(c);
  testing::internal::CaptureStderr();
  ASSERT_TRUE(PLIV_OffsetLayerPropagationLocation(g.SO, OffS, loc.data()));
  const std::string err = testing::internal::GetCapturedStderr();
  // The debug node is a setting that outlasts the call, so it is put back to -1 to keep later
  // searches quiet.
  PLIV_SetPropLocDebugNode(-1);
  // Locations are numbered from 0, so the last of the 18 is reported as 17.
  for (const char *line : {"Debug mode for central node", "Calculating pca of nodes",
                           "   Searching for acceptable triangles out of a total of", "triangles intersect the plane [",
                           "      Checking Triangle ", "Calling PLIV_SEGMENT_PLANE_INTERSECT, nodes of triangle are",
                           "Storing hit (noffs=", "Done with noffs=17\n"})
    EXPECT_NE(err.find(line), std::string::npos) << line << "\n" << err.substr(0, 2000);
  PLIV_Free_getoffsets(OffS);
}

// A hub with 60 rim nodes and an apex joined to the hub and every rim node:
// from the apex, the hub shares edges with 60 nodes of its own ring.
TEST(NeighbourOffsets, TooManyInLayerNeighboursIsAnError) {
  const int rim = 60, hub = 0, apex = rim + 1;
  // Zeroed memory already puts the hub at the origin and the rim at height 0. The array is handed
  // to PLIV_NewSO by address, like the triangle list, and neither is freed here afterwards.
  auto *nodes = static_cast<float *>(std::calloc(3 * (rim + 2), sizeof(float)));
  for (int i = 0; i < rim; ++i) {
    nodes[3 * (i + 1)] = std::cos(2 * M_PI * i / rim);
    nodes[3 * (i + 1) + 1] = std::sin(2 * M_PI * i / rim);
  }
  nodes[3 * apex + 2] = 1.0f;
  std::vector<int> f;
  for (int i = 0; i < rim; ++i) {
    // Rim nodes are numbered 1 to 60. For i = 59, a is 60 and b is 60 % 60 + 1 = 1, which closes
    // the circle.
    const int a = i + 1, b = (i + 1) % rim + 1;
    f.insert(f.end(), {hub, a, b, apex, b, a});
  }
  // The other triangles never join apex and hub. This one adds that edge, which puts the hub in
  // ring 1 of the apex next to the 60 rim nodes it shares edges with.
  f.insert(f.end(), {apex, hub, 1});
  auto *fl = static_cast<int *>(std::malloc(sizeof(int) * f.size()));
  std::copy(f.begin(), f.end(), fl);
  testing::internal::CaptureStderr();
  PLIV_SurfaceObject *SO = PLIV_NewSO(&nodes, rim + 2, &fl, static_cast<int>(f.size() / 3), nullptr);
  ASSERT_NE(SO, nullptr);
  PLIV_LAYERED_OFFSETS *OffS = PLIV_Initialize_getoffsets(SO->N_Node);
  // Hub and rim are all one hop from the apex, which makes 61 locations of three numbers each.
  std::vector<float> loc(3 * (rim + 1));
  std::free(PLIV_NodeNeighborMask(SO, apex, 1, nullptr));  // builds the neighbour lists
  ASSERT_NE(SO->FN, nullptr);
  // One ring is enough, since the hub and its 60 neighbours all lie in it.
  ASSERT_TRUE(PLIV_getoffsets2(apex, SO, -1.0f, OffS, nullptr, 0));
  EXPECT_FALSE(PLIV_OffsetLayerPropagationLocation(SO, OffS, loc.data()));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Hard limit exceeded! Fix it."), std::string::npos);
  PLIV_Free_getoffsets(OffS);
  PLIV_Free_Surface_Object(SO);
}

}  // namespace
