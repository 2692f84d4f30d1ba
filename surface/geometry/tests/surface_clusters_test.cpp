// Clusters of valued nodes on a flat grid: three planted blobs agree with
// scipy's connected components of the valued edge graph (node counts, areas
// from numpy's per-node third of the triangle areas), ranks follow the
// sort, all three building methods find the same clusters, and bad input
// fails with a message instead of a partial list.
#include "surface/geometry/surface_clusters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "surface/tests/grid_surface.h"
#include "surface/tests/message_log_capture.h"
#include "tests/support/oracle.h"

namespace {

using grid_test::Grid;

// Runs the cluster search on flat grids and compares clusters, ranks, statistics and error
// messages with known answers. For the planted blobs, the grid and its valued nodes are written
// out to a Python script, whose node areas are then fed back into the search and whose components
// are the expected result. The smaller tests mostly give each node an area of 1, so that a
// cluster's area equals its node count. The building method is a setting shared by all searches,
// so the test that changes it puts it back. Each returned list belongs to the test, which empties
// it with dlist_destroy and then frees the list itself.
constexpr int kN = 30;

// Three blobs of different sizes, positive values falling off from their
// centres, plus a lone valued node far from them.
struct Blobs {
  // Parallel to values: entry k of one belongs to entry k of the other, the form in which the
  // search takes them.
  std::vector<int> nodes;
  std::vector<float> values;
  explicit Blobs(const Grid &g) {
    const struct {
      int i, j;
      double r;
    } blobs[] = {{6, 6, 4.2}, {20, 8, 2.5}, {12, 22, 3.4}};
    // Rows run in the outer loop, so nodes are appended row by row. The blob centres are at least
    // 14 apart and the radii sum to at most 7.6, so no node falls in two blobs and none is listed
    // twice.
    for (int j = 0; j < kN; ++j)
      for (int i = 0; i < kN; ++i)
        for (const auto &b : blobs) {
          const double d = std::hypot(i - b.i, j - b.j);
          if (d <= b.r) {
            nodes.push_back(g.node(i, j));
            // The centre gets 5.0 and the farthest node of the largest blob, at distance sqrt(17),
            // about 0.88. No value reaches zero, which would take the node out of the valued set.
            values.push_back(static_cast<float>(5.0 - d));
          }
        }
    nodes.push_back(g.node(28, 28));
    values.push_back(2.0f);
  }
};

// Node areas (a third of each triangle per node, by numpy) and the valued
// components (scipy) as "size area" lines, largest area first.
struct Oracle {
  // Indexed by node, in the form the search takes as its area argument.
  std::vector<float> areas;
  std::vector<std::pair<int, double>> comps;
};

Oracle run_oracle(const Grid &g, const Blobs &b) {
  ornu_test::TempDir dir("clusters");
  std::ostringstream xyz, tri, val;
  // Nine digits carry a float through text unchanged, so the script computes areas from the same
  // coordinates. The values can go out at default precision because the script only tests them
  // against zero.
  xyz.precision(9);
  for (int n = 0; n < g.SO->N_Node; ++n)
    xyz << g.SO->NodeList[3 * n] << ' ' << g.SO->NodeList[3 * n + 1] << ' ' << g.SO->NodeList[3 * n + 2] << '\n';
  for (size_t k = 0; k < g.faces.size(); k += 3)
    tri << g.faces[k] << ' ' << g.faces[k + 1] << ' ' << g.faces[k + 2] << '\n';
  for (size_t k = 0; k < b.nodes.size(); ++k) val << b.nodes[k] << ' ' << b.values[k] << '\n';
  const std::string code = R"(
import sys
import numpy as np
from scipy.sparse import coo_matrix
from scipy.sparse.csgraph import connected_components
x = np.loadtxt(sys.argv[1]); t = np.loadtxt(sys.argv[2], dtype=int); v = np.loadtxt(sys.argv[3])
n = len(x)
a = 0.5 * np.linalg.norm(np.cross(x[t[:, 1]] - x[t[:, 0]], x[t[:, 2]] - x[t[:, 0]]), axis=1)
area = np.zeros(n)
for k in range(3): np.add.at(area, t[:, k], a / 3.0)
print(' '.join('%.9g' % z for z in area))
valued = np.zeros(n, bool); valued[v[:, 0].astype(int)] = v[:, 1] != 0
e = np.vstack([t[:, [0, 1]], t[:, [1, 2]], t[:, [2, 0]]])
e = e[valued[e[:, 0]] & valued[e[:, 1]]]
g = coo_matrix((np.ones(len(e)), (e[:, 0], e[:, 1])), shape=(n, n))
nc, lab = connected_components(g, directed=False)
out = []
for c in set(lab[valued]):
    m = valued & (lab == c)
    if m.sum() >= 2: out.append((area[m].sum(), m.sum()))
out.sort(reverse=True)
print(len(out))
for ar, s in out: print(s, '%.9g' % ar)
)";
  // The three files must keep this order, since the script reads them as arguments 1, 2 and 3.
  const auto r = ornu_test::run_python(
      code, {dir.write("xyz", xyz.str()), dir.write("tri", tri.str()), dir.write("val", val.str())});
  EXPECT_TRUE(r.ok());
  const auto nums = ornu_test::parse_numbers(r.out);
  Oracle o;
  const size_t n = static_cast<size_t>(g.SO->N_Node);
  // Too little output returns an empty result, and the caller's check on the number of areas then
  // stops the test.
  if (nums.size() < n + 1) return o;
  for (size_t k = 0; k < n; ++k) o.areas.push_back(static_cast<float>(nums[k]));
  const int nc = static_cast<int>(nums[n]);
  // After n areas come the component count and then size and area pairs. With n = 900 the count is
  // number 900, the first pair is numbers 901 and 902, the second 903 and 904. The bound on the
  // index ends the loop if the output is cut short.
  for (int c = 0; c < nc && n + 2 + 2 * c < nums.size(); ++c)
    o.comps.emplace_back(static_cast<int>(nums[n + 1 + 2 * c]), nums[n + 2 + 2 * c]);
  return o;
}

// A set drops the order in which nodes joined the cluster, so results of different building
// methods can be compared directly.
std::set<int> members(const PLIV_CLUST_DATUM *cd) { return {cd->NodeList, cd->NodeList + cd->N_Node}; }

// The radii 4.2, 3.4 and 2.5 cover 57, 37 and 21 nodes. These sizes are well apart, so the order
// by area is free of ties and position in the sorted list can be matched with position in the
// script's output.
TEST(SurfaceClusters, PlantedBlobsGiveThreeRankedClusters) {
  Grid g(kN, kN);
  ASSERT_TRUE(g.ok());
  Blobs b(g);
  const Oracle o = run_oracle(g, b);
  ASSERT_EQ(o.areas.size(), static_cast<size_t>(g.SO->N_Node));
  ASSERT_EQ(o.comps.size(), 3u);  // the lone node is dropped by the preset

  PLIV_Brenlow_Opt *opt = PLIV_create_Brenlow_Opt("Brenlow");
  // Slot method - 1 holds that method's clusters in sorted order, whatever order the methods run
  // in.
  std::vector<std::set<int>> by_method[3];
  for (int method : {3, 1, 2}) {
    PLIV_SetClusterMethod(method);
    DList *list = PLIV_FindClusters(g.SO, b.nodes.data(), b.values.data(), static_cast<int>(b.nodes.size()), -1, opt,
                                    o.areas.data());
    ASSERT_NE(list, nullptr) << "method " << method;
    ASSERT_EQ(list->size, 3);
    // Unsorted: discovery order, the first seeded at the highest valued
    // node left once the lone node (seeded first) was dropped.
    const auto *first = static_cast<PLIV_CLUST_DATUM *>(list->head->data);
    // Highest here goes by node position, not by value: (13, 25) is the last blob node in row
    // order, and its value is only 5 - sqrt(10), about 1.84, against 5.0 at a centre.
    EXPECT_EQ(first->NodeList[0], g.node(13, 25));
    // Sort code 3 puts the largest area first, the order in which the script prints its
    // components; without it the comparison by rank below would pair the wrong clusters.
    ASSERT_TRUE(PLIV_Sort_ClustersList(list, 3));
    int rank = 0;
    for (DListElmt *e = list->head; e; e = e->next, ++rank) {
      const auto *cd = static_cast<PLIV_CLUST_DATUM *>(e->data);
      EXPECT_EQ(cd->N_Node, o.comps[rank].first);
      EXPECT_NEAR(cd->TotalArea, o.comps[rank].second, 1e-4);
      by_method[method - 1].push_back(members(cd));
      if (method == 3) {
        // Statistics of the values, against a plain recomputation.
        double sum = 0, mx = -1e9;
        for (int k = 0; k < cd->N_Node; ++k) {
          sum += cd->ValueList[k];
          mx = std::max(mx, static_cast<double>(cd->ValueList[k]));
        }
        EXPECT_NEAR(cd->TotalValue, sum, 1e-3);
        EXPECT_EQ(cd->MaxValue, static_cast<float>(mx));
        EXPECT_EQ(cd->MaxValue, 5.0f);  // each blob's centre
        EXPECT_GE(cd->CentralNode, 0);
      }
    }
    // The mask holds ranks counted from 1 in list order, with 0 for nodes in no cluster, such as
    // the dropped lone node. It is a separate allocation that the caller frees.
    int *ranks = PLIV_ClustList2Mask(list, g.SO->N_Node);
    ASSERT_NE(ranks, nullptr);
    rank = 1;
    for (DListElmt *e = list->head; e; e = e->next, ++rank)
      for (int n : members(static_cast<PLIV_CLUST_DATUM *>(e->data))) EXPECT_EQ(ranks[n], rank);
    EXPECT_EQ(ranks[g.node(28, 28)], 0);
    PLIV_CLUST_DATUM *nd = nullptr;
    const int second = static_cast<PLIV_CLUST_DATUM *>(list->head->next->data)->NodeList[0];
    // Looking up a node of the second cluster gives rank 2 and hands back that cluster's own
    // datum, a pointer into the list, which is therefore not freed separately. An index one past
    // the last node gives 0.
    EXPECT_EQ(PLIV_NodeClustNumber_of_rank(ranks, g.SO->N_Node, list, second, &nd), 2);
    EXPECT_EQ(nd, list->head->next->data);
    EXPECT_EQ(PLIV_NodeClustNumber_of_rank(ranks, g.SO->N_Node, list, g.SO->N_Node, &nd), 0);
    std::free(ranks);
    dlist_destroy(list);
    std::free(list);
  }
  // The search below and its comparison with slot 2 rely on method 3 being in force again.
  PLIV_SetClusterMethod(3);
  EXPECT_EQ(by_method[0], by_method[1]);
  EXPECT_EQ(by_method[0], by_method[2]);

  // Without areas the surface's own are computed, kept on it and give the
  // same clusters.
  ASSERT_EQ(g.SO->NodeAreas, nullptr);
  // A null area argument makes the search compute the areas and store them on the surface, which
  // is why the surface must start without any.
  DList *list =
      PLIV_FindClusters(g.SO, b.nodes.data(), b.values.data(), static_cast<int>(b.nodes.size()), -1, opt, nullptr);
  ASSERT_NE(list, nullptr);
  ASSERT_NE(g.SO->NodeAreas, nullptr);
  for (int n = 0; n < g.SO->N_Node; ++n) EXPECT_NEAR(g.SO->NodeAreas[n], o.areas[n], 1e-6) << n;
  ASSERT_TRUE(PLIV_Sort_ClustersList(list, 3));
  int rank = 0;
  for (DListElmt *e = list->head; e; e = e->next, ++rank) {
    const auto *cd = static_cast<PLIV_CLUST_DATUM *>(e->data);
    EXPECT_EQ(members(cd), by_method[2][rank]);
    EXPECT_NEAR(cd->TotalArea, o.comps[rank].second, 1e-4);
  }
  dlist_destroy(list);
  std::free(list);
  PLIV_free_Brenlow_Opt(opt);
}

// Sizes are listed in discovery order. Seeds are taken from the highest node down, so the pair in
// row 4 comes first, then the lone node in row 2, then the row of three in row 0, giving 2, 1, 3
// when nothing is rejected.
TEST(SurfaceClusters, AcceptanceStatisticsAndSorting) {
  Grid g(6, 6);
  ASSERT_TRUE(g.ok());
  std::vector<float> area(g.SO->N_Node, 1.0f);
  PLIV_Brenlow_Opt *opt = PLIV_create_Brenlow_Opt(nullptr);
  // Central nodes are not looked at here, so the search for them is switched off.
  opt->FindCentral = 0;
  // A row of three (values 1, 2, 3), a pair, and a lone node.
  const std::vector<int> nodes = {g.node(0, 0), g.node(1, 0), g.node(2, 0), g.node(0, 4), g.node(1, 4), g.node(5, 2)};
  const std::vector<float> vals = {1, 2, 3, 4, 4, 7};
  // A negative MinDistance is a number of edges: -1 joins direct neighbours, while -0.5 reaches
  // none and leaves six single nodes. A positive one is a length along the surface. With unit
  // areas, MinArea 2.5 keeps the cluster of three and rejects those of area 2 and 1.
  struct Case {
    float MinDistance, MinArea;
    int MinNodes;
    std::vector<int> sizes;                   // in discovery order
  } cases[] = {{-1.0f, -1.5f, -1, {2, 3}},    // preset: lone node dropped
               {-1.0f, -1.5f, 3, {3}},        // at least 3 nodes
               {-1.0f, 2.5f, 0, {3}},         // area at least 2.5
               {-1.0f, -1.0f, 0, {2, 1, 3}},  // no node-count test
               {-0.5f, -1.0f, 0, {1, 1, 1, 1, 1, 1}},
               {1.0f, -1.0f, 0, {2, 1, 3}}};  // one unit along the surface
  for (const Case &c : cases) {
    opt->MinDistance = c.MinDistance;
    opt->MinArea = c.MinArea;
    opt->MinNodes = c.MinNodes;
    DList *list = PLIV_FindClusters(g.SO, nodes.data(), vals.data(), 6, -1, opt, area.data());
    ASSERT_NE(list, nullptr);
    std::vector<int> sizes;
    for (DListElmt *e = list->head; e; e = e->next) sizes.push_back(static_cast<PLIV_CLUST_DATUM *>(e->data)->N_Node);
    EXPECT_EQ(sizes, c.sizes) << c.MinDistance << " " << c.MinArea << " " << c.MinNodes;
    if (c.MinNodes == 3) {
      const auto *cd = static_cast<PLIV_CLUST_DATUM *>(list->head->data);
      // Values 1, 2, 3 have mean 2 and squared deviations summing to 2; dividing by 3 - 1 gives
      // 1.0, where dividing by 3 would give 0.67.
      EXPECT_FLOAT_EQ(cd->Variance, 1.0f);
      EXPECT_EQ(cd->MinNode, g.node(0, 0));
      // The list starts with the seed, the highest node of the row, while MinNode is the one with
      // the smallest value.
      EXPECT_EQ(cd->NodeList[0], g.node(2, 0));
    }
    // Only the cases that find 2, 1, 3 get here. Code 2 sorts by node count, largest first; code 7
    // is also accepted, but 0 is refused with a message.
    if (sizes.size() == 3) {
      ASSERT_TRUE(PLIV_Sort_ClustersList(list, 2));
      std::vector<int> sorted;
      for (DListElmt *e = list->head; e; e = e->next)
        sorted.push_back(static_cast<PLIV_CLUST_DATUM *>(e->data)->N_Node);
      EXPECT_EQ(sorted, (std::vector<int>{3, 2, 1}));
      EXPECT_TRUE(PLIV_Sort_ClustersList(list, 7));
      testing::internal::CaptureStderr();
      EXPECT_FALSE(PLIV_Sort_ClustersList(list, 0));
      EXPECT_NE(testing::internal::GetCapturedStderr().find("Why are you calling me?"), std::string::npos);
    }
    dlist_destroy(list);
    std::free(list);
  }
  // Equal areas keep their discovery order when sorted.
  opt->MinArea = -1.0f;
  const std::vector<int> pairs = {g.node(0, 0), g.node(1, 0), g.node(4, 4), g.node(5, 4)};
  const std::vector<float> pv = {1, 1, 1, 1};
  // The options still hold the last case's distance of 1.0 and no node-count test, so each pair
  // forms one cluster of area 2.
  DList *list = PLIV_FindClusters(g.SO, pairs.data(), pv.data(), 4, -1, opt, area.data());
  ASSERT_NE(list, nullptr);
  // The datum's address identifies the cluster, as its size and area are the same as the other's.
  void *a = list->head->data;
  ASSERT_TRUE(PLIV_Sort_ClustersList(list, 3));
  EXPECT_EQ(list->head->data, a);
  dlist_destroy(list);
  std::free(list);
  // Nothing valued: an empty list.
  const std::vector<float> zeros = {0, 0, 0, 0};
  // Nodes with value 0 do not count as valued. The result is an empty list rather than null, so it
  // still has to be released, and the mask function returns null for it.
  list = PLIV_FindClusters(g.SO, pairs.data(), zeros.data(), 4, -1, opt, area.data());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->size, 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_ClustList2Mask(list, g.SO->N_Node), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("NULL or empty list"), std::string::npos);
  dlist_destroy(list);
  std::free(list);
  PLIV_free_Brenlow_Opt(opt);
}

// Ranks must not be held in a byte: rank 256 would become 0, the mark for no cluster, and 300
// would become 44. Taking every second node in both directions gives 20 * 20 = 400 single-node
// clusters.
TEST(SurfaceClusters, RanksBeyond255StayDistinct) {
  Grid g(40, 40);
  ASSERT_TRUE(g.ok());
  std::vector<float> area(g.SO->N_Node, 1.0f);
  PLIV_Brenlow_Opt *opt = PLIV_create_Brenlow_Opt("Brenlow");
  opt->MinDistance = -0.5f;  // no links: every valued node is a cluster
  opt->MinArea = -1.0f;
  opt->MinNodes = 0;
  opt->FindCentral = 0;
  std::vector<int> nodes;
  for (int j = 0; j < 40; j += 2)
    for (int i = 0; i < 40; i += 2) nodes.push_back(g.node(i, j));
  const std::vector<float> vals(nodes.size(), 1.0f);
  DList *list =
      PLIV_FindClusters(g.SO, nodes.data(), vals.data(), static_cast<int>(nodes.size()), -1, opt, area.data());
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->size, 400);
  int *ranks = PLIV_ClustList2Mask(list, g.SO->N_Node);
  ASSERT_NE(ranks, nullptr);
  int rank = 1;
  // The list is left unsorted, so this also shows that ranks follow the list's current order,
  // whatever that is.
  for (DListElmt *e = list->head; e; e = e->next, ++rank)
    ASSERT_EQ(ranks[static_cast<PLIV_CLUST_DATUM *>(e->data)->NodeList[0]], rank);
  PLIV_CLUST_DATUM *nd = nullptr;
  // List positions count from 0 and ranks from 1, so position 299 holds rank 300.
  const int n300 = static_cast<PLIV_CLUST_DATUM *>(twl_data_at(list, 299))->NodeList[0];
  EXPECT_EQ(PLIV_NodeClustNumber_of_rank(ranks, g.SO->N_Node, list, n300, &nd), 300);
  EXPECT_EQ(nd, twl_data_at(list, 299));
  std::free(ranks);
  dlist_destroy(list);
  std::free(list);
  PLIV_free_Brenlow_Opt(opt);
}

TEST(SurfaceClusters, CentralNodesAndWholeSurfaceClusters) {
  Grid g(7, 7);
  ASSERT_TRUE(g.ok());
  std::vector<float> area(g.SO->N_Node, 1.0f);
  PLIV_Brenlow_Opt *opt = PLIV_create_Brenlow_Opt("Brenlow");
  // A plus-shaped cluster round (3, 3): its central node is the middle.
  std::vector<int> nodes;
  std::vector<float> vals;
  for (int k = -2; k <= 2; ++k) {
    nodes.push_back(g.node(3 + k, 3));
    vals.push_back(1.0f);
    // The middle node is already added by the horizontal arm; adding it again would list it twice,
    // which upsets the search's count of nodes left.
    if (k != 0) {
      nodes.push_back(g.node(3, 3 + k));
      vals.push_back(1.0f);
    }
  }
  DList *list =
      PLIV_FindClusters(g.SO, nodes.data(), vals.data(), static_cast<int>(nodes.size()), -1, opt, area.data());
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->size, 1);
  const auto *cd = static_cast<PLIV_CLUST_DATUM *>(list->head->data);
  EXPECT_EQ(cd->CentralNode, g.node(3, 3));
  // All values are equal, so weighting by value cannot move the centre.
  EXPECT_EQ(cd->WeightedCentralNode, g.node(3, 3));
  dlist_destroy(list);
  std::free(list);
  // Every node valued: one cluster, central nodes 0 with a notice.
  nodes.clear();
  vals.assign(g.SO->N_Node, 2.0f);
  for (int n = 0; n < g.SO->N_Node; ++n) nodes.push_back(n);
  testing::internal::CaptureStderr();
  // Spanning the whole surface brings a notice and not a failure: the list still comes back with
  // one cluster of all 49 nodes.
  list = PLIV_FindClusters(g.SO, nodes.data(), vals.data(), g.SO->N_Node, -1, opt, area.data());
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Cluster spans entire surface."), std::string::npos);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->size, 1);
  cd = static_cast<PLIV_CLUST_DATUM *>(list->head->data);
  EXPECT_EQ(cd->N_Node, g.SO->N_Node);
  EXPECT_EQ(cd->CentralNode, 0);
  dlist_destroy(list);
  std::free(list);
  PLIV_free_Brenlow_Opt(opt);
}

TEST(SurfaceClusters, BadInputFailsWithoutAPartialList) {
  // The grid proper has nodes 0 to 24, so with the extra node the surface has 26 and index 26 is
  // the first one out of range.
  Grid g(5, 5, 1);  // node 25 is in no triangle
  ASSERT_TRUE(g.ok());
  std::vector<float> area(g.SO->N_Node, 1.0f);
  PLIV_Brenlow_Opt *opt = PLIV_create_Brenlow_Opt("Brenlow");
  const std::vector<float> v = {1, 1, 1};
  struct Case {
    std::vector<int> nodes;
    const char *message;
  } cases[] = {{{0, 1, 26}, "outside the surface"}, {{0, 1, -1}, "outside the surface"}};
  for (const Case &c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_FindClusters(g.SO, c.nodes.data(), v.data(), 3, -1, opt, area.data()), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(c.message), std::string::npos) << c.message;
  }
  // A node listed twice takes its later value; its entry is never counted
  // off, so the search ends with "Not expected here" and the clusters found.
  {
    // Three entries name two nodes. Node 1 keeps 3 and loses 2, so the total is 1 + 3 = 4 and the
    // maximum 3.
    const std::vector<int> twice = {0, 1, 1};
    const std::vector<float> tv = {1, 2, 3};
    opt->MinArea = -1.0f;
    opt->MinNodes = 0;
    // Has to be in place during the search, since it shows that the message goes to stderr and
    // leaves the log empty.
    LoggedMessages logged;  // printed, not logged
    testing::internal::CaptureStderr();
    DList *list = PLIV_FindClusters(g.SO, twice.data(), tv.data(), 3, -1, opt, area.data());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Not expected here. dothisnode < 0"), std::string::npos);
    EXPECT_EQ(logged.texts(), std::vector<std::string>{});
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->size, 1);
    const auto *cd = static_cast<PLIV_CLUST_DATUM *>(list->head->data);
    EXPECT_EQ(members(cd), (std::set<int>{0, 1}));
    EXPECT_EQ(cd->MaxValue, 3.0f);
    EXPECT_EQ(cd->TotalValue, 4.0f);
    dlist_destroy(list);
    std::free(list);
    PLIV_free_Brenlow_Opt(opt);
    // A fresh preset undoes the changed area and node-count limits before the next cases.
    opt = PLIV_create_Brenlow_Opt("Brenlow");
  }
  const std::vector<int> ok = {0, 1, 25};
  // One capture spans all the failing calls below; their messages are checked together once it
  // ends.
  testing::internal::CaptureStderr();
  // A surface without triangles has no areas to compute.
  const int N_FaceSet = g.SO->N_FaceSet;
  // The zero count makes the area computation fail. The true count is restored right after, and
  // the check on NodeAreas confirms that the failure left nothing stored on the surface.
  g.SO->N_FaceSet = 0;
  EXPECT_EQ(PLIV_FindClusters(g.SO, ok.data(), v.data(), 3, -1, opt, nullptr), nullptr);
  g.SO->N_FaceSet = N_FaceSet;
  EXPECT_EQ(g.SO->NodeAreas, nullptr);
  EXPECT_EQ(PLIV_FindClusters(nullptr, ok.data(), v.data(), 3, -1, opt, area.data()), nullptr);
  PLIV_NODE_FIRST_NEIGHB *FN = g.SO->FN;
  // The saved neighbour list goes back after this call, because the last search needs it to join
  // nodes 0 and 1.
  g.SO->FN = nullptr;
  EXPECT_EQ(PLIV_FindClusters(g.SO, ok.data(), v.data(), 3, -1, opt, area.data()), nullptr);
  g.SO->FN = FN;
  // An unknown name is reported, yet options are still returned, with SortBy 0, and must be freed
  // like others.
  PLIV_Brenlow_Opt *odd = PLIV_create_Brenlow_Opt("Nonsense");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Error PLIV_CalculateNodeAreas: Failed in PLIV_Mensoral."), std::string::npos);
  EXPECT_NE(err.find("No node areas and failed to get them from SO"), std::string::npos);
  EXPECT_NE(err.find("Bad parameters"), std::string::npos);
  EXPECT_NE(err.find("Failed in PLIV_Build_Cluster_From_Node*"), std::string::npos);
  EXPECT_NE(err.find("Don't know how to init for Nonsense"), std::string::npos);
  EXPECT_EQ(odd->SortBy, 0);
  PLIV_free_Brenlow_Opt(odd);
  // The isolated node, valued, is a cluster of its own (kept with no
  // node-count test), its area its own.
  opt->MinArea = -1.0f;
  opt->MinNodes = 0;
  // Node 25 is the highest and so is seeded first, which puts it at the head. Having no
  // neighbours, it stays alone and is its own central node; nodes 0 and 1 form the second cluster.
  DList *list = PLIV_FindClusters(g.SO, ok.data(), v.data(), 3, -1, opt, area.data());
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->size, 2);
  EXPECT_EQ(static_cast<PLIV_CLUST_DATUM *>(list->head->data)->N_Node, 1);
  EXPECT_EQ(static_cast<PLIV_CLUST_DATUM *>(list->head->data)->CentralNode, 25);
  dlist_destroy(list);
  std::free(list);
  PLIV_free_Brenlow_Opt(opt);
  // This preset asks for sort code 3, the order by area used in the ranking test.
  PLIV_Brenlow_Opt *inter = PLIV_create_Brenlow_Opt("InteractiveClust");
  EXPECT_EQ(inter->Update, -30000.0f);
  EXPECT_EQ(inter->SortBy, 3);
  PLIV_free_Brenlow_Opt(inter);
}

}  // namespace
