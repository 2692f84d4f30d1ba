// Oskern: time-resolved representational dissimilarity matrices from 1-D
// observation tables, with model comparison, RDM dynamics, cross-time
// crossnobis and model series for Quorrel.
// start-up, options, checks, load, compute, write.
#include <vector>

#include "analysis/program_startup.h"
#include "programs/Oskern/oskern_axes.h"
#include "programs/Oskern/oskern_dynamics.h"
#include "programs/Oskern/oskern_infer.h"
#include "programs/Oskern/oskern_obs.h"
#include "programs/Oskern/oskern_opts.h"
#include "programs/Oskern/oskern_output.h"
#include "programs/Oskern/oskern_support.h"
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
  trdm_read_observation_matrices(opts, tx, fx, ob);
  trdm_windows win;
  trdm_make_windows(opts, tx, win);
  trdm_check_window_requests(opts, ob, win, nb);
  // Every output name is known now: refuse existing files before the long
  // computation; the same check runs again before anything is written.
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
  const int S = ob.nsubj(), C = ob.ncond();
  std::vector<THD_rdm *> dyn;
  if (opts.dynamics) {
    for (int s = 0; s < S; s++) {
      dyn.push_back(trdm_dynamics_matrix(st.sw[s].data(), win.n, C, opts.dynamics));
      if (dyn.back() == nullptr) ERROR_exit("Oskern: cannot allocate the dynamics matrix");
    }
  }
  // 7. neighbourhood RDMs, their dynamics, and the inference
  std::vector<std::vector<THD_rdm *>> ndyn;
  trdm_inference *inf = nullptr;
  if (nb != nullptr) {
    trdm_build_neighborhood_store(opts, ob, fx, *nb, win, st);
    if (opts.dynamics) {
      ndyn.assign(S, std::vector<THD_rdm *>(nb->n, nullptr));
      for (int s = 0; s < S; s++)
        for (int k = 0; k < nb->n; k++) {
          ndyn[s][k] = trdm_dynamics_matrix(st.snw[s][k].data(), win.n, C, opts.dynamics);
          if (ndyn[s][k] == nullptr) ERROR_exit("Oskern: cannot allocate the dynamics matrix");
        }
    }
    if (model != nullptr) {
      const int K = nb->n * win.n;
      std::vector<std::vector<THD_rdm *>> cells(S);
      for (int s = 0; s < S; s++)
        for (int k = 0; k < nb->n; k++)
          for (int w = 0; w < win.n; w++) cells[s].push_back(st.snw[s][k][w]);
      inf = trdm_temporal_inference(cells, ob, K, model, opts.compare, opts.temporal_null, opts.nperm, opts.seed,
                                    opts.model_mat, opts.model_conditions, "time-x-neighborhood", opts.quiet);
    }
  } else if (model != nullptr) {
    inf = trdm_temporal_inference(st.sw, ob, win.n, model, opts.compare, opts.temporal_null, opts.nperm, opts.seed,
                                  opts.model_mat, opts.model_conditions, "time", opts.quiet);
  }

  // 8. refuse existing outputs (checked once more, as early as the names are
  // known, above), 9. write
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
