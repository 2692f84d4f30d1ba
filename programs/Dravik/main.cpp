// Dravik: inter-subject synchrony of aligned subject time series, voxel by
// voxel, with bootstrap limits and group-permutation inference.
// Stages: start-up and options, design, resampling sets, inputs, unit loop,
// outputs.
#include <cstring>

#include "analysis/program_startup.h"
#include "analysis/resample_sets.h"
#include "dataset/editing/edit_empty_copy.h"
#include "dataset/disk_delete.h"
#include "programs/Dravik/dravik_config.h"
#include "programs/Dravik/dravik_design.h"
#include "programs/Dravik/dravik_edges.h"
#include "programs/Dravik/dravik_inputs.h"
#include "programs/Dravik/dravik_loop.h"
#include "programs/Dravik/dravik_output.h"
#include "programs/Dravik/dravik_resample.h"
#include "programs/Dravik/dravik_roi.h"
#include "runtime/messages.h"

namespace {
const ORNU_program_setup kDravikSetup = {.name = "Dravik",
                                         .main_routine = "Dravik main",
                                         .usage = isc_usage,
                                         .usage_rule = ORNU_USAGE_FIRST_WITHOUT_ARGUMENTS,
                                         .banner_rule = ORNU_BANNER_AFTER_HISTORY,
                                         .history_entry = true,
                                         .stdin_arguments = false};
}  // namespace

int main(int argc, char **argv) {
  ORNU_PROGRAM_START(kDravikSetup, argc, argv);

  isc_config cfg;
  if (argc >= 2) isc_parse_options(cfg, argc, argv);
  isc_check_options(cfg);

  isc_design d;
  isc_build_design(cfg, d);

  isc_resample_preflight(cfg, d);  // before any draw is allocated
  isc_perm_rows perm;
  if (cfg.want_perm) {
    if (!isc_build_group_perms(d.n, d.gcode.data(), cfg.exact, cfg.perm_draws, cfg.seed, perm))
      ERROR_exit("Dravik: cannot build group permutations");
    if (!cfg.quiet)
      INFO_message("Dravik: using %d %s group assignments", perm.nrow, perm.exact ? "exact" : "sampled");
  }
  isc_swap_rows swaps;
  if (cfg.want_condswap) {
    if (!isc_build_swaps(d.n, cfg.condition_exact, cfg.condswap_draws, cfg.seed, swaps))
      ERROR_exit("Dravik: cannot build within-subject condition swaps");
    if (!cfg.quiet)
      INFO_message("Dravik: using %d %s within-subject condition swaps", swaps.nrow, swaps.exact ? "exact" : "sampled");
  }
  std::vector<int> boot;
  if (cfg.want_boot && !isc_build_boot(d.n, d.gcode.data(), cfg.nboot, cfg.seed, boot))
    ERROR_exit("Dravik: cannot build bootstrap draws");

  isc_inputs in;
  isc_open_inputs(cfg, d, in);
  THD_3DIM_DATASET *out = isc_prepare_output(cfg.prefix, in.ref);
  if (cfg.save_pairwise_given) THD_free_dataset(isc_prepare_output(cfg.save_pairwise, in.ref));
  if (!cfg.atlas.empty()) {
    // A bad atlas stops the run now rather than after the computation.
    THD_3DIM_DATASET *atlas = nullptr;
    isc_roi_domain dom;
    isc_open_atlas(cfg.atlas, cfg.roi_sel_given ? cfg.roi_sel.c_str() : nullptr, in.ref, &atlas, dom);
    THD_free_dataset(atlas);
  }
  // Every output name is checked before the computation and the first write.
  isc_output_add(cfg.prefix, true);
  if (cfg.save_pairwise_given) isc_output_add(cfg.save_pairwise, true);
  isc_outputs_check();
  isc_memory_preflight(cfg, d, in, isc_make_layout(cfg, d).M, perm.nrow, cfg.want_boot ? cfg.nboot : 0);
  isc_load_store(cfg, d, in);
  std::vector<int> shifts;
  if (cfg.temporal_null == 1 &&
      !isc_build_shifts(d.n, int(in.retained.size()), cfg.nnull, cfg.min_shift, cfg.seed, shifts))
    ERROR_exit("Dravik: cannot build temporal shifts");
  THD_phase_set *phase = nullptr;
  if (cfg.temporal_null == 2) {
    phase = THD_phase_set_build(d.n, int(in.retained.size()), cfg.nnull, uint64_t(cfg.seed));
    if (phase == nullptr) ERROR_exit("Dravik: cannot build phase-randomization set");
  }
  isc_sets sets;
  sets.phase = phase;
  sets.perm = cfg.want_perm ? &perm : nullptr;
  sets.boot = cfg.want_boot ? &boot : nullptr;
  sets.swaps = cfg.want_condswap ? &swaps : nullptr;
  sets.shifts = cfg.temporal_null == 1 ? &shifts : nullptr;
  sets.nnull = cfg.temporal_null != 0 ? cfg.nnull : 0;

  isc_results res;
  isc_run_units(cfg, d, in, sets, res);
  THD_phase_set_free(phase);
  isc_write_result(cfg, d, in, res, out, argc, argv);
  if (cfg.save_pairwise_given) isc_write_pairwise(cfg, d, in, res, argc, argv);
  if (!cfg.atlas.empty() && !cfg.roi_only) isc_roi_summaries(cfg, d, in);
  if (cfg.edge.edges || cfg.edge.rss || cfg.edge.events) isc_edge_analysis(cfg, d, in);
  isc_outputs_commit();  // the whole set in place, or nothing replaced
  in.store.clear();
  isc_closing_report(cfg, d, in, res);
  THD_free_dataset(out);
  for (auto *ds : in.dsets) THD_free_dataset(ds);
  dravik_tbl::THD_datatable_free(cfg.table);
  return 0;
}
