/*
 * Turns the options and counts already held in the run record into console messages, and changes
 * nothing in that record. Each of the two summary functions words its own mode's line and then
 * hands over to the shared contrast list, which takes the description of the null from one helper.
 * With a positive -nperm the permutation count comes from run.nrelabel, so the relabelling set has
 * to be settled before a summary is printed.
 */
#include "programs/Quorrel/run_summary.h"

#include "programs/Quorrel/condition_rdms.h"
#include "programs/Quorrel/models.h"
#include "runtime/messages.h"

namespace {

// Only exactly 1 is singular, so a count of 0 reads "0 permutations".
const char *plural(int k) { return k == 1 ? "" : "s"; }

// The null a fixed-model contrast is tested against, in words.
const char *contrast_null_words(const rsa_opts &o) {
  // Classic mode is decided first, so contrast_hyp has no effect on its wording. Condition
  // relabeling also takes precedence over the signed-rank option when both are set.
  if (o.mode == RSA_MODE_CLASSIC)
    return o.classic_conditions ? " (paired fixed-subject condition relabeling)"
           : o.group_signedrank ? " (paired signed-rank)"
                                : " (paired sign-flip)";
  // Without null draws the superiority contrast is still listed, but the words say that it is a
  // point estimate only.
  if (o.contrast_hyp == RSA_CONTRAST_SUPERIORITY)
    return o.nperm > 0 ? " (centered paired subject-bootstrap superiority)"
                       : " (superiority point estimate; no inference)";
  // Every other hypothesis outside classic mode ends here, whatever nperm is.
  return " (shared-relabeling alignment)";
}

}  // namespace

// Contrasts hold their two models as indices into run.models, so the list can be printed only once
// the models are built and their order is final.
void rsa_print_contrast_list(const rsa_run &run) {
  const rsa_opts &o = *run.opts;
  if (o.quiet) return;
  // The null depends on the options alone, so one lookup serves every contrast.
  const char *how = contrast_null_words(o);
  for (const auto &c : run.contrasts) {
    INFO_message("Quorrel: contrast '%s' = %s - %s%s", c.name.c_str(), run.models[c.a].name.c_str(),
                 run.models[c.b].name.c_str(), how);
    INFO_message("Quorrel: contrast '%s' -> %s", c.name.c_str(), rsa_contrast_sign_text(run, c).c_str());
  }
}

void rsa_print_isrsa_summary(const rsa_run &run) {
  const rsa_opts &o = *run.opts;
  // The count the run uses: a whole group smaller than -nperm is enumerated.
  const int items = run.nsubj, M = (int)run.models.size(), N = o.nperm > 0 ? run.nrelabel : o.nperm;
  // Run-resolved runs skip both the summary and the warning, but still reach the contrast list
  // below.
  if (!run.runs.resolved) {
    if (!o.quiet && (o.series_flag || o.mss_mode != 0)) {
      // Without an explicit time-point count the number of models stands in: ntime 0 with 12
      // models prints "12 time points".
      const int ntime = o.ntime > 0 ? o.ntime : M;
      INFO_message("Quorrel: %d x %d matrices, %d time points, %d permutation%s;\n"
                   "       %s primary effects with joint time x space FDR/FWE",
                   items, items, ntime, N, plural(N),
                   o.mss_mode == 1   ? "paired subject-specific"
                   : o.mss_mode == 2 ? "leave-one-subject-out template"
                                     : "fixed-model");
    } else if (!o.quiet) {
      // Joint regression is tested first, so a joint run that also has nuisance RDMs reads "joint
      // regression" and does not mention them.
      INFO_message("Quorrel: %d x %d matrices, %d model%s, %d permutation%s, %s", items, items, M, plural(M), N,
                   plural(N),
                   o.model_joint            ? "joint regression"
                   : !run.nuisance.empty() ? "separate + nuisances removed"
                                           : "models tested separately");
    }
    // A run without null draws has nothing calibrated: said also under -quiet.
    if (o.nperm <= 0 && !o.run_contrast.empty())
      WARNING_message("Quorrel: -nperm 0 with run contrasts does NO inference -- the dyads\n"
                      "       are not independent. p/q are -1; MEAN/run _FZ maps are\n"
                      "       uncalibrated Fisher transforms and contrast _U maps are raw,\n"
                      "       uncalibrated effect differences. Use -nperm > 0 for reporting.");
    else if (o.nperm <= 0)
      WARNING_message("Quorrel: -nperm 0 with IS-RSA does NO inference -- the dyads\n"
                      "       are not independent, so there is no valid parametric\n"
                      "       p/z.  p/q columns are -1 and the z sub-brick is an\n"
                      "       uncalibrated Fisher-z effect map ('_FZ', not FIZT).\n"
                      "       Use -nperm > 0 for any reportable statistic.");
  }
  rsa_print_contrast_list(run);
}

// Reads the condition count through run.classic, which must already be set.
void rsa_print_classic_summary(const rsa_run &run) {
  const rsa_opts &o = *run.opts;
  const int K = run.classic->K, M = (int)run.models.size();
  // The count the run uses: a whole group smaller than -nperm is enumerated.
  const int N = o.nperm > 0 ? run.nrelabel : o.nperm;
  // M is printed here as the number of time points, whereas the plain summary below prints the
  // same number as models.
  if (!o.quiet && (o.series_flag || o.mss_mode != 0))
    INFO_message("Quorrel: %d x %d matrices, %d time points, %d permutation%s;\n"
                 "       %s primary effects with joint time x space FDR/FWE",
                 K, K, M, N, plural(N),
                 o.mss_mode == 1   ? "paired subject-specific"
                 : o.mss_mode == 2 ? "leave-one-subject-out template"
                                   : "fixed-model");
  else if (!o.quiet)
    INFO_message("Quorrel: %d x %d matrices, %d model%s, %d permutation%s, %s", K, K, M, plural(M), N, plural(N),
                 o.model_joint ? "joint regression" : "models tested separately");
  // Called without a condition because the list checks -quiet itself.
  rsa_print_contrast_list(run);
}
