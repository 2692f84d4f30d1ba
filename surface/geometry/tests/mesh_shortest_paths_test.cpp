// Shortest paths along a mesh's edges against scipy's shortest_path on the
// same edge graph (both search methods, full and masked), the consumption
// of the node mask, and the failures.
#include "surface/geometry/mesh_shortest_paths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "surface/mesh/edge_list.h"
#include "surface/tests/smoothing_test_surface.h"
#include "tests/support/oracle.h"

namespace {

// Both coordinates are widened to double before the subtraction, so the reference lengths carry no
// single-precision rounding of the differences.
double edge_length(const PLIV_SurfaceObject *SO, int a, int b) {
  const float *p = SO->NodeList + 3 * a, *q = SO->NodeList + 3 * b;
  double s = 0.0;
  for (int k = 0; k < 3; ++k) s += (double(p[k]) - q[k]) * (double(p[k]) - q[k]);
  return std::sqrt(s);
}

// The full and the masked graph go into one input file, each with all queries, and the oracle runs
// once. Its answers come back one line per query in the order written, so the reading loops must
// mirror the writing loops.
TEST(MeshShortestPaths, AgreeWithScipyOnTheEdgeGraph) {
  // A bumpy icosphere so that paths are unique in practice.
  auto SO = smoothing_test::icosphere(3, 30.0f);
  ASSERT_NE(SO, nullptr);
  for (int i = 0; i < SO->N_Node; ++i) {
    float *p = SO->NodeList + 3 * i;
    // The factor depends on the node index and stays between 0.9 and 1.1. Only positions change,
    // so the surface's edge list still describes the mesh.
    const float s = 1.0f + 0.1f * std::sin(0.37f * i) * std::cos(0.11f * i);
    for (int k = 0; k < 3; ++k) p[k] *= s;
  }
  // The masked graph keeps the nodes with z > -10 (a cap with a hole).
  std::vector<unsigned char> keep(SO->N_Node);
  // The comparison stores exactly 0 or 1, which lets the set nodes be counted by adding the bytes.
  for (int i = 0; i < SO->N_Node; ++i) keep[i] = SO->NodeList[3 * i + 2] > -10.0f;
  const std::vector<std::pair<int, int>> queries = {{0, 1}, {3, 200}, {17, 17}, {100, 641}, {5, 400}, {640, 2}};
  std::ostringstream file;
  file.precision(12);
  for (int masked = 0; masked < 2; ++masked) {
    std::ostringstream lines;
    lines.precision(12);
    int ne = 0;
    for (int r = 0; r < SO->EL->N_EL; ++r) {
      // Rows with a third ELps entry below 1 are left out of the graph.
      if (SO->EL->ELps[r][2] < 1) continue;
      const int a = SO->EL->EL[r][0], b = SO->EL->EL[r][1];
      // An edge survives the mask only when both of its ends do.
      if (masked && (!keep[a] || !keep[b])) continue;
      lines << a << ' ' << b << ' ' << edge_length(SO.get(), a, b) << '\n';
      // The edge count comes before the edges in the file, so the edge lines are buffered until it
      // is known.
      ++ne;
    }
    file << SO->N_Node << ' ' << ne << ' ' << queries.size() << '\n' << lines.str();
    for (auto [x, y] : queries) file << x << ' ' << y << '\n';
  }
  ornu_test::TempDir dir("mesh_paths");
  ASSERT_TRUE(dir.ok());
  const std::string input = dir.write("graph.txt", file.str());
  const auto r =
      ornu_test::run_python_file(std::string(ORNU_SOURCE_ROOT) + "/surface/tests/dijkstra_oracle.py", {input});
  ASSERT_TRUE(r.ok()) << r.out;
  std::istringstream answers(r.out);
  for (int masked = 0; masked < 2; ++masked)
    for (auto [x, y] : queries) {
      std::string line;
      ASSERT_TRUE(std::getline(answers, line));
      const std::vector<double> want = ornu_test::parse_numbers(line);
      // A negative answer means there is no path. Masked-out nodes stay in the graph without
      // edges, so the ends are checked as well: 17 to 17 could otherwise pass as reachable with 17
      // masked out.
      const bool reachable = want[0] >= 0 && (!masked || (keep[x] && keep[y]));
      for (int method : {0, 1}) {
        SCOPED_TRACE(std::to_string(x) + " -> " + std::to_string(y) + " method " + std::to_string(method) +
                     (masked ? " masked" : ""));
        // Each method gets a fresh mask, because the search clears entries in the one it is given.
        std::vector<unsigned char> mask(keep);
        int count = 0;
        for (unsigned char m : mask) count += m;
        // The starting values 0 and -1 differ from the failure results -1 and 0, so a failing call
        // is seen to set both.
        float len = 0.0f;
        int n = -1;
        testing::internal::CaptureStderr();
        int *path =
            PLIV_Dijkstra(SO.get(), x, y, masked ? mask.data() : nullptr, masked ? &count : nullptr, method, &len, &n);
        testing::internal::GetCapturedStderr();
        if (!reachable) {
          EXPECT_EQ(path, nullptr);
          EXPECT_EQ(len, -1.0f);
          EXPECT_EQ(n, 0);
          continue;
        }
        ASSERT_NE(path, nullptr);
        // The added 1 keeps the tolerance above zero for the path from a node to itself, whose
        // length is 0.
        EXPECT_NEAR(len, want[0], 1e-4 * (1 + want[0]));
        ASSERT_GE(n, 1);
        EXPECT_EQ(path[0], x);
        EXPECT_EQ(path[n - 1], y);
        double sum = 0.0;
        for (int i = 0; i + 1 < n; ++i) {
          // PLIV_FindEdge gives a negative value for a pair that is not an edge, so this proves
          // each step follows the mesh.
          ASSERT_GE(PLIV_FindEdge(SO->EL, path[i], path[i + 1]), 0) << path[i] << "-" << path[i + 1];
          if (masked) {
            EXPECT_TRUE(keep[path[i]]);
          }
          sum += edge_length(SO.get(), path[i], path[i + 1]);
        }
        // The length is added up again from the returned nodes, so a right len with a wrong path
        // would still fail.
        EXPECT_NEAR(sum, want[0], 1e-4 * (1 + want[0]));
        if (masked) {
          // Settled nodes are taken out of the mask; the target stays.
          int cleared = 0;
          for (int i = 0; i < SO->N_Node; ++i) cleared += keep[i] && !mask[i];
          int left = 0;
          for (unsigned char m : mask) left += m;
          // The caller's count is kept in step with the mask: it must equal the entries still set.
          EXPECT_EQ(count, left);
          EXPECT_TRUE(mask[y]);
          // A path from a node to itself may end before anything is settled, so clearing is only
          // demanded for distinct ends.
          if (x != y) {
            EXPECT_GT(cleared, 0);
          }
        }
        // The path is heap memory handed over to the caller.
        std::free(path);
      }
    }
}

// The grid has 4 x 4 = 16 nodes, numbered 0 to 15, so 16 is the first index out of range.
TEST(MeshShortestPaths, FailuresAndEdgePaths) {
  auto SO = smoothing_test::flat_grid(4);
  ASSERT_NE(SO, nullptr);
  float len = 0.0f;
  int n = 0;
  std::vector<unsigned char> mask(SO->N_Node, 1);
  int count = SO->N_Node;
  mask[5] = 0;
  // The count must match the mask: 15 nodes remain once node 5 is taken out.
  --count;
  struct Case {
    int Nx, Ny, method;
    const char *message;
  } cases[] = {
      {-1, 3, 1, "is outside range [0..16["},   {0, 16, 0, "is outside range"},
      {5, 3, 1, "Node 5 (Nx) is not in mesh."}, {3, 5, 0, "Node 5 (Ny) is not in mesh."},
      {0, 3, 2, "No such method (2)."},
  };
  for (const auto &c : cases) {
    // Mask and count are copied for each case, so that no call can affect the next.
    std::vector<unsigned char> m(mask);
    int k = count;
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_Dijkstra(SO.get(), c.Nx, c.Ny, m.data(), &k, c.method, &len, &n), nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_NE(err.find("PLIV_Dijkstra"), std::string::npos) << err;
    // len starts at 0 before the first case, so the -1 there must come from the refused call.
    EXPECT_EQ(len, -1.0f);
    EXPECT_EQ(n, 0);
  }
  // A node to itself: one node, length 0.
  int *p = PLIV_Dijkstra(SO.get(), 6, 6, nullptr, nullptr, 0, &len, &n);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(len, 0.0f);
  int ne = -1;
  // One node has no edges, yet the result is a non-null array with a count of 0. Null is thereby
  // left to mean failure.
  int *e = PLIV_NodePath_to_EdgePath(SO->EL, p, n, &ne);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(ne, 0);
  std::free(e);
  std::free(p);
  // A pair that is not an edge fails.
  const int bad[] = {0, 1, 15};
  testing::internal::CaptureStderr();
  // 0-1 is an edge, but 1 and the opposite corner 15 are not neighbours, so the conversion fails
  // at the second pair and reports no edges.
  EXPECT_EQ(PLIV_NodePath_to_EdgePath(SO->EL, bad, 3, &ne), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Failed in PLIV_FindEdge."), std::string::npos);
  EXPECT_EQ(ne, 0);
  // A surface without first-neighbour lists.
  PLIV_NODE_FIRST_NEIGHB *fn = SO->FN;
  // The pointer is kept in fn and put back at the end, so the surface is whole again when it is
  // released.
  SO->FN = nullptr;
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_Dijkstra(SO.get(), 0, 3, nullptr, nullptr, 1, &len, &n), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("SO does not have FN structure."), std::string::npos);
  SO->FN = fn;
}

// One edge whose length rounds to another float when its coordinate
// differences are taken in single precision (numpy gives both values):
// the surface search takes them so, the generic search in double.
TEST(MeshShortestPaths, CoordinateDifferencesInSingleOrDoublePrecision) {
  auto SO = smoothing_test::flat_grid(4);
  ASSERT_NE(SO, nullptr);
  // Any path through another node would have to climb about 1000 and come down again, against a
  // direct edge of about 2.03.
  for (int i = 2; i < SO->N_Node; ++i) SO->NodeList[3 * i + 2] = 1000.0f;  // no way round
  const float b[3] = {7.766831231492688e-07f, 6.130032943474362e-07f, 9.172977115667891e-07f};
  const float a[3] = {1.2741029262542725f, 0.6737984418869019f, 1.4352346658706665f};
  for (int k = 0; k < 3; ++k) {
    // b goes to node 0 and a to node 1, the two ends of the edge under test.
    SO->NodeList[k] = b[k];
    SO->NodeList[3 + k] = a[k];
  }
  for (int method : {0, 1}) {
    float single = 0.0f, wide = 0.0f;
    int n = 0;
    // Only len and n matter here, so the path is freed at once; n = 2 confirms that the direct
    // edge was taken.
    std::free(PLIV_Dijkstra(SO.get(), 0, 1, nullptr, nullptr, method, &single, &n));
    EXPECT_EQ(n, 2);
    std::free(PLIV_Dijkstra_surf_generic(SO.get(), 0, 1, nullptr, nullptr, method, &wide, &n));
    EXPECT_EQ(n, 2);
    // The two expected values are neighbouring floats, 2^-22 (about 2.4e-7) apart, so only exact
    // equality can tell the precisions apart.
    EXPECT_EQ(single, 2.0340194702148438f) << method;
    EXPECT_EQ(wide, 2.034019708633423f) << method;
  }
}

}  // namespace
