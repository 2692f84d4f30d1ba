#include "programs/Dravik/dravik_sets.h"

#include <cstdint>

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
    WARNING_message("Dravik: on null data of two conditions with different stimuli, the condition test's family-wise "
                    "p was <= 0.05 in up to 0.09 of studies (p <= 0.05 in at most 0.065 of tests)");
  }
  if (cfg.want_boot && !isc_build_boot(d.n, d.gcode.data(), cfg.nboot, cfg.seed, out.boot))
    ERROR_exit("Dravik: cannot build bootstrap draws");
}

void isc_draw_temporal_sets(const isc_config &cfg, const isc_design &d, int T, isc_draws &out) {
  if (cfg.temporal_null == 1 && !isc_build_shifts(d.n, T, cfg.nnull, cfg.min_shift, cfg.seed, out.shifts))
    ERROR_exit("Dravik: cannot build temporal shifts");
  if (cfg.temporal_null == 2) {
    out.phase = THD_phase_set_build(d.n, T, cfg.nnull, uint64_t(cfg.seed));
    if (out.phase == nullptr) ERROR_exit("Dravik: cannot build phase-randomization set");
  }
}
