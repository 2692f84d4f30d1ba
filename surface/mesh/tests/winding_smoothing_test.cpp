// Winding repair on small meshes (including triangles whose edges all sort
// before triangle 0's) and smoothing over first neighbours.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "surface/log/command_lists.h"
#include "surface/log/message_log.h"
#include "surface/mesh/edge_list.h"
#include "surface/mesh/first_neighbours.h"
#include "surface/mesh/incidence.h"
#include "surface/mesh/neighbour_smoothing.h"
#include "surface/mesh/winding.h"

namespace {

// `trouble` starts at -1 in make_consistent, so a repair that leaves it unset shows as neither 0
// nor 1.
struct WindingRun {
  bool ok;
  int trouble;
  std::string report;
};

// Flips triangles of `fl` in place. The edge list describes the incoming windings and is not
// rebuilt after the repair, so it is freed here. Capture starts once the list is built, which
// keeps builder messages out of `report`.
WindingRun make_consistent(std::vector<int> &fl, int detail = 1) {
  const int nf = static_cast<int>(fl.size() / 3);
  PLIV_EDGE_LIST *el = PLIV_Make_Edge_List_eng(fl.data(), nf, 0, nullptr, 0, nullptr);
  WindingRun r{false, -1, ""};
  testing::internal::CaptureStderr();
  r.ok = PLIV_MakeConsistent(fl.data(), nf, el, detail, &r.trouble);
  r.report = testing::internal::GetCapturedStderr();
  PLIV_free_Edge_List(el);
  return r;
}

// Every edge of two triangles is walked in opposite directions.
bool consistent(const std::vector<int> &fl) {
  PLIV_EDGE_LIST *el = PLIV_Make_Edge_List_eng(fl.data(), static_cast<int>(fl.size() / 3), 0, nullptr, 0, nullptr);
  bool ok = true;
  // Rows of one edge are adjacent, and column 2 is 2 on the first row of an edge shared by two
  // triangles. Column 0 gives the walking direction, so equal values in that row and the next mean
  // both triangles walk the edge the same way.
  for (int k = 0; k + 1 < el->N_EL; ++k)
    if (el->ELps[k][2] == 2 && el->ELps[k][0] == el->ELps[k + 1][0]) ok = false;
  PLIV_free_Edge_List(el);
  return ok;
}

TEST(Winding, RepairsAndReports) {
  std::vector<int> flip = {0, 1, 2, 1, 2, 3};
  WindingRun r = make_consistent(flip);
  // Both triangles walk 1 to 2, so the second is reversed to 3, 2, 1, which walks 2 to 1. The call
  // still returns true; `trouble` is what tells that a flip was needed.
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.trouble, 1);
  EXPECT_EQ(flip, (std::vector<int>{0, 1, 2, 3, 2, 1}));
  EXPECT_NE(r.report.find("2/2 (100.000000%) triangles checked"), std::string::npos) << r.report;
  EXPECT_NE(r.report.find("1 triangles were flipped"), std::string::npos);

  std::vector<int> good = {0, 1, 2, 2, 1, 3};
  r = make_consistent(good);
  EXPECT_EQ(r.trouble, 0);
  EXPECT_NE(r.report.find("All checked triangles were consistent"), std::string::npos);

  // No shared edge leads from triangle 0 to the other one, so the sweep ends at one of two, and an
  // incomplete sweep sets `trouble` as well.
  std::vector<int> apart = {0, 1, 2, 3, 4, 5};
  r = make_consistent(apart);
  EXPECT_EQ(r.trouble, 1);
  EXPECT_NE(r.report.find("1/2 (50.000000%)"), std::string::npos);

  std::vector<int> triple = {0, 1, 2, 1, 0, 3, 0, 1, 4};
  r = make_consistent(triple, 0);
  EXPECT_EQ(r.trouble, 1);
  EXPECT_NE(r.report.find("Bad edge (#1: 0--1), part of more than 2 triangles"), std::string::npos);
  // Edge 0--1 belongs to three triangles but must be reported once, so a second search, starting
  // one character past the first hit, must find nothing.
  EXPECT_EQ(r.report.find("Bad edge", r.report.find("Bad edge") + 1), std::string::npos);

  // An empty list: triangle 0 still counts as checked, against none.
  PLIV_EDGE_LIST empty{};
  int no_faces[3] = {0, 0, 0};
  // 7 is neither 0 nor 1, so the 1 expected below proves a write, and the 7 left after the null
  // call proves there was none.
  int trouble = 7;
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PLIV_MakeConsistent(no_faces, 0, &empty, 1, &trouble));
  const std::string none = testing::internal::GetCapturedStderr();
  EXPECT_NE(none.find("PLIV_MakeConsistent: 1/0 (inf%) triangles checked."), std::string::npos) << none;
  EXPECT_EQ(trouble, 1);

  trouble = 7;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PLIV_MakeConsistent(nullptr, 0, nullptr, 0, &trouble));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("NULL input!"), std::string::npos);
  EXPECT_EQ(trouble, 7);
}

TEST(Winding, ReachesTrianglesWhoseEdgesSortBeforeTriangleZero) {
  // Triangle 2 (0, 1, 2) has all its rows before triangle 0's first row
  // (2, 3); a sweep from there never saw it.
  std::vector<int> fl = {2, 3, 4, 1, 2, 3, 1, 0, 2, 3, 4, 5};
  // Triangle 1 walks 2 to 3 as triangle 0 does, so it becomes 3, 2, 1. Triangle 2 agreed with the
  // old triangle 1 but now walks 2 to 1 as it does, so it must flip too: each triangle has to be
  // compared with its neighbour's repaired winding. Triangle 3 flips over edge 3--4.
  WindingRun r = make_consistent(fl);
  EXPECT_TRUE(r.ok);
  EXPECT_NE(r.report.find("4/4 (100.000000%)"), std::string::npos) << r.report;
  EXPECT_TRUE(consistent(fl));
  EXPECT_EQ(std::vector<int>(fl.begin(), fl.begin() + 3), (std::vector<int>{2, 3, 4}));  // the reference stays
}

// The walk toolkit keeps process-wide state; this is its only caller here.
TEST(Winding, SeedAndHikeOrientAStrip) {
  std::vector<int> fl = {0, 1, 2, 1, 2, 3, 2, 3, 4};  // the middle triangle runs against both others
  PLIV_EDGE_LIST *el = PLIV_Make_Edge_List_eng(fl.data(), 3, 5, nullptr, 0, nullptr);
  PLIV_FACESET_FIRST_EDGE_NEIGHB *sffn = PLIV_FaceSet_Edge_Neighb(el->EL, el->ELps, el->N_EL);
  ASSERT_NE(sffn, nullptr);
  std::vector<int> visited(3, 0), cons(3, 0);
  // No triangle has three neighbours: the last one with two is the seed.
  const int seed = PLIV_Next_Best_Seed(sffn, visited.data(), 3);
  EXPECT_EQ(seed, 1);
  int count = 0;
  EXPECT_EQ(PLIV_Take_A_Hike(sffn, visited.data(), cons.data(), &count, fl.data(), 10, seed), 1);
  EXPECT_EQ(count, 3);
  // The seed keeps its winding. It walks 1 to 2 as triangle 0 does and 2 to 3 as triangle 2 does,
  // so both neighbours are reversed in `fl`.
  EXPECT_EQ(visited, (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(cons, (std::vector<int>{-1, 1, -1}));  // both neighbours were reversed
  EXPECT_TRUE(consistent(fl));
  EXPECT_EQ(PLIV_Next_Best_Seed(sffn, visited.data(), 3), -1);
  // After the first walk an unvisited seed is refused.
  std::vector<int> fresh(3, 0);
  testing::internal::CaptureStderr();
  // The walk above accepted an unvisited seed because it was the first in the process, so this
  // call must come after it. Here 3 means refused, where 1 meant a finished walk.
  EXPECT_EQ(PLIV_Take_A_Hike(sffn, fresh.data(), cons.data(), &count, fl.data(), 10, 0), 3);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("You should not send unvisited seeds"), std::string::npos);
  PLIV_free_FaceSet_Edge_Neighb(sffn);
  PLIV_free_Edge_List(el);
}

TEST(Winding, PairwiseConsistency) {
  const int T[] = {0, 1, 2};
  int a[] = {2, 1, 3}, b[] = {1, 2, 3}, c[] = {0, 4, 5};
  // T walks 1 to 2. `a` walks 2 to 1 and agrees; `b` walks 1 to 2 and is reversed in place; `c`
  // shares only node 0, so there is no edge to compare.
  EXPECT_EQ(PLIV_isConsistent(T, a), 1);
  EXPECT_EQ(PLIV_isConsistent(T, b), -1);
  EXPECT_EQ(std::vector<int>(b, b + 3), (std::vector<int>{3, 2, 1}));
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_isConsistent(T, c), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Triangles do not share 2 nodes."), std::string::npos);
}

// Two triangles over edge 1--2. Nodes 1 and 2 neighbour all the others, while nodes 0 and 3
// neighbour only 1 and 2.
class NeighbourSmoothing : public testing::Test {
 protected:
  void SetUp() override {
    static const int fl[] = {0, 1, 2, 2, 1, 3};
    el_ = PLIV_Make_Edge_List_eng(fl, 2, 4, nullptr, 0, nullptr);
    fn_ = PLIV_Build_FirstNeighb(el_, 4, nullptr, 0);
  }
  void TearDown() override {
    PLIV_Free_FirstNeighb(fn_);
    PLIV_free_Edge_List(el_);
  }
  PLIV_EDGE_LIST *el_ = nullptr;
  PLIV_NODE_FIRST_NEIGHB *fn_ = nullptr;
  const float attr_[4] = {0, 3, 6, 9};
};

TEST_F(NeighbourSmoothing, MeansMasksAndWeights) {
  float *sm = PLIV_SmoothAttr_Neighb(attr_, 4, nullptr, fn_, 1, nullptr, 0);
  // The node's own value counts in the mean: node 1 gives (3 + 0 + 6 + 9) / 4 = 4.5 and node 0
  // gives (0 + 3 + 6) / 3 = 3.
  EXPECT_FLOAT_EQ(sm[1], 4.5f);
  EXPECT_FLOAT_EQ(sm[0], 3.0f);
  const unsigned char mask[] = {0, 1, 0, 0};
  // With the last argument 1, neighbours outside the mask are left out, so node 1 averages only
  // itself and stays 3. With 0, as in the next call, they count again and node 1 returns to 4.5.
  // Nodes outside the mask keep their input either way.
  PLIV_SmoothAttr_Neighb(attr_, 4, sm, fn_, 1, mask, 1);
  EXPECT_EQ(std::vector<float>(sm, sm + 4), (std::vector<float>{0, 3, 6, 9}));
  PLIV_SmoothAttr_Neighb(attr_, 4, sm, fn_, 1, mask, 0);
  EXPECT_FLOAT_EQ(sm[1], 4.5f);
  EXPECT_FLOAT_EQ(sm[2], 6.0f);

  const float flat[] = {2, 2, 2, 2}, w[] = {1, 3, 0.5f, 2}, zero[] = {0, 0, 0, 0};
  PLIV_SmoothAttr_Neighb_wght(flat, 4, w, sm, fn_, 1, nullptr, 0);
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(sm[i], 2.0f);
  // Weights that sum to zero leave no mean to form, and each node keeps its own value.
  PLIV_SmoothAttr_Neighb_wght(attr_, 4, zero, sm, fn_, 1, nullptr, 0);
  EXPECT_EQ(std::vector<float>(sm, sm + 4), (std::vector<float>{0, 3, 6, 9}));
  std::free(sm);

  // Two components per node, three passes in place.
  float xy[8] = {2, -1, 2, -1, 2, -1, 2, -1};
  // Each component is constant over the nodes, so smoothing must not change it; mixing x with y
  // would pull both towards 0.5. In-place output is accepted with three passes but refused with
  // one, as the next test checks.
  EXPECT_EQ(PLIV_SmoothAttr_Neighb_Rec(xy, 8, xy, fn_, 2, 3, nullptr, 0), xy);
  EXPECT_FLOAT_EQ(xy[6], 2.0f);
  EXPECT_FLOAT_EQ(xy[7], -1.0f);
}

TEST_F(NeighbourSmoothing, RefusesBadArguments) {
  float same[4] = {0, 3, 6, 9};
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_SmoothAttr_Neighb(same, 4, same, fn_, 1, nullptr, 0), nullptr);
  EXPECT_EQ(PLIV_SmoothAttr_Neighb(attr_, 5, nullptr, fn_, 1, nullptr, 0), nullptr);
  EXPECT_EQ(PLIV_SmoothAttr_Neighb(attr_, 4, nullptr, nullptr, 1, nullptr, 0), nullptr);
  EXPECT_EQ(PLIV_SmoothAttr_Neighb_Rec(attr_, 4, nullptr, fn_, 1, 0, nullptr, 0), nullptr);
  EXPECT_EQ(PLIV_SmoothAttr_Neighb_Rec(same, 4, same, fn_, 1, 1, nullptr, 0), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("attr and attr_sm point to the same location. BAD!"), std::string::npos);
  EXPECT_NE(err.find("N_attr (5) must be equal to nr * fn->N_Node (1 * 4 = 4)."), std::string::npos);
  EXPECT_NE(err.find("fn is null, nothing to do."), std::string::npos);
  EXPECT_NE(err.find("N_rep < 1"), std::string::npos);
  EXPECT_NE(err.find("attr = attr_sm_orig && N_rep == 1. BAD."), std::string::npos);

  // The weighted form prints its two errors with the location head and does
  // not log them; the repeated form logs its own.
  DList *log = PLIV_CreateMessageList();
  PLIV_set_message_log(log);
  const float w[4] = {1, 1, 1, 1};
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_SmoothAttr_Neighb_wght(same, 4, w, same, fn_, 1, nullptr, 0), nullptr);
  EXPECT_EQ(PLIV_SmoothAttr_Neighb_wght(attr_, 5, w, nullptr, fn_, 1, nullptr, 0), nullptr);
  const std::string wght_err = testing::internal::GetCapturedStderr();
  EXPECT_NE(wght_err.find("Error PLIV_SmoothAttr_Neighb_wght (neighbour_smoothing.cpp:"), std::string::npos) << wght_err;
  EXPECT_NE(wght_err.find("attr and attr_sm point to the same location. BAD!"), std::string::npos);
  EXPECT_NE(wght_err.find("N_attr (5) must be equal to nr * fn->N_Node (1 * 4 = 4)."), std::string::npos);
  EXPECT_EQ(log->size, 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_SmoothAttr_Neighb_Rec(attr_, 4, nullptr, fn_, 1, 0, nullptr, 0), nullptr);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(log->size, 1);
  // The log is detached before the list is destroyed, so that later messages are not appended to
  // freed memory.
  PLIV_set_message_log(nullptr);
  PLIV_EmptyDestroyList(log);

  // No components and no values agree in size: nothing to smooth, no error.
  testing::internal::CaptureStderr();
  // The size check passes because 0 = 0 * 4, and the result is a non-null pointer that still has
  // to be freed.
  float *none = PLIV_SmoothAttr_Neighb(attr_, 0, nullptr, fn_, 0, nullptr, 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_NE(none, nullptr);
  std::free(none);
}

}  // namespace
