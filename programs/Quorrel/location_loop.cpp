// Stages 3 and 4 of Quorrel in IS-RSA: one null shared by every location
// (subject relabellings or temporal draws), then per location the neural
// RDM and the steps of every inference feature in a fixed order.  Classic
// RSA (within-subject condition RDMs) has its own loop.
#include <memory>
#include <vector>

#include "analysis/mantel.h"
#include "programs/Quorrel/feature_steps.h"
#include "programs/Quorrel/location_inputs.h"
#include "programs/Quorrel/condition_rdms.h"
#include "programs/Quorrel/progress.h"
#include "programs/Quorrel/run_summary.h"
#include "runtime/messages.h"

rsa_features rsa_make_features() {
  rsa_features fs;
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
  all.push_back(fs.runs.get());
  return all;
}

void rsa_infer(rsa_run &run, rsa_features &fs) {
  const rsa_opts &o = *run.opts;
  if (o.mode == RSA_MODE_CLASSIC) {
    rsa_classic_infer(run);
    return;
  }
  rsa_loop lp;
  lp.n = run.nsubj, lp.L = (int)run.loc.size(), lp.M = (int)run.models.size();
  lp.K = (int)run.contrasts.size(), lp.Q = (int)run.nuisance.size();
  lp.regress = o.model_joint || lp.Q > 0;
  lp.rank_mode = o.metric == RDM_CMP_SPEARMAN ? 1 : 2;
  for (const auto &m : run.models) lp.mrdm.push_back(m.rdm);
  auto &features = fs.steps;
  rsa_feature *runs = fs.runs.get();

  rsa_loop_blocks(run, lp);
  for (auto &f : features) f->draw(run, lp);
  rsa_loop_null(run, lp);
  int W = o.model_joint ? lp.M + lp.Q : (lp.Q > 0 ? lp.Q + 1 : 1);
  if (!run.comm.empty() && W < 3) W = 3;
  lp.work = THD_rdm_work_new(lp.n, W);
  if (lp.work == nullptr) ERROR_exit("Quorrel: cannot allocate the RDM work space");
  if (o.noise_ceiling) run.reliability.assign(lp.L, -2.0f);
  for (auto &f : features) f->prepare(run, lp);
  runs->prepare(run, lp);
  rsa_print_isrsa_summary(run);  // run summary, -nperm 0 warning, contrast list

  rsa_neural_scratch scr;
  scr.min_kept.assign(lp.L, 0);
  rsa_progress prog(o, 4, "Inference", run.searchlight ? "searchlights" : "ROIs", lp.L);
  for (int l = 0; l < lp.L; l++) {
    if (run.runs.resolved) {
      runs->location(run, lp, l);
    } else {
      lp.neural = rsa_location_neural(run, l, scr);
      for (auto &f : features) f->neural(run, lp, l);
      if (!rsa_location_dataset_models(run, lp, l, scr)) {  // a model that cannot be built: no test here
        THD_rdm_free(lp.neural);
        lp.neural = nullptr;
      }
      for (auto &f : features) f->location(run, lp, l);
      rsa_free_dataset_models(run, lp);
      THD_rdm_free(lp.neural);
      lp.neural = nullptr;
    }
    prog.step(l + 1);
  }
  prog.done();
  if (o.zcensor && !o.quiet)
    for (int l = 0; l < lp.L; l++)
      INFO_message("Quorrel: -zcensor ROI/searchlight %d retained at least %d of %d TRs\n       for every subject pair",
                   run.loc[l].label, scr.min_kept[l], run.T);
  rsa_loop_release(run, lp);
}
