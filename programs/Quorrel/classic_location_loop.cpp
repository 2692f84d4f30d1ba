// Stages 3 and 4 of classic RSA: the shared sign-flip, condition
// relabelling and resampling sets, then at every location each subject's
// condition vector and the steps of every feature of the run in a fixed
// order (noise ceiling, models, their intervals, contrasts and
// commonality, fitted models).
#include <string>
#include <vector>

#include "programs/Quorrel/classic_location_inputs.h"
#include "programs/Quorrel/classic_region_sizes.h"
#include "programs/Quorrel/condition_null_notes.h"
#include "programs/Quorrel/condition_rdms.h"
#include "programs/Quorrel/condition_signal_check.h"
#include "programs/Quorrel/feature_steps.h"
#include "programs/Quorrel/location_points.h"
#include "programs/Quorrel/location_subjects.h"
#include "programs/Quorrel/progress.h"
#include "programs/Quorrel/run_summary.h"
#include "runtime/messages.h"

void rsa_classic_infer(rsa_run &run, rsa_features &fs) {
  rsa_classic_state &cs = *run.classic;
  rsa_loop lp;
  lp.classic = true, lp.n = run.nsubj, lp.nconditions = cs.K;
  lp.L = (int)run.loc.size(), lp.M = (int)run.models.size();
  run.nused.assign(run.loc.size(), run.nsubj);
  run.ncondition_out.assign(run.loc.size(), 0);
  rsa_points_tally_start(run);
  for (const auto &m : run.models) lp.mrdm.push_back(m.rdm);
  rsa_classic_loop_null(run);
  for (auto &f : fs.steps) f->draw(run, lp);
  rsa_classic_loop_resamples(run);  // after the features' draws (the order of the notices)
  rsa_print_classic_summary(run);
  lp.cond_set = cs.cond_perm;  // fitted models are refitted under the condition relabellings
  for (auto &f : fs.steps) f->prepare(run, lp);
  rsa_classic_loop_work(run);
  rsa_classic_relabel_floor(run);
  rsa_classic_distance_note(run);

  rsa_cond_work cw;
  rsa_progress prog;
  rsa_progress_start(&prog, run.opts->progress, run.opts->quiet, 4, "Inference", lp.L,
                     run.searchlight ? "searchlights" : "ROIs");
  int single = 0;  // locations of one voxel without condition RDMs
  for (int l = 0; l < lp.L; l++) {
    // A subject without a condition RDM here leaves the fits untested.
    lp.cond_vectors = rsa_classic_location_vectors(run, l, cw) ? cs.tri.data() : nullptr;
    if (lp.cond_vectors == nullptr && run.loc[l].nvox < 2) single++;
    const rsa_classic_kept_sets kept(run, lp);  // the subjects with data here, where some have none
    for (auto &f : fs.steps) f->location(run, lp, l);
    rsa_progress_step(&prog);
  }
  if (single > 0)
    WARNING_message("Quorrel: %d of %d %s hold%s one voxel, and a condition RDM needs at least 2:\n"
                    "       %s statistics are NaN (r or b, p, q, family-wise p, limits)",
                    single, lp.L, run.searchlight ? "searchlight spheres" : "ROIs", single == 1 ? "s" : "",
                    single == 1 ? "its" : "their");
  rsa_classic_noise_warn(run);
  rsa_classic_signal_warn(run);
  rsa_classic_region_size_warn(run);
  rsa_classic_warn_pattern_gaps(run);
  rsa_warn_left_out(run, rsa_classic_min_subjects(*run.opts));
  if (cs.nbelow_level > 0) {
    const std::string count = cs.below_most > cs.below_fewest
                                  ? std::to_string(cs.below_fewest) + " to " + std::to_string(cs.below_most)
                                  : std::to_string(cs.below_fewest);
    WARNING_message(
        "Quorrel: at %d of %d %s the subjects with data (%s) are too few for their\n"
        "       sign flips to reach p 0.05: those locations take no part in the family-wise\n"
        "       maxima, and their family-wise p is 1 (docs/methods.md, section 'Where each\n"
        "       subject has data')",
        cs.nbelow_level, lp.L, run.searchlight ? "searchlight centres" : "ROIs", count.c_str());
  }
}
