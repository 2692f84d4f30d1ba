/*
 * Prints the console notices on how far the condition null can be relied on, and gathers the
 * evidence for one of them while locations are processed. The relabelling and distance notices
 * each work from the run in a single call. The noise warning needs two steps:
 * rsa_classic_noise_location adds one test per call to the noise_tally in run.classic, and
 * rsa_classic_noise_warn reads that tally, so it must come after the last location. Each function
 * returns silently when its condition does not hold, so callers need not test the mode first.
 */
#include "programs/Quorrel/condition_null_notes.h"

#include <string>
#include <vector>

#include "analysis/condition_null_checks.h"
#include "analysis/rdm.h"
#include "programs/Quorrel/classic_location_inputs.h"
#include "programs/Quorrel/condition_rdms.h"
#include "runtime/messages.h"

namespace {

// The null test on run.classic comes first because the last test reads through that pointer. A run
// that asked for condition relabelling but has no cond_perm yet counts as false.
bool condition_null(const rsa_run &run) {
  return run.classic != nullptr && run.opts->classic_conditions != 0 && run.classic->cond_perm != nullptr;
}

}  // namespace

void rsa_classic_relabel_floor(const rsa_run &run) {
  if (!condition_null(run)) return;
  const rsa_classic_state &cs = *run.classic;
  const THD_perm_set *set = cs.cond_perm;
  const int K = cs.K, P = cs.P, n = run.nsubj, cap = THD_RELABEL_DISTINCT_FLOOR;
  for (size_t m = 0; m < run.models.size(); m++) {
    // With per-subject triangles the model has no single fixed triangle, so the rdm pointer is
    // tested only for the other models.
    const bool own = rsa_classic_model_per_subject(cs, (int)m);
    if (!own && run.models[m].rdm == nullptr) continue;  // no fixed triangle to relabel
    // A model given per subject is relabelled in every subject at once.
    const float *tri = own ? cs.subj_model_tri[m].data() : cs.model_tri.data() + m * (size_t)P;
    // Fixed triangles lie end to end in model_tri, P floats each: with K = 4, P is 6 and model 2
    // starts at float 12. A per-subject model passes n triangles instead of one, as its vector
    // holds n x P values.
    const THD_relabel_distinct d = THD_relabel_distinct_count(set, K, own ? n : 1, tri, false, cap);
    THD_relabel_distinct_warn("Quorrel", "model '" + run.models[m].name + "'", d, set->nperm);
  }
}

void rsa_classic_distance_note(const rsa_run &run) {
  const rsa_opts &o = *run.opts;
  if (run.classic == nullptr || run.runwise != nullptr || o.neural_metric != RDM_NEURAL_EUCLID) return;
  const bool relabels = o.classic_conditions != 0;
  const char *null = relabels ? "-classic_null conditions" : "the default sign flips (-classic_null subjects)";
  // The noisier half's variance twice the rest's: the milder of the
  // measured differences.
  const THD_condition_null_pick pick = THD_condition_null_choose(THD_CONDNULL_QUORREL_EUCLID, run.nsubj, run.classic->K, 2.0);
  // -nperm 0 (Student's t) was not measured: the note then gives no rates.
  const std::string rates =
      o.nperm > 0 ? THD_condition_null_rates_text(pick, null, relabels, run.nsubj, run.classic->K, 0.0) : "";
  WARNING_message("Quorrel: -neural_metric euclid distances grow with the noise of the two conditions they join,\n"
                  "       and one estimate a condition holds no noise the run could test: where some conditions\n"
                  "       are noisier (fewer trials or runs), a model that parts noisy conditions from quiet ones\n"
                  "       fits the noise.%s\n"
                  "       Where the conditions' noise may differ, use -runwiseTable (crossnobis distances,\n"
                  "       cross-validated over runs).",
                  rates.c_str());
}

void rsa_classic_noise_location(rsa_run &run) {
  if (!condition_null(run) || run.runwise == nullptr) return;
  // cond_noise must already hold this location's values, and its first nloc rows are those of the
  // subjects with data here.
  rsa_classic_state &cs = *run.classic;
  cs.noise_tally.add(THD_condition_noise_check(cs.nloc, cs.K, cs.cond_noise.data()));
}

void rsa_classic_noise_warn(const rsa_run &run) {
  // The same guard as in rsa_classic_noise_location, so the tally is reported only in runs where
  // locations could have added to it.
  if (!condition_null(run) || run.runwise == nullptr) return;
  THD_condition_noise_warn(THD_CONDNULL_QUORREL, "Quorrel", run.searchlight ? "searchlights" : "ROIs",
                           "-classic_null conditions", "the default sign flips (-classic_null subjects)", run.nsubj,
                           run.classic->K, run.classic->cond_label, run.classic->noise_tally);
}
