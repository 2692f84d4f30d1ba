/*
 * Finds a weighted sum of smoothed white-noise fields whose autocorrelation follows a requested
 * curve, and draws noise from it. calibrate_acf_mixture plans distance bins, picks a pass count
 * per component, tabulates each component's autocorrelation, fits the weights and measures a few
 * generated fields as a check. These steps share the global g_tables, so one calibration can run
 * at a time. The acf_mixture it returns is what acf_mixture_fields uses to make fields. The
 * velmora_ functions at the end turn run options into calibration inputs and report the outcome.
 */
#include "programs/Velmora/velmora_acf.h"

#include "programs/Velmora/velmora_log.h"

#include "programs/Velmora/velmora_fields.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "dataset/editing/clusters.h"
#include "numeric/acf_model.h"
#include "numeric/powell.h"
#include "numeric/ziggurat.h"
#include "runtime/messages.h"

namespace {

const uint64_t kStreamMul = 0xD1B54A32D192ED03ULL;
// The three masks differ, so probe, basis and verification fields start from different states
// although they come from one run seed.
const uint64_t kProbeSeedMask = 0x9E3779B9ULL;
const uint64_t kBasisSeedMask = 0x5BF03635ULL;
const uint64_t kVerifySeedMask = 0x2545F491ULL;
// Sizes the stack array in acf_mixture_cost; plan_calibration refuses anything larger.
const int kMaxBasis = 64;
// Ends the probe loop when the field does not get smooth enough; components left at 0 passes are
// filled in by acf_complete_ladder.
const int kMaxProbePasses = 20000;

// The tables the weight objective reads, alive during one calibration.
struct calibration_tables {
  int nb = 0;
  int n_basis = 0;
  std::vector<double> target;              // nb
  std::vector<std::vector<double>> table;  // n_basis x nb
  std::vector<char> usable;                // nb
};
// Global because the optimiser calls acf_mixture_cost with just a count and the parameters, which
// leaves no way to pass the tables in.
calibration_tables g_tables;

// Empties the tables on every return path of the calibration. With n_basis back at 0,
// acf_mixture_cost answers 1e30 instead of reading them.
struct tables_guard {
  ~tables_guard() { g_tables = calibration_tables(); }
};

// Bin sums / counts, -1 for empty bins.
std::vector<double> bin_means(const std::vector<double> &sums, const std::vector<int> &counts) {
  // Readers of these means take a value below -0.5 as an empty bin, so the marker must stay well
  // under that limit.
  std::vector<double> t(sums.size(), -1.0);
  for (size_t i = 0; i < sums.size(); i++)
    if (counts[i] > 0) t[i] = sums[i] / counts[i];
  return t;
}

// Bins are centred on multiples of w starting at 0, so R = 20 and w = 1 give 21 bins. An unusable
// width gives 0, which callers refuse because they need at least 5.
int bin_count(float R, float w) {
  if (w <= 0.0f || w >= R) return 0;
  return int(std::floor(R / w)) + 1;
}

// Owns the offsets record for one scope. Copying is deleted because two owners would free it
// twice; p can be null, so callers test it before use.
struct offsets_record {
  PLIV_LAYERED_OFFSETS *p;
  explicit offsets_record(int n) : p(PLIV_Initialize_getoffsets(n)) {}
  ~offsets_record() { PLIV_Free_getoffsets(p); }
  offsets_record(const offsets_record &) = delete;
  offsets_record &operator=(const offsets_record &) = delete;
};

}  // namespace

// Numbers the draws so that each pair of draw m and component k has its own state: with 8
// components, m = 2 and k = 3 give 16 + 3 + 1 = 20.
uint64_t acf_basis_state(uint64_t seed, int n_basis, int m, int k) {
  const int64_t j = int64_t(n_basis) * m + k + 1;
  return velmora_mix_state((uint64_t(j) * kStreamMul) ^ seed ^ kBasisSeedMask);
}

// Depends on the component and simulation alone, so a simulation gets the same noise in whatever
// block it is made. Component 0 uses sums from 1 and component 1 from 1000004, which keeps their
// streams apart while sim is below 1000003.
uint64_t acf_component_state(uint64_t seed, int component, int sim) {
  // The index sum wraps as a 32-bit value (defined in unsigned arithmetic)
  // and is sign-extended, as a signed 32-bit sum would be where it fits.
  const uint32_t sum = uint32_t(component) * 1000003u + uint32_t(sim) + 1u;
  const int64_t widened = int32_t(sum);
  return velmora_mix_state(seed ^ (uint64_t(widened) * kStreamMul));
}

// A Gaussian of weight a and an exponential of weight 1 - a, so the value at r = 0 is 1. b and c
// are divisors and must not be zero.
double acf_model_value(double a, double b, double c, double r) {
  return a * std::exp(-0.5 * r * r / (b * b)) + (1.0 - a) * std::exp(-r / c);
}

// Walks outward in steps of a twentieth of L until the curve is at or below 0.5, then interpolates
// linearly between the last two samples. With 0.52 before and 0.48 after the step, the answer lies
// half a step back. Returns -1 for a bad L, a non-finite curve or no crossing within 500 L.
double acf_half_radius(double a, double b, double c, double L) {
  if (!(L > 0.0)) return -1.0;
  const double d = 0.05 * L;
  double f = 1.0;
  for (long k = 1;; k++) {
    const double r = double(k) * d;
    // Written as a negation so that an infinite L, which makes both sides infinite, also ends the
    // loop.
    if (!(r < 500.0 * L)) return -1.0;
    const double g = acf_model_value(a, b, c, r);
    if (g <= 0.5) {
      const double h = g < f ? r - d + (f - 0.5) * d / (f - g) : r;
      return h > 0.0 ? h : -1.0;
    }
    if (!std::isfinite(g)) return -1.0;
    f = g;
  }
}

// Spaces the kernel widths geometrically from K, half the Gaussian part's width, to top, taken
// from the exponential part. Dividing by the root of 2 turns a width of the autocorrelation into
// one of the smoothing kernel. For b = c = 4, K is 3.33 and top is U = 5.88; for b = 8 and c = 4,
// U is below 1.5 K = 9.99, so top is 4 K = 26.6. n_basis must be at least 2, or the exponent
// divides by zero.
void acf_ladder_scales(double b, double c, int n_basis, double *scale) {
  const double K = 2.355 * b * 0.5 / std::sqrt(2.0);
  const double U = 2.0 * c * std::log(2.0) * 1.5 / std::sqrt(2.0);
  const double top = U > 1.5 * K ? U : 4.0 * K;
  for (int k = 0; k < n_basis; k++) scale[k] = K * std::pow(top / K, double(k) / double(n_basis - 1));
}

// Fills unset entries by doubling the one before, then forces the counts to rise strictly so that
// no two components get equal smoothing. {3, 0, 0, 5} becomes {3, 6, 12, 5} and then {3, 6, 12,
// 13}, with 34 returned as the total.
int acf_complete_ladder(int *passes, int n_basis) {
  for (int k = 0; k < n_basis; k++)
    if (passes[k] <= 0) passes[k] = k == 0 ? 2 : std::max(passes[k - 1], 1) * 2;
  int total = 0;
  for (int k = 0; k < n_basis; k++) {
    passes[k] = std::max(passes[k], 1);
    if (k > 0) passes[k] = std::max(passes[k], passes[k - 1] + 1);
    total += passes[k];
  }
  return total;
}

// Adds one field's correlation estimate per bin to sums and one to counts, so bin_means later
// averages over fields, not over node pairs. Nothing is added on failure, because both arrays are
// written after the last check.
bool accumulate_acf(const PLIV_SurfaceObject *SO, const float *field, const unsigned char *mask, int nb, double *sums,
                    int *counts, float radius, float w, PLIV_LAYERED_OFFSETS *OffS, int stride) {
  if (SO == nullptr || field == nullptr || sums == nullptr || counts == nullptr || OffS == nullptr || nb < 1 ||
      !(w > 0.0f))
    return false;
  const int n = SO->N_Node;
  stride = std::max(stride, 1);
  double s = 0.0, ss = 0.0;
  int m = 0;
  for (int i = 0; i < n; i++)
    if (mask == nullptr || mask[i]) s += field[i], ss += double(field[i]) * field[i], m++;
  // Needs nine nodes in the mask and a nonzero field; the negated comparison also turns away NaN.
  if (m < 9 || !(ss > 0.0)) return false;
  const double mean = s / m;
  double dev = 0.0;
  for (int i = 0; i < n; i++)
    if (mask == nullptr || mask[i]) dev += (field[i] - mean) * (field[i] - mean);
  const double v = dev / (m - 1);
  if (!(v > 0.0)) return false;

  std::vector<double> bsum(size_t(nb), 0.0);
  std::vector<int> bcount(size_t(nb), 0);
  // The stride thins out the centre nodes p, while their partners q are still all nodes in reach.
  for (int p = 0; p < n; p += stride) {
    if (mask != nullptr && !mask[p]) continue;
    const bool ok = PLIV_getoffsets2(p, SO, radius, OffS, nullptr, 0);
    if (ok) {
      const double vp = field[p] - mean;
      // Skips layer 0; the value at distance zero is set directly at the end.
      for (int L = 1; L < OffS->N_layers; L++) {
        const PLIV_OFFSET_LAYER &lay = OffS->layers[L];
        for (int k = 0; k < lay.N_Nodes; k++) {
          const int q = lay.Nodes[k];
          if (mask != nullptr && !mask[q]) continue;
          const float d = OffS->OffVect[q];
          // A layer can reach past the radius, so each node's own distance is checked.
          if (!(d <= radius)) continue;
          // Rounds to the nearest bin centre: with w = 2, a distance of 2.9 goes to bin 1 and 3.1
          // to bin 2.
          const int bin = int(d / w + 0.5f);
          if (bin > 0 && bin < nb) {
            bsum[size_t(bin)] += (field[q] - mean) * vp;
            bcount[size_t(bin)]++;
          }
        }
      }
    }
    // The record is reused for the next centre and the next field, so it is reset even when the
    // walk failed.
    PLIV_Recycle_getoffsets(OffS);
    if (!ok) return false;
  }
  for (int i = 1; i < nb; i++) {
    // A bin with fewer than six pairs gives no estimate for this field; if no other field fills
    // it, bin_means marks it empty.
    if (bcount[size_t(i)] < 6) continue;
    sums[i] += bsum[size_t(i)] / ((bcount[size_t(i)] - 1) * v);
    counts[i] += 1;
  }
  // A field correlates perfectly with itself, so bin 0 averages to exactly 1.
  sums[0] += 1.0;
  counts[0] += 1;
  return true;
}

// Hands the curve to the cluster fitter as points whose first index is the bin and whose spacing
// is w. The index is stored as a short, hence the limit on nb. Empty bins are left out, and a
// negative a in the result means there is no fit.
float_quad fit_acf_curve(const double *values, int nb, float w) {
  const float_quad fail = {-1.0f, -1.0f, -1.0f, -1.0f};
  if (!(w > 0.0f) || values == nullptr || nb > 32767) return fail;
  KDX_CLUSTER *cl = KDX_new_cluster();
  if (cl == nullptr) return fail;
  for (int i = 0; i < nb; i++)
    if (values[i] >= -0.5) KDX_add_point(cl, short(i), 0, 0, float(values[i]));
  float_quad r = fail;
  // A curve the model cannot fit is an answer here, not an error of the
  // run: the fitting routine's own error lines are kept back and the caller
  // says what it does without the fit (every "** ERROR:" of Velmora ends the
  // run with status 1).
  set_message_capture(1);
  if (cl->num_pt >= 5) r = ACF_cluster_to_modelE(cl, w, 1.0f, 1.0f);
  set_message_capture(0);
  KDX_free_cluster(cl);
  return r;
}

// Measures one field with each masked-in node as a centre. A radius or width that is not positive
// falls back to 20 average edges and one average edge. The output pointers may be null, and none
// is written unless the fit succeeds.
bool measure_field_acf(const PLIV_SurfaceObject *SO, const float *field, const unsigned char *mask, double *a,
                       double *b, double *c, float radius, float width, double *fwhm) {
  if (SO == nullptr || SO->EL == nullptr || field == nullptr) return false;
  const float L = SO->EL->AvgLe;
  const float w = width > 0.0f ? width : L;
  const float R = radius > 0.0f ? radius : 20.0f * L;
  const int nb = bin_count(R, w);
  if (nb < 5) return false;
  std::vector<double> sums(size_t(nb), 0.0);
  std::vector<int> counts(size_t(nb), 0);
  offsets_record off(SO->N_Node);
  if (off.p == nullptr) return false;
  if (!accumulate_acf(SO, field, mask, nb, sums.data(), counts.data(), R, w, off.p, 1)) return false;
  const std::vector<double> t = bin_means(sums, counts);
  const float_quad q = fit_acf_curve(t.data(), nb, w);
  if (q.a < 0.0f) return false;
  if (a != nullptr) *a = q.a;
  if (b != nullptr) *b = q.b;
  if (c != nullptr) *c = q.c;
  if (fwhm != nullptr) *fwhm = q.d;
  return true;
}

// Squaring keeps the weights from going negative and the division makes them sum to 1, so the
// optimiser can move p freely. {1, 1, 2} gives 1/6, 1/6 and 4/6; all zeros give equal weights
// instead of 0/0.
void weights_from_params(const double *p, double *w, int n) {
  double s = 0.0;
  for (int k = 0; k < n; k++) s += p[k] * p[k];
  for (int k = 0; k < n; k++) w[k] = s == 0.0 ? 1.0 / n : p[k] * p[k] / s;
}

// Squared distance between the weighted component curves and the target over the usable bins. A
// count that does not match the tables gets a huge cost, which keeps the table lookups in range.
double acf_mixture_cost(int n, double *p) {
  if (n > kMaxBasis || n < 1 || n != g_tables.n_basis) return 1e30;
  double w[kMaxBasis];
  weights_from_params(p, w, n);
  double cost = 0.0;
  for (int i = 0; i < g_tables.nb; i++) {
    if (!g_tables.usable[size_t(i)]) continue;
    double pred = 0.0;
    for (int k = 0; k < n; k++) pred += w[k] * g_tables.table[size_t(k)][size_t(i)];
    const double e = pred - g_tables.target[size_t(i)];
    cost += e * e;
  }
  return cost;
}

// Also takes a mixture whose arrays were only partly allocated, since free accepts null.
void free_acf_mixture(acf_mixture *mix) {
  if (mix == nullptr) return;
  free(mix->basis_passes);
  free(mix->basis_weights);
  free(mix);
}

// Uses the batch routine when there is one and more than one field. The single route stops at the
// first failure, leaving the earlier fields already smoothed.
bool acf_smooth_fields(const acf_smoother *sm, int passes, float *const *fields, int nf) {
  if (sm->smooth_many != nullptr && nf > 1) return sm->smooth_many(sm->data, passes, fields, nf);
  for (int f = 0; f < nf; f++)
    if (!sm->smooth(sm->data, passes, fields[f])) return false;
  return true;
}

bool acf_mixture_field(const PLIV_SurfaceObject *SO, const acf_smoother *sm, const acf_mixture *mix, float *out,
                       const unsigned char *mask, uint64_t seed, int sim, float *work) {
  return acf_mixture_fields(SO, sm, mix, &out, 1, mask, seed, sim, work);
}

bool acf_mixture_fields(const PLIV_SurfaceObject *SO, const acf_smoother *sm, const acf_mixture *mix,
                        float *const *outs, int nf, const unsigned char *mask, uint64_t seed, int sim0, float *work) {
  static const char FuncName[] = "acf_mixture_field";
  if (SO == nullptr || sm == nullptr || sm->smooth == nullptr || mix == nullptr || outs == nullptr || work == nullptr ||
      SO->N_Node < 1 || nf < 1) {
    velmora_block_error("%s: missing input", FuncName);
    return false;
  }
  for (int f = 0; f < nf; f++)
    if (outs[f] == nullptr) {
      velmora_block_error("%s: missing input", FuncName);
      return false;
    }
  const int n = SO->N_Node;
  std::vector<float *> comp(static_cast<size_t>(nf));
  std::vector<uint64_t> states(static_cast<size_t>(nf));
  for (int f = 0; f < nf; f++) {
    std::fill(outs[f], outs[f] + n, 0.0f);
    comp[size_t(f)] = work + size_t(f) * size_t(n);
  }
  for (int i = 0; i < mix->n_basis; i++) {
    const double wt = mix->basis_weights[i];
    // Skipping a component does not disturb the others, because each stream is keyed by the
    // component's index.
    if (!(wt > 0.0)) continue;
    // The fields' streams drawn side by side, each as velmora_draw_noise draws it.
    for (int f = 0; f < nf; f++) states[size_t(f)] = acf_component_state(seed, i, sim0 + f);
    velmora_draw_noise_many(comp.data(), nf, n, mask, states.data());
    if (!acf_smooth_fields(sm, mix->basis_passes[i], comp.data(), nf)) {
      velmora_block_error("%s: smoothing of component %d failed (simulation %d)", FuncName, i, sim0);
      return false;
    }
    for (int f = 0; f < nf; f++) {
      const float *c = comp[size_t(f)];
      const double sd = masked_sd(c, n, mask);
      // Catches a zero or NaN spread before the division below would spoil the output.
      if (!(sd > 0.0)) {
        velmora_block_error("%s: component %d has no spread (simulation %d)", FuncName, i, sim0 + f);
        return false;
      }
      const double fac = std::sqrt(wt) / sd;
      float *out = outs[f];
      for (int j = 0; j < n; j++) out[j] += float(c[j] * fac);
    }
  }
  return true;
}

namespace {

const char kCalibrate[] = "calibrate_acf_mixture";

// The distance bins of one calibration.
struct calibration_grid {
  int n = 0;       // surface nodes
  float w = 0.0f;  // bin width
  float R = 0.0f;  // largest distance
  int nb = 0;      // bins
};

// Checks a calibration request and sets out its bins; false after a message.
bool plan_calibration(const PLIV_SurfaceObject *SO, const acf_smoother *sm, int n_basis, int centre_passes, double a,
                      double b, double c, float radius, float width, calibration_grid *g) {
  const char *FuncName = kCalibrate;
  if (centre_passes <= 0) {
    ERROR_message("%s: the ladder centre must be at least one pass (got %d)", FuncName, centre_passes);
    return false;
  }
  if (SO == nullptr || sm == nullptr || sm->smooth == nullptr || sm->fwhm == nullptr) {
    ERROR_message("%s: no surface or no smoothing kernel", FuncName);
    return false;
  }
  if (n_basis < 2 || n_basis > kMaxBasis) {
    ERROR_message("%s: %d basis fields; 2 to %d are possible", FuncName, n_basis, kMaxBasis);
    return false;
  }
  if (SO->EL == nullptr || SO->FN == nullptr || SO->N_Node < 1) {
    ERROR_message("%s: the surface has no edge list or neighbour lists", FuncName);
    return false;
  }
  // The negated comparisons reject NaN parameters too.
  if (!(b > 0.0) || !(c > 0.0) || !(a >= 0.0 && a <= 1.0)) {
    ERROR_message("%s: impossible ACF parameters a=%g b=%g c=%g", FuncName, a, b, c);
    return false;
  }
  g->n = SO->N_Node;
  const double L = SO->EL->AvgLe;
  if (!(L > 0.0)) {
    ERROR_message("%s: the surface's average edge length is %g", FuncName, L);
    return false;
  }
  g->w = width > 0.0f ? width : float(L);
  const float rad = radius > 0.0f ? radius : float(20.0 * L);
  // Reaches at least 2c, to cover the exponential tail, but at most 45 edges. With L = 1 and the
  // default radius of 20, c = 12 gives 24 and c = 30 is cut from 60 to 45.
  g->R = float(std::min(45.0 * L, std::max(2.0 * c, double(rad))));
  g->nb = bin_count(g->R, g->w);
  if (g->nb < 5) {
    ERROR_message("%s: only %d distance bins (radius %g, bin width %g); at least 5 are needed", FuncName, g->nb,
                  double(g->R), double(g->w));
    return false;
  }
  if (acf_half_radius(a, b, c, L) <= 0.0) {
    ERROR_message("%s: the requested curve never falls below 0.5", FuncName);
    return false;
  }
  return true;
}

// Smoothing passes per component: a probe field smoothed pass by pass gives
// each component the first pass count whose FWHM reaches its scale.
bool ladder_passes(const acf_smoother *sm, const unsigned char *mask, uint64_t seed, double b, double c, int n,
                   std::vector<int> &passes) {
  const char *FuncName = kCalibrate;
  const int n_basis = int(passes.size());
  std::vector<double> scale(static_cast<size_t>(n_basis));
  acf_ladder_scales(b, c, n_basis, scale.data());
  std::vector<float> field(static_cast<size_t>(n));
  white_noise_field(field.data(), n, mask, seed ^ kProbeSeedMask, 0);
  int assigned = 0;
  // The field keeps its smoothing from one turn to the next, so q is the total so far. As the
  // scales rise, one index is enough, and one q can serve several: scales 3.3 and 4.0 both get 3
  // passes if the width first jumps past them to 4.2 there. acf_complete_ladder separates such
  // ties.
  for (int q = 1; q <= kMaxProbePasses && assigned < n_basis; q++) {
    if (!sm->smooth(sm->data, 1, field.data())) {
      ERROR_message("%s: smoothing the probe field failed at pass %d", FuncName, q);
      return false;
    }
    const float fw = sm->fwhm(sm->data, field.data());
    if (!(fw > 0.0f)) continue;
    while (assigned < n_basis && scale[size_t(assigned)] <= fw) passes[size_t(assigned++)] = q;
  }
  return true;
}

// Each component's autocorrelation from four fields into g_tables.table;
// false after a message.
bool tabulate_components(const PLIV_SurfaceObject *SO, const acf_smoother *sm, const unsigned char *mask, uint64_t seed,
                         const calibration_grid &g, const std::vector<int> &passes, PLIV_LAYERED_OFFSETS *off,
                         int stride, int verbosity) {
  const char *FuncName = kCalibrate;
  const int n = g.n, nb = g.nb, n_basis = int(passes.size());
  double sd_total = 0.0;
  g_tables.table.assign(size_t(n_basis), std::vector<double>());
  // One buffer for the four draws, overwritten for each component.
  std::vector<float> basis_fields(size_t(4) * size_t(n));
  for (int k = 0; k < n_basis; k++) {
    std::vector<double> sums(size_t(nb), 0.0);
    std::vector<int> counts(size_t(nb), 0);
    // The four draws of a basis field are smoothed together.
    float *four[4];
    for (int m = 0; m < 4; m++) {
      four[m] = basis_fields.data() + size_t(m) * size_t(n);
      velmora_draw_noise(four[m], n, mask, acf_basis_state(seed, n_basis, m, k));
    }
    if (!acf_smooth_fields(sm, passes[size_t(k)], four, 4)) {
      ERROR_message("%s: smoothing basis field %d failed", FuncName, k);
      return false;
    }
    for (int m = 0; m < 4; m++) {
      sd_total += masked_sd(four[m], n, mask);
      // The four draws add to the same sums, so each table entry averages up to four estimates.
      if (!accumulate_acf(SO, four[m], mask, nb, sums.data(), counts.data(), g.R, g.w, off, stride)) {
        ERROR_message("%s: no autocorrelation estimate for basis field %d", FuncName, k);
        return false;
      }
    }
    g_tables.table[size_t(k)] = bin_means(sums, counts);
    if (verbosity > 1) INFO_message("  ACF basis %d: %d smoothing passes", k, passes[size_t(k)]);
  }
  if (!(sd_total > 0.0)) {
    ERROR_message("%s: the basis fields have no spread", FuncName);
    return false;
  }
  return true;
}

// Marks the bins every component estimates (no entry below -0.5); the
// number of usable bins.
int mark_usable_bins() {
  // One component without an estimate rules a bin out for all, since its -1 marker would otherwise
  // enter the weighted sum as if it were a correlation.
  g_tables.usable.assign(size_t(g_tables.nb), 1);
  int n_usable = 0;
  for (int i = 0; i < g_tables.nb; i++) {
    for (int k = 0; k < g_tables.n_basis; k++)
      if (g_tables.table[size_t(k)][size_t(i)] < -0.5) g_tables.usable[size_t(i)] = 0;
    n_usable += g_tables.usable[size_t(i)];
  }
  return n_usable;
}

// The weighted sum of the component curves at bin i.
double mixture_value(const acf_mixture *mix, int i) {
  // Meaningful in usable bins; elsewhere the sum can include the -1 marker, so the diagnostic
  // table prints the usable flag beside it.
  double s = 0.0;
  for (int k = 0; k < mix->n_basis; k++) s += mix->basis_weights[k] * g_tables.table[size_t(k)][size_t(i)];
  return s;
}

// The mixture of the fitted parameters, with the fit's error and FWHM over
// the usable bins; null after a message when memory runs out.
acf_mixture *new_fitted_mixture(const std::vector<int> &passes, const std::vector<double> &p, double a, double b,
                                double c, int total, const calibration_grid &g, int n_usable) {
  const char *FuncName = kCalibrate;
  const int n_basis = int(passes.size());
  // Zeroed memory leaves both array pointers null, so the cleanup below works whichever allocation
  // failed.
  auto *mix = static_cast<acf_mixture *>(calloc(1, sizeof(acf_mixture)));
  if (mix != nullptr) {
    mix->basis_passes = static_cast<int *>(malloc(sizeof(int) * size_t(n_basis)));
    mix->basis_weights = static_cast<double *>(malloc(sizeof(double) * size_t(n_basis)));
  }
  if (mix == nullptr || mix->basis_passes == nullptr || mix->basis_weights == nullptr) {
    free_acf_mixture(mix);
    ERROR_message("%s: out of memory", FuncName);
    return nullptr;
  }
  mix->n_basis = n_basis;
  std::copy(passes.begin(), passes.end(), mix->basis_passes);
  weights_from_params(p.data(), mix->basis_weights, n_basis);
  mix->acf_a = a, mix->acf_b = b, mix->acf_c = c;
  mix->total_passes = total;

  // Unusable bins keep -1, which fit_acf_curve leaves out.
  std::vector<double> pred(size_t(g.nb), -1.0);
  double se = 0.0;
  for (int i = 0; i < g.nb; i++) {
    if (!g_tables.usable[size_t(i)]) continue;
    const double s = mixture_value(mix, i);
    pred[size_t(i)] = s;
    se += (s - g_tables.target[size_t(i)]) * (s - g_tables.target[size_t(i)]);
  }
  // -1 stands for no usable bin, which also avoids dividing by zero.
  mix->fit_rms = n_usable > 0 ? std::sqrt(se / n_usable) : -1.0;
  const float_quad pf = fit_acf_curve(pred.data(), g.nb, g.w);
  mix->fit_fwhm = pf.a >= 0.0f ? double(pf.d) : -1.0;
  return mix;
}

// The diagnostic table of -verbose: sd, components, then per bin r, target,
// predicted, generated and usable.
std::string calibration_debug_text(const acf_mixture *mix, const calibration_grid &g, double last_sd,
                                   const std::vector<double> &gen) {
  std::string t;
  char line[160];
  snprintf(line, sizeof line, "# generated sd = %.6g (want 1)\n", last_sd);
  t += line;
  for (int k = 0; k < mix->n_basis; k++) {
    snprintf(line, sizeof line, "# basis %d: passes %d weight %.5f\n", k, mix->basis_passes[k], mix->basis_weights[k]);
    t += line;
  }
  t += "# r target predicted generated usable\n";
  for (int i = 0; i < g.nb; i++) {
    snprintf(line, sizeof line, " %8.3f %9.5f %9.5f %9.5f %d\n", double(i) * g.w, g_tables.target[size_t(i)],
             mixture_value(mix, i), gen[size_t(i)], int(g_tables.usable[size_t(i)]));
    t += line;
  }
  return t;
}

// The curve of four fields generated as the simulations make them, into
// the mixture's gen_ fields (and the diagnostic table at verbosity 2).
// A field that cannot be made (its error is printed) ends the draws; the
// fields accumulated before it are fitted as usual.
void verify_mixture(const PLIV_SurfaceObject *SO, const acf_smoother *sm, acf_mixture *mix, const unsigned char *mask,
                    uint64_t seed, const calibration_grid &g, PLIV_LAYERED_OFFSETS *off, int stride, int verbosity,
                    std::string *debug_text) {
  const int n = g.n, nb = g.nb;
  // Set to -1 first, so a mixture that could not be verified is recognised by its negative gen_a.
  mix->gen_a = mix->gen_b = mix->gen_c = mix->gen_fwhm = -1.0;
  std::vector<double> gsums(size_t(nb), 0.0);
  std::vector<int> gcounts(size_t(nb), 0);
  std::vector<float> field(static_cast<size_t>(n)), work(static_cast<size_t>(n));
  int n_acc = 0;
  double last_sd = 0.0;
  for (int s = 0; s < 4; s++) {
    // Goes through the same code as the simulations but with a masked seed, so the check does not
    // repeat their noise.
    if (!acf_mixture_field(SO, sm, mix, field.data(), mask, seed ^ kVerifySeedMask, s, work.data())) break;
    last_sd = masked_sd(field.data(), n, mask);
    if (accumulate_acf(SO, field.data(), mask, nb, gsums.data(), gcounts.data(), g.R, g.w, off, stride)) n_acc++;
  }
  // Without a single measured field the gen_ values stay -1 and the debug text stays empty.
  if (n_acc == 0) return;
  const std::vector<double> gen = bin_means(gsums, gcounts);
  const float_quad gf = fit_acf_curve(gen.data(), nb, g.w);
  if (gf.a >= 0.0f) {
    mix->gen_a = gf.a, mix->gen_b = gf.b, mix->gen_c = gf.c, mix->gen_fwhm = gf.d;
  }
  if (verbosity > 1 && debug_text != nullptr) *debug_text = calibration_debug_text(mix, g, last_sd, gen);
}

}  // namespace

// Runs the steps in the order their data needs: the ladder before the component tables, the usable
// bins before the weight fit, and the fitted weights before the check. Returns null on failure;
// otherwise the caller frees the mixture with free_acf_mixture.
acf_mixture *calibrate_acf_mixture(const PLIV_SurfaceObject *SO, const acf_smoother *sm, const unsigned char *mask,
                                   int n_basis, int centre_passes, uint64_t seed, double a, double b, double c,
                                   float radius, float width, int verbosity, std::string *debug_text) {
  const char *FuncName = kCalibrate;
  if (debug_text != nullptr) debug_text->clear();
  calibration_grid g;
  if (!plan_calibration(SO, sm, n_basis, centre_passes, a, b, c, radius, width, &g)) return nullptr;

  // Declared before the tables are filled, so each return below clears them. The mixture keeps its
  // own copies and does not depend on them afterwards.
  tables_guard guard;
  g_tables.nb = g.nb;
  g_tables.n_basis = n_basis;
  g_tables.target.resize(size_t(g.nb));
  // The target is taken at the bin centres, matching the rounding in accumulate_acf.
  for (int i = 0; i < g.nb; i++) g_tables.target[size_t(i)] = acf_model_value(a, b, c, double(i) * g.w);

  std::vector<int> passes(size_t(n_basis), 0);
  if (!ladder_passes(sm, mask, seed, b, c, g.n, passes)) return nullptr;
  const int total = acf_complete_ladder(passes.data(), n_basis);

  offsets_record off(g.n);
  if (off.p == nullptr) return nullptr;
  // Keeps the cost nearly independent of the mesh size by using some 1500 centres or a little
  // more: 10,242 nodes give a stride of 6 and 1707 centres. Small meshes use each node.
  const int stride = std::max(g.n / 1500, 1);
  if (!tabulate_components(SO, sm, mask, seed, g, passes, off.p, stride, verbosity)) return nullptr;
  const int n_usable = mark_usable_bins();

  // Equal parameters start the fit from equal weights.
  std::vector<double> p(size_t(n_basis), 1.0);
  if (powell_newuoa(n_basis, p.data(), 0.3, 1e-4, 9999, acf_mixture_cost) < 0) {
    ERROR_message("%s: the weight fit failed", FuncName);
    return nullptr;
  }
  acf_mixture *mix = new_fitted_mixture(passes, p, a, b, c, total, g, n_usable);
  if (mix == nullptr) return nullptr;
  verify_mixture(SO, sm, mix, mask, seed, g, off.p, stride, verbosity, debug_text);
  return mix;
}

// The effective FWHM is twice the radius where the requested curve falls to one half. Noise
// smoothed with a Gaussian has an autocorrelation wider than the kernel by the root of 2, hence
// the division. The kernel is kept at 2.05 edges or more: with L = 1, a half radius of 5 gives 10
// and 7.07, while 1 gives 2 and 2.05.
void velmora_acf_kernel_target(const velmora_opts *o, double L, double *effective_fwhm, double *kernel_fwhm) {
  const double h = acf_half_radius(o->acf_a, o->acf_b, o->acf_c, L);
  if (h <= 0.0) ERROR_exit("Requested ACF never falls below 0.5; check -acf a b c");
  *effective_fwhm = 2.0 * h;
  *kernel_fwhm = std::max(2.05 * L, *effective_fwhm / std::sqrt(2.0));
}

// Fills in what the user left open: a positive sigma and a given pass count are kept. ratio is the
// sigma in units of the edge length L, and a pass count below 1 becomes 16.
void velmora_acf_kernel_chosen(velmora_opts *o, double L, double effective_fwhm, double ratio, int passes) {
  if (!(ratio > 0.0))
    ERROR_exit("Could not choose a kernel for the requested ACF (effective FWHM %.4g)", effective_fwhm);
  if (!(o->sigma > 0.0)) o->sigma = ratio * L;
  if (!o->n_passes_given) o->n_passes = passes < 1 ? 16 : passes;
  if (o->verbosity != 0)
    INFO_message("ACF target: effective FWHM %.4g; kernel sigma %.4g; basis ladder centred on %d passes",
                 effective_fwhm, o->sigma, o->n_passes);
}

// Calibrates from the run's options and ends the run if no mixture comes back. A poor match to the
// requested curve gives warnings, and the mixture is still returned.
acf_mixture *velmora_acf_calibrate(const PLIV_SurfaceObject *SO, const acf_smoother *sm, const unsigned char *mask,
                                   const velmora_opts *o, std::string *debug_text) {
  if (o->verbosity != 0)
    INFO_message("Calibrating ACF mixture for a=%.4g b=%.4g c=%.4g (%d basis fields)", o->acf_a, o->acf_b, o->acf_c,
                 o->acf_nbasis);
  // The same fallback as in velmora_acf_kernel_chosen; plan_calibration would refuse a centre
  // below 1.
  const int centre = o->n_passes < 1 ? 16 : o->n_passes;
  acf_mixture *mix = calibrate_acf_mixture(SO, sm, mask, o->acf_nbasis, centre, o->seed, o->acf_a, o->acf_b, o->acf_c,
                                           o->acf_radius, 0.0f, o->verbosity, debug_text);
  if (mix == nullptr) ERROR_exit("Failed to calibrate the ACF mixture");
  if (o->verbosity != 0) {
    for (int k = 0; k < mix->n_basis; k++)
      INFO_message("  basis %d: %4d passes, weight %.4f", k, mix->basis_passes[k], mix->basis_weights[k]);
    INFO_message("ACF fit RMS %.5f; %d smoothing passes per simulation", mix->fit_rms, mix->total_passes);
  }
  // A negative gen_a means verify_mixture produced no fit to compare with.
  if (mix->gen_a >= 0.0) {
    if (o->verbosity != 0)
      INFO_message("ACF verify: requested a=%.4g b=%.4g c=%.4g -> generated a=%.4g b=%.4g c=%.4g (FWHM %.4g)", o->acf_a,
                   o->acf_b, o->acf_c, mix->gen_a, mix->gen_b, mix->gen_c, mix->gen_fwhm);
    // The comparison looks at a alone: 0.75 generated for 0.6 requested warns, 0.55 does not.
    if (std::fabs(mix->gen_a - o->acf_a) > 0.10)
      WARNING_message(
          "Generated noise has a=%.4g but a=%.4g was requested.  The basis cannot reach the requested shape; try a "
          "larger -acf_nbasis.",
          mix->gen_a, o->acf_a);
  } else {
    WARNING_message("Could not verify the generated ACF; proceeding on the fit alone.");
  }
  if (mix->fit_rms > 0.05)
    WARNING_message(
        "ACF mixture fits the requested curve only to RMS %.4f.  The basis may not span the requested scales: try "
        "-acf_nbasis higher.",
        mix->fit_rms);
  return mix;
}
