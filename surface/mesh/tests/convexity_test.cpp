// Convexity: pyramid apexes against n sin(a), flat rings, a coincident
// neighbour that adds nothing, a supplied array that is set (not added to),
// bad input, and the text file of the terms.
#include "surface/mesh/convexity.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "runtime/prefilter.h"
#include "surface/tests/curvature_test_mesh.h"

namespace {

using curvature_test::HandRings;

// Node 0 at the origin, n base nodes at distance rho whose elevation below
// the plane z = 0 is angle a; node 0's normal is (0, 0, up).
struct Pyramid {
  std::vector<float> X, N;
  Pyramid(int n, float a, float up, float rho = 2.0f) {
    X = {0, 0, 0};
    for (int k = 0; k < n; ++k) {
      const float th = 2.0f * static_cast<float>(M_PI) * k / n;
      X.insert(X.end(), {rho * std::cos(a) * std::cos(th), rho * std::cos(a) * std::sin(th), -rho * std::sin(a)});
    }
    N.assign(X.size(), 0.0f);
    for (size_t i = 2; i < N.size(); i += 3) N[i] = up;
  }
};

std::vector<std::vector<int>> apex_rings(int n) {
  std::vector<std::vector<int>> r(n + 1);
  for (int k = 1; k <= n; ++k) r[0].push_back(k);
  return r;
}

TEST(Convexity, PyramidApexGivesNSinA) {
  struct Case {
    int n;
    float a, up;
  } cases[] = {{4, 0.3f, 1}, {6, 0.3f, -1}, {5, 1.2f, 1}, {8, -0.5f, 1}, {6, 0.0f, 1}};
  for (const Case &c : cases) {
    Pyramid p(c.n, c.a, c.up);
    HandRings rings(apex_rings(c.n));
    float *cv = PLIV_Convexity(p.X.data(), c.n + 1, p.N.data(), &rings.FN, nullptr);
    ASSERT_NE(cv, nullptr);
    EXPECT_NEAR(cv[0], c.up * c.n * std::sin(c.a), 1e-5) << c.n << " " << c.a;
    for (int k = 1; k <= c.n; ++k) EXPECT_EQ(cv[k], 0.0f);  // no neighbours
    std::free(cv);
  }
}

// A neighbour on top of the node adds no term and keeps the terms before
// it; the terms are taken away from what a supplied array holds, and a node
// without neighbours keeps its value.
TEST(Convexity, CoincidentNeighbourAndSuppliedArray) {
  Pyramid p(4, 0.5f, 1);
  p.X.insert(p.X.end(), {0, 0, 5e-7f});
  p.N.insert(p.N.end(), {0, 0, 1});
  HandRings rings({{1, 2, 5, 3, 4}, {}, {}, {}, {}, {}});
  float mine[6] = {7, 7, 7, 7, 7, 7};
  EXPECT_EQ(PLIV_Convexity(p.X.data(), 6, p.N.data(), &rings.FN, mine), mine);
  EXPECT_NEAR(mine[0], 7 + 4 * std::sin(0.5f), 1e-5);
  for (int k = 1; k < 6; ++k) EXPECT_EQ(mine[k], 7.0f);
  // A second call adds its sum once more.
  PLIV_Convexity(p.X.data(), 6, p.N.data(), &rings.FN, mine);
  EXPECT_NEAR(mine[0], 7 + 8 * std::sin(0.5f), 1e-5);
}

TEST(Convexity, BadInputFailsWithAMessage) {
  Pyramid p(4, 0.5f, 1);
  HandRings good(apex_rings(4));
  HandRings outside({{1, 2, 3, 9}, {}, {}, {}, {}});
  HandRings shortRec({{1}, {0}});
  struct Case {
    const char *what;
    const float *X, *N;
    int n_node;
    const PLIV_NODE_FIRST_NEIGHB *FN;
    const char *msg;
  } cases[] = {
      {"null nodes", nullptr, p.N.data(), 5, &good.FN, "One of your inputs is NULL."},
      {"null normals", p.X.data(), nullptr, 5, &good.FN, "One of your inputs is NULL."},
      {"null rings", p.X.data(), p.N.data(), 5, nullptr, "One of your inputs is NULL."},
      {"no nodes", p.X.data(), p.N.data(), 0, &good.FN, "0 nodes"},
      {"record too short", p.X.data(), p.N.data(), 5, &shortRec.FN, "first-neighbour record for 2"},
      {"neighbour out of range", p.X.data(), p.N.data(), 5, &outside.FN, "neighbour 9 of node 0 is outside"},
  };
  for (const Case &c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(PLIV_Convexity(c.X, c.n_node, c.N, c.FN, nullptr), nullptr) << c.what;
    EXPECT_NE(testing::internal::GetCapturedStderr().find(c.msg), std::string::npos) << c.what;
  }
}

// The terms file: N_Neighb_max triples per line, the missing ones as -1;
// an existing file is kept unless overwriting is allowed, and the values
// are computed either way.
TEST(Convexity, DetailFileAndOverwriteRule) {
  Pyramid p(3, 0.4f, 1);
  HandRings rings({{1, 2, 3}, {0}, {0}, {0}});
  char dir[] = "/tmp/convexity_test.XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string name = std::string(dir) + "/conv.txt";
  auto run = [&]() {
    testing::internal::CaptureStderr();
    float *cv = PLIV_Convexity_Engine(p.X.data(), 4, p.N.data(), &rings.FN, name.c_str(), nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(cv, nullptr);
    if (cv != nullptr) {
      EXPECT_NEAR(cv[0], 3 * std::sin(0.4f), 1e-5);
    }
    std::free(cv);
    return err;
  };
  auto slurp = [&]() {
    std::ifstream f(name);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  };
  EXPECT_NE(run().find("Saving convexity Info to " + name), std::string::npos);
  std::istringstream text(slurp());
  std::string line;
  ASSERT_TRUE(std::getline(text, line));
  int i = -1, c = -1;
  float h = 0, d = 0, r = 0;
  ASSERT_EQ(std::sscanf(line.c_str(), "%d %d %f %f %f", &i, &c, &h, &d, &r), 5);
  EXPECT_EQ(i, 0);
  EXPECT_EQ(c, 3);
  EXPECT_NEAR(h, -2 * std::sin(0.4f), 1e-5);
  EXPECT_NEAR(d, 2.0f, 1e-5);
  EXPECT_NEAR(r, -std::sin(0.4f), 1e-5);
  ASSERT_TRUE(std::getline(text, line));
  EXPECT_EQ(line.substr(0, 8), "1   1   ");
  EXPECT_EQ(line.substr(line.size() - 18), "-1\t-1\t-1\t-1\t-1\t-1\t");
  int lines = 2;
  while (std::getline(text, line)) ++lines;
  EXPECT_EQ(lines, 4);

  std::ofstream(name) << "keep\n";
  EXPECT_NE(run().find("attempt to over-write"), std::string::npos);
  EXPECT_EQ(slurp(), "keep\n");
  THD_set_overwrite(1);
  run();
  EXPECT_EQ(slurp().substr(0, 8), "0   3   ");
  // A link at the name is replaced by the file, never written through.
  const std::string target = std::string(dir) + "/target";
  std::ofstream(target) << "keep\n";
  std::remove(name.c_str());
  ASSERT_EQ(symlink(target.c_str(), name.c_str()), 0);
  run();
  THD_set_overwrite(0);
  EXPECT_EQ(slurp().substr(0, 8), "0   3   ");
  std::ifstream kept(target);
  std::string first;
  std::getline(kept, first);
  EXPECT_EQ(first, "keep");
  std::remove(target.c_str());
  std::remove(name.c_str());
  rmdir(dir);
}

}  // namespace
