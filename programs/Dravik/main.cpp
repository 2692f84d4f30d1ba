// Dravik: inter-subject synchrony of aligned subject time series, voxel by
// voxel, with bootstrap limits and group-permutation inference.
// Stages: start-up and options, design, subject resampling sets, inputs and
// output checks, temporal-null sets and the check of their stationarity,
// unit loop, outputs.
#include <cstring>

#include "analysis/program_startup.h"
#include "dataset/disk_delete.h"
#include "dataset/editing/edit_empty_copy.h"
#include "programs/Dravik/dravik_config.h"
#include "programs/Dravik/dravik_design.h"
#include "programs/Dravik/dravik_edges.h"
#include "programs/Dravik/dravik_inputs.h"
#include "programs/Dravik/dravik_loop.h"
#include "programs/Dravik/dravik_output.h"
#include "programs/Dravik/dravik_resample.h"
#include "programs/Dravik/dravik_roi.h"
#include "programs/Dravik/dravik_sets.h"
#include "programs/Dravik/dravik_stationarity.h"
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
  isc_draws draws;
  isc_draw_subject_sets(cfg, d, draws);

  isc_inputs in;
  isc_open_inputs(cfg, d, in);
  THD_3DIM_DATASET *out = isc_check_outputs(cfg, in);
  const isc_map_layout layout = isc_make_layout(cfg, d);
  isc_memory_preflight(cfg, d, in, layout.M, draws.perm.nrow, cfg.want_boot ? cfg.nboot : 0, draws.swaps.nrow, layout.E);
  isc_load_store(cfg, d, in);
  isc_warn_condition_swaps(cfg, int(in.retained.size()));
  isc_draw_temporal_sets(cfg, d, int(in.retained.size()), draws);
  isc_check_stationarity(cfg, d, in);

  isc_results res;
  isc_run_units(cfg, d, in, draws.sets(cfg), res);
  draws.free_phase();
  // The store is read again only by the atlas summaries and edge analysis.
  const bool keep_store = !cfg.roi_only && (!cfg.atlas.empty() || cfg.edge.edges || cfg.edge.rss || cfg.edge.events);
  if (!keep_store) isc_store_free(in.store);
  isc_write_result(cfg, d, in, res, out, argc, argv);
  if (cfg.save_pairwise_given) isc_write_pairwise(cfg, d, in, res, argc, argv);
  if (in.roi_mode) isc_write_roi_table(cfg, d, in, res);
  if (!cfg.atlas.empty() && !cfg.roi_only) isc_roi_summaries(cfg, d, in, res.region_gaps);
  if (cfg.edge.edges || cfg.edge.rss || cfg.edge.events) isc_edge_analysis(cfg, d, in, res.edge_gaps);
  if (keep_store) isc_store_free(in.store);
  isc_outputs_commit();  // the whole set in place, or nothing replaced
  isc_closing_report(cfg, d, in, res);
  THD_free_dataset(out);
  for (auto *ds : in.dsets) THD_free_dataset(ds);
  dravik_tbl::THD_datatable_free(cfg.table);
  return 0;
}
