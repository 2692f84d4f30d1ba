// The generic shortest path agrees with scipy's Dijkstra on random weighted
// graphs (distances always, the path itself wherever the shortest route is
// unique), by both selection methods; ties keep the first predecessor; bad
// input fails cleanly.
#include "numeric/dijkstra.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/oracle.h"

namespace {

// A graph as neighbour lists with per-neighbour lengths.
struct Graph {
  // nb[i][k] and len[i][k] describe the same edge. count, nb_ptr and len_ptr are the C-style view
  // of these lists that the search takes, and they are valid only after finish().
  int n = 0;
  std::vector<std::vector<int>> nb;
  std::vector<std::vector<float>> len;
  std::vector<int> count;
  std::vector<int *> nb_ptr;
  std::vector<float *> len_ptr;
  // Stores the edge in both directions, so the graph is undirected.
  void add(int i, int j, float w) {
    nb[i].push_back(j);
    len[i].push_back(w);
    nb[j].push_back(i);
    len[j].push_back(w);
  }
  // Rebuilds the view from scratch. Call it after any change to the lists, since a push_back may
  // move a list and leave its old pointer dangling.
  void finish() {
    count.clear();
    nb_ptr.clear();
    len_ptr.clear();
    for (int i = 0; i < n; ++i) {
      count.push_back(static_cast<int>(nb[i].size()));
      nb_ptr.push_back(nb[i].data());
      len_ptr.push_back(len[i].data());
    }
  }
  explicit Graph(int nodes) : n(nodes), nb(nodes), len(nodes) {}
};

struct Path {
  float dist = -1;
  std::vector<int> nodes;
  bool found = false;
};

Path run(Graph &g, int x, int y, int method, unsigned char *mask = nullptr, int *count = nullptr) {
  g.finish();
  Path p;
  // Starts at -1 so that the zero expected on failure must have been written by the search.
  int np = -1;
  int *nodes = PLIV_Dijkstra_generic(g.n, nullptr, 0, 0, g.count.data(), g.nb_ptr.data(), g.len_ptr.data(), x, y, mask,
                                     count, method, &p.dist, &np, 0);
  p.found = nodes != nullptr;
  if (nodes)
    p.nodes.assign(nodes, nodes + np);
  else
    EXPECT_EQ(np, 0);
  // The path is a malloc'd block owned by the caller; its nodes have been copied by now.
  std::free(nodes);
  return p;
}

TEST(Dijkstra, AgreesWithScipyOnRandomGraphs) {
  std::mt19937 rng(20240611);
  // Keeps each graph with its queries until the oracle has answered, because one Python run serves
  // all the graphs.
  struct Case {
    Graph g;
    std::vector<std::pair<int, int>> queries;
    bool ties;
  };
  std::vector<Case> cases;
  std::ostringstream file;
  for (int k = 0; k < 60; ++k) {
    const int n = 2 + static_cast<int>(rng() % 40);
    const bool ties = k % 2 == 1;  // small integer lengths: many equal routes
    Case c{Graph(n), {}, ties};
    std::set<std::pair<int, int>> edges;
    // Edge probability between 0.05 and about 0.30. Sparse graphs fall apart into components,
    // which supplies unreachable targets.
    const double p = 0.05 + 0.25 * (rng() % 100) / 100.0;
    for (int i = 0; i < n; ++i)
      for (int j = i + 1; j < n; ++j)
        if ((rng() % 1000) / 1000.0 < p) edges.insert({i, j});
    std::ostringstream lines;
    // Nine digits reproduce each float length exactly on the Python side.
    lines.precision(9);
    for (auto [i, j] : edges) {
      // Lengths of 1, 2 or 3 make equal routes common; otherwise lengths run from 0.1 to about
      // 10.1 in steps of 0.0001, where equal sums are rare.
      const float w = ties ? static_cast<float>(1 + rng() % 3) : 0.1f + static_cast<float>(rng() % 100000) / 1e4f;
      c.g.add(i, j, w);
      lines << i << ' ' << j << ' ' << w << '\n';
    }
    for (int q = 0; q < 8; ++q) c.queries.push_back({static_cast<int>(rng() % n), static_cast<int>(rng() % n)});
    // Each graph is written as a header of node, edge and query counts, then its edge lines, then
    // its query lines. The answers are read back one line per query in this same order.
    file << n << ' ' << edges.size() << ' ' << c.queries.size() << '\n' << lines.str();
    for (auto [x, y] : c.queries) file << x << ' ' << y << '\n';
    cases.push_back(std::move(c));
  }
  ornu_test::TempDir dir("dijkstra");
  ASSERT_TRUE(dir.ok());
  const std::string input = dir.write("graphs.txt", file.str());
  const auto r =
      ornu_test::run_python_file(std::string(ORNU_SOURCE_ROOT) + "/surface/tests/dijkstra_oracle.py", {input});
  ASSERT_TRUE(r.ok()) << r.out;
  std::istringstream answers(r.out);

  int compared = 0, unreachable = 0;
  for (auto &c : cases) {
    for (auto [x, y] : c.queries) {
      std::string line;
      ASSERT_TRUE(std::getline(answers, line));
      // An answer line holds the distance, the number of path nodes and then the nodes. A negative
      // distance marks an unreachable target.
      const std::vector<double> want = ornu_test::parse_numbers(line);
      ASSERT_GE(want.size(), 2u);
      for (int method : {0, 1}) {
        SCOPED_TRACE("method " + std::to_string(method) + " from " + std::to_string(x) + " to " + std::to_string(y) +
                     " in a graph of " + std::to_string(c.g.n));
        testing::internal::CaptureStderr();
        const Path got = run(c.g, x, y, method);
        testing::internal::GetCapturedStderr();
        if (want[0] < 0) {
          EXPECT_FALSE(got.found);
          EXPECT_EQ(got.dist, -1.0f);
          // Counted once per method, as is compared below.
          ++unreachable;
          continue;
        }
        ASSERT_TRUE(got.found);
        EXPECT_NEAR(got.dist, want[0], 1e-4 * (1 + want[0]));
        const std::vector<int> want_path(want.begin() + 2, want.end());
        ASSERT_EQ(want_path.size(), static_cast<size_t>(want[1]));
        ASSERT_FALSE(got.nodes.empty());
        EXPECT_EQ(got.nodes.front(), x);
        EXPECT_EQ(got.nodes.back(), y);
        if (!c.ties) {
          EXPECT_EQ(got.nodes, want_path);
        } else {
          // Equal routes: scipy's heap settles equal distances in another
          // order than the node scan, so the path must be a shortest one made
          // of edges; the strictly-smaller rule itself is pinned below.
          double sum = 0;
          for (size_t s = 1; s < got.nodes.size(); ++s) {
            const int a = got.nodes[s - 1], b = got.nodes[s];
            double w = -1;
            // Finds the length of the step a to b. Edges come from a set of pairs with i < j, so a
            // pair has at most one length; w stays -1 when no such edge exists.
            for (size_t j = 0; j < c.g.nb[a].size(); ++j)
              if (c.g.nb[a][j] == b) w = c.g.len[a][j];
            ASSERT_GE(w, 0) << a << "-" << b << " is no edge";
            sum += w;
          }
          EXPECT_NEAR(sum, want[0], 1e-4);
        }
        ++compared;
      }
    }
  }
  // These two guards keep the test from passing on graphs that happen to exercise only one
  // outcome. At most 60 * 8 * 2 = 960 comparisons are possible.
  EXPECT_GT(compared, 200);
  EXPECT_GT(unreachable, 0);
}

// 0 - 1 - 3 and 0 - 2 - 3, all of length 1, plus 3 - 4 of length 2.
Graph diamond() {
  // Insertion order matters: it fixes the order of the neighbour lists, such as 1 before 2 for
  // node 0.
  Graph g(5);
  g.add(0, 1, 1);
  g.add(0, 2, 1);
  g.add(1, 3, 1);
  g.add(2, 3, 1);
  g.add(3, 4, 2);
  return g;
}

TEST(Dijkstra, TiesKeepTheFirstPredecessorAndTrivialPathsWork) {
  // Method 0 settles 1 before 2 (lower index); method 1 settles 2 first,
  // because settling 0 moves the last list entry (2) to the front.
  const std::vector<int> expected[] = {{0, 1, 3, 4}, {0, 2, 3, 4}};
  // Both routes reach 3 at distance 2. The second arrival is not strictly smaller, so whichever of
  // 1 and 2 is settled first remains the predecessor. The total is 1 + 1 + 2 = 4.
  for (int method : {0, 1}) {
    Graph g = diamond();
    Path p = run(g, 0, 4, method);
    ASSERT_TRUE(p.found);
    EXPECT_FLOAT_EQ(p.dist, 4.0f);
    EXPECT_EQ(p.nodes, expected[method]);
    p = run(g, 2, 2, method);
    ASSERT_TRUE(p.found);
    EXPECT_FLOAT_EQ(p.dist, 0.0f);
    EXPECT_EQ(p.nodes, (std::vector<int>{2}));
  }
}

TEST(Dijkstra, CallersMaskIsConsumedUpToTheTarget) {
  Graph g = diamond();
  std::vector<unsigned char> mask(5, 1);
  int count = 5;
  const Path p = run(g, 0, 3, 0, mask.data(), &count);
  ASSERT_TRUE(p.found);
  // 0, 1 and 2 are settled before 3 is selected; 3 and 4 stay.
  EXPECT_EQ(mask, (std::vector<unsigned char>{0, 0, 0, 1, 1}));
  // Three of the five nodes were settled, so the count falls from 5 to 2 along with the mask.
  EXPECT_EQ(count, 2);
  // A masked-out middle forces the other route.
  std::vector<unsigned char> m2 = {1, 0, 1, 1, 1};
  // The count passed in matches the mask: four of its five entries are set.
  int c2 = 4;
  EXPECT_EQ(run(g, 0, 4, 1, m2.data(), &c2).nodes, (std::vector<int>{0, 2, 3, 4}));
}

TEST(Dijkstra, EuclideanLengthsFromCoordinates) {
  // A unit square 0-1-2-3 with a long diagonal 0-2 through the coordinates.
  const float xyz[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
  // The lists follow the sides of the square plus the diagonal 0-2. Nodes 1 and 3 are not joined
  // directly.
  int n0[] = {1, 3, 2}, n1[] = {0, 2}, n2[] = {1, 3, 0}, n3[] = {2, 0};
  int *nb[] = {n0, n1, n2, n3};
  int cnt[] = {3, 2, 3, 2};
  for (int method : {0, 1}) {
    float d = 0;
    int np = 0;
    // With null lengths the search measures edges from the coordinates. From 1 to 3 it must pass
    // through 0 or 2, so the distance is 1 + 1 over three nodes.
    int *path = PLIV_Dijkstra_generic(4, xyz, 3, 0, cnt, nb, nullptr, 1, 3, nullptr, nullptr, method, &d, &np, 0);
    ASSERT_NE(path, nullptr);
    EXPECT_NEAR(d, 2.0f, 1e-6);
    EXPECT_EQ(np, 3);
    std::free(path);
    d = 0;
    // The diagonal, about 1.414, beats the two sides of total length 2.
    path = PLIV_Dijkstra_generic(4, xyz, 3, 0, cnt, nb, nullptr, 0, 2, nullptr, nullptr, method, &d, &np, 0);
    ASSERT_NE(path, nullptr);
    EXPECT_NEAR(d, std::sqrt(2.0f), 1e-6);
    EXPECT_EQ(np, 2);
    std::free(path);
    testing::internal::CaptureStderr();
    // Only the fourth argument changes, from 0 to 1, and that alone makes the call fail.
    EXPECT_EQ(PLIV_Dijkstra_generic(4, xyz, 3, 1, cnt, nb, nullptr, 0, 2, nullptr, nullptr, method, &d, &np, 0),
              nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Only Euclidean distance supported"), std::string::npos);
  }
}

TEST(Dijkstra, BadInputFailsWithAMessage) {
  Graph g = diamond();
  g.finish();
  // A neighbour index past the node count is skipped, not followed.
  g.nb[0][0] = 99;
  g.finish();
  {
    testing::internal::CaptureStderr();
    // Node 0 has lost its link to 1, so the route goes through 2, although method 0 picks 1 on the
    // intact graph. The edit was made in g.nb and so survives the finish() inside run.
    const Path p = run(g, 0, 4, 0);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(p.found);
    EXPECT_EQ(p.nodes, (std::vector<int>{0, 2, 3, 4}));
    EXPECT_NE(err.find("neighbour 99 of node 0 is outside range"), std::string::npos) << err;
  }
  g = diamond();
  g.finish();
  // Cleared in the pointer view, which run would rebuild, hence the direct call below.
  g.nb_ptr[1] = nullptr;
  {
    float dd = 0;
    int nn = 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_Dijkstra_generic(5, nullptr, 0, 0, g.count.data(), g.nb_ptr.data(), g.len_ptr.data(), 0, 4, nullptr,
                                    nullptr, 0, &dd, &nn, 0),
              nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("node 1 has 2 neighbours but no neighbour list"),
              std::string::npos);
  }
  // Restores the pointer cleared above, so each case below fails for its own reason only.
  g.finish();
  // Both start away from the failure values -1 and 0, so the first case shows them being written.
  float d = 5;
  int np = 5;
  const struct {
    int n, x, y, method;
    bool with_lists;
    const char *msg;
  } cases[] = {
      {5, -1, 2, 0, true, "Node -1 (Nx) or 2 (Ny) is outside range [0..5["},
      {5, 0, 5, 0, true, "Node 0 (Nx) or 5 (Ny) is outside range [0..5["},
      {0, 0, 0, 0, true, "outside range"},
      {5, 0, 4, 2, true, "No such method (2)."},
      {5, 0, 4, 0, false, "missing N_Neighb or FirstNeighb."},
  };
  for (const auto &c : cases) {
    testing::internal::CaptureStderr();
    int *path = PLIV_Dijkstra_generic(c.n, nullptr, 0, 0, c.with_lists ? g.count.data() : nullptr, g.nb_ptr.data(),
                                      g.len_ptr.data(), c.x, c.y, nullptr, nullptr, c.method, &d, &np, 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(path, nullptr);
    EXPECT_EQ(d, -1.0f);
    EXPECT_EQ(np, 0);
    EXPECT_NE(err.find(c.msg), std::string::npos) << err;
  }
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_Dijkstra_generic(5, nullptr, 0, 0, g.count.data(), g.nb_ptr.data(), nullptr, 0, 4, nullptr, nullptr, 0,
                                  &d, &np, 0),
            nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("need at least NodeList or FirstNeighbDist."),
            std::string::npos);
  // The mask leaves out only the target node 4, and count agrees with its four set entries.
  std::vector<unsigned char> mask = {1, 1, 1, 1, 0};
  int count = 4;
  testing::internal::CaptureStderr();
  EXPECT_EQ(PLIV_Dijkstra_generic(5, nullptr, 0, 0, g.count.data(), g.nb_ptr.data(), g.len_ptr.data(), 0, 4,
                                  mask.data(), &count, 0, &d, &np, 0),
            nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Node 4 (Ny) is not in mesh."), std::string::npos);
}

TEST(Dijkstra, UnreachableTargetDerailsInBothMethods) {
  // Two separate pairs, 0-1 and 2-3, so the search from 0 runs out of reachable nodes before it
  // meets 3.
  Graph g(4);
  g.add(0, 1, 1);
  g.add(2, 3, 1);
  for (int method : {0, 1}) {
    g.finish();
    float d = 0;
    int np = 3;
    testing::internal::CaptureStderr();
    // The last argument is 1 here and 0 in the other calls of these tests.
    int *path = PLIV_Dijkstra_generic(4, nullptr, 0, 0, g.count.data(), g.nb_ptr.data(), g.len_ptr.data(), 0, 3,
                                      nullptr, nullptr, method, &d, &np, 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(path, nullptr);
    EXPECT_EQ(d, -1.0f);
    EXPECT_EQ(np, 0);
    EXPECT_NE(err.find("Dijkstra derailed."), std::string::npos) << err;
  }
}

}  // namespace
