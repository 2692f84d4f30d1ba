/*
 * Matches a run to a table of measured designs so that a warning can quote their rates. The choice
 * narrows in steps: the mesh size class first, then the designs of the same masking, compared by
 * spread and correlation, and last the rows of the winning design that fit the run's passes. A
 * design has no record of its own: it is the set of rows that agree in nodes, masking and text,
 * gathered by scanning the table. The pointers in a result lead into that constant table.
 */
#include "programs/Velmora/velmora_measured_designs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace {

// These texts are also part of a design's identity, since same_design compares them: a row with a
// different wording would count as a separate design.
constexpr const char *kStrips = "an even sphere with a mask of 24 thin strips";
constexpr const char *kCrowded = "a sphere whose nodes crowd at one pole, no mask";
constexpr const char *kCrowdedStrips = "a sphere whose nodes crowd at one pole with a mask of 24 thin strips";
constexpr const char *kEllipsoid = "an ellipsoid with a mask of 24 strips 1.5 mm wide";
constexpr const char *kJittered = "a sphere of jittered nodes, no mask";

// The designs that warn, as bench/velmora/node_variance/run.sh measured them
// (parts designs and sizes; seeds 20270101-20270103; a rate's standard
// error, the maps' part and the table's, median 0.015, at most 0.076): mesh
// nodes, masked, passes (an adaptive -blur 8 run: the middle of its blocks'
// passes), spread, correlation, 1sided rate, 2sided rate.
const velmora_measured_design kRows[] = {
    {642, true, 10, 0.789, 0.79, 0.030, 0.025, kCrowdedStrips},
    {642, true, 30, 0.948, 0.78, 0.025, 0.019, kCrowdedStrips},
    {642, true, 100, 1.071, 0.76, 0.022, 0.016, kCrowdedStrips},
    {642, true, 300, 1.097, 0.74, 0.015, 0.015, kCrowdedStrips},
    {642, true, 449, 1.043, 0.76, 0.022, 0.019, kCrowdedStrips},
    {642, false, 10, 1.604, 0.90, 0.002, 0.000, kCrowded},
    {642, false, 30, 2.009, 0.88, 0.018, 0.001, kCrowded},
    {642, false, 100, 2.320, 0.83, 0.077, 0.015, kCrowded},
    {642, false, 3000, 2.389, 0.70, 0.071, 0.051, kCrowded},
    {642, true, 30, 0.479, 0.70, 0.089, 0.088, kEllipsoid},
    {642, true, 100, 0.665, 0.65, 0.205, 0.143, kEllipsoid},
    {642, true, 100, 0.317, 0.37, 0.097, 0.076, kStrips},
    {642, true, 110, 0.317, 0.37, 0.114, 0.084, kStrips},
    {642, true, 300, 0.564, 0.34, 0.261, 0.317, kStrips},
    {642, false, 30, 0.402, 0.70, 0.091, 0.081, kJittered},
    {642, false, 100, 0.453, 0.64, 0.102, 0.114, kJittered},
    {2562, true, 10, 0.784, 0.42, 0.028, 0.021, kCrowdedStrips},
    {2562, true, 11, 0.787, 0.42, 0.030, 0.024, kCrowdedStrips},
    {2562, true, 30, 0.963, 0.37, 0.084, 0.078, kCrowdedStrips},
    {2562, true, 100, 1.115, 0.30, 0.308, 0.521, kCrowdedStrips},
    {2562, true, 300, 1.202, 0.24, 0.551, 0.557, kCrowdedStrips},
    {2562, false, 10, 1.059, 0.72, 0.001, 0.000, kCrowded},
    {2562, false, 30, 1.087, 0.68, 0.021, 0.000, kCrowded},
    {2562, false, 100, 1.024, 0.64, 0.045, 0.002, kCrowded},
    {2562, false, 246, 0.905, 0.59, 0.058, 0.022, kCrowded},
    {2562, true, 5, 0.709, 0.08, 0.539, 0.534, kEllipsoid},
    {2562, true, 30, 1.134, -0.05, 0.590, 0.748, kEllipsoid},
    {2562, true, 100, 1.376, -0.10, 0.627, 0.634, kEllipsoid},
    {2562, true, 3, 0.408, 0.01, 0.184, 0.211, kStrips},
    {2562, true, 5, 0.502, -0.05, 0.336, 0.316, kStrips},
    {2562, true, 30, 0.872, -0.15, 0.675, 0.809, kStrips},
    {2562, true, 100, 1.123, -0.15, 0.767, 0.777, kStrips},
    {2562, true, 300, 1.336, -0.12, 0.679, 0.714, kStrips},
    {10242, true, 3, 0.569, -0.00, 0.234, 0.333, kCrowdedStrips},
    {10242, true, 10, 0.792, -0.01, 0.496, 0.598, kCrowdedStrips},
    {10242, true, 30, 0.995, -0.01, 0.651, 0.741, kCrowdedStrips},
    {10242, true, 100, 1.195, -0.01, 0.700, 0.755, kCrowdedStrips},
    {10242, true, 300, 1.342, -0.01, 0.689, 0.688, kCrowdedStrips},
    {10242, true, 5, 0.665, -0.15, 0.612, 0.699, kEllipsoid},
    {10242, true, 30, 1.063, -0.16, 0.833, 0.883, kEllipsoid},
    {10242, true, 100, 1.317, -0.17, 0.690, 0.902, kEllipsoid},
    {10242, true, 4, 0.466, 0.09, 0.208, 0.285, kStrips},
    {10242, true, 5, 0.489, 0.08, 0.243, 0.318, kStrips},
    {10242, true, 30, 0.700, 0.05, 0.560, 0.750, kStrips},
    {10242, true, 100, 0.844, 0.04, 0.746, 0.940, kStrips},
    {10242, true, 300, 0.964, 0.04, 0.896, 0.975, kStrips},
    {40962, true, 10, 0.643, -0.18, 0.164, 0.186, kCrowdedStrips},
    {40962, true, 11, 0.656, -0.18, 0.186, 0.211, kCrowdedStrips},
    {40962, true, 30, 0.801, -0.18, 0.384, 0.519, kCrowdedStrips},
    {40962, true, 100, 0.981, -0.19, 0.780, 0.887, kCrowdedStrips},
    {40962, true, 300, 1.146, -0.19, 0.935, 0.946, kCrowdedStrips},
    {40962, true, 5, 0.305, -0.16, 0.308, 0.295, kEllipsoid},
    {40962, true, 30, 0.470, -0.25, 0.317, 0.314, kEllipsoid},
    {40962, true, 100, 0.578, -0.34, 0.277, 0.268, kEllipsoid},
    {40962, true, 5, 0.409, 0.09, 0.251, 0.281, kStrips},
    {40962, true, 12, 0.464, 0.09, 0.249, 0.364, kStrips},
    {40962, true, 30, 0.512, 0.08, 0.357, 0.491, kStrips},
    {40962, true, 100, 0.582, 0.07, 0.582, 0.754, kStrips},
    {40962, true, 300, 0.641, 0.04, 0.788, 0.920, kStrips},
    {163842, true, 10, 0.499, -0.24, 0.061, 0.065, kCrowdedStrips},
    {163842, true, 30, 0.577, -0.24, 0.124, 0.119, kCrowdedStrips},
    {163842, true, 44, 0.606, -0.24, 0.168, 0.169, kCrowdedStrips},
    {163842, true, 100, 0.669, -0.23, 0.296, 0.354, kCrowdedStrips},
    {163842, true, 300, 0.756, -0.23, 0.587, 0.714, kCrowdedStrips},
    {163842, true, 30, 0.328, -0.13, 0.308, 0.302, kEllipsoid},
    {163842, true, 100, 0.428, -0.20, 0.311, 0.329, kEllipsoid},
    {163842, true, 5, 0.339, 0.07, 0.175, 0.209, kStrips},
    {163842, true, 30, 0.449, 0.08, 0.320, 0.375, kStrips},
    {163842, true, 48, 0.462, 0.08, 0.344, 0.500, kStrips},
    {163842, true, 100, 0.478, 0.08, 0.434, 0.577, kStrips},
    {163842, true, 300, 0.502, 0.08, 0.599, 0.755, kStrips},
};

constexpr double kNear = 0.3;         // largest distance in (spread, correlation) to a design
// A row of 100 passes thus serves runs of 80 to 125 passes.
constexpr double kSamePasses = 1.25;  // passes within this factor are the row's own

// Symmetric in its arguments, so half and double are equally far; both must be above 0, which
// velmora_choose_design checks for the run's values first.
double log_ratio(double a, double b) { return std::fabs(std::log(a / b)); }

bool same_design(const velmora_measured_design &a, const velmora_measured_design &b) {
  return a.nodes == b.nodes && a.masked == b.masked && std::strcmp(a.what, b.what) == 0;
}

// A design's rows about the run's passes: the one at them (within
// kSamePasses), the nearest below and above, and the measured range.
struct design_rows {
  const velmora_measured_design *own = nullptr, *below = nullptr, *above = nullptr;
  int lo = 0, hi = 0;
};

// Scans the whole table, so a design's rows need not be adjacent or sorted. The row passed in only
// names the design; any of its rows gives the same result.
design_rows rows_of(const velmora_measured_design &design, int passes) {
  design_rows g;
  g.lo = g.hi = design.passes;
  for (const velmora_measured_design &d : kRows) {
    if (!same_design(d, design)) continue;
    g.lo = std::min(g.lo, d.passes), g.hi = std::max(g.hi, d.passes);
    // Neighbouring rows can both lie within the factor, as 10 and 11 passes do, so the closer one
    // wins; on a tie the earlier row stays.
    if (log_ratio(d.passes, passes) <= std::log(kSamePasses) &&
        (g.own == nullptr || log_ratio(d.passes, passes) < log_ratio(g.own->passes, passes)))
      g.own = &d;
    // A row at exactly the run's passes is neither below nor above; it can only be own.
    if (d.passes < passes && (g.below == nullptr || d.passes > g.below->passes)) g.below = &d;
    if (d.passes > passes && (g.above == nullptr || d.passes < g.above->passes)) g.above = &d;
  }
  return g;
}

// How far the run's measure is from a design's: from its row at the run's
// passes, from its bracketing rows' measure interpolated in log passes, or
// from its row of the nearest passes.
double distance(const design_rows &g, const velmora_run_design &r) {
  const auto d = [&r](double spread, double corr) { return std::hypot(spread - r.spread, corr - r.corr); };
  if (g.own != nullptr) return d(g.own->spread, g.own->corr);
  if (g.below != nullptr && g.above != nullptr) {
    // Position between the two rows in log passes. For the 2562-node strips at 55 passes, between
    // 30 and 100, t = ln(55/30) / ln(100/30) = 0.503, so the spread to compare is 0.872 + 0.503 *
    // 0.251 = 0.998. The casts keep the ratios from being integer divisions.
    const double t = std::log(double(r.passes) / g.below->passes) / std::log(double(g.above->passes) / g.below->passes);
    return d(g.below->spread + t * (g.above->spread - g.below->spread),
             g.below->corr + t * (g.above->corr - g.below->corr));
  }
  // One of the two is set: the design has at least one row, and a row that is not own has passes
  // below or above the run's.
  const velmora_measured_design *end = g.below != nullptr ? g.below : g.above;
  return d(end->spread, end->corr);
}

}  // namespace

const velmora_measured_design *velmora_measured_designs(int *n_rows) {
  if (n_rows != nullptr) *n_rows = int(std::size(kRows));
  return kRows;
}

velmora_design_choice velmora_choose_design(const velmora_run_design &r) {
  velmora_design_choice c;
  // Tested before anything else, because the logarithms of the pass ratios need passes of at least
  // 1.
  if (r.passes < 1) {
    c.beyond = velmora_design_choice::NOT_PASSES;
    return c;
  }
  // The defaults already say BEYOND with NO_SIZE.
  if (r.mesh_nodes < 1) return c;
  for (const velmora_measured_design &d : kRows)
    if (c.size_class == 0 || log_ratio(d.nodes, r.mesh_nodes) < log_ratio(c.size_class, r.mesh_nodes))
      c.size_class = d.nodes;
  // A mesh of 5000 nodes is 1.95 times 2562 and takes that class; one of 300 is 2.14 times smaller
  // than 642 and gets none. The classes lie just under a factor 4 apart, so a mesh between the
  // smallest and the largest finds one.
  if (log_ratio(c.size_class, r.mesh_nodes) > std::log(2.0)) {
    c.size_class = 0;
    return c;
  }
  const velmora_measured_design *best = nullptr;
  design_rows chosen;
  double best_distance = 0.0;
  for (const velmora_measured_design &d : kRows) {
    if (d.nodes != c.size_class || d.masked != r.masked) continue;
    // Saves work only: another row of the best design would give the same distance and could not
    // replace it.
    if (best != nullptr && same_design(d, *best)) continue;
    const design_rows g = rows_of(d, r.passes);
    const double dist = distance(g, r);
    // best is the first row met of the winning design, while chosen holds the rows picked for the
    // run's passes.
    if (best == nullptr || dist < best_distance) best = &d, chosen = g, best_distance = dist;
  }
  if (best == nullptr || best_distance > kNear) {
    c.beyond = velmora_design_choice::NO_DESIGN;
    return c;
  }
  c.lo = chosen.lo, c.hi = chosen.hi;
  // Own is tried before the bracket, and also serves runs slightly outside the measured range: 360
  // passes still quote a row of 300.
  if (chosen.own != nullptr) {
    c.kind = velmora_design_choice::OWN;
    c.near = chosen.own;
  } else if (chosen.below != nullptr && chosen.above != nullptr) {
    // Nearness is again by ratio: 55 passes are nearer to 100 (factor 1.82) than to 30 (factor
    // 1.83), although 30 is closer by difference. A tie goes to the lower row.
    const bool below_nearer = log_ratio(chosen.below->passes, r.passes) <= log_ratio(chosen.above->passes, r.passes);
    c.kind = velmora_design_choice::BRACKET;
    c.near = below_nearer ? chosen.below : chosen.above;
    c.other = below_nearer ? chosen.above : chosen.below;
  } else {
    c.beyond = velmora_design_choice::PASSES;
    // This row names the design and need not be the one closest in passes: for the 2562-node
    // strips at 1000 passes it is the row of 3 passes, while lo and hi give the measured range, 3
    // to 300.
    c.near = best;
  }
  return c;
}
