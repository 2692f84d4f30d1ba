// Stages 3 and 4 of Quorrel in IS-RSA: one null shared by every location
// (subject relabellings or temporal draws), then per location the neural
// RDM and the steps of every inference feature in a fixed order.  Classic
// RSA (within-subject condition RDMs) runs its own features through its
// own loop.  The features of a run are made here.
#include <memory>
#include <vector>

#include "analysis/mantel.h"
#include "programs/Quorrel/feature_steps.h"
#include "programs/Quorrel/location_inputs.h"
#include "programs/Quorrel/condition_rdms.h"
#include "programs/Quorrel/progress.h"
#include "programs/Quorrel/run_summary.h"
#include "runtime/messages.h"

rsa_features rsa_make_features(int mode) {
  rsa_features fs;
  if (mode == RSA_MODE_CLASSIC) {
    fs.steps.push_back(rsa_classic_noise_ceiling_feature());
    fs.steps.push_back(rsa_classic_model_feature());
    fs.steps.push_back(rsa_classic_interval_feature());
    fs.steps.push_back(rsa_classic_contrast_feature());
    fs.steps.push_back(rsa_fitted_feature());
    return fs;
  }
  fs.steps.push_back(rsa_temporal_feature());
  fs.steps.push_back(rsa_mantel_feature());
  fs.steps.push_back(rsa_contrast_feature());
  fs.steps.push_back(rsa_commonality_feature());
  fs.steps.push_back(rsa_bootstrap_feature());
  fs.steps.push_back(rsa_fitted_feature());
  fs.steps.push_back(rsa_loso_feature());
  fs.runs = rsa_repeated_runs_feature();
  return fs;
}

std::vector<rsa_feature *> rsa_feature_order(const rsa_features &fs) {
  std::vector<rsa_feature *> all;
  for (const auto &f : fs.steps) all.push_back(f.get());
  if (fs.runs != nullptr) all.push_back(fs.runs.get());
  return all;
}

void rsa_infer(rsa_run &run, rsa_features &fs) {
  const rsa_opts &o = *run.opts;
  if (o.mode == RSA_MODE_CLASSIC) {
    rsa_classic_infer(run, fs);
    return;
  }
  rsa_loop lp;
  rsa_loop_start(run, lp);
  rsa_loop_blocks(run, lp);
  for (auto &f : fs.steps) f->draw(run, lp);
  rsa_loop_null(run, lp);
  rsa_loop_work(run, lp);
  for (auto &f : fs.steps) f->prepare(run, lp);
  fs.runs->prepare(run, lp);
  rsa_print_isrsa_summary(run);  // run summary, -nperm 0 warning, contrast list

  rsa_neural_scratch scr;
  scr.min_kept.assign(lp.L, 0);
  rsa_progress prog(o, 4, "Inference", run.searchlight ? "searchlights" : "ROIs", lp.L);
  for (int l = 0; l < lp.L; l++) {
    if (run.runs.resolved) {
      fs.runs->location(run, lp, l);
    } else {
      lp.neural = rsa_location_neural(run, l, scr);
      for (auto &f : fs.steps) f->neural(run, lp, l);
      if (!rsa_location_dataset_models(run, lp, l, scr)) {  // a model that cannot be built: no test here
        THD_rdm_free(lp.neural);
        lp.neural = nullptr;
      }
      for (auto &f : fs.steps) f->location(run, lp, l);
      rsa_free_dataset_models(run, lp);
      THD_rdm_free(lp.neural);
      lp.neural = nullptr;
    }
    prog.step(l + 1);
  }
  prog.done();
  rsa_loop_report_kept(run, scr);
  rsa_loop_release(run, lp);
}
