// Oskern: time-resolved representational dissimilarity matrices from 1-D
// observation tables, with model comparison, RDM dynamics, cross-time
// crossnobis and model series for Quorrel.
// Stages: start-up, options, axes, observations, model, windows, output
// check, RDMs and dynamics, inference, the subjects without data, write.
#include <vector>

#include "analysis/program_startup.h"
#include "programs/Oskern/oskern_axes.h"
#include "programs/Oskern/oskern_condition_noise.h"
#include "programs/Oskern/oskern_dynamics.h"
#include "programs/Oskern/oskern_infer.h"
#include "programs/Oskern/oskern_obs.h"
#include "programs/Oskern/oskern_opts.h"
#include "programs/Oskern/oskern_output.h"
#include "programs/Oskern/oskern_support.h"
#include "programs/Oskern/oskern_window_data.h"
#include "programs/Oskern/oskern_windows.h"
#include "runtime/messages.h"

namespace {
// Oskern prints no version banner and writes no command-history entry.
const ORNU_program_setup kOskernSetup = {.name = "Oskern",
                                         .main_routine = "Oskern main",
                                         .usage = trdm_usage,
                                         .usage_rule = ORNU_USAGE_AFTER_STARTUP_WITHOUT_ARGUMENTS,
                                         .banner_rule = ORNU_BANNER_NONE,
                                         .history_entry = false,
                                         .stdin_arguments = false};
}  // namespace

int main(int argc, char **argv) {
  ORNU_PROGRAM_START(kOskernSetup, argc, argv);

  trdm_options opts;
  trdm_parse_options(opts, argc, argv);
  trdm_check_options(opts);

  // 1. axes
  trdm_time_axis tx;
  trdm_feature_axis fx;
  trdm_neighborhoods nbh;
  trdm_read_time_axis(opts.time_axis.c_str(), tx);
  trdm_read_feature_axis(opts.feature_axis.c_str(), fx);
  const trdm_neighborhoods *nb = nullptr;
  if (opts.has_neighborhoods()) {
    trdm_read_neighborhoods(opts.neighborhoods.c_str(), fx, nbh);
    nb = &nbh;
  }
  // 2. observation table
  trdm_observations ob;
  trdm_read_observation_table(opts, ob);
  // 3. model
  THD_rdm *model = opts.has_model() ? trdm_read_model(opts, ob) : nullptr;
  // 4. windows and matrices
  trdm_check_window_axes(opts, tx, fx, nb);
  trdm_check_signflip_sizes(opts, fx, nb, ob.ncond());
  trdm_read_observation_matrices(opts, tx, fx, ob);
  trdm_windows win;
  trdm_make_windows(opts, tx, win);
  trdm_check_window_requests(opts, ob, win, nb);
  // No "-jobs ignored" warning: -jobs sets the threads of the RDM builds,
  // with results that do not depend on their number.
  // 5. every output name is known now: refuse existing files before the
  // long computation (the same check runs again before anything is written)
  trdm_stores st;
  trdm_run run;
  run.opts = &opts;
  run.tx = &tx;
  run.fx = &fx;
  run.nb = nb;
  run.ob = &ob;
  run.win = &win;
  run.st = &st;
  trdm_check_outputs(run);
  // 6. subject x window RDMs and their dynamics
  trdm_build_subject_store(opts, ob, fx, win, st);
  std::vector<THD_rdm *> dyn = trdm_subject_dynamics(opts, st, win, ob.ncond());
  // 7. neighbourhood RDMs and their dynamics
  std::vector<std::vector<THD_rdm *>> ndyn;
  if (nb != nullptr) {
    trdm_build_neighborhood_store(opts, ob, fx, *nb, win, st);
    ndyn = trdm_neighborhood_dynamics(opts, st, win, nb->n, ob.ncond());
  }
  // 8. the model's temporal inference (under the condition null or with
  // the ordinary metrics, after the test of equal noise across conditions)
  if (model != nullptr) trdm_condition_noise_warn(opts, ob, fx, nb, win, st);
  trdm_inference *inf = model != nullptr ? trdm_model_inference(opts, ob, nb, win, st, model) : nullptr;
  // subjects without data at some windows: one warning, with its counts
  trdm_warn_without_data(ob, opts.prefix, win.n, nb ? nb->n : 0, st.sw_gaps, st.snw_gaps, opts.crossnobis,
                         inf ? inf->untested : 0, inf ? inf->unreached : 0);
  trdm_warn_feature_gaps(ob, nb, win.n, st.sw_gaps, st.snw_gaps, st.sw_kept, st.snw_kept, fx.n);
  // 9. refuse existing outputs once more, and write
  run.dyn = opts.dynamics ? &dyn : nullptr;
  run.ndyn = (nb && opts.dynamics) ? &ndyn : nullptr;
  run.inf = inf;
  trdm_check_outputs(run);
  trdm_write_outputs(run);

  trdm_inference_free(inf);
  for (THD_rdm *r : dyn) THD_rdm_free(r);
  for (auto &v : ndyn)
    for (THD_rdm *r : v) THD_rdm_free(r);
  trdm_free_stores(st);
  THD_rdm_free(model);
  return 0;
}
