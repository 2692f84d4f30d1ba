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

// The condition test's null rates where the two conditions have stimuli of
// their own and equal ISC (bench/dravik_null/run.sh, part cond300: 300
// voxels a study, 500 sign patterns, 200 studies a cell; subjects alike or
// whose gains spread, 10 or 20 subjects, t3 and autocorrelated noise, two
// groups whose noise and gains differ): at each number of retained time
// points, the largest share of studies with a family-wise p <= 0.05 and of
// tests with p <= 0.05 over those designs, for the pairwise median, the
// pairwise Fisher mean, the leave-one-out median and its Fisher mean.
struct swap_row {
  int T;           // retained time points
  const char *as;  // how the bench had them
  float fwe[4], p05[4];
};
const swap_row kSwapRows[] = {
    {41, "41 of 45 time points retained", {0.040f, 0.085f, 0.105f, 0.025f}, {0.058f, 0.065f, 0.069f, 0.069f}},
    {45, "45 time points", {0.095f, 0.065f, 0.175f, 0.055f}, {0.058f, 0.056f, 0.072f, 0.062f}},
    {90, "90 of 100 time points retained", {0.030f, 0.070f, 0.095f, 0.060f}, {0.062f, 0.064f, 0.069f, 0.070f}},
    {100, "100 time points", {0.055f, 0.080f, 0.100f, 0.085f}, {0.054f, 0.057f, 0.059f, 0.060f}},
    {180, "180 of 200 time points retained", {0.060f, 0.100f, 0.150f, 0.075f}, {0.060f, 0.065f, 0.061f, 0.072f}},
    {200, "200 time points", {0.060f, 0.100f, 0.105f, 0.120f}, {0.054f, 0.055f, 0.056f, 0.058f}},
};

}  // namespace

void isc_warn_condition_swaps(const isc_config &cfg, int T) {
  if (!cfg.want_condswap) return;
  const swap_row *r = &kSwapRows[0];
  for (const swap_row &row : kSwapRows)
    if (std::abs(row.T - T) < std::abs(r->T - T)) r = &row;
  const int k = (cfg.estimator == 1 ? 0 : 2) + (cfg.summary == 1 ? 0 : 1);
  WARNING_message(
      "Dravik: on null data of two conditions with different stimuli (300 voxels, %s; this run\n"
      "       keeps %d), the condition test's family-wise p was <= 0.05 in up to %.3f of studies (p <= 0.05\n"
      "       in at most %.3f of tests) under -isc_method %s -summary %s; families of more voxels were not\n"
      "       measured",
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
