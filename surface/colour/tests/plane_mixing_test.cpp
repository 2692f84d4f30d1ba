// Mixing colour planes into node colours, against a numpy form of the rule.
#include "surface/colour/plane_mixing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "surface/tests/upcall_scope.h"
#include "tests/support/oracle.h"

namespace {

// Mixes random pairs of colour planes with PLIV_MixOverlays and compares every channel with the
// output of a Python script that read the same input as text. Smaller hand-made planes then pin
// down the list order, the refused arguments and planes longer or shorter than the surface. The
// mixing mode reaches the mixer through an upcall that reads g_mode, so a case sets it before
// mixing.
int g_mode = 0;
int mix_mode() { return g_mode; }

// A plane without a dataset, its arrays owned by the holder.
struct Plane {
  // S points into the vectors below, so a copied Plane would still refer to the arrays of the
  // original.
  PLIV_OVERLAYS S{};
  std::vector<int> def;
  std::vector<float> col, loc;
  Plane(bool full, float g, int n, int n_node, bool with_loc, std::mt19937 &rng) : def(n), col(3 * n), loc(n) {
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    // For 60 nodes the draw runs from -2 to 63, so negative, too large and repeated indices can
    // all occur.
    std::uniform_int_distribution<int> node(-2, n_node + 3);  // some outside the surface
    for (int k = 0; k < n; ++k) def[k] = full ? k : node(rng);
    for (float &c : col) c = u(rng);
    for (float &l : loc) l = u(rng);
    // The array stays in place without local opacities; only its first value turns negative.
    if (!with_loc) loc[0] = -1.0f;
    S.FullList = full ? 1 : 0;
    S.GlobalOpacity = g;
    S.N_NodeDef = n;
    S.NodeDef = def.data();
    S.ColVec = col.data();
    S.LocalOpacity = loc.data();
  }
};

std::string num(float v) {
  std::ostringstream o;
  // Nine significant digits bring any float back exactly; the default six could exceed the 1e-6
  // tolerance.
  o.precision(9);
  o << v;
  return o.str();
}

}  // namespace

TEST(PlaneMixing, TwoPlanesAgreeWithNumpy) {
  ornu_test::TempDir dir("mixing");
  ASSERT_TRUE(dir.ok());
  PLIV_UpcallScope upcalls;
  upcalls.set(&PLIV_ColourUpcalls::colour_mix_mode, mix_mode);
  std::mt19937 rng(42);
  const int n_node = 60;
  struct Case {
    int mode;
    float g;
    bool loc, second_full, fill;
  } cases[] = {{0, 0.4f, false, false, true}, {1, 0.4f, false, false, true}, {0, 0.7f, true, false, false},
               {1, 0.7f, true, true, true},   {1, 0.9f, true, false, true},  {0, -1.0f, true, false, true},
               {0, 0.5f, false, true, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " g " << c.g << " loc " << c.loc);
    g_mode = c.mode;
    // The bottom plane covers only part of the surface, so the second plane
    // meets covered and uncovered nodes.
    Plane a(false, 0.3f, 40, n_node, true, rng);
    // Even the full plane stops short: its 45 values reach nodes 0 to 44 of 60.
    Plane b(c.second_full, c.g, c.second_full ? 45 : 35, n_node, c.loc, rng);
    PLIV_OVERLAYS *planes[2] = {&a.S, &b.S};
    std::vector<float> glcolar(4 * n_node);
    // A cycle of 7 over 4 channels gives neighbouring nodes different starting colours, for
    // example 0.01 at index 8.
    for (size_t i = 0; i < glcolar.size(); ++i) glcolar[i] = 0.01f * static_cast<float>(i % 7);
    std::vector<unsigned char> covered(n_node, 0);

    std::ostringstream in;
    in << c.mode << " " << n_node << " " << c.fill << "\n";
    // Written before the mix, because PLIV_MixOverlays changes glcolar in place.
    for (float v : glcolar) in << num(v) << " ";
    in << "\n2\n";
    for (const Plane *p : {&a, &b}) {
      in << p->S.FullList << " " << num(p->S.GlobalOpacity) << " " << p->S.N_NodeDef << "\n";
      for (int d : p->def) in << d << " ";
      for (float v : p->col) in << num(v) << " ";
      for (float v : p->loc) in << num(v) << " ";
      in << "\n";
    }
    const std::string input = dir.file("mix.txt");
    ASSERT_TRUE(ornu_test::write_file(input, in.str()));

    ASSERT_TRUE(PLIV_MixOverlays(planes, 2, nullptr, 0, glcolar.data(), n_node, covered.data(), c.fill));
    const auto r =
        ornu_test::run_python_file(std::string(ORNU_SOURCE_ROOT) + "/surface/tests/plane_mixing_oracle.py", {input});
    ASSERT_TRUE(r.ok());
    const auto want = ornu_test::parse_numbers(r.out);
    ASSERT_EQ(want.size(), glcolar.size());
    // Stops after five mismatches, so a wholly wrong case does not report all 240 values.
    int bad = 0;
    for (size_t i = 0; i < want.size() && bad < 5; ++i) {
      if (std::fabs(glcolar[i] - want[i]) > 1e-6) {
        ++bad;
        ADD_FAILURE() << "element " << i / 4 << " channel " << i % 4 << ": " << glcolar[i] << " vs " << want[i];
      }
    }
  }
}

TEST(PlaneMixing, OrderOfListAndRefusals) {
  std::mt19937 rng(3);
  const int n_node = 4;
  // With global opacity -1 and no local opacities the later plane replaces the earlier one, so the
  // colours can be compared exactly.
  Plane a(true, -1.0f, 4, n_node, false, rng);
  Plane b(true, -1.0f, 4, n_node, false, rng);
  PLIV_OVERLAYS *planes[2] = {&a.S, &b.S};
  std::vector<float> k(16, 0.0f);
  std::vector<unsigned char> cov(n_node, 0);
  const int order[2] = {1, 0};  // b first, then a on top
  ASSERT_TRUE(PLIV_MixOverlays(planes, 2, order, 2, k.data(), n_node, cov.data(), true));
  for (int j = 0; j < 3; ++j) EXPECT_EQ(k[j], a.col[j]);
  EXPECT_FALSE(PLIV_MixOverlays(nullptr, 2, nullptr, 0, k.data(), n_node, cov.data(), true));
  EXPECT_FALSE(PLIV_MixOverlays(planes, 2, nullptr, 0, nullptr, n_node, cov.data(), true));
  EXPECT_FALSE(PLIV_MixOverlays(planes, 2, nullptr, 0, k.data(), n_node, nullptr, true));
  // Only indices 0 and 1 exist, so the list is refused.
  const int bad[1] = {5};
  EXPECT_FALSE(PLIV_MixOverlays(planes, 2, bad, 1, k.data(), n_node, cov.data(), true));
  // A full plane longer than the surface writes only the surface's nodes;
  // one shorter leaves the rest grey.
  std::vector<float> big(4 * 2, 0.0f);
  std::vector<unsigned char> cov2(2, 0);
  // The buffer holds just two nodes, so writing the plane's third value would run past its end.
  ASSERT_TRUE(PLIV_MixOverlays(planes, 1, nullptr, 0, big.data(), 2, cov2.data(), true));
  a.S.N_NodeDef = 2;
  std::vector<float> wide(4 * n_node, 0.0f);
  std::vector<unsigned char> cov3(n_node, 0);
  ASSERT_TRUE(PLIV_MixOverlays(planes, 1, nullptr, 0, wide.data(), n_node, cov3.data(), true));
  // Node 3 gets the 0.3 grey of the fill, yet its covered flag stays 0.
  EXPECT_FLOAT_EQ(wide[4 * 3], 0.3f);
  EXPECT_EQ(cov3[3], 0);
}
