// Stage 1 of Quorrel: the rules that relate two or more options, one small
// routine per group of options, checked in a fixed order (the first broken
// one stops the run), and the random seed.
#include "programs/Quorrel/option_rules.h"

#include <unistd.h>

#include <ctime>
#include <string>

#include "dataset/formats/nifti_read.h"
#include "analysis/rdm_compare.h"
#include "programs/Quorrel/subject_model_series.h"
#include "analysis/runwise.h"
#include "programs/Quorrel/crossnobis_rdm.h"
#include "programs/Quorrel/repeated_run_table.h"
#include "programs/Quorrel/condition_long_table.h"
#include "programs/Quorrel/model_series.h"
#include "runtime/messages.h"

namespace {

// Names the feature type for an error message. Whatever is neither mean nor rdm, an unset type
// included, reads as "pattern"; feature_type calls it only after testing for mean or rdm, so that
// fallback is not reached from there.
const char *feat_word(int f) { return f == RSA_FEAT_MEAN ? "mean" : f == RSA_FEAT_RDM ? "rdm" : "pattern"; }

// What the rules learn about the run as they go, for the rules after them.
struct run_facts {
  // These three are set by rsa_stage1 before the first rule runs, so every rule may read them.
  // classic is the exact negation of isrsa; seedc is true when -seed_mask was given.
  bool isrsa = false, classic = false, seedc = false;
  // Not a running count: after the manifests are read, o.mat_label.size() is the number of matrix
  // models, and nmat still tells how many came from -model_mat itself.
  int nmat = 0;          // -model_mat models before the manifests add theirs
  // False until domain_and_inputs sets it, so a rule placed before that one would take a runwise
  // run for a data-table run.
  bool runwise = false;  // -runwiseTable
  int nrunfx = 0;        // run-model effects (long tables)
  // Stays 0 until subject_count runs. The rules that demand a minimum number of subjects must come
  // after it, or they would stop valid runs.
  int nsubj_table = 0;   // subjects of the data or runwise table (inputs)
  // True only for IS-RSA whose resolved feature is the mean. feature_type sets it; zero_censoring,
  // runs and temporal_nulls read it, and before that it is false for every run.
  bool cont = false;     // continuous IS-RSA (feature type)
};

// A rule checks one group of options (fatal at the first broken one); some
// also read what the later rules need.
using option_rule = void (*)(rsa_opts &o, rsa_stage1_state &s, run_facts &f);

// Seed connectivity: the seed is the one model of the run.
void seed_connectivity(rsa_opts &o, rsa_stage1_state &, run_facts &f) {
  // A value chosen by -seed_roi has no meaning without the mask it is looked up in, so this is
  // tested outside the seed branch, where it can still fire.
  if (o.seed_roi != nullptr && !f.seedc)
    ERROR_exit("Quorrel: -seed_roi selects a value from -seed_mask; give both options");
  // Running first, this branch sees the model options as the user gave them, before manifests or
  // long tables are read. Once they are excluded, the seed itself supplies the run's model, which
  // the rule named models adds to the count as one.
  if (f.seedc) {
    if (o.model_series || o.mss_mode || !o.model_label.empty() || f.nmat || !o.dset_label.empty() || !o.run_model.empty())
      ERROR_exit("Quorrel: -seed_mask defines the one representational-connectivity\n"
                 "       model. Do not combine it with -model, -model_mat,\n"
                 "       -model_series, or -model_dset.");
    if (o.model_joint || !o.ortvec.empty() || !o.contrasts.empty() || !o.commonality.empty() || !o.fits.empty() || o.loo)
      ERROR_exit("Quorrel: seed connectivity is one seed-to-target effect.\n"
                 "       -model_joint, -ortvec, -model_contrast, -model_commonality,\n"
                 "       -model_fit, and -loo require other model estimands and\n"
                 "       cannot be combined with -seed_mask.");
    if (o.cond_bootstrap > 0)
      ERROR_exit("Quorrel: -cond_bootstrap is not yet defined for seed connectivity.\n"
                 "       Both the subject-specific seed and target RDM must be\n"
                 "       resampled together; use -bootstrap for subject uncertainty.");
    // Only the two covariance-weighted metrics are refused for a seed; the other metrics pass this
    // test. The metric's own name is put in the message so that the user sees which choice was
    // rejected.
    if (o.metric == RDM_CMP_CORR_COV || o.metric == RDM_CMP_COSINE_COV)
      ERROR_exit("Quorrel: -metric %s assumes a fixed model RDM, but -seed_mask\n"
                 "       estimates both seed and target RDMs from noisy data. Use\n"
                 "       pearson/spearman/ktaub/ktaua/rhoa for seed connectivity.",
                 THD_rdm_compare_metric_name(o.metric));
  }
}

// The model-series manifests: their exclusions, then their rows become
// matrix models.
void model_series_manifests(rsa_opts &o, rsa_stage1_state &, run_facts &f) {
  // The model count therefore has to wait until after this rule. f.nmat was taken earlier and does
  // not grow here, which is why the rule named models tests o.model_series beside it.
  rsa_read_model_series(o);
  // A manifest that names conditions holds condition-by-condition matrices,
  // which IS-RSA would take for subject-by-subject ones when the counts agree.
  if (f.isrsa && o.model_series != nullptr && !o.series_conditions.empty()) {
    // Joins the condition names with single spaces, adding the separator only once something is
    // already in the string: A, B and C become "A B C" with no leading blank.
    std::string names;
    for (const std::string &c : o.series_conditions) names.append(names.empty() ? "" : " ").append(c);
    ERROR_exit("Quorrel: -model_series '%s' names the conditions of its matrices\n"
               "       (%s);\n"
               "       they are condition by condition, but IS-RSA compares subject by\n"
               "       subject: use '-mode RSA' for a condition series",
               o.model_series, names.c_str());
  }
  // Comparing the manifest with the imaging subjects is left to subject_manifest, because at this
  // point neither the runwise table nor the reduced long tables are available.
  rsa_read_subject_series(o);
}

// The analysis domain and the input tables.
void domain_and_inputs(rsa_opts &o, rsa_stage1_state &s, run_facts &f) {
  // The first place where the input kind is recorded. long_tables does not need it, but
  // subject_manifest, subject_count, condition_metric and models all branch on it.
  f.runwise = o.runwise_table != nullptr;
  // The memory options are tested only in the branch with a mask, since a run without one must
  // have a searchlight to get any further, and then the options do apply.
  if (o.mask != nullptr) {
    if (o.searchlight == nullptr && (o.memory_limit_given || o.memory_override))
      ERROR_exit("Quorrel: -memory_limit/-memory_override apply only with -searchlight");
  } else {
    // Both -surf and -searchlight must be present to go without a mask; either one alone still
    // stops the run.
    if (!(o.surf != nullptr && o.searchlight != nullptr))
      ERROR_exit("Quorrel: -mask is required (the one exception is a surface\n"
                 "       -searchlight, which may omit -mask to search the\n"
                 "       whole mesh)");
    // Reached only by a surface searchlight without a mask, so this narrows the exception above: a
    // runwise table needs a mask even there.
    if (f.runwise)
      ERROR_exit("Quorrel: -mask is required with -runwiseTable (the mask-optional\n"
                 "       surface searchlight is IS-RSA only)");
  }
  if (f.runwise) {
    // Together with the test for a missing table in the other branch, this makes the run have
    // exactly one kind of input.
    if (o.have_table)
      ERROR_exit("Quorrel: use EITHER -runwiseTable OR -dataTable/-dataTableFile,\n       not both");
    // This reads the option as typed, not the resolved s.feature, which is set later. An IS-RSA
    // run that leaves -featuretype out is therefore stopped here as well, instead of falling
    // through to the default of mean.
    if (!f.classic && o.featuretype != RSA_FEAT_RDM)
      ERROR_exit("Quorrel: -runwiseTable supplies cross-validated condition RDMs.\n"
                 "       Use '-mode RSA', or '-mode IS-RSA -featuretype rdm'\n"
                 "       for second-order crossnobis IS-RSA.");
    s.runwise = rsa_runwise_stage1(o);
  } else {
    // Noise normalization belongs to the runwise branch, so any setting other than none is refused
    // with a data table rather than ignored.
    if (o.noise_norm != RSA_NOISE_NONE)
      ERROR_exit("Quorrel: -noise_norm only applies to cross-validated (crossnobis)\n"
                 "       RSA; give it with -runwiseTable.");
    if (!o.have_table) ERROR_exit("Quorrel: -dataTable, -dataTableFile or -runwiseTable is required");
    // A negative column index means that the table has no input-file column. The null test comes
    // first because the index is read through the table pointer.
    if (o.table == nullptr || o.table->inputfile_col < 0)
      ERROR_exit("%s", rsa_needs_inputfile);
  }
}

// Long tables: the condition layout, then the repeated-run layout.
void long_tables(rsa_opts &o, rsa_stage1_state &s, run_facts &f) {
  // The order matters: the condition layout is handled before the repeated-run layout, and both
  // before anything counts subjects. Only after these calls does o.table->nrow stand for subjects;
  // a subject with several rows would otherwise be counted several times.
  rsa_condition_table(o);
  f.nrunfx = rsa_run_option_rules(o);
  s.rdesign = rsa_run_table_read(o);
}

// The subject manifest against the imaging subjects (after the long
// tables are reduced to one row per subject).
void subject_manifest(rsa_opts &o, rsa_stage1_state &s, run_facts &f) {
  // The same check is fed from whichever input the run has, with the number of subjects and their
  // names: table rows and row labels for a data table, nsubj and subj_name for a runwise one.
  // Without a manifest neither branch runs.
  if (o.mss != nullptr && !f.runwise && o.table != nullptr)
    rsa_check_subject_series(o, o.table->nrow, o.table->rowlabel);
  else if (o.mss != nullptr && f.runwise && s.runwise != nullptr)
    rsa_check_subject_series(o, s.runwise->nsubj, s.runwise->subj_name);
}

// The feature type.
void feature_type(rsa_opts &o, rsa_stage1_state &s, run_facts &f) {
  // Only an explicit mean or rdm is an error in classic RSA. An unset type and an explicit pattern
  // both pass and end up as pattern below.
  if (f.classic && (o.featuretype == RSA_FEAT_MEAN || o.featuretype == RSA_FEAT_RDM))
    ERROR_exit("Quorrel: -featuretype %s makes no sense with -mode RSA;\n"
               "       classic RSA compares conditions by their spatial pattern.",
               feat_word(o.featuretype));
  // Resolves the default once; later rules read s.feature and not the raw option. '-mode RSA'
  // gives pattern; '-mode IS-RSA' alone gives mean; '-mode IS-RSA -featuretype rdm' keeps rdm.
  s.feature = f.classic ? RSA_FEAT_PATTERN : (o.featuretype == RSA_FEAT_UNSET ? RSA_FEAT_MEAN : o.featuretype);
  // Tests the resolved feature, so an IS-RSA run without -featuretype counts as continuous.
  f.cont = f.isrsa && s.feature == RSA_FEAT_MEAN;
}

// Zero censoring (-zcensor).
void zero_censoring(rsa_opts &o, rsa_stage1_state &, run_facts &f) {
  if (o.zcensor) {
    // This needs f.cont, so the rule has to follow feature_type. The tests after it can then
    // assume one series per subject and deal only with options that would mishandle missing
    // frames.
    if (!f.cont)
      ERROR_exit("Quorrel: -zcensor requires continuous IS-RSA:\n       use '-mode IS-RSA -featuretype mean'");
    if (o.neural_metric != RDM_NEURAL_CORR && o.neural_metric != RDM_NEURAL_SCORR)
      ERROR_exit("Quorrel: -zcensor currently supports only '-neural_metric corr'\n"
                 "       or 'scorr'; pairwise missing frames have no validated\n"
                 "       Euclidean/cosine distance contract");
    if (o.run_column)
      ERROR_exit("Quorrel: -zcensor with -run_column needs a separately normalized,\n"
                 "       within-run missing-frame contract and is not yet supported");
    if (!o.dset_label.empty())
      ERROR_exit("Quorrel: -zcensor with -model_dset needs a separate model-modality\n"
                 "       zero-frame contract and is not yet supported");
    if (o.noise_ceiling)
      ERROR_exit("Quorrel: -zcensor with -noise_ceiling needs a censor-aware\n"
                 "       split-half reliability contract and is not yet supported");
    if (o.null_kind != RSA_NULL_LABELS)
      ERROR_exit("Quorrel: -zcensor cannot be combined with -null timeshift or phase;\n"
                 "       their generators require a complete, regularly sampled series");
    // A warning, not a stop: detrending after censoring is allowed. Any order from 0 up triggers
    // it, -1 (no detrending) does not, and quiet runs are not told.
    if (o.polort >= 0 && !o.quiet)
      WARNING_message("Quorrel: -polort after -zcensor detrends zero-filled frames.\n"
                      "       This is usually not useful; use '-polort -1'.");
  }
}

// The subject manifest is a classic-RSA model.
void subject_manifest_mode(rsa_opts &o, rsa_stage1_state &, run_facts &f) {
  if (o.mss_mode != 0 && !f.classic)
    ERROR_exit("Quorrel: -model_series_subjects is a paired condition-RDM model\n"
               "       and requires classic '-mode RSA'");
}

// Runs (-run_column and the run options).
void runs(rsa_opts &o, rsa_stage1_state &s, run_facts &f) {
  // With -run_column, the tests first limit the kind of run, then what each -run_analysis may be
  // combined with. Concatenated runs refuse run-varying models and run contrasts; separate and
  // mean accept those but lose most of the other model options.
  if (o.run_column != nullptr) {
    if (!f.cont)
      ERROR_exit("Quorrel: -run_column currently supports '-mode IS-RSA -featuretype mean'.\n"
                 "       Run-specific condition estimates use the distinct -runwiseTable contract.");
    if (o.null_kind != RSA_NULL_LABELS)
      ERROR_exit("Quorrel: -run_column currently supports '-null labels'. Timeshift/phase\n"
                 "       nulls must preserve run boundaries and are not silently concatenated.");
    if (!o.dset_label.empty()) ERROR_exit("Quorrel: -model_dset is not yet run-aware; do not combine it with -run_column");
    if (f.seedc) ERROR_exit("Quorrel: -seed_mask is not yet run-aware; do not combine it with -run_column");
    if (o.noise_ceiling)
      ERROR_exit("Quorrel: -noise_ceiling with -run_column needs a run-aware reliability\n"
                 "       estimand; it is not inferred by splitting the concatenated series");
    if (!o.run_model.empty() && o.run_analysis == RSA_RUNAN_CONCAT)
      ERROR_exit("Quorrel: -run_model needs '-run_analysis separate' or '-run_analysis mean';\n"
                 "       a run-varying model has no single concatenated-run RDM estimand");
    if (!o.run_contrast.empty() && o.run_analysis == RSA_RUNAN_CONCAT)
      ERROR_exit("Quorrel: -run_contrast needs '-run_analysis separate' or '-run_analysis mean'");
    // Concatenation is meaningful with a single run, so only separate and mean demand two. A null
    // s.rdesign is skipped because there is no run count to read from it.
    if (o.run_analysis != RSA_RUNAN_CONCAT && s.rdesign != nullptr && s.rdesign->nrun < 2)
      ERROR_exit("Quorrel: -run_analysis %s needs at least two labeled runs",
                 o.run_analysis == RSA_RUNAN_SEPARATE ? "separate" : "mean");
    // -model_joint is deliberately absent from this list, as the message says; joint_regression
    // later limits its metric for these two analyses.
    if (o.run_analysis != RSA_RUNAN_CONCAT &&
        (!o.ortvec.empty() || !o.contrasts.empty() || !o.commonality.empty() || !o.fits.empty() || o.loo ||
         o.bootstrap > 0 || o.cond_bootstrap > 0 || o.model_series || o.mss_mode || o.save_rdm))
      ERROR_exit("Quorrel: run-resolved separate/mean supports fixed models,\n"
                 "       -run_model effects, planned -run_contrast effects, and\n"
                 "       Stage-5 conditional coefficients via -model_joint.\n"
                 "       -ortvec, model contrasts/commonality/fitting/LOO, bootstrap,\n"
                 "       model_series, and -save_rdm need later contracts.");
  } else if (o.run_analysis_given || o.run_normalize_given || !o.run_model.empty() || !o.run_center.empty() ||
             !o.run_factor.empty() || !o.run_contrast.empty()) {
    // Without -run_column any run option is an error. The "given" flags are tested for analysis
    // and normalization because those settings hold a value even when the user typed nothing, so
    // the value alone could not show a request.
    ERROR_exit("Quorrel: run normalization/analysis/model/design options need -run_column");
  }
}

// The noise ceiling.
void noise_ceiling(rsa_opts &o, rsa_stage1_state &s, run_facts &f) {
  // The split setting is checked from both sides: it needs a ceiling to act on, and the ceiling
  // must be the split-half one of IS-RSA.
  if (o.nc_split_given && !o.noise_ceiling) ERROR_exit("Quorrel: -nc_split was given without -noise_ceiling");
  if (o.nc_split_given && f.classic)
    ERROR_exit("Quorrel: -nc_split splits the series of IS-RSA's split-half noise ceiling;\n"
               "       classic RSA's ceiling leaves one subject out and takes no split");
  // This and the next test leave the mean as the one IS-RSA feature with a noise ceiling. They use
  // s.feature, so a run that relies on the default feature passes.
  if (o.noise_ceiling && f.isrsa && s.feature == RSA_FEAT_PATTERN)
    ERROR_exit("Quorrel: -noise_ceiling has no valid reliability split with\n"
               "       '-featuretype pattern'.  The flattened [sub-brick][voxel]\n"
               "       vector has no matched-repetition axis: 'half' confounds\n"
               "       condition identity and 'interleave' mostly splits\n"
               "       neighboring voxels.  Drop -noise_ceiling (or use\n"
               "       '-featuretype mean' for continuous data).");
  if (o.noise_ceiling && f.isrsa && s.feature == RSA_FEAT_RDM)
    ERROR_exit("Quorrel: -noise_ceiling is not yet defined for '-featuretype rdm'.\n"
               "       Its triangle cannot be divided into matched condition\n"
               "       geometries.  Use an explicit repeated-condition contract\n"
               "       rather than splitting arbitrary RDM entries.");
}

// The number of subjects, once the long tables are reduced to one row each.
void subject_count(rsa_opts &o, rsa_stage1_state &s, run_facts &f) {
  // Rows equal subjects only after long_tables, which fixes this rule's place. A missing table
  // counts as 0, which fails each minimum tested by the later rules instead of slipping through.
  f.nsubj_table = f.runwise ? (s.runwise != nullptr ? s.runwise->nsubj : 0) : (o.table != nullptr ? o.table->nrow : 0);
}

// The classic noise ceiling needs two subjects.
void classic_noise_ceiling(rsa_opts &o, rsa_stage1_state &, run_facts &f) {
  // With one subject, leaving that subject out leaves nobody to compare with, so a single-subject
  // run must drop the ceiling.
  if (o.noise_ceiling && f.classic && f.nsubj_table < 2)
    ERROR_exit("Quorrel: classic-RSA -noise_ceiling needs at least 2 subjects so\n"
               "       the leave-one-subject-out lower bound is defined");
}

// The condition metric and condition centring.
void condition_metric(rsa_opts &o, rsa_stage1_state &s, run_facts &f) {
  if (o.condition_metric_given && !(f.isrsa && s.feature == RSA_FEAT_RDM))
    ERROR_exit("Quorrel: -condition_metric applies only to second-order\n       '-mode IS-RSA -featuretype rdm'.");
  // The previous test lets a second-order IS-RSA run through whatever its input is, so the runwise
  // case has to be excluded separately.
  if (o.condition_metric_given && f.runwise)
    ERROR_exit("Quorrel: -condition_metric is not used with -runwiseTable;\n"
               "       the inner condition RDM estimator there is crossnobis.");
  if (o.center_subject && f.runwise)
    ERROR_exit("Quorrel: '-center_conditions subject' currently applies only to\n"
               "       ordinary condition patterns from -dataTable. Crossnobis\n"
               "       already cancels a common pattern within each run's condition\n"
               "       contrasts; a future partition-wise preprocessing contract\n"
               "       will be named separately rather than implied here.");
  // Classic RSA passes because its matrices are already condition by condition. Among IS-RSA runs
  // only those with the rdm feature build a condition matrix that centring could act on.
  if (o.center_subject && f.isrsa && s.feature != RSA_FEAT_RDM)
    ERROR_exit("Quorrel: '-center_conditions subject' needs an ordinary condition\n"
               "       RDM: use '-mode RSA', or '-mode IS-RSA -featuretype rdm'.\n"
               "       It does not center continuous or flattened subject features.");
  // Messages only; nothing is changed from here on. Runwise input is left out because its
  // condition distances are not built from ordinary patterns.
  if (!f.runwise && !o.quiet && (f.classic || s.feature == RSA_FEAT_RDM)) {
    // The metric that builds the condition matrix differs by mode: in classic RSA that matrix is
    // the neural one, so -neural_metric applies; in second-order IS-RSA it is the inner matrix of
    // each subject, governed by -condition_metric.
    const int cm = f.classic ? o.neural_metric : o.condition_metric;
    // The Euclidean remark holds because the same mean is taken from both patterns and cancels in
    // their difference: values 5 and 3 with mean 4 become 1 and -1, and the difference is 2 either
    // way. Angles do change with the mean, hence the hint for raw patterns in the other branch.
    if (o.center_subject)
      INFO_message("Quorrel: removing each subject's voxelwise mean pattern across\n"
                   "       conditions before ordinary condition-RDM construction%s.",
                   cm == RDM_NEURAL_EUCLID ? " (Euclidean differences are invariant, so no numeric transform is needed)" : "");
    else if (cm == RDM_NEURAL_CORR || cm == RDM_NEURAL_SCORR || cm == RDM_NEURAL_COSINE)
      INFO_message("Quorrel: ordinary angle-based condition RDMs use raw, uncentered\n"
                   "       patterns (compatibility default). Consider\n"
                   "       '-center_conditions subject' when a shared mean pattern\n"
                   "       is nuisance rather than part of the representation.");
  }
}

// The models and their count.
void models(rsa_opts &o, rsa_stage1_state &s, run_facts &f) {
  if (f.isrsa && f.runwise) {
    if (s.feature != RSA_FEAT_RDM) ERROR_exit("Quorrel: IS-RSA -runwiseTable requires '-featuretype rdm'.");
    // What remains for this kind of run is matrices that are already subject by subject, since the
    // other sources listed need a column per subject.
    if (!o.model_label.empty() || !o.dset_label.empty() || !o.ortvec.empty() || o.loo || o.block)
      ERROR_exit("Quorrel: runwise second-order IS-RSA currently uses fixed\n"
                 "       subject-by-subject -model_mat matrices.  Its runwise\n"
                 "       table has no subject-level columns for -model,\n"
                 "       -model_dset, -ortvec, -block, or -loo.");
  }
  if (f.classic) {
    // Requires at least one source of condition matrices. It names the sources one by one, using
    // f.nmat for -model_mat alone, so a classic run without any model stops here and not at the
    // general IS-RSA test below.
    if (f.nmat == 0 && o.model_series == nullptr && o.mss_mode == 0 && !f.seedc)
      ERROR_exit("Quorrel: -mode RSA needs -model_mat, -model_series,\n"
                 "       -model_series_subjects, or -seed_mask.\n"
                 "       The rows are conditions, so a behavioral model cannot\n"
                 "       come from a -dataTable column.");
    if (!o.model_label.empty())
      ERROR_exit("Quorrel: -model builds a subject-by-subject matrix, so it\n"
                 "       cannot be used with -mode RSA.  Use -model_mat.");
    if (!o.dset_label.empty())
      ERROR_exit("Quorrel: -model_dset builds a subject-by-subject matrix, so it\n       cannot be used with -mode RSA.");
    if (!o.ortvec.empty())
      ERROR_exit("Quorrel: -ortvec removes a per-subject nuisance, which only\n"
                 "       applies to IS-RSA (-mode IS-RSA), where the matrix rows\n"
                 "       are subjects.");
  }
  // Counts models, not options. Matrix models include the series rows added by
  // model_series_manifests, and a subject manifest adds one model per time point: two -model_mat
  // and one -model_dset make 3, while a manifest with o.ntime of 4 adds 4.
  const int nmodels_nonseed =
      (int)o.mat_label.size() + (int)o.dset_label.size() + (int)o.model_label.size() + f.nrunfx + (o.mss_mode ? o.ntime : 0);
  // Seed runs are exempt because their model is not in the count yet; classic runs have had their
  // own test above.
  if (f.isrsa && nmodels_nonseed == 0 && !f.seedc)
    ERROR_exit("Quorrel: no models given.  Use -model LABEL COLUMN:RULE, -model_mat\n"
               "       for an explicit matrix, -model_series for a time-indexed\n"
               "       matrix stack, -model_dset for another modality, -run_model\n"
               "       for a run-varying behavioral column, or\n"
               "       -seed_mask for representational connectivity.");
  // The final count, with the seed added as one model. joint_regression reads it to notice a joint
  // fit of a single model.
  s.nmodels = nmodels_nonseed + (f.seedc ? 1 : 0);
}

// Fitted models (-model_fit).
void model_fitting(rsa_opts &o, rsa_stage1_state &, run_facts &f) {
  // The first three tests catch options that only modify a request that was never made. They stand
  // outside the block below, which is entered only when a -model_fit request exists.
  if (o.fit_ridge_given && o.fits.empty()) ERROR_exit("Quorrel: -fit_ridge was given without a -model_fit request");
  if (o.fit_condfold && o.fits.empty()) ERROR_exit("Quorrel: -fit_condfold was given without a -model_fit request");
  if (o.contrast_hyp_given && o.contrasts.empty())
    ERROR_exit("Quorrel: -contrast_hypothesis was given without a -model_contrast request");
  if (!o.fits.empty()) {
    // Pearson must be asked for: the messages of joint_regression name spearman as the default, so
    // -model_fit without a -metric option is refused too.
    if (o.metric != RDM_CMP_PEARSON)
      ERROR_exit("Quorrel: -model_fit requires '-metric pearson'.  Fitted component\n"
                 "       weights act on continuous RDM entries; rank metrics do not\n"
                 "       preserve the weighted prediction estimand.");
    if (o.model_joint || !o.ortvec.empty())
      ERROR_exit("Quorrel: -model_fit is a constrained component-mixture model and\n"
                 "       cannot yet be combined with -model_joint or -ortvec.\n"
                 "       Define nuisance-aware nested fitting as a separate model.");
    if (o.null_kind != RSA_NULL_LABELS)
      ERROR_exit("Quorrel: -model_fit currently uses the complete nested label null;\n"
                 "       it cannot be combined with -null timeshift or -null phase.");
    // Two subjects are refused and three accepted. The count comes from subject_count, so this
    // rule must stay after it.
    if (f.nsubj_table <= 2)
      ERROR_exit("Quorrel: -model_fit needs at least 3 subjects for held-subject fitting");
    if (o.fit_condfold && !f.classic)
      ERROR_exit("Quorrel: -fit_condfold applies only to classic '-mode RSA'.\n"
                 "       IS-RSA fitted models have subjects, not stimuli, on their RDM axis.");
  }
}

// Temporal nulls (-null timeshift, -null phase).
void temporal_nulls(rsa_opts &o, rsa_stage1_state &, run_facts &f) {
  // Tested before the temporal branch because it must also fire under the label null and the phase
  // null, where no shift is drawn.
  if (o.min_shift_given && o.null_kind != RSA_NULL_TIMESHIFT)
    ERROR_exit("Quorrel: -min_shift only applies with '-null timeshift'");
  if (o.null_kind != RSA_NULL_LABELS) {
    // Both temporal nulls obey the same rules; ph only selects the wording of the messages.
    const bool ph = o.null_kind == RSA_NULL_PHASE;
    // Runs with -zcensor or -run_column never get this far with a temporal null, since their own
    // rules have already refused it; here the feature type is what remains to be settled.
    if (!f.cont)
      ERROR_exit(ph ? "Quorrel: '-null phase' requires continuous IS-RSA:\n       use '-mode IS-RSA -featuretype mean'"
                    : "Quorrel: '-null timeshift' requires continuous IS-RSA:\n       use '-mode IS-RSA -featuretype mean'");
    // 19 draws are refused and 20 accepted. This also rejects a run with no permutations at all,
    // as the temporal nulls have no other source of a reference distribution here.
    if (o.nperm <= 19)
      ERROR_exit(ph ? "Quorrel: '-null phase' needs at least 20 phase sets via -nperm"
                    : "Quorrel: '-null timeshift' needs at least 20 shifts via -nperm");
    if (!o.commonality.empty() || o.loo)
      ERROR_exit(ph ? "Quorrel: '-null phase' does not yet define commonality or LOO\n"
                      "       phase-null statistics.  Primary, joint/nuisance\n"
                      "       regression, and model contrasts are supported."
                    : "Quorrel: '-null timeshift' does not yet define commonality or\n"
                      "       LOO shifted-null statistics.  Primary, joint/nuisance\n"
                      "       regression, and model contrasts are supported.");
    // Distances carry each subject's gain, and a shared signal seen through gains that differ gives them products
    // of the gains that no draw has: in simulated null studies 0.14-0.30 of tests rejected at 0.05.
    if (o.neural_metric == RDM_NEURAL_EUCLID)
      ERROR_exit("Quorrel: '-null %s' cannot hold its level with -neural_metric euclid where\n"
                 "       subjects' gains differ (simulated null studies rejected at 0.05 in up to\n"
                 "       0.30 of tests); use -null labels (subject relabelling), or -neural_metric corr",
                 ph ? "phase" : "timeshift");
    // Blocks limit which subject labels may be exchanged, so under a null that moves no labels
    // they would have no effect. They are refused so that the user does not believe they were
    // applied.
    if (o.block)
      ERROR_exit(ph ? "Quorrel: -block restricts subject-label exchangeability, but\n"
                      "       '-null phase' does not relabel subjects.  Drop -block;"
                    : "Quorrel: -block restricts subject-label exchangeability, but\n"
                      "       '-null timeshift' does not relabel subjects.  Drop -block;\n"
                      "       a blocked time-shift design needs a separate contract.");
  }
}

// The bootstraps.
void bootstrap(rsa_opts &o, rsa_stage1_state &, run_facts &f) {
  if (o.boot_ci_given && o.bootstrap <= 0 && o.cond_bootstrap <= 0)
    ERROR_exit("Quorrel: -boot_ci changes a bootstrap interval; also give\n       -bootstrap N or -cond_bootstrap N");
  // Dual means that both axes are resampled in the same draw, which is why the counts must match:
  // 1000 and 1000 pass, 1000 and 500 stop.
  const bool dual = o.bootstrap > 0 && o.cond_bootstrap > 0;
  if (dual && o.bootstrap != o.cond_bootstrap)
    ERROR_exit("Quorrel: dual subject x condition bootstrap needs the same number\n"
               "       of synchronized draws on both axes; give equal N values\n"
               "       to -bootstrap and -cond_bootstrap");
  // Past this test a dual bootstrap is known to be classic, so the dual test at the end need not
  // ask for the mode again.
  if (o.cond_bootstrap > 0 && !f.classic)
    ERROR_exit("Quorrel: -cond_bootstrap resamples the condition axis and requires\n"
               "       classic '-mode RSA'.  IS-RSA matrix rows are subjects.");
  if (o.cond_group && o.cond_bootstrap <= 0)
    ERROR_exit("Quorrel: -cond_group describes -cond_bootstrap samples; also give\n       -cond_bootstrap N");
  // Applies to the subject bootstrap on its own. A dual run is exempt because its draws also vary
  // over conditions, and IS-RSA runs are not covered by this minimum.
  if (f.classic && o.bootstrap > 0 && !dual && f.nsubj_table < 3)
    ERROR_exit(
        "Quorrel: classic -bootstrap limits need at least 3 subjects; this run has %d.\n"
        "       A draw of 2 subjects is the pair itself or one subject twice, so no\n"
        "       draw's studentised value can vary",
        f.nsubj_table);
  if (dual && (o.noise_ceiling || !o.commonality.empty() || o.model_series || o.mss_mode || !o.fits.empty()))
    ERROR_exit("Quorrel: the first dual-bootstrap contract covers fixed primary\n"
               "       models, joint regression, and paired fixed-model contrasts.\n"
               "       Commonality, fitted models, -model_series, and noise-ceiling\n"
               "       intervals need separately defined two-factor estimands");
}

// Joint regression and the comparison metric.
void joint_regression(rsa_opts &o, rsa_stage1_state &s, run_facts &f) {
  // With -ortvec a single model is still fitted beside the nuisance terms, so the joint option
  // then makes a difference and no warning is due.
  if (o.model_joint && o.ortvec.empty() && s.nmodels < 2)
    WARNING_message("Quorrel: -model_joint with only one model is the same as\n       testing it on its own");
  // Either option turns the comparison into a least-squares fit, so the metric limits below are
  // shared by both. Without them the Kendall and rho-a metrics are acceptable as plain
  // comparators.
  const bool lsq = o.model_joint || !o.ortvec.empty();
  if (lsq && (o.metric == RDM_CMP_KTAUB || o.metric == RDM_CMP_KTAUA))
    ERROR_exit("Quorrel: Kendall's tau cannot be used with -model_joint or\n"
               "       -ortvec, which fit by least squares.  Use spearman\n"
               "       (ranks, the default) or pearson.");
  if (lsq && o.metric == RDM_CMP_RHOA)
    ERROR_exit("Quorrel: expected Spearman rho-a is a scalar RDM comparator and\n"
               "       cannot be used with -model_joint or -ortvec least-squares\n"
               "       fits.  Use -metric spearman for rank-based regression.");
  // Stricter than the tests above: they exclude certain metrics, while a joint fit on separate or
  // mean runs accepts only Spearman and Pearson. Concatenated runs are not held to this.
  if (o.run_column && o.run_analysis != RSA_RUNAN_CONCAT && o.model_joint && o.metric != RDM_CMP_SPEARMAN &&
      o.metric != RDM_CMP_PEARSON)
    ERROR_exit("Quorrel: run-resolved -model_joint supports standardized Pearson\n"
               "       or rank-based Spearman regression. Use -metric pearson or spearman.");
  if (o.loo && !f.isrsa)
    ERROR_exit("Quorrel: -loo predicts subject variables and therefore\n"
               "       needs -mode IS-RSA.  For the leave-one-subject-out lower\n"
               "       noise ceiling in classic/runwise RSA, use -noise_ceiling\n"
               "       and read nc_low.");
}

// The null of classic RSA.
void classic_null(rsa_opts &o, rsa_stage1_state &, run_facts &f) {
  // The "given" flag is needed because the choice itself has a value in IS-RSA runs too; only a
  // typed option is an error there.
  if (o.classic_null_given && !f.classic)
    ERROR_exit("Quorrel: -classic_null applies only to classic '-mode RSA'.\n"
               "       IS-RSA selects subject-label or temporal nulls with -null.");
  // Subjects are the units of this null, so one subject gives nothing to generalize from. The
  // condition null is exempt, as it relabels conditions and can run on a single subject.
  if (f.classic && !o.classic_conditions && f.nsubj_table < 2)
    ERROR_exit("Quorrel: '-classic_null subjects' needs at least 2 independent\n"
               "       subjects for population-level inference. For a fixed-effects\n"
               "       analysis of this observed sample, use '-classic_null conditions'.");
  // The condition null depends entirely on its permutations: -nperm 0 stops the run here, since no
  // parametric result could stand in. The remaining tests drop options that work on subject-level
  // scores or need a null of their own.
  if (f.classic && o.classic_conditions) {
    if (o.nperm < 1)
      ERROR_exit("Quorrel: '-classic_null conditions' needs -nperm > 0; there is no\n"
                 "       parametric replacement for the condition-label null.");
    if (o.model_joint)
      ERROR_exit("Quorrel: '-classic_null conditions' does not yet support\n"
                 "       -model_joint. A conditional coefficient needs a reviewed\n"
                 "       predictor-specific reduced-model condition null. Test fixed\n"
                 "       models separately or use '-classic_null subjects'.");
    if (o.group_signedrank)
      ERROR_exit("Quorrel: -group_test signedrank applies to subject-level paired\n"
                 "       contrasts and cannot be combined with '-classic_null conditions'.");
  }
}

// Exchangeability blocks and the group test.
void blocks_and_group_test(rsa_opts &o, rsa_stage1_state &, run_facts &f) {
  if (o.block && !f.isrsa)
    ERROR_exit("Quorrel: -block is only meaningful for -mode IS-RSA, whose null\n"
               "       permutes subject labels. -mode RSA instead sign-flips subject\n"
               "       scores or relabels conditions; blocks restrict neither null;\n"
               "       drop -block (or switch to -mode IS-RSA).");
  // Only a warning, because the option has no influence on IS-RSA contrasts, whereas a block in
  // the wrong mode would change what the user thinks was tested.
  if (o.group_signedrank && f.isrsa && !o.quiet)
    WARNING_message("Quorrel: -group_test signedrank applies to -mode RSA; IS-RSA\n"
                    "       contrasts use the paired Mantel-difference permutation.");
}

// The random seed: a drawn seed is reported so that the run can be repeated.
void random_seed(rsa_opts &o, rsa_stage1_state &, run_facts &) {
  // Zero stands for "draw a seed", so any other value passes through untouched and a reported seed
  // given back with -seed is used as it is. Adding the process id keeps apart runs started within
  // the same second on one machine.
  if (o.seed == 0) {
    o.seed = (int64_t)time(nullptr) + (int64_t)getpid();
    // Keeps 0 out of the later stages, where it would again look like a seed not yet drawn.
    if (o.seed == 0) o.seed = 1;
    // The seed is reported only when permutations or a bootstrap will use it. As this rule is
    // last, a run stopped by an earlier rule prints no seed.
    if ((o.nperm > 0 || o.bootstrap > 0 || o.cond_bootstrap > 0) && !o.quiet)
      INFO_message("Quorrel: random seed = %ld (pass -seed %ld to repeat)", (long)o.seed, (long)o.seed);
  }
}

// The rules in their fixed order.
const option_rule kRules[] = {
    seed_connectivity,
    model_series_manifests,
    domain_and_inputs,
    long_tables,
    subject_manifest,
    feature_type,
    zero_censoring,
    subject_manifest_mode,
    runs,
    noise_ceiling,
    subject_count,
    classic_noise_ceiling,
    condition_metric,
    models,
    model_fitting,
    temporal_nulls,
    bootstrap,
    joint_regression,
    classic_null,
    blocks_and_group_test,
    random_seed,
};

}  // namespace

// Fills in the facts known from the options alone, then applies kRules from top to bottom. Rules
// pass on what they learn through f, and results for later stages through s; some also change o,
// such as the drawn seed. They return nothing, since a broken rule ends the program. Moving a rule
// needs care: feature_type must precede the readers of s.feature and f.cont, and subject_count
// must follow long_tables and precede the subject minimums.
void rsa_stage1(rsa_opts &o, rsa_stage1_state &s) {
  // Quorrel checks every value it uses for finiteness itself: the NIfTI
  // reader leaves NaN and infinities in place for those checks.
  THD_nifti_set_read_options({1, 0});
  run_facts f;
  // These four facts are set before the loop because the first rule, seed_connectivity, already
  // reads f.seedc and f.nmat. Taking the matrix count now also keeps it free of the models that
  // the manifests add.
  f.isrsa = o.mode == RSA_MODE_ISRSA;
  f.classic = !f.isrsa;
  f.seedc = o.seed_mask != nullptr;
  f.nmat = (int)o.mat_label.size();
  for (option_rule rule : kRules) rule(o, s, f);
}
