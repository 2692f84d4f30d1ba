#include "programs/Dravik/dravik_sets.h"

#include <cstdint>
#include <cstdlib>

#include "analysis/resample_sets.h"
#include "runtime/messages.h"

isc_draws::~isc_draws() { free_phase(); }

void isc_draws::free_phase() {
  THD_phase_set_free(phase);
  phase = nullptr;
}

isc_sets isc_draws::sets(const isc_config &cfg) const {
  isc_sets s;
  s.phase = phase;
  s.perm = cfg.want_perm ? &perm : nullptr;
  s.boot = cfg.want_boot ? &boot : nullptr;
  s.swaps = cfg.want_condswap ? &swaps : nullptr;
  s.shifts = cfg.temporal_null == 1 ? &shifts : nullptr;
  s.nnull = cfg.temporal_null != 0 ? cfg.nnull : 0;
  return s;
}

void isc_draw_subject_sets(const isc_config &cfg, const isc_design &d, isc_draws &out) {
  if (cfg.want_perm) {
    const int built = isc_build_group_perms(d.n, d.gcode.data(), cfg.exact, cfg.perm_draws, cfg.seed, out.perm);
    if (built == 1) ERROR_exit("Dravik: cannot encode groups");
    if (built != 0) ERROR_exit("Dravik: cannot build group permutations");
    if (!cfg.quiet)
      INFO_message("Dravik: using %d %s group assignments", out.perm.nrow, out.perm.exact ? "exact" : "sampled");
    // The rates measured on null studies (bench/dravik_null) where the studentised difference still exceeds its level.
    WARNING_message("Dravik: on null data whose groups' subjects differed in noise autocorrelation or in gain, "
                    "-nperm's family-wise p was <= 0.05 in up to %s of studies (p <= 0.05 in at most 0.065 of tests)",
                    cfg.estimator == 1 ? "0.085" : "0.13 with 40 time points and 0.09 with 100-400");
  }
  if (cfg.want_condswap) {
    if (!isc_build_swaps(d.n, cfg.condition_exact, cfg.condswap_draws, cfg.seed, out.swaps))
      ERROR_exit("Dravik: cannot build within-subject condition swaps");
    if (!cfg.quiet)
      INFO_message("Dravik: using %d %s within-subject condition swaps", out.swaps.nrow,
                   out.swaps.exact ? "exact" : "sampled");
  }
  if (cfg.want_boot && !isc_build_boot(d.n, d.gcode.data(), cfg.nboot, cfg.seed, out.boot))
    ERROR_exit("Dravik: cannot build bootstrap draws");
}

namespace {

// The condition test's null rates (bench/dravik_null/run.sh, part cond300:
// 300 voxels a study, 500 swap rows, 200 studies a cell; 10 subjects whose
// gains are alike in both conditions or drawn afresh per condition, with a
// stimulus of its own per condition or one for both, with and without a
// tenth of the time points censored, 20 subjects, t3 and autocorrelated
// noise, two groups of 13 whose noise and gains differ): at each number of
// retained time points, the largest share of studies with a family-wise p
// <= 0.05 and of tests with p <= 0.05 over those designs, for the pairwise
// median, the pairwise Fisher mean, the leave-one-out median and its Fisher
// mean.
struct swap_row {
  int T;           // retained time points
  const char *as;  // how the bench had them
  float fwe[4], p05[4];
};
const swap_row kSwapRows[] = {
    {41, "41 of 45 time points retained", {0.050f, 0.040f, 0.065f, 0.050f}, {0.049f, 0.049f, 0.053f, 0.049f}},
    {45, "45 time points", {0.070f, 0.060f, 0.075f, 0.065f}, {0.051f, 0.053f, 0.056f, 0.049f}},
    {90, "90 of 100 time points retained", {0.060f, 0.045f, 0.075f, 0.055f}, {0.050f, 0.051f, 0.051f, 0.051f}},
    {100, "100 time points", {0.050f, 0.070f, 0.040f, 0.050f}, {0.050f, 0.051f, 0.053f, 0.051f}},
    {180, "180 of 200 time points retained", {0.055f, 0.050f, 0.070f, 0.060f}, {0.049f, 0.048f, 0.050f, 0.049f}},
    {200, "200 time points", {0.065f, 0.090f, 0.065f, 0.070f}, {0.050f, 0.050f, 0.051f, 0.050f}},
};

}  // namespace

void isc_warn_condition_swaps(const isc_config &cfg, int T) {
  if (!cfg.want_condswap) return;
  const swap_row *r = &kSwapRows[0];
  for (const swap_row &row : kSwapRows)
    if (std::abs(row.T - T) < std::abs(r->T - T)) r = &row;
  const int k = (cfg.estimator == 1 ? 0 : 2) + (cfg.summary == 1 ? 0 : 1);
  WARNING_message(
      "Dravik: on null data of two conditions (10-20 subjects, a stimulus of their own or one for both,\n"
      "       gains alike or drawn afresh per condition; 300 voxels, %s; this run keeps %d),\n"
      "       the condition test's family-wise p was <= 0.05 in up to %.3f of studies (p <= 0.05 in at most\n"
      "       %.3f of tests) under -isc_method %s -summary %s; families of more voxels were not measured",
      r->as, T, double(r->fwe[k]), double(r->p05[k]), cfg.estimator == 1 ? "pairwise" : "loo",
      cfg.summary == 1 ? "median" : "fisher_mean");
}

void isc_draw_temporal_sets(const isc_config &cfg, const isc_design &d, int T, isc_draws &out) {
  if (cfg.temporal_null == 1 && !isc_build_shifts(d.n, T, cfg.nnull, cfg.min_shift, cfg.seed, out.shifts))
    ERROR_exit("Dravik: cannot build temporal shifts");
  if (cfg.temporal_null == 2) {
    out.phase = THD_phase_set_build(d.n, T, cfg.nnull, uint64_t(cfg.seed));
    if (out.phase == nullptr) ERROR_exit("Dravik: cannot build phase-randomization set");
  }
}
