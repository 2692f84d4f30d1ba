// Flood fill inside an outline on a grid surface (checked against a
// breadth-first search written in python) and node-list ROIs.
#include "surface/geometry/roi_fill.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "surface/loading/surface_list_entry_loading.h"
#include "surface/tests/grid_surface.h"
#include "surface/tests/upcall_scope.h"
#include "tests/support/oracle.h"

namespace {

std::vector<int> nodes_of(const PLIV_ROI_DATUM *d) { return std::vector<int>(d->nPath, d->nPath + d->N_n); }

TEST(ROIFill, RingOnGridMatchesIndependentSearch) {
  grid_test::Grid g(7, 7);
  ASSERT_NE(g.SO, nullptr);
  std::vector<int> mask(49, 0);
  for (int j = 1; j <= 5; ++j)
    for (int i = 1; i <= 5; ++i)
      if (i == 1 || i == 5 || j == 1 || j == 5) mask[i + 7 * j] = 1;  // a square ring
  PLIV_ROI_DATUM *d = PLIV_FillToMask(g.SO, mask.data(), 3 + 7 * 3);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->Type, 1);
  EXPECT_EQ(d->N_t, 0);
  std::string m, f;
  for (int v : mask) m += std::to_string(v) + " ";
  for (int v : g.faces) f += std::to_string(v) + " ";
  std::string py =
      "import numpy as np\n"
      "m=np.array('" +
      m +
      "'.split(),int)\n"
      "f=np.array('" +
      f +
      "'.split(),int).reshape(-1,3)\n"
      "nb={i:set() for i in range(len(m))}\n"
      "for a,b,c in f:\n"
      "  for u,v in ((a,b),(b,c),(c,a)): nb[u].add(v); nb[v].add(u)\n"
      "seen={24}; todo=[24]\n"
      "while todo:\n"
      "  n=todo.pop()\n"
      "  for k in nb[n]:\n"
      "    if k not in seen and not m[k]: seen.add(k); todo.append(k)\n"
      "print(' '.join(map(str,sorted(seen))))\n";
  std::vector<double> expect = ornu_test::parse_numbers(ornu_test::run_python(py).out);
  std::vector<int> got = nodes_of(d);
  ASSERT_EQ(got.size(), expect.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], (int)expect[i]);
  for (int n : got) EXPECT_EQ(mask[n], 0);
  EXPECT_EQ(got.size(), 9u);
  PLIV_FreeROIDatum(d);

  // Open outline: the fill leaks round it and takes every unmasked node.
  std::vector<int> line(49, 0);
  for (int j = 0; j < 6; ++j) line[3 + 7 * j] = 1;
  d = PLIV_FillToMask(g.SO, line.data(), 0);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->N_n, 49 - 6);
  PLIV_FreeROIDatum(d);
}

// The depth-first engine takes the nodes of the iterative one, also on a
// region far larger than a call stack of one frame per node would hold.
TEST(ROIFill, DepthFirstEngineTakesTheSameNodesOnALargeRegion) {
  grid_test::Grid g(400, 400);
  ASSERT_NE(g.SO, nullptr);
  ASSERT_NE(g.SO->FN, nullptr);
  const int N = g.SO->N_Node;
  std::vector<int> mask(N, 0);
  for (int j = 0; j < 399; ++j) mask[200 + 400 * j] = 1;  // a wall with a gap at the top row
  for (int j = 100; j < 300; ++j)
    for (int i = 50; i < 150; ++i)
      if (i == 50 || i == 149 || j == 100 || j == 299) mask[i + 400 * j] = 1;  // a closed box
  std::vector<int> it(N, 0), dfs(N, 0);
  int n_it = 0, n_dfs = 0;
  PLIV_FillToMask_Engine(g.SO->FN, it.data(), mask.data(), 0, &n_it, N);
  PLIV_FillToMask_Engine_recursive(g.SO->FN, dfs.data(), mask.data(), 0, &n_dfs);
  EXPECT_EQ(n_dfs, n_it);
  EXPECT_EQ(dfs, it);
  EXPECT_EQ(n_it, N - 399 - 2 * 100 - 2 * 198 - 98 * 198);  // all but the wall, the box and its inside
  // The start node is counted without looking at its mark; a bad seed does nothing.
  n_dfs = 0;
  PLIV_FillToMask_Engine_recursive(g.SO->FN, dfs.data(), mask.data(), 0, &n_dfs);
  EXPECT_EQ(n_dfs, 1);
  PLIV_FillToMask_Engine_recursive(g.SO->FN, dfs.data(), mask.data(), N, &n_dfs);
  EXPECT_EQ(n_dfs, 1);
}

TEST(ROIFill, SeedCasesAndErrors) {
  grid_test::Grid g(3, 3);
  ASSERT_NE(g.SO, nullptr);
  std::vector<int> mask(9, 1);
  mask[4] = 0;  // the centre, every neighbour masked
  PLIV_ROI_DATUM *d = PLIV_FillToMask(g.SO, mask.data(), 4);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(nodes_of(d), std::vector<int>{4});
  PLIV_FreeROIDatum(d);
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_FillToMask(g.SO, mask.data(), 0), nullptr);
  EXPECT_EQ(PLIV_FillToMask(g.SO, nullptr, 4), nullptr);
  EXPECT_EQ(PLIV_FillToMask(g.SO, mask.data(), 9), nullptr);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("seed is on the edge."), std::string::npos);
  EXPECT_NE(err.find("NULL Mask."), std::string::npos);
  EXPECT_NE(err.find("seed 9 is outside"), std::string::npos);
}

PLIV_SurfaceObject *known = nullptr;
PLIV_SurfaceObject *fake_find(PLIV_DO *, int, const char *idcode) {
  return (known && idcode && !strcmp(idcode, known->idcode_str)) ? known : nullptr;
}

// The viewer's gathering of an ROI's nodes, for this one-datum ROI: the
// datum's nodes.
int *datum_nodes(const PLIV_DrawnROI *roi, int *N, bool) {
  const auto *d = static_cast<const PLIV_ROI_DATUM *>(roi->ROIstrokelist->head->data);
  *N = d->N_n;
  int *out = static_cast<int *>(malloc(sizeof(int) * d->N_n));
  memcpy(out, d->nPath, sizeof(int) * d->N_n);
  return out;
}

TEST(NodeListROI, DistinctSortedNodesInAFinishedROI) {
  grid_test::Grid g(3, 3);
  ASSERT_NE(g.SO, nullptr);
  PLIV_UpcallScope upcalls;
  upcalls.edit([&](PLIV_ObjectRegistry &u) { u.find_surface = fake_find; });
  // Without the viewer the ROI's nodes are gathered all the same (the
  // library's default gives them): the parent is looked for.
  {
    const int some[2] = {1, 2};
    const float c[4] = {1, 1, 1, 1};
    char one[8];
    known = g.SO;
    PLIV_DrawnROI *roi =
        PLIV_1DROI_to_DrawnROI(some, 2, 1, g.SO->idcode_str, "x", c, c, 3, reinterpret_cast<PLIV_DO *>(one), 1, true);
    ASSERT_NE(roi, nullptr);
    PLIV_freeDrawnROI(roi);
    known = nullptr;
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_1DROI_to_DrawnROI(some, 2, 1, "UNKNOWN", "x", c, c, 3, reinterpret_cast<PLIV_DO *>(one), 1, true),
              nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("No surface found"), std::string::npos);
  }
  upcalls.edit([&](PLIV_ObjectUpcalls &u) { u.nodes_in_roi = datum_nodes; });
  known = g.SO;
  char dov[8];
  const float fill[4] = {0.1f, 0.2f, 0.3f, 1}, edge[4] = {1, 1, 0, 1};
  const int nodes[4] = {7, 3, 7, 5};
  for (bool display : {false, true}) {
    PLIV_DrawnROI *roi = PLIV_1DROI_to_DrawnROI(nodes, 4, 12, g.SO->idcode_str, "grp", fill, edge, 3,
                                                reinterpret_cast<PLIV_DO *>(dov), 1, display);
    ASSERT_NE(roi, nullptr);
    EXPECT_EQ(roi->Type, 3);
    EXPECT_EQ(roi->DrawStatus, 1);
    EXPECT_EQ(roi->iLabel, 12);
    EXPECT_EQ(roi->EdgeThickness, 3);
    EXPECT_FLOAT_EQ(roi->FillColor[2], 0.3f);
    EXPECT_FLOAT_EQ(roi->EdgeColor[1], 1.0f);
    ASSERT_EQ(roi->ROIstrokelist->size, 1);
    auto *d = static_cast<PLIV_ROI_DATUM *>(roi->ROIstrokelist->head->data);
    EXPECT_EQ(nodes_of(d), (std::vector<int>{3, 5, 7}));
    EXPECT_EQ(d->Type, 1);
    EXPECT_EQ(d->action, 0);
    EXPECT_EQ(roi->ActionStack->size, 0);
    PLIV_freeDrawnROI(roi);
  }
  EXPECT_EQ(PLIV_1DROI_to_DrawnROI(nullptr, 0, 1, "P", "x", fill, edge, 3, nullptr, 0, false), nullptr);
  const int outside[2] = {2, 9};
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_1DROI_to_DrawnROI(nodes, 0, 1, "P", "x", fill, edge, 3, nullptr, 0, false), nullptr);
  EXPECT_EQ(PLIV_1DROI_to_DrawnROI(outside, 2, 1, g.SO->idcode_str, "x", fill, edge, 3,
                                   reinterpret_cast<PLIV_DO *>(dov), 1, true),
            nullptr);
  EXPECT_EQ(
      PLIV_1DROI_to_DrawnROI(nodes, 4, 1, "UNKNOWN", "x", fill, edge, 3, reinterpret_cast<PLIV_DO *>(dov), 1, true),
      nullptr);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Failed to allocate"), std::string::npos);
  EXPECT_NE(err.find("Nodes in ROI negative, or >= SO->N_Node"), std::string::npos);
  EXPECT_NE(err.find("No surface found"), std::string::npos);
  known = nullptr;
}

}  // namespace
