/*
 * Measures how unevenly the variance of the simulated fields is spread over the nodes, and warns
 * when it goes far beyond chance. Blocks of fields are added to an accumulator as sums of squares,
 * in node order or in row order. velmora_node_sums merges accumulators into one total in node
 * order, velmora_node_spread turns that into statistics, and velmora_report_spread prints them.
 * The sums are fixed-point integers, so the total does not depend on the order in which blocks are
 * added or accumulators merged.
 */
#include "programs/Velmora/velmora_spread.h"

#include <algorithm>
#include <cmath>
#include <string>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "programs/Velmora/velmora_measured_designs.h"
#include "runtime/formatted_text.h"
#include "runtime/messages.h"

namespace {

// Sums are kept in steps of 2^-20. Each block's sum is rounded once, before it is added; from
// there on the integer additions are exact.
constexpr double kScale = 1048576.0;  // 2^20
// One addition is at most 2^32, so a 64-bit sum cannot overflow in fewer than 2^32 additions.
constexpr double kUnitCap = 4096.0;   // 2^32 / 2^20

void add_rounded(uint64_t &to, double s) {
  // The negated test drops NaN along with zero and negative sums; infinity goes on to the cap. A
  // sum of 1.5 is stored as 1572864.
  if (!(s > 0.0)) return;
  to += s >= kUnitCap ? (uint64_t(1) << 32) : uint64_t(s * kScale + 0.5);
}

// Only enlarges: sums already held stay, and new nodes start at 0.
void grow(velmora_node_squares *acc, int n) {
  if (acc->sum.size() < size_t(n)) acc->sum.resize(size_t(n), 0);
}

// The warning's sentences on the measured rows of the run's size
// (velmora_choose_design), with the range of every row.
std::string quoted_rows(const velmora_spread &s) {
  int n_rows = 0;
  const velmora_measured_design *rows = velmora_measured_designs(&n_rows);
  // The bounds start reversed so that the first row replaces both; rates are fractions between 0
  // and 1.
  double lo = 1.0, hi = 0.0;
  for (int k = 0; k < n_rows; k++) lo = std::min(lo, rows[k].rate1), hi = std::max(hi, rows[k].rate1);
  velmora_run_design run;
  run.mesh_nodes = s.mesh_nodes, run.masked = s.masked, run.passes = s.passes;
  run.spread = s.spread, run.corr = s.area_corr;
  const velmora_design_choice c = velmora_choose_design(run);
  const auto row = [](const velmora_measured_design *d) {
    return ORNU_format_text("%s, %d-node mesh, %d passes (spread %.2f, correlation %.2f)", d->what, d->nodes,
                            d->passes, d->spread, d->corr);
  };
  if (c.kind == velmora_design_choice::OWN)
    return ORNU_format_text(
        "The measured design of its size,\n      %s,\n   gave such null maps a largest cluster above its p 0.05 / "
        "alpha 0.05 entry in %.3f of them 1sided and %.3f\n   2sided (0.05 would be right); the measured designs "
        "that warn gave %.3f to %.3f 1sided\n   (bench/velmora/node_variance).",
        row(c.near).c_str(), c.near->rate1, c.near->rate2, lo, hi);
  if (c.kind == velmora_design_choice::BRACKET)
    return ORNU_format_text(
        "The two measured designs of its size whose passes bracket its %d,\n      %s,\n      %s,\n   gave such "
        "null maps a largest cluster above its p 0.05 / alpha 0.05 entry in %.3f and %.3f of them 1sided\n   and in "
        "%.3f and %.3f 2sided (0.05 would be right); the measured designs that warn gave %.3f to %.3f 1sided\n   "
        "(bench/velmora/node_variance).",
        s.passes, row(c.near).c_str(), row(c.other).c_str(), c.near->rate1, c.other->rate1, c.near->rate2,
        c.other->rate2, lo, hi);
  // No measured design fits, so the text gives the reason and only the overall range of rates. In
  // the last branch c.lo and c.hi are pass counts, not the rates lo and hi.
  std::string why;
  if (c.beyond == velmora_design_choice::NOT_PASSES)
    why = "its fields are not white noise smoothed by passes on the surface (volume noise, the -acf mixture)";
  else if (c.beyond == velmora_design_choice::NO_SIZE)
    why = "no design was measured on a mesh of about its node count";
  else if (c.beyond == velmora_design_choice::NO_DESIGN)
    why = ORNU_format_text("no %s design measured on a %d-node mesh has about its spread and correlation",
                           s.masked ? "masked" : "unmasked", c.size_class);
  else
    why = ORNU_format_text("the nearest design on a %d-node mesh, %s,\n      was measured at %d..%d passes",
                           c.size_class, c.near->what, c.lo, c.hi);
  return ORNU_format_text(
      "Its design lies beyond the measured ones (%d-node mesh, %s, %d passes):\n      %s;\n   the measured "
      "designs that warn gave such null maps a largest cluster above its p 0.05 / alpha 0.05 entry\n   in %.3f "
      "to %.3f of them 1sided (0.05 would be right; bench/velmora/node_variance).",
      s.mesh_nodes, s.masked ? "masked" : "no mask", s.passes, why.c_str(), lo, hi);
}

}  // namespace

// Squares the values as they stand, without the division by a standard deviation that
// velmora_add_row_squares makes.
void velmora_add_field_squares(velmora_node_squares *acc, const float *const *fields, int nf, int n) {
  if (acc == nullptr || fields == nullptr || nf < 1 || n < 1) return;
  grow(acc, n);
  // The block is summed in double here and rounded once per node, instead of once per field.
  acc->unit.assign(size_t(n), 0.0);
  double *u = acc->unit.data();
  for (int f = 0; f < nf; f++) {
    const float *x = fields[f];
    for (int i = 0; i < n; i++) u[i] += double(x[i]) * double(x[i]);
  }
  for (int i = 0; i < n; i++) add_rounded(acc->sum[size_t(i)], u[i]);
  acc->fields += nf;
}

namespace {

// Row k's sum of squared lanes, each lane scaled by inv (0 past the fields),
// added to sum[k] for every row in buffer order.
template <int W>
inline __attribute__((always_inline)) void row_squares(const float *data, int n, const double *inv, uint64_t *sum) {
  for (int k = 0; k < n; k++) {
    const float *x = data + size_t(k) * W;
    double s = 0.0;
    for (int f = 0; f < W; f++) {
      // A lane past the fields has inv 0 and adds nothing, provided its value is finite: infinity
      // times 0 is NaN, and add_rounded would then drop the whole row.
      const double q = double(x[f]) * inv[f];
      s += q * q;
    }
    add_rounded(sum[k], s);
  }
}

#if defined(__x86_64__)
// Only this function is built for AVX2, so it may be called only after the processor check in
// velmora_add_row_squares. It adds the 16 squares in another order than row_squares, so the double
// may differ in its last bits; the much coarser step of add_rounded hides that unless the sum lies
// right at a rounding boundary.
__attribute__((target("avx2"))) void row_squares16_avx2(const float *data, int n, const double *inv, uint64_t *sum) {
  const __m256d i0 = _mm256_loadu_pd(inv), i1 = _mm256_loadu_pd(inv + 4);
  const __m256d i2 = _mm256_loadu_pd(inv + 8), i3 = _mm256_loadu_pd(inv + 12);
  for (int k = 0; k < n; k++) {
    const float *x = data + size_t(k) * 16;
    const __m256 x0 = _mm256_loadu_ps(x), x1 = _mm256_loadu_ps(x + 8);
    const __m256d q0 = _mm256_mul_pd(_mm256_cvtps_pd(_mm256_castps256_ps128(x0)), i0);
    const __m256d q1 = _mm256_mul_pd(_mm256_cvtps_pd(_mm256_extractf128_ps(x0, 1)), i1);
    const __m256d q2 = _mm256_mul_pd(_mm256_cvtps_pd(_mm256_castps256_ps128(x1)), i2);
    const __m256d q3 = _mm256_mul_pd(_mm256_cvtps_pd(_mm256_extractf128_ps(x1, 1)), i3);
    const __m256d t = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(q0, q0), _mm256_mul_pd(q1, q1)),
                                    _mm256_add_pd(_mm256_mul_pd(q2, q2), _mm256_mul_pd(q3, q3)));
    // Folds the four partial sums to two; the next line adds those two.
    const __m128d h = _mm_add_pd(_mm256_castpd256_pd128(t), _mm256_extractf128_pd(t, 1));
    add_rounded(sum[k], _mm_cvtsd_f64(_mm_add_sd(h, _mm_unpackhi_pd(h, h))));
  }
}
#endif

}  // namespace

void velmora_add_row_squares(velmora_node_squares *acc, const velmora_rows &r, const double *sd) {
  // The stride limit keeps every lane within inv[16].
  if (acc == nullptr || r.data == nullptr || sd == nullptr || r.nf < 1 || size_t(r.nf) > r.stride || r.stride > 16)
    return;
  const int n = r.n_nodes;
  // The sums are kept in the rows' order (read straight through) and put
  // in node order when the workers' sums are added.
  if (acc->rows.size() < size_t(n)) acc->rows.resize(size_t(n), 0);
  // The pointer is kept, not a copy, so the order must outlive the call to velmora_node_sums. Rows
  // of all blocks share one buffer by row number, so every call on an accumulator must use the
  // same order.
  acc->row_order = r.pos != nullptr && !r.pos->empty() ? r.pos : nullptr;
  // Lanes from nf up to the stride keep 0 here. The first nf entries of sd must not be zero.
  double inv[16] = {};
  for (int f = 0; f < r.nf; f++) inv[f] = 1.0 / sd[f];
  uint64_t *sum = acc->rows.data();
#if defined(__x86_64__)
  // Being static, the processor is asked once, on the first call.
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2 && r.stride == 16) {
    row_squares16_avx2(r.data, n, inv, sum);
    acc->fields += r.nf;
    return;
  }
#endif
  switch (r.stride) {
    case 4: row_squares<4>(r.data, n, inv, sum); break;
    case 8: row_squares<8>(r.data, n, inv, sum); break;
    case 12: row_squares<12>(r.data, n, inv, sum); break;
    case 16: row_squares<16>(r.data, n, inv, sum); break;
    // Returns before the field count is raised, so the divisor still matches the sums.
    default: return;
  }
  acc->fields += r.nf;
}

// Adds to what *to already holds, so the caller sizes and zeroes it once and calls this for each
// accumulator. Entries past its size are ignored.
void velmora_node_sums(const velmora_node_squares &acc, std::vector<uint64_t> *to) {
  for (size_t i = 0; i < acc.sum.size() && i < to->size(); i++) (*to)[i] += acc.sum[i];
  const std::vector<int> *pos = acc.row_order;
  for (size_t i = 0; i < acc.rows.size() && i < to->size(); i++) {
    // The order maps node to row: with {2, 0, 1}, node 0 takes the sum of row 2.
    const size_t k = pos != nullptr && i < pos->size() ? size_t((*pos)[i]) : i;
    if (k < acc.rows.size()) (*to)[i] += acc.rows[k];
  }
}

double velmora_trigamma(double x) {
  if (!(x > 0.0)) return NAN;
  double t = 0.0;
  // The series is accurate only for large x, so trigamma(x) = trigamma(x + 1) + 1/x^2 is applied
  // until x reaches 10. From x = 1 that takes nine steps, and the result is about 1.6449, pi^2/6.
  for (; x < 10.0; x += 1.0) t += 1.0 / (x * x);
  const double z = 1.0 / (x * x);
  // The asymptotic series: 1/x + 1/(2x^2) + 1/(6x^3) - 1/(30x^5) + 1/(42x^7) - 1/(30x^9).
  return t + 1.0 / x + z / 2.0 + (z / x) * (1.0 / 6.0 - z * (1.0 / 30.0 - z * (1.0 / 42.0 - z / 30.0)));
}

velmora_spread velmora_node_spread(const std::vector<uint64_t> &sum, long long fields, const float *areas) {
  velmora_spread s;
  s.fields = fields;
  if (fields < 2) return s;
  std::vector<double> v, la;
  bool with_areas = areas != nullptr;
  for (size_t i = 0; i < sum.size(); i++) {
    // A zero sum has no logarithm, so the node is left out of the count and of every statistic.
    if (sum[i] == 0) continue;
    v.push_back(double(sum[i]) / (kScale * double(fields)));
    if (with_areas) {
      // One area that is not positive and finite turns the correlation off for good; la then falls
      // out of step with v but is not read again.
      with_areas = areas[i] > 0.0f && std::isfinite(areas[i]);
      la.push_back(with_areas ? std::log(double(areas[i])) : 0.0);
    }
  }
  s.nodes = int(v.size());
  if (s.nodes < 2) return s;
  double mean = 0.0, lmean = 0.0, amean = 0.0;
  for (const double x : v) mean += x, lmean += std::log(x);
  mean /= double(s.nodes);
  lmean /= double(s.nodes);
  double ss = 0.0;
  for (const double x : v) ss += (std::log(x) - lmean) * (std::log(x) - lmean);
  s.observed = ss / double(s.nodes - 1);
  if (with_areas) {
    for (const double a : la) amean += a;
    amean /= double(s.nodes);
    double sa = 0.0, sva = 0.0;
    for (size_t k = 0; k < v.size(); k++) {
      sa += (la[k] - amean) * (la[k] - amean);
      sva += (std::log(v[k]) - lmean) * (la[k] - amean);
    }
    // With equal areas or equal variances the denominator would be 0, so the correlation is given
    // as 0.
    s.area_corr = sa > 0.0 && ss > 0.0 ? sva / std::sqrt(sa * ss) : 0.0;
  }
  // The logarithm of a mean of k squared independent normal values has variance trigamma(k/2). For
  // 1000 fields that is about 0.002, the part of the observed variance that chance alone explains.
  s.noise = velmora_trigamma(double(fields) / 2.0);
  // Chance can leave the observed variance below the expected noise, hence the floor at 0 before
  // the root.
  s.spread = std::sqrt(std::max(0.0, s.observed - s.noise));
  // For 101 nodes these are ranks 5 and 95, counted from 0.
  const size_t k5 = size_t(0.05 * double(s.nodes - 1)), k95 = size_t(0.95 * double(s.nodes - 1));
  // nth_element reorders v, so it must come after the correlation, which pairs v[k] with la[k].
  std::nth_element(v.begin(), v.begin() + long(k5), v.end());
  s.low = v[k5] / mean;
  std::nth_element(v.begin(), v.begin() + long(k95), v.end());
  s.high = v[k95] / mean;
  return s;
}

bool velmora_spread_warns(const velmora_spread &s) {
  // The first limit asks for a spread that matters, the second for one that few fields could not
  // produce. With 4 fields the noise is about 0.645, so an observed 0.9 has a spread near 0.5 but
  // stays under the 2.58 needed.
  return s.nodes >= 2 && s.spread >= 0.3 && s.observed >= 4.0 * s.noise;
}

void velmora_report_spread(const velmora_opts *opts, const velmora_spread &s) {
  if (s.nodes < 2) return;
  if (opts->verbosity > 1)
    INFO_message("Node variance of the simulated fields over %d nodes: 5th..95th percentile %.3g..%.3g of its mean; "
                 "spread of its logarithm %.3f beyond the %.3f that %lld fields alone give; correlation with the log "
                 "node area %.2f",
                 s.nodes, s.low, s.high, s.spread, std::sqrt(s.noise), s.fields, s.area_corr);
  // The warning does not depend on verbosity, unlike the message above, and the measured designs
  // are looked up only when it is due.
  if (!velmora_spread_warns(s)) return;
  const std::string quoted = quoted_rows(s);
  WARNING_message(
      "The simulated fields' variance differs across the noise domain far beyond simulation noise: over %d nodes\n"
      "   its 5th..95th percentile is %.3g..%.3g of its mean (spread of its logarithm %.2f, where %lld fields alone\n"
      "   give %.3f; correlation with the log node area %.2f).  Every field is rescaled to one standard deviation\n"
      "   over the whole domain, so the tables hold for maps whose node variance differs as the fields' does, not\n"
      "   for maps of unit variance at every node (t-to-z maps).\n   %s\n   Nodes the kernel hardly smooths cause it "
      "(the thin strips of a mask, the sparse part of a mesh whose nodes crowd\n   elsewhere): use a mask of whole "
      "regions and a mesh of even node spacing.",
      s.nodes, s.low, s.high, s.spread, s.fields, std::sqrt(s.noise), s.area_corr, quoted.c_str());
}
