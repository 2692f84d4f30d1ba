// Report header lines of the condition-RDM analyses (classic RSA and
// second-order IS-RSA): the estimator and centring lines, the classic null
// lines and the classic noise-ceiling line.
#include "programs/Quorrel/condition_rdm_report.h"

#include "analysis/rdm_compare.h"
#include "programs/Quorrel/condition_long_table.h"
#include "programs/Quorrel/condition_rdms.h"
#include "programs/Quorrel/crossnobis_rdm.h"

namespace {

// Any value other than the diagonal and shrinkage settings is reported as unwhitened.
const char *crossnobis_name(int noise_norm) {
  return noise_norm == RSA_NOISE_DIAG     ? "crossnobis (diagonal noise normalization)"
         : noise_norm == RSA_NOISE_SHRINK ? "crossnobis (shrinkage noise normalization)"
                                          : "crossnobis (unwhitened)";
}

}  // namespace

// Writes the line in two parts, first the conditions and then one closing phrase that also ends
// the line. run.classic may be null here, in which case no input counts as reordered.
void rsa_report_condition_order(FILE *fp, const rsa_run &run, const std::vector<std::string> &labels) {
  const rsa_classic_state *cs = run.classic.get();
  bool labelled = !labels.empty();
  // One empty label, or one equal to its own position such as "#2" at index 2, makes the whole set
  // count as unlabelled. A "#2" at index 0 is taken as a real label.
  for (size_t k = 0; k < labels.size(); k++)
    labelled = labelled && !labels[k].empty() && labels[k] != "#" + std::to_string(k);
  int moved = 0, inputs = 0;
  if (cs != nullptr) {
    // An empty entry means that input is already in the run's order. With entries {}, {1,0,2}, {}
    // the counts are moved = 1 and inputs = 3, and the line can say "1 of 3".
    inputs = (int)cs->input_brick.size();
    for (const auto &b : cs->input_brick) moved += !b.empty();
  }
  fprintf(fp, "# condition order:");
  if (labels.empty())
    for (int k = 0; cs != nullptr && k < cs->K; k++) fprintf(fp, " #%d", k);
  for (const auto &c : labels) fprintf(fp, " %s", c.c_str());
  const rsa_condition_layout *lay = rsa_condition_layout_get();
  // The first match wins, so the order of the tests matters: a condition column or mapping settles
  // the order whatever the labels say, and reordered inputs must be caught before the labelled
  // case, which states that all inputs were in this order.
  if (lay != nullptr)
    fprintf(fp, " (every subject's datasets by the table's %s column)\n", lay->condname);
  else if (run.runwise != nullptr && run.runwise->has_map)
    fprintf(fp, " (every run's sub-bricks by its condition mapping)\n");
  else if (run.opts->mode != RSA_MODE_CLASSIC)  // inputs in other orders were refused
    fprintf(fp, " (every input's sub-bricks in this order)\n");
  else if (moved > 0)
    fprintf(fp, " (every input by its sub-brick labels; %d of %d hold them in another order)\n", moved, inputs);
  else if (labelled)
    fprintf(fp, " (every input's sub-bricks in this order)\n");
  else
    fprintf(fp, " (every input's sub-bricks by position: they carry no labels)\n");
}

// Splits into a run-wise branch, which returns early, and an ordinary branch that goes on to the
// condition order and the centring. Both kinds of analysis share these lines but take their metric
// from different options.
void rsa_report_estimator_lines(FILE *fp, const rsa_run &run) {
  const rsa_opts &o = *run.opts;
  const bool classic = o.mode == RSA_MODE_CLASSIC;
  const bool rdm = !classic && o.featuretype == RSA_FEAT_RDM;
  if (!classic && !rdm) return;
  const bool runwise = o.runwise_table != nullptr;
  if (rdm)
    fprintf(fp, "# condition estimator: %s\n",
            runwise ? crossnobis_name(o.noise_norm) : THD_rdm_neural_metric_name(o.condition_metric));
  else
    fprintf(fp, "# estimator: %s\n", runwise ? crossnobis_name(o.noise_norm) : "same-data condition-pattern RDM");
  // center_subject is not consulted here: an offset common to all conditions of a run drops out of
  // the contrasts between them.
  if (runwise) {
    fprintf(fp, "# condition centering: not applied; crossnobis uses within-run condition contrasts (common offsets "
                "cancel)\n");
    rsa_runwise_report_lines(fp, run);  // condition mapping and order
    return;
  }
  // Classic mode needs run.classic to be set by now, since it is read without a test.
  if (classic) rsa_report_condition_order(fp, run, run.classic->cond_label);
  // The metric decides the wording because removing a voxel's mean leaves Euclidean differences as
  // they were: values 5 and 3 with mean 4 become 1 and -1, still 2 apart.
  // rsa_condition_rdm_from_patterns skips the centring for that metric, and this test has to stay
  // in step with it.
  const int cm = classic ? o.neural_metric : o.condition_metric;
  if (o.center_subject && cm == RDM_NEURAL_EUCLID)
    fprintf(fp, "# condition centering: subject requested; Euclidean distances are invariant (exact legacy "
                "computation retained)\n");
  else if (o.center_subject)
    fprintf(fp, "# condition centering: subject-wise voxel mean across conditions removed before each ordinary RDM\n");
  else
    fprintf(fp, "# condition centering: none (raw-pattern compatibility default)\n");
}

// Outside classic mode classic_conditions is ignored, so setting it there does not change the
// text.
const char *rsa_report_null_text(const rsa_opts &o) {
  if (o.mode != RSA_MODE_CLASSIC) return "subject labels";
  return o.classic_conditions ? "condition labels (fixed observed subjects)" : "subject sign flips (population subjects)";
}

void rsa_report_classic_null_lines(FILE *fp, const rsa_run &run) {
  const rsa_opts &o = *run.opts;
  if (o.mode != RSA_MODE_CLASSIC || !o.classic_conditions) return;
  fprintf(fp, "# classic condition-null statistic: mean subject Fisher z; one row+column relabeling shared over "
              "subjects and space\n");
  // The seed line adds to the general one above, so a seed run under the condition null gets both.
  if (o.seed_mask != nullptr)
    fprintf(fp, "# seed condition null: relabel seed condition axes relative to each subject's target RDM; same "
                "relabeling over subjects/space\n");
}

void rsa_report_noise_ceiling_line(FILE *fp, const rsa_run &run) {
  const rsa_opts &o = *run.opts;
  if (o.mode != RSA_MODE_CLASSIC || !o.noise_ceiling) return;
  fprintf(fp, "# noise ceiling: Tavri subject LOO lower / inclusive upper on %s RDMs\n",
          o.runwise_table != nullptr ? "run-independent crossnobis" : "same-data condition-pattern");
}

// Must branch exactly as rsa_report_nc_values does: both write two fields in classic mode and one
// otherwise, each 14 wide after a space, or the headings would no longer stand over their numbers.
void rsa_report_nc_header(FILE *fp, const rsa_run &run) {
  if (!run.opts->noise_ceiling) return;
  if (run.opts->mode == RSA_MODE_CLASSIC)
    fprintf(fp, " %14s %14s", "nc_low", "nc_high");
  else
    fprintf(fp, " %14s", "reliability");
}

// The caller must pass an l that is a valid index into the per-location vectors, and those must be
// filled by then. Nothing is read when the noise ceiling is off, so they may stay empty in such
// runs.
void rsa_report_nc_values(FILE *fp, const rsa_run &run, int l) {
  if (!run.opts->noise_ceiling) return;
  if (run.opts->mode == RSA_MODE_CLASSIC)
    fprintf(fp, " %14.6f %14.6f", run.classic->nc_low[(size_t)l], run.classic->nc_high[(size_t)l]);
  else
    fprintf(fp, " %14.6f", run.reliability[(size_t)l]);
}
