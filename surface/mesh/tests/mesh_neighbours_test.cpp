// First-neighbour rings, incidence queries and triangle adjacency on small
// meshes, the neighbour limit, and the capacity of the incidence arrays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/trace.h"
#include "surface/log/command_lists.h"
#include "surface/log/message_log.h"
#include "surface/mesh/edge_list.h"
#include "surface/mesh/first_neighbours.h"
#include "surface/mesh/incidence.h"
#include "surface/objects/node_incidence.h"
#include "surface/objects/surface_object.h"
#include "tests/support/trace_ring.h"

namespace {

// Two triangles share edge (1, 2), so the mesh is open: edge (1, 2) has two hosts and the other
// four have one.
const int kTwo[] = {0, 1, 2, 2, 1, 3};
// A closed octahedron with nodes 0 and 5 as opposite tips and 1 to 4 round the middle. Each node
// has four neighbours and each triangle three edge neighbours.
const int kOcta[] = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1, 5, 2, 1, 5, 3, 2, 5, 4, 3, 5, 1, 4};

std::vector<int> ring(const PLIV_NODE_FIRST_NEIGHB *fn, int n) {
  return std::vector<int>(fn->FirstNeighb[n], fn->FirstNeighb[n] + fn->N_Neighb[n]);
}

// A fan of k triangles (0, i, i+1) round node 0: node 0 has k + 1 neighbours.
std::vector<int> fan(int k) {
  // The largest index is k + 1, so a fan needs k + 2 nodes: fan(100) is built with 102 and
  // fan(101) with 103.
  std::vector<int> fl;
  for (int i = 1; i <= k; ++i) fl.insert(fl.end(), {0, i, i + 1});
  return fl;
}

TEST(FirstNeighbours, RingsOfTwoTrianglesAndUnusedNodes) {
  // Six nodes are declared but the triangles reach just 3, so nodes 4 and 5 stay unused.
  PLIV_EDGE_LIST *el = PLIV_Make_Edge_List_eng(kTwo, 2, 6, nullptr, 0, nullptr);
  PLIV_NODE_FIRST_NEIGHB *fn = PLIV_Build_FirstNeighb(el, 6, "s", 1);
  ASSERT_NE(fn, nullptr);
  EXPECT_EQ(ring(fn, 1), (std::vector<int>{0, 2, 3}));
  EXPECT_EQ(ring(fn, 0), (std::vector<int>{1, 2}));
  EXPECT_EQ(ring(fn, 3), (std::vector<int>{1, 2}));
  EXPECT_EQ(fn->N_Neighb[5], 0);
  // An unused node keeps id 0, which is also the proper id of node 0. The neighbour count is what
  // tells the two apart.
  EXPECT_EQ(fn->NodeId[5], 0);
  EXPECT_EQ(fn->NodeId[3], 3);
  EXPECT_EQ(fn->N_Neighb_max, 3);
  EXPECT_EQ(fn->LinkedPtrType, PLIV_LINKED_NODE_FIRST_NEIGHB);
  PLIV_Free_FirstNeighb(fn);
  // A node count below the largest index is raised to cover the edge list.
  testing::internal::CaptureStderr();
  fn = PLIV_Build_FirstNeighb(el, 2, nullptr, 2);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("N_Node 2 too small"), std::string::npos);
  EXPECT_EQ(fn->N_Node, 4);
  PLIV_Free_FirstNeighb(fn);
  PLIV_free_Edge_List(el);
}

TEST(FirstNeighbours, NeighbourLimitAndBadInput) {
  // 101 neighbours are accepted; the edge that would give node 0 its 102nd
  // is skipped with a warning and the lists are made without it.
  std::vector<int> ok = fan(100), over = fan(101);
  PLIV_EDGE_LIST *el = PLIV_Make_Edge_List_eng(ok.data(), 100, 102, nullptr, 0, nullptr);
  PLIV_NODE_FIRST_NEIGHB *fn = PLIV_Build_FirstNeighb(el, 102, nullptr, 0);
  ASSERT_NE(fn, nullptr);
  // This equals 101, the highest count that is accepted; fan(101) goes one beyond it.
  EXPECT_EQ(fn->N_Neighb[0], PLIV_MAX_NUMBER_NODE_NEIGHB + 1);
  EXPECT_EQ(fn->FirstNeighb[0][100], 101);  // the open fan chains from 1 to 101
  PLIV_Free_FirstNeighb(fn);
  PLIV_free_Edge_List(el);

  el = PLIV_Make_Edge_List_eng(over.data(), 101, 103, nullptr, 0, nullptr);
  testing::internal::CaptureStderr();
  // The three builds run in this order on purpose: the first prints the warning and mutes it, the
  // second is silent, and the verbose third prints again. The mute outlives the call, so an
  // earlier test in the same process that hit the limit would use up the first warning expected
  // here.
  fn = PLIV_Build_FirstNeighb(el, 103, nullptr, 0);
  PLIV_NODE_FIRST_NEIGHB *again = PLIV_Build_FirstNeighb(el, 103, nullptr, 0);  // muted now
  PLIV_NODE_FIRST_NEIGHB *loud = PLIV_Build_FirstNeighb(el, 103, nullptr, 2);
  EXPECT_EQ(PLIV_Build_FirstNeighb(nullptr, 10, nullptr, 0), nullptr);
  EXPECT_EQ(PLIV_Build_FirstNeighb(el, 0, nullptr, 0), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_NE(fn, nullptr);
  EXPECT_EQ(fn->N_Neighb[0], PLIV_MAX_NUMBER_NODE_NEIGHB + 1);
  // The skipped edge is dropped from both ends. Node 102 sits in one triangle, (0, 101, 102), so
  // without node 0 its sole neighbour is 101.
  EXPECT_EQ(fn->N_Neighb[102], 1);  // node 102 keeps its edge to node 101
  EXPECT_EQ(fn->FirstNeighb[102][0], 101);
  // The first warning of the process says later ones are muted; only the
  // verbose build repeats it.
  const std::string warn = "Warning PLIV_Build_FirstNeighb:Bad node index! 0 and/or 102\n";
  const size_t first = err.find(warn);
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(err.find("PLIV will try to launch but some functions may not work properly.\nFuture similar messages "
                     "muted.\n"),
            std::string::npos);
  const size_t second = err.find(warn, first + 1);
  ASSERT_NE(second, std::string::npos);
  // Three builds must leave exactly two warnings, so the search after the second one has to come
  // up empty.
  EXPECT_EQ(err.find(warn, second + 1), std::string::npos);
  EXPECT_NE(err.find("not work properly.\n", second), std::string::npos);
  EXPECT_NE(err.find("el == NULL or N_Node == 0, nothing to do."), std::string::npos);
  PLIV_Free_FirstNeighb(fn);
  PLIV_Free_FirstNeighb(again);
  PLIV_Free_FirstNeighb(loud);
  PLIV_free_Edge_List(el);
}

TEST(FirstNeighbours, BrokenRingsOnANonManifoldMeshAreNoticedOnce) {
  // Two fans sharing edge (0, 1) with a third triangle on it.
  const int fl[] = {0, 1, 2, 0, 2, 3, 0, 3, 4, 1, 0, 5, 0, 1, 6};
  PLIV_EDGE_LIST *el = PLIV_Make_Edge_List_eng(fl, 5, 7, nullptr, 0, nullptr);
  testing::internal::CaptureStderr();
  PLIV_NODE_FIRST_NEIGHB *fn = PLIV_Build_FirstNeighb(el, 7, nullptr, 1);
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_NE(fn, nullptr);
  // Node 0 keeps all six neighbours although they cannot be chained: 1, 2, 3 and 4 follow one
  // another, but 5 and 6 each touch 1 alone. Node 1 has the same trouble, yet the failure message
  // must appear once, followed by a summary for the mesh.
  EXPECT_EQ(fn->N_Neighb[0], 6);
  size_t first = err.find("Failed in copying neighbor list.");
  EXPECT_NE(first, std::string::npos);
  EXPECT_EQ(err.find("Failed in copying neighbor list.", first + 1), std::string::npos);
  EXPECT_NE(err.find("occurrences were found in this mesh."), std::string::npos);
  PLIV_Free_FirstNeighb(fn);
  PLIV_free_Edge_List(el);
}

TEST(Incidence, EdgeHostsAndTriangleQueries) {
  PLIV_EDGE_LIST *el = PLIV_Make_Edge_List_eng(kTwo, 2, 4, nullptr, 0, nullptr);
  int hosts[4], n = -1;
  EXPECT_TRUE(PLIV_Get_Incident(1, 2, el, hosts, &n, 4, 0, false));
  EXPECT_EQ(std::vector<int>(hosts, hosts + n), (std::vector<int>{0, 1}));
  // The answer is the triangle common to edges (1, 2) and (1, 3). Their hosts are {0, 1} and {1},
  // which leaves 1. For nodes 0, 1, 3 below, edge (0, 3) does not exist and the result is -1.
  EXPECT_EQ(PLIV_whichTri(el, 1, 2, 3, 0, false), 1);
  EXPECT_EQ(PLIV_whichTri(el, 0, 1, 3, 0, true), -1);
  EXPECT_EQ(PLIV_whichTri_e(el, 2, 4, 0, true), 1);   // rows (1,2) and (1,3)
  EXPECT_EQ(PLIV_whichTri_e(el, 2, 3, 0, true), -1);  // two copies of one edge
  // The incidence messages are printed with their location, never logged.
  DList *log = PLIV_CreateMessageList();
  PLIV_set_message_log(log);
  testing::internal::CaptureStderr();
  // An edge that is not in the mesh counts as an answer, not a failure: the call returns true with
  // a count of zero and still prints a message. A node beyond the table also returns true, whereas
  // two identical nodes return false.
  EXPECT_TRUE(PLIV_Get_Incident(3, 0, el, hosts, &n, 4, 0, false));
  EXPECT_EQ(n, 0);
  EXPECT_FALSE(PLIV_Get_Incident(5, 5, el, hosts, &n, 4, 0, false));
  EXPECT_TRUE(PLIV_Get_Incident(9, 12, el, hosts, &n, 4, 0, false));
  const std::string err = testing::internal::GetCapturedStderr();
  // A message list was installed before the queries, so its zero size shows that these messages
  // bypass it and go straight to standard error.
  EXPECT_EQ(log->size, 0);
  PLIV_set_message_log(nullptr);
  PLIV_EmptyDestroyList(log);
  EXPECT_NE(err.find("Error PLIV_Get_Incident ("), std::string::npos) << err;
  EXPECT_NE(err.find("No incident triangle found for edge similar to"), std::string::npos);
  EXPECT_NE(err.find("Identical nodes! 5 5"), std::string::npos);
  EXPECT_NE(err.find("Node 9 is beyond ELloc's size of 4"), std::string::npos);

  // The triangle queries pass their quiet flag on, so the incidence
  // messages come through them, and with tracing on the queries enter the
  // routine stack.
  testing::internal::CaptureStderr();
  // Nodes 1, 1, 2 make the first edge degenerate, so both the incidence message and the triangle
  // query's own error appear. The same nodes are asked again quietly two lines below, which must
  // print nothing.
  EXPECT_EQ(PLIV_whichTri(el, 1, 1, 2, 0, false), -1);
  EXPECT_EQ(PLIV_whichTri(el, 0, 3, 1, 0, false), -1);
  EXPECT_EQ(PLIV_whichTri(el, 1, 1, 2, 0, true), -1);
  const std::string loud = testing::internal::GetCapturedStderr();
  EXPECT_NE(loud.find("Identical nodes! 1 1"), std::string::npos) << loud;
  EXPECT_NE(loud.find("Error PLIV_whichTri: Failed in PLIV_Get_Incident for nodes A B 1 1."), std::string::npos);
  EXPECT_NE(loud.find("No incident triangle found for edge similar to"), std::string::npos) << loud;
  // Equal first and last positions mean the text occurs once, so it came from the loud query and
  // not the quiet one.
  EXPECT_EQ(loud.find("Identical nodes! 1 1"), loud.rfind("Identical nodes! 1 1")) << "quiet query printed";
  // A failed second query is reported as such.
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_whichTri(el, 1, 2, 1, 0, false), -1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Failed in PLIV_Get_Incident for nodes A C 1 1."),
            std::string::npos);
  // Both edges are looked up before the first query's failure is reported.
  testing::internal::CaptureStderr();
  // The first edge (3, 3) is invalid and the second, (3, 0), is absent. Finding the second edge's
  // message ahead of the error for the first proves that both lookups ran before either result was
  // judged.
  EXPECT_EQ(PLIV_whichTri(el, 3, 3, 0, 0, false), -1);
  const std::string both = testing::internal::GetCapturedStderr();
  const size_t second = both.find("formed by nodes 0 and 3");
  EXPECT_NE(second, std::string::npos) << both;
  EXPECT_LT(second, both.find("Failed in PLIV_Get_Incident for nodes A B 3 3.")) << both;
  const int depth = DBG_num;
  const std::string ring = ornu_test::traced_lines([&] { EXPECT_EQ(PLIV_whichTri(el, 1, 2, 3, 1, true), 1); });
  // The routine stack must be back at its earlier depth, so each entry recorded during the query
  // has been matched by an exit.
  EXPECT_EQ(DBG_num, depth);
  EXPECT_NE(ring.find("PLIV_Get_Incident"), std::string::npos) << ring;
  EXPECT_NE(ring.find("PLIV_whichTri"), std::string::npos) << ring;

  int T[] = {0, 1, 2}, t1[] = {2, 1, 3}, t2[] = {0, 4, 5}, t3[] = {7, 8, 9}, common[2];
  EXPECT_EQ(PLIV_isTriLinked(T, t1, common), 2);
  // Shared nodes come out in the order of the first triangle: 1 then 2, although t1 lists 2 before
  // 1. The return value is the number shared, from 0 for t3 to 2 for t1.
  EXPECT_EQ(common[0], 1);
  EXPECT_EQ(common[1], 2);
  EXPECT_EQ(PLIV_isTriLinked(T, t2, common), 1);
  EXPECT_EQ(PLIV_isTriLinked(T, t3, common), 0);
  PLIV_free_Edge_List(el);
}

TEST(Incidence, OutputArraysAreNeverOverrun) {
  // 101 triangles on edge (0, 1).
  std::vector<int> fl;
  for (int i = 2; i <= 102; ++i) fl.insert(fl.end(), {0, 1, i});
  testing::internal::CaptureStderr();
  PLIV_EDGE_LIST *el = PLIV_Make_Edge_List_eng(fl.data(), 101, 103, nullptr, 0, nullptr);
  int small[5] = {}, n = 0;
  EXPECT_FALSE(PLIV_Get_Incident(0, 1, el, small, &n, 5, 0, false));
  // The count stops at the given room of 5 although 101 triangles share the edge; the false return
  // marks the list as cut short.
  EXPECT_EQ(n, 5);
  // Triangle (0, 1, 2) is in the mesh, but edge (0, 1) has more hosts than the query has room for,
  // so it gives up with -1. The error is printed even with the quiet flag set, so here -1 does not
  // mean the triangle is absent.
  EXPECT_EQ(PLIV_whichTri(el, 0, 1, 2, 0, true), -1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("has more than 5 hosting triangles"), std::string::npos);
  EXPECT_NE(err.find("Error PLIV_whichTri: Exceeded preallocated space."), std::string::npos);
  PLIV_free_Edge_List(el);
}

TEST(Incidence, TrianglesRoundANodeAndTriangleAdjacency) {
  PLIV_EDGE_LIST *el = PLIV_Make_Edge_List_eng(kOcta, 8, 6, nullptr, 0, nullptr);
  PLIV_NODE_FIRST_NEIGHB *fn = PLIV_Build_FirstNeighb(el, 6, nullptr, 0);
  PLIV_SurfaceObject so{};
  so.EL = el;
  so.FN = fn;
  // The count goes in as the room in the output array and comes back as the number of triangles
  // found. Four is exactly enough for node 0 of the octahedron.
  int tri[8], n = 4;
  EXPECT_TRUE(PLIV_Get_NodeIncident(0, &so, tri, &n));
  EXPECT_EQ(n, 4);
  struct Case {
    // Rooms of 0 and 1001 are rejected as implausible, while 3 is plausible but one short of the
    // four triangles. Node 6 is one past the last valid index, 5.
    int node, room;
    const char *message;
  } cases[] = {{0, 0, "Likely junk"},
               {0, 1001, "Likely junk"},
               {0, 3, "More incident triangles than allocated"},
               {6, 8, "out of range"},
               {-1, 8, "out of range"}};
  testing::internal::CaptureStderr();
  for (const Case &c : cases) {
    // The room has to be set again before each call because the same variable carries the result
    // back.
    n = c.room;
    EXPECT_FALSE(PLIV_Get_NodeIncident(c.node, &so, tri, &n)) << c.message;
  }
  n = 8;
  EXPECT_FALSE(PLIV_Get_NodeIncident(0, nullptr, tri, &n));
  const std::string err = testing::internal::GetCapturedStderr();
  for (const Case &c : cases) EXPECT_NE(err.find(c.message), std::string::npos) << c.message;

  testing::internal::CaptureStderr();
  PLIV_FACESET_FIRST_EDGE_NEIGHB *s = nullptr;
  const std::string traced =
      ornu_test::traced_lines([&] { s = PLIV_FaceSet_Edge_Neighb(el->EL, el->ELps, el->N_EL); });
  testing::internal::GetCapturedStderr();
  EXPECT_NE(traced.find("PLIV_FACESET_FIRST_EDGE_NEIGHB"), std::string::npos) << traced;
  ASSERT_NE(s, nullptr);
  // On a closed surface each triangle has a neighbour across all three edges, so the largest and
  // smallest counts agree.
  EXPECT_EQ(s->N_Neighb_max, 3);
  EXPECT_EQ(s->N_Neighb_min, 3);
  PLIV_free_FaceSet_Edge_Neighb(s);
  PLIV_Free_FirstNeighb(fn);
  PLIV_free_Edge_List(el);

  // An open ring has no closing triangle.
  el = PLIV_Make_Edge_List_eng(kTwo, 2, 4, nullptr, 0, nullptr);
  fn = PLIV_Build_FirstNeighb(el, 4, nullptr, 0);
  // The earlier lists have been freed, so the surface object must be pointed at the new ones
  // before it is queried again.
  so.EL = el;
  so.FN = fn;
  n = 8;
  testing::internal::CaptureStderr();
  // The ring of node 1 is 0, 2, 3. Walking it finds triangles (1, 0, 2) and (1, 2, 3), but closing
  // it from 3 back to 0 needs a triangle that an open mesh lacks, so the whole query returns
  // false.
  EXPECT_FALSE(PLIV_Get_NodeIncident(1, &so, tri, &n));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Triangle formed by nodes 1 3 0 not found."),
            std::string::npos);
  testing::internal::CaptureStderr();
  s = PLIV_FaceSet_Edge_Neighb(el->EL, el->ELps, el->N_EL);
  testing::internal::GetCapturedStderr();
  // The two triangles meet along one edge, so each has a single neighbour.
  EXPECT_EQ(s->N_Neighb_max, 1);
  EXPECT_EQ(s->N_Neighb_min, 1);
  PLIV_free_FaceSet_Edge_Neighb(s);
  PLIV_Free_FirstNeighb(fn);
  PLIV_free_Edge_List(el);
}

}  // namespace
