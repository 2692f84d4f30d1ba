// Edge list: the rows, flags, host counts and tables of small meshes, the
// searches, links, and refusal of bad face lists.
#include "surface/mesh/edge_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "surface/datasets/linked_records.h"
#include "surface/log/command_lists.h"
#include "surface/log/message_log.h"
#include "surface/mesh/index_sort.h"

namespace {

// Copies the first n entries of row k, so that a row can be compared with a vector and printed
// when it differs.
std::vector<int> row(int **t, int k, int n) { return std::vector<int>(t[k], t[k] + n); }

// A single triangle with sides 3, 4 and 5, small enough to check every table by hand. Rows are
// sorted by smaller node and then by larger node.
TEST(EdgeList, OneTriangle) {
  const int fl[] = {0, 1, 2};
  const float xyz[] = {0, 0, 0, 3, 0, 0, 0, 4, 0};
  // The log is in place only while the list is made, and is detached before it is destroyed so
  // that no later message is sent to a freed list.
  DList *log = PLIV_CreateMessageList();
  PLIV_set_message_log(log);
  testing::internal::CaptureStderr();
  PLIV_EDGE_LIST *el = PLIV_Make_Edge_List(fl, 1, 3, xyz, "surf01");
  const std::string err = testing::internal::GetCapturedStderr();
  // the border notice is printed, never logged
  EXPECT_EQ(log->size, 0);
  PLIV_set_message_log(nullptr);
  PLIV_EmptyDestroyList(log);
  ASSERT_NE(el, nullptr);
  EXPECT_NE(err.find("Min/Max number of edge hosting triangles: [1/1] \n You have edges that form a border in the "
                     "surface.\n\n"),
            std::string::npos)
      << err;
  EXPECT_EQ(row(el->EL, 0, 2), (std::vector<int>{0, 1}));
  EXPECT_EQ(row(el->EL, 1, 2), (std::vector<int>{0, 2}));
  EXPECT_EQ(row(el->EL, 2, 2), (std::vector<int>{1, 2}));
  // The columns are direction flag, triangle and host count. The flag is -1 where the triangle
  // walks from the smaller to the larger node and 1 where it walks back: 0 to 1 and 1 to 2 give
  // -1, the closing step 2 to 0 gives 1.
  EXPECT_EQ(row(el->ELps, 0, 3), (std::vector<int>{-1, 0, 1}));
  EXPECT_EQ(row(el->ELps, 1, 3), (std::vector<int>{1, 0, 1}));
  EXPECT_EQ(row(el->ELps, 2, 3), (std::vector<int>{-1, 0, 1}));
  // The triangle's three sides, given as row numbers in the edge list.
  EXPECT_EQ(row(el->Tri_limb, 0, 3), (std::vector<int>{0, 1, 2}));
  // Indexed by node: the first row in which that node is the smaller one. Node 0 starts at row 0
  // and node 1 at row 2, and node 2 is never the smaller, hence -1.
  EXPECT_EQ(std::vector<int>(el->ELloc, el->ELloc + el->N_ELloc), (std::vector<int>{0, 2, -1}));
  EXPECT_EQ(el->N_Unique_Edges, 3);
  EXPECT_EQ(el->min_N_Hosts, 1);
  EXPECT_EQ(el->max_N_Hosts, 1);
  EXPECT_FLOAT_EQ(el->Le[2], 5.0f);
  // (3 + 4 + 5) / 3 = 4.
  EXPECT_FLOAT_EQ(el->AvgLe, 4.0f);
  EXPECT_STREQ(el->owner_id, "surf01");
  EXPECT_EQ(el->LinkedPtrType, PLIV_LINKED_EDGE_LIST);
  EXPECT_GT(std::string(el->idcode_str).size(), 10u);
  PLIV_free_Edge_List(el);
}

TEST(EdgeList, SharedAndTripleEdgesAndSearches) {
  // The sorted rows are 0-1, 0-2, 1-2, 1-2, 1-3 and 2-3. The shared edge takes two rows, one per
  // triangle, so there are six rows but five unique edges.
  const int two[] = {0, 1, 2, 2, 1, 3};
  PLIV_EDGE_LIST *el = PLIV_Make_Edge_List_eng(two, 2, 4, nullptr, 0, nullptr);
  ASSERT_NE(el, nullptr);
  EXPECT_EQ(row(el->EL, 2, 2), (std::vector<int>{1, 2}));
  EXPECT_EQ(row(el->EL, 3, 2), (std::vector<int>{1, 2}));
  // Triangles that agree in orientation walk their shared edge in opposite directions, so one flag
  // is 1 and the other -1.
  EXPECT_EQ(el->ELps[2][0] * el->ELps[3][0], -1);
  // The host count stands on the first row of an edge, and further copies hold -1. Counting rows
  // whose third column is positive therefore counts each edge once.
  EXPECT_EQ(el->ELps[2][2], 2);
  EXPECT_EQ(el->ELps[3][2], -1);
  EXPECT_EQ(el->N_Unique_Edges, 5);
  // Without coordinates there are no lengths, and the average stays 0.
  EXPECT_EQ(el->AvgLe, 0.0f);
  // The nodes may be given in either order, and the answer is the first row of the edge. To get
  // the copy that belongs to a given triangle, use the search that takes the triangle.
  EXPECT_EQ(PLIV_FindEdge(el, 2, 1), 2);
  EXPECT_EQ(PLIV_FindEdgeInTri(el, 1, 2, el->ELps[3][1]), 3);
  EXPECT_EQ(PLIV_FindEdgeInTri(el, 1, 2, 7), -1);
  EXPECT_EQ(PLIV_FindEdge(el, 0, 3), -1);  // not an edge; node 0 has rows: silent
  testing::internal::CaptureStderr();
  // Node 3 appears only as the larger node, so no row starts with it; -4 is no node at all. Both
  // give -1 together with the message.
  EXPECT_EQ(PLIV_FindEdge(el, 3, 9), -1);
  EXPECT_EQ(PLIV_FindEdge(el, -4, 1), -1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Edge location of n1 not found. WEIRD"), std::string::npos);
  testing::internal::CaptureStdout();
  PLIV_Show_Edge_List(el, nullptr);
  // Triangle 1 holds the second copy of the shared edge, row 3, and then the rows of 1-3 and 2-3.
  EXPECT_NE(testing::internal::GetCapturedStdout().find("t1-\t[3 4 5]"), std::string::npos);
  PLIV_free_Edge_List(el);

  // All three triangles hang on edge 0-1, so its first row counts three hosts. The list is still
  // made, and a notice is printed.
  const int three[] = {0, 1, 2, 1, 0, 3, 0, 1, 4};
  testing::internal::CaptureStderr();
  el = PLIV_Make_Edge_List_eng(three, 3, 5, nullptr, 0, nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_NE(el, nullptr);
  EXPECT_EQ(el->ELps[0][2], 3);
  EXPECT_EQ(el->max_N_Hosts, 3);
  EXPECT_NE(err.find("You have edges that belong to more than two triangles."), std::string::npos);
  PLIV_free_Edge_List(el);
}

TEST(EdgeList, BadFaceListsAreRefused) {
  const int neg[] = {0, -1, 2};
  const int big[] = {0, 1, 7};
  // Nine zeros stand for three nodes. Their presence is what turns on the check against the node
  // count.
  const float xyz[9] = {};
  struct Case {
    const int *fl;
    int nfl;
    const float *nodes;
    const char *message;
  } cases[] = {{nullptr, 1, nullptr, "Null FL"},
               {big, 0, nullptr, "zero N_FL"},
               {big, -2, nullptr, "Bad number of triangles"},
               {neg, 1, nullptr, "out of range"},
               {big, 1, xyz, "Node index 7 of triangle 0 is out of range (3 nodes)"}};
  // A negative index is refused with or without coordinates, while an index that is too large is
  // refused only when coordinates would be read with it.
  for (const Case &c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_Make_Edge_List_eng(c.fl, c.nfl, 3, c.nodes, 0, nullptr), nullptr) << c.message;
    EXPECT_NE(testing::internal::GetCapturedStderr().find(c.message), std::string::npos) << c.message;
  }
  // Without coordinates the node count is not consulted.
  PLIV_EDGE_LIST *el = PLIV_Make_Edge_List_eng(big, 1, 3, nullptr, 0, nullptr);
  ASSERT_NE(el, nullptr);
  // The table is sized by the largest index in use: 7 + 1 = 8 entries.
  EXPECT_EQ(el->N_ELloc, 8);
  PLIV_free_Edge_List(el);
}

TEST(EdgeList, LinksKeepTheRecordUntilTheLastHolderFrees) {
  const int fl[] = {0, 1, 2};
  PLIV_EDGE_LIST *el = PLIV_Make_Edge_List_eng(fl, 1, 3, nullptr, 0, nullptr);
  EXPECT_EQ(PLIV_LinkToPointer(el), el);
  // The count covers the extra holders, not the first owner, so one link means that two frees are
  // needed.
  EXPECT_EQ(el->N_links, 1);
  PLIV_free_Edge_List(el);  // gives the link back
  EXPECT_EQ(el->N_links, 0);
  testing::internal::CaptureStderr();
  // Taking back a link that was never given is reported and leaves the count at 0, so it cannot
  // turn negative.
  EXPECT_EQ(PLIV_UnlinkFromPointer(el), nullptr);
  EXPECT_EQ(PLIV_LinkToPointer(nullptr), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("N_links ==0"), std::string::npos);
  EXPECT_NE(err.find("NULL pointer"), std::string::npos);
  EXPECT_EQ(el->N_links, 0);
  PLIV_free_Edge_List(el);  // frees (leak detection checks it)
  PLIV_free_Edge_List(nullptr);
}

}  // namespace

// The rows come out in the same order whether the node indices are dense
// (counting passes) or spread far wider than the rows (a comparison sort):
// a strip of triangles in both orientations, with an edge of three
// triangles, once with node i and once with node 5000 i + 3.
TEST(EdgeList, DenseAndSpreadNodeIndicesSortAlike) {
  std::vector<int> tris;
  for (int i = 0; i < 12; ++i) {
    // The strip runs between nodes 0 to 12 on one side and 14 to 26 on the other. Node 13 is in no
    // triangle, which leaves a gap in the dense numbering.
    const int a = i, b = i + 1, c = i + 14, d = i + 15;
    if (i % 2 == 0)
      tris.insert(tris.end(), {a, b, d, a, d, c});
    else
      tris.insert(tris.end(), {b, a, c, c, d, b});
  }
  tris.insert(tris.end(), {0, 1, 40, 1, 0, 41});  // 0-1 now has three triangles
  std::vector<int> spread(tris.size());
  for (size_t k = 0; k < tris.size(); ++k) spread[k] = 5000 * tris[k] + 3;
  // The mapping keeps the order of the nodes, so both lists must sort alike. The largest index is
  // 5000 * 41 + 3 = 205003, against only 78 rows.
  const int n_tri = static_cast<int>(tris.size() / 3);
  // The edge of three triangles prints a notice on each call; it is captured here and dropped.
  testing::internal::CaptureStderr();
  PLIV_EDGE_LIST *dense = PLIV_Make_Edge_List_eng(tris.data(), n_tri, 42, nullptr, 0, nullptr);
  PLIV_EDGE_LIST *wide = PLIV_Make_Edge_List_eng(spread.data(), n_tri, 5000 * 42, nullptr, 0, nullptr);
  testing::internal::GetCapturedStderr();
  ASSERT_NE(dense, nullptr);
  ASSERT_NE(wide, nullptr);
  ASSERT_EQ(dense->N_EL, wide->N_EL);
  for (int r = 0; r < dense->N_EL; ++r) {
    EXPECT_EQ(5000 * dense->EL[r][0] + 3, wide->EL[r][0]) << r;
    EXPECT_EQ(5000 * dense->EL[r][1] + 3, wide->EL[r][1]) << r;
    // Flag, triangle and host count are compared row by row, so even the copies of one edge must
    // come out in the same order by both ways of sorting.
    EXPECT_EQ(row(dense->ELps, r, 3), row(wide->ELps, r, 3)) << r;
    if (r > 0) {
      EXPECT_LE(dense->EL[r - 1][0], dense->EL[r][0]);
    }
  }
  for (int t = 0; t < n_tri; ++t) EXPECT_EQ(row(dense->Tri_limb, t, 3), row(wide->Tri_limb, t, 3)) << t;
  // The same first row must be found for node i and for its spread number. This includes node 13,
  // which has no rows.
  for (int i = 0; i <= 41; ++i) EXPECT_EQ(dense->ELloc[i], wide->ELloc[5000 * i + 3]) << i;
  EXPECT_EQ(dense->max_N_Hosts, 3);
  PLIV_free_Edge_List(dense);
  PLIV_free_Edge_List(wide);
}

// The list's row order is the named row sort's: the rows formed from each
// triangle, sorted with PLIV_dqsortrow, give the same node pairs at every
// position and the same flags and triangles among the copies of an edge,
// for dense and for widely spread node indices.
TEST(EdgeList, RowOrderIsTheRowSortsOrder) {
  std::vector<int> tris;
  for (int i = 0; i < 12; ++i) {
    const int a = i, b = i + 1, c = i + 14, d = i + 15;
    if (i % 2 == 0)
      tris.insert(tris.end(), {a, d, b, c, d, a});
    else
      tris.insert(tris.end(), {b, a, c, c, d, b});
  }
  // Besides the edge with three triangles, this adds a separate triangle whose nodes are not in
  // ascending order.
  tris.insert(tris.end(), {0, 1, 40, 1, 0, 41, 7, 3, 30});
  const int n_tri = static_cast<int>(tris.size() / 3);
  for (int scale : {1, 5000}) {
    std::vector<int> fl(tris.size());
    for (size_t k = 0; k < tris.size(); ++k) fl[k] = scale * tris[k] + (scale > 1 ? 3 : 0);
    // Rows (a, b), (b, c), (a, c) of each triangle, smaller node first, with
    // the walk's flag and the triangle.
    std::vector<std::vector<int>> rows;
    for (int t = 0; t < n_tri; ++t) {
      const int a = fl[3 * t], b = fl[3 * t + 1], c = fl[3 * t + 2];
      const int walk[3][2] = {{a, b}, {b, c}, {a, c}};
      for (int e = 0; e < 3; ++e) {
        // The third side is walked from c back to a, so its ends are swapped here. Triangle (0,
        // 15, 1), for example, walks 0 to 15, 15 to 1 and 1 to 0, with flags -1, 1 and 1.
        const int from = e == 2 ? c : walk[e][0], to = e == 2 ? a : walk[e][1];
        rows.push_back({std::min(from, to), std::max(from, to), from > to ? 1 : -1, t});
      }
    }
    std::vector<int *> ptr;
    // These pointers look into the vectors in rows, which must stay unchanged until the comparison
    // is done.
    for (auto &r : rows) ptr.push_back(r.data());
    // Sorts the pointers by the first two columns only. The flag and the triangle travel with
    // their row, and the returned array of positions is not needed.
    int *pos = PLIV_dqsortrow(ptr.data(), static_cast<int>(ptr.size()), 2);
    ASSERT_NE(pos, nullptr);
    std::free(pos);
    testing::internal::CaptureStderr();
    PLIV_EDGE_LIST *el = PLIV_Make_Edge_List_eng(fl.data(), n_tri, scale * 42 + 3, nullptr, 0, nullptr);
    testing::internal::GetCapturedStderr();
    ASSERT_NE(el, nullptr);
    ASSERT_EQ(el->N_EL, static_cast<int>(ptr.size()));
    // Goes through the list one edge at a time: k is the first row with a node pair and end the
    // one after its last. The inner loop takes row k itself at least, so k moves on each time.
    for (int k = 0; k < el->N_EL;) {
      int end = k;
      std::vector<std::vector<int>> mine, named;
      while (end < el->N_EL && ptr[end][0] == ptr[k][0] && ptr[end][1] == ptr[k][1]) {
        EXPECT_EQ(row(el->EL, end, 2), (std::vector<int>{ptr[k][0], ptr[k][1]})) << scale << " row " << end;
        mine.push_back({el->ELps[end][0], el->ELps[end][1]});
        named.push_back({ptr[end][2], ptr[end][3]});
        ++end;
      }
      // A sort on the two nodes does not settle the order among copies of one edge, so the copies
      // are put in a common order before they are compared.
      std::sort(mine.begin(), mine.end());
      std::sort(named.begin(), named.end());
      EXPECT_EQ(mine, named) << scale << " rows " << k << "-" << end;
      k = end;
    }
    PLIV_free_Edge_List(el);
  }
}
