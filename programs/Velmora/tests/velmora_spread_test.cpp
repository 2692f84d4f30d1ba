// The node-variance measure: trigamma against scipy, and the spread of
// known node sums (the log variances' standard deviation less the noise
// term) and their area correlation against numpy; the measured rows its
// warning quotes for a run's size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "programs/Velmora/velmora_measured_designs.h"
#include "programs/Velmora/velmora_spread.h"
#include "tests/support/oracle.h"

namespace {

using ornu_test::run_python;

TEST(VelmoraSpread, TrigammaAgreesWithScipy) {
  auto r = run_python(R"(
from scipy.special import polygamma
for x in (0.5, 1.0, 2.5, 5.5, 6.0, 50.0, 500.0, 5e4):
    print('%.17g' % polygamma(1, x))
)");
  ASSERT_TRUE(r.ok()) << r.out;
  const double xs[] = {0.5, 1.0, 2.5, 5.5, 6.0, 50.0, 500.0, 5e4};
  size_t pos = 0;
  for (double x : xs) {
    const size_t end = r.out.find('\n', pos);
    const double want = std::stod(r.out.substr(pos, end - pos));
    pos = end + 1;
    EXPECT_NEAR(velmora_trigamma(x), want, 1e-11 * want) << x;
  }
}

TEST(VelmoraSpread, SpreadAndAreaCorrelationOfKnownSums) {
  // Node i's mean square over 400 fields is v[i]; a node of sum 0 is
  // outside the domain.
  const long long fields = 400;
  const std::vector<double> v = {0.5, 1.0, 2.0, 4.0, 0.0, 1.5, 0.25, 3.0};
  const std::vector<float> area = {1.0f, 2.0f, 2.0f, 5.0f, 9.0f, 1.5f, 0.5f, 4.0f};
  std::vector<uint64_t> sum;
  for (double x : v) sum.push_back(uint64_t(std::llround(x * double(fields) * 1048576.0)));
  const velmora_spread s = velmora_node_spread(sum, fields, area.data());
  auto r = run_python(R"(
import numpy as np
from scipy.special import polygamma
v = np.array([0.5, 1.0, 2.0, 4.0, 1.5, 0.25, 3.0]); a = np.array([1, 2, 2, 5, 1.5, 0.5, 4.0])
obs = np.var(np.log(v), ddof=1)
print('%.15g %.15g %.15g' % (obs, np.sqrt(obs - polygamma(1, 200)), np.corrcoef(np.log(v), np.log(a))[0, 1]))
)");
  ASSERT_TRUE(r.ok()) << r.out;
  double obs = 0, spread = 0, corr = 0;
  ASSERT_EQ(std::sscanf(r.out.c_str(), "%lf %lf %lf", &obs, &spread, &corr), 3);
  EXPECT_EQ(s.nodes, 7);
  EXPECT_NEAR(s.observed, obs, 1e-12);
  EXPECT_NEAR(s.spread, spread, 1e-12);
  EXPECT_NEAR(s.area_corr, corr, 1e-12);
  EXPECT_TRUE(velmora_spread_warns(s));
  // The same spread from 10 fields is within their noise: no warning.
  std::vector<uint64_t> few;
  for (double x : {1.0, 1.2, 0.8, 1.1, 0.9}) few.push_back(uint64_t(std::llround(x * 10.0 * 1048576.0)));
  EXPECT_FALSE(velmora_spread_warns(velmora_node_spread(few, 10, nullptr)));
}

}  // namespace

namespace {

// The measured rows the warning chooses from: a run's mesh size, masking,
// passes and measure against the rows of its size class.
TEST(VelmoraMeasuredDesigns, ChoiceByTheRunsOwnSize) {
  int n = 0;
  const velmora_measured_design *rows = velmora_measured_designs(&n);
  ASSERT_GT(n, 0);
  // Every row is its own design's row at its own size, passes and measure,
  // also on a mesh a little larger or smaller than the measured one.
  for (int k = 0; k < n; k++) {
    const velmora_measured_design &d = rows[k];
    for (const double scale : {1.0, 1.3, 0.8}) {
      velmora_run_design r;
      r.mesh_nodes = int(d.nodes * scale), r.masked = d.masked, r.passes = d.passes;
      r.spread = d.spread, r.corr = d.corr;
      const velmora_design_choice c = velmora_choose_design(r);
      ASSERT_EQ(c.kind, velmora_design_choice::OWN) << d.what << " " << d.nodes << " " << d.passes;
      EXPECT_EQ(c.near->nodes, d.nodes);
      EXPECT_EQ(c.near->masked, d.masked);
      EXPECT_STREQ(c.near->what, d.what);
      EXPECT_LE(std::fabs(std::log(double(c.near->passes) / d.passes)), std::log(1.25));
    }
  }
  // A run quotes rows of its own size class only, even where its measure
  // is another size's row.
  for (int k = 0; k < n; k++)
    for (int j = 0; j < n; j++) {
      if (rows[j].nodes == rows[k].nodes) continue;
      velmora_run_design r;
      r.mesh_nodes = rows[j].nodes, r.masked = rows[k].masked, r.passes = rows[k].passes;
      r.spread = rows[k].spread, r.corr = rows[k].corr;
      const velmora_design_choice c = velmora_choose_design(r);
      if (c.near != nullptr) {
        EXPECT_EQ(c.near->nodes, rows[j].nodes) << rows[k].what << " " << rows[k].nodes;
      }
      if (c.other != nullptr) {
        EXPECT_EQ(c.other->nodes, rows[j].nodes);
      }
    }
  // Passes between two rows of one design, with the measure between
  // theirs: both rows, the nearer (on a log scale) first.
  const velmora_measured_design *a = nullptr, *b = nullptr;
  for (int k = 0; k < n && a == nullptr; k++)
    for (int j = 0; j < n; j++)
      if (rows[j].nodes == rows[k].nodes && rows[j].masked == rows[k].masked &&
          std::string(rows[j].what) == rows[k].what && rows[j].passes >= 3 * rows[k].passes) {
        bool between = false;
        for (int q = 0; q < n; q++)
          between = between || (std::string(rows[q].what) == rows[k].what && rows[q].nodes == rows[k].nodes &&
                                rows[q].passes > rows[k].passes && rows[q].passes < rows[j].passes);
        if (!between) {
          a = &rows[k], b = &rows[j];
          break;
        }
      }
  ASSERT_NE(a, nullptr);
  velmora_run_design r;
  r.mesh_nodes = a->nodes, r.masked = a->masked;
  r.passes = int(std::lround(std::pow(double(a->passes), 0.6) * std::pow(double(b->passes), 0.4)));
  r.spread = 0.6 * a->spread + 0.4 * b->spread, r.corr = 0.6 * a->corr + 0.4 * b->corr;
  velmora_design_choice c = velmora_choose_design(r);
  ASSERT_EQ(c.kind, velmora_design_choice::BRACKET);
  EXPECT_EQ(c.near, a);  // 0.4 of the way on a log scale from a's passes to b's
  EXPECT_EQ(c.other, b);

  // Beyond the rows: no size class (a factor 2 and more from every measured
  // mesh), fields not made by passes, a measure far from every design of
  // the run's masking (a masked run with an unmasked design's measure),
  // passes far outside the nearest design's.
  const velmora_measured_design *unmasked = nullptr;
  for (int k = 0; k < n; k++)
    if (!rows[k].masked) unmasked = &rows[k];
  ASSERT_NE(unmasked, nullptr);
  struct beyond_case {
    int mesh_nodes;
    bool masked;
    int passes;
    double spread, corr;
    velmora_design_choice::beyond_t why;
  };
  int smallest = rows[0].nodes, largest = rows[0].nodes;
  const velmora_measured_design *most = a;  // a's design at its most passes
  for (int k = 0; k < n; k++) {
    smallest = std::min(smallest, rows[k].nodes), largest = std::max(largest, rows[k].nodes);
    if (rows[k].nodes == a->nodes && rows[k].masked == a->masked && std::string(rows[k].what) == a->what &&
        rows[k].passes > most->passes)
      most = &rows[k];
  }
  const beyond_case cases[] = {
      {smallest / 2 - 1, true, a->passes, a->spread, a->corr, velmora_design_choice::NO_SIZE},
      {largest * 2 + 1, true, a->passes, a->spread, a->corr, velmora_design_choice::NO_SIZE},
      {a->nodes, a->masked, 0, a->spread, a->corr, velmora_design_choice::NOT_PASSES},
      {unmasked->nodes, true, unmasked->passes, 3.0, 0.95, velmora_design_choice::NO_DESIGN},
      {a->nodes, a->masked, most->passes * 10, most->spread, most->corr, velmora_design_choice::PASSES},
  };
  for (const beyond_case &t : cases) {
    velmora_run_design q;
    q.mesh_nodes = t.mesh_nodes, q.masked = t.masked, q.passes = t.passes, q.spread = t.spread, q.corr = t.corr;
    c = velmora_choose_design(q);
    EXPECT_EQ(c.kind, velmora_design_choice::BEYOND) << t.mesh_nodes << " " << t.passes;
    EXPECT_EQ(c.beyond, t.why) << t.mesh_nodes << " " << t.passes;
  }
  // A masked run never quotes a design without a mask, however near its
  // measure: it quotes one of its own masking or none.
  velmora_run_design m;
  m.mesh_nodes = unmasked->nodes, m.masked = true, m.passes = unmasked->passes;
  m.spread = unmasked->spread, m.corr = unmasked->corr;
  c = velmora_choose_design(m);
  if (c.near != nullptr) {
    EXPECT_TRUE(c.near->masked);
  }
}

}  // namespace
