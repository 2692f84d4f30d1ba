// The option loop of Quorrel and its number parsers.
#include "programs/Quorrel/options.h"

#include <strings.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "runtime/program_options.h"
#include "runtime/file_system.h"
#include "runtime/messages.h"

const char *const rsa_option_names[] = {
    "-mask", "-roi_sel", "-seed_mask", "-seed_roi", "-searchlight", "-surf", "-mode", "-featuretype",
    "-polort", "-memory_limit", "-memory_override", "-dataTable", "-dataTableFile", "-condition_column",
    "-condition_order", "-run_column", "-run_normalize", "-run_analysis", "-run_model", "-run_center",
    "-run_factor", "-run_contrast", "-runwiseTable", "-noise_norm", "-center_conditions", "-model",
    "-model_mat", "-model_series", "-model_series_subjects", "-model_dset", "-model_joint", "-ortvec",
    "-model_fit", "-fit_ridge", "-fit_condfold", "-model_contrast", "-contrast_hypothesis",
    "-model_commonality", "-group_test", "-classic_null", "-noise_ceiling", "-nc_split", "-loo",
    "-block", "-neural_metric", "-condition_metric", "-metric", "-nperm", "-null", "-min_shift",
    "-zcensor", "-bootstrap", "-cond_bootstrap", "-cond_group", "-boot_ci", "-seed", "-prefix",
    "-no_dset", "-save_rdm", "-quiet", "-progress", "-help", "-h", nullptr};

double rsa_parse_number(const char *opt, const char *text, double low, double high) {
  if (text == nullptr || text[0] == '\0') ERROR_exit("Quorrel: %s needs a number", opt);
  errno = 0;
  char *end = nullptr;
  double v = strtod(text, &end);
  if (errno == ERANGE || end == text || *end != '\0' || !std::isfinite(v) || v < low || v > high)
    ERROR_exit("Quorrel: %s value '%s' is not a finite number in [%.7g,%.7g]", opt, text, low, high);
  return v;
}

int64_t rsa_parse_int(const char *opt, const char *text, int64_t low, int64_t high) {
  if (text == nullptr || text[0] == '\0') ERROR_exit("Quorrel: %s needs an integer", opt);
  errno = 0;
  char *end = nullptr;
  long long v = strtoll(text, &end, 10);
  if (errno == ERANGE || end == text || *end != '\0' || v < low || v > high)
    ERROR_exit("Quorrel: %s value '%s' is not an integer in [%ld,%ld]", opt, text, (long)low, (long)high);
  return (int64_t)v;
}

namespace {

// Index of the word in a list of accepted words (case-insensitive), or -1.
int pick(const char *w, std::initializer_list<const char *> words) {
  int i = 0;
  for (const char *c : words) {
    if (strcasecmp(w, c) == 0) return i;
    i++;
  }
  return -1;
}

}  // namespace

void rsa_parse_options(rsa_opts &o, int argc, char **argv) {
  bool seen_seed_mask = false, seen_seed_roi = false, seen_ms = false, seen_mss = false;
  bool seen_cc = false, seen_co = false, seen_rc = false;
  int i = 1;
  while (i < argc) {
    const char *a = argv[i];
    if (strcasecmp(a, "-h") == 0 || strcasecmp(a, "-help") == 0) {
      rsa_usage();
      exit(0);
    }
    // A stray word is an error: silently ending the options there would
    // drop whatever the user wrote after it.
    if (a[0] != '-') ERROR_exit("Quorrel: unexpected argument '%s' (every option begins with '-')", a);
    auto is = [&](const char *name) { return strcasecmp(a, name) == 0; };
    // Argument k (1-based) of the current option, or fatal with the message.
    auto need = [&](int count, const char *msg) {
      if (i + count >= argc) ERROR_exit("%s", msg);
    };
    auto once = [&](bool &seen, const char *name) {
      if (seen) ERROR_exit("Quorrel: %s was given twice", name);
      seen = true;
    };
    int used = 0;  // argument words consumed
    if (is("-mask")) {
      need(1, "Quorrel: need an argument after -mask");
      o.mask = argv[i + 1], used = 1;
    } else if (is("-roi_sel")) {
      need(1, "Quorrel: need an argument after -roi_sel");
      o.roi_sel = argv[i + 1], used = 1;
    } else if (is("-seed_mask")) {
      need(1, "Quorrel: need a dataset after -seed_mask");
      once(seen_seed_mask, "-seed_mask");
      o.seed_mask = argv[i + 1], used = 1;
    } else if (is("-seed_roi")) {
      need(1, "Quorrel: need an ORNU integer selector after -seed_roi");
      once(seen_seed_roi, "-seed_roi");
      o.seed_roi = argv[i + 1], used = 1;
    } else if (is("-searchlight")) {
      need(1, "Quorrel: need a radius or SHAPE() after -searchlight");
      o.searchlight = argv[i + 1], used = 1;
    } else if (is("-surf")) {
      need(1, "Quorrel: need a surface file after -surf");
      o.surf = argv[i + 1], used = 1;
    } else if (is("-memory_limit")) {
      need(1, "Quorrel: need GiB after -memory_limit");
      o.memory_limit = rsa_parse_number("-memory_limit", argv[i + 1], 2.2250738585072014e-308, 1.7976931348623157e308);
      o.memory_limit_given = true, used = 1;
    } else if (is("-memory_override")) {
      o.memory_override = 1;
    } else if (is("-mode")) {
      need(1, "Quorrel: need an argument after -mode");
      int k = pick(argv[i + 1], {"IS-RSA", "ISRSA", "intersubject", "RSA", "classic"});
      if (k < 0) ERROR_exit("Quorrel: -mode must be 'IS-RSA' or 'RSA', not '%s'", argv[i + 1]);
      o.mode = k < 3 ? RSA_MODE_ISRSA : RSA_MODE_CLASSIC, used = 1;
    } else if (is("-featuretype")) {
      need(1, "Quorrel: need an argument after -featuretype");
      int k = pick(argv[i + 1], {"mean", "pattern", "rdm"});
      if (k < 0) ERROR_exit("Quorrel: -featuretype must be mean, pattern, or rdm, not '%s'", argv[i + 1]);
      o.featuretype = RSA_FEAT_MEAN + k, used = 1;
    } else if (is("-neural_metric") || is("-condition_metric")) {
      bool cond = is("-condition_metric");
      need(1, cond ? "Quorrel: need an argument after -condition_metric"
                   : "Quorrel: need an argument after -neural_metric");
      int k = pick(argv[i + 1], {"corr", "scorr", "cosine", "euclid"});
      if (k < 0) ERROR_exit("Quorrel: unknown %s '%s'", cond ? "-condition_metric" : "-neural_metric", argv[i + 1]);
      if (cond)
        o.condition_metric = k + 1, o.condition_metric_given = true;
      else
        o.neural_metric = k + 1;
      used = 1;
    } else if (is("-center_conditions")) {
      need(1, "Quorrel: need 'none' or 'subject' after -center_conditions");
      int k = pick(argv[i + 1], {"none", "subject"});
      if (k < 0) ERROR_exit("Quorrel: -center_conditions must be 'none' or 'subject', not '%s'", argv[i + 1]);
      o.center_subject = k, used = 1;
    } else if (is("-metric")) {
      need(1, "Quorrel: need an argument after -metric");
      int k = pick(argv[i + 1], {"spearman", "pearson", "ktaub", "ktaua", "corr_cov", "cosine_cov", "rhoa",
                                 "rho-a", "rho_a"});
      if (k < 0) ERROR_exit("Quorrel: unknown -metric '%s'", argv[i + 1]);
      o.metric = k < 6 ? k + 1 : RDM_CMP_RHOA, used = 1;
    } else if (is("-nperm")) {
      need(1, "Quorrel: need an argument after -nperm");
      o.nperm = (int)rsa_parse_int("-nperm", argv[i + 1], 0, 2147483647), used = 1;
    } else if (is("-null")) {
      need(1, "Quorrel: need labels, timeshift, or phase after -null");
      int k = pick(argv[i + 1], {"labels", "relabel", "timeshift", "phase", "phaserandom", "phase_randomize"});
      if (k < 0) ERROR_exit("Quorrel: -null must be labels, timeshift, or phase, not '%s'", argv[i + 1]);
      o.null_kind = k < 2 ? RSA_NULL_LABELS : k == 2 ? RSA_NULL_TIMESHIFT : RSA_NULL_PHASE, used = 1;
    } else if (is("-min_shift")) {
      need(1, "Quorrel: need a number of TRs after -min_shift");
      o.min_shift = (int)rsa_parse_int("-min_shift", argv[i + 1], 1, 2147483647);
      o.min_shift_given = true, used = 1;
    } else if (is("-zcensor")) {
      o.zcensor = 1, o.polort = -1;
    } else if (is("-polort")) {
      need(1, "Quorrel: need an argument after -polort");
      o.polort = (int)rsa_parse_int("-polort", argv[i + 1], -1, 9), used = 1;
    } else if (is("-bootstrap") || is("-cond_bootstrap")) {
      bool cond = is("-cond_bootstrap");
      const char *name = cond ? "-cond_bootstrap" : "-bootstrap";
      need(1, cond ? "Quorrel: need an argument after -cond_bootstrap" : "Quorrel: need an argument after -bootstrap");
      int v = (int)rsa_parse_int(name, argv[i + 1], 0, 2147483647);
      if (v >= 1 && v <= 19) ERROR_exit("Quorrel: %s needs at least 20 samples (or use 0 to disable)", name);
      (cond ? o.cond_bootstrap : o.bootstrap) = v, used = 1;
    } else if (is("-cond_group")) {
      need(1, "Quorrel: need a file after -cond_group");
      o.cond_group = argv[i + 1], used = 1;
    } else if (is("-boot_ci")) {
      need(1, "Quorrel: need an argument after -boot_ci");
      float v = (float)rsa_parse_number("-boot_ci", argv[i + 1], 0.0, 100.0);
      if (!(v > 0.0f && v < 100.0f)) ERROR_exit("Quorrel: -boot_ci must be greater than 0 and less than 100");
      o.boot_ci = v, o.boot_ci_given = true, used = 1;
    } else if (is("-seed")) {
      need(1, "Quorrel: need an argument after -seed");
      o.seed = rsa_parse_int("-seed", argv[i + 1], INT64_MIN, INT64_MAX), used = 1;
    } else if (is("-prefix")) {
      need(1, "Quorrel: need an argument after -prefix");
      if (!THD_filename_is_safe(argv[i + 1])) ERROR_exit("Quorrel: illegal value '%s' after -prefix", argv[i + 1]);
      o.prefix = argv[i + 1], used = 1;
    } else if (is("-save_rdm")) {
      need(1, "Quorrel: need an argument after -save_rdm");
      o.save_rdm = argv[i + 1], used = 1;
    } else if (is("-no_dset")) {
      o.no_dset = 1;
    } else if (is("-quiet")) {
      o.quiet = 1;
    } else if (is("-progress")) {
      need(1, "Quorrel: need auto, bar, line, or off after -progress");
      int k = pick(argv[i + 1], {"auto", "bar", "line", "off"});
      if (k < 0) ERROR_exit("Quorrel: -progress must be auto, bar, line, or off");
      o.progress = k, used = 1;
    } else if (is("-model_joint")) {
      o.model_joint = 1;
    } else if (is("-noise_ceiling")) {
      o.noise_ceiling = 1;
    } else if (is("-loo")) {
      o.loo = 1;
    } else if (is("-block")) {
      need(1, "Quorrel: need a column name after -block");
      o.block = argv[i + 1], used = 1;
    } else if (is("-nc_split")) {
      need(1, "Quorrel: need an argument after -nc_split");
      int k = pick(argv[i + 1], {"half", "interleave"});
      if (k < 0) ERROR_exit("Quorrel: -nc_split must be 'half' or 'interleave'");
      o.nc_interleave = k, used = 1;
    } else if (is("-model")) {
      need(2, "Quorrel: need LABEL and COLUMN:RULE after -model");
      o.model_label.push_back(argv[i + 1]), o.model_rule.push_back(argv[i + 2]), used = 2;
    } else if (is("-model_mat")) {
      need(2, "Quorrel: need LABEL and matrix file after -model_mat");
      o.mat_label.push_back(argv[i + 1]), o.mat_file.push_back(argv[i + 2]), used = 2;
    } else if (is("-model_series")) {
      need(1, "Quorrel: need a list file after -model_series");
      once(seen_ms, "-model_series");
      o.model_series = argv[i + 1], used = 1;
    } else if (is("-model_series_subjects")) {
      need(2, "Quorrel: need paired|loo and a list file after -model_series_subjects");
      once(seen_mss, "-model_series_subjects");
      int k = pick(argv[i + 1], {"paired", "loo"});
      if (k < 0) ERROR_exit("Quorrel: -model_series_subjects mode must be paired or loo");
      o.mss_mode = k + 1, o.mss_file = argv[i + 2], used = 2;
    } else if (is("-model_dset")) {
      need(2, "Quorrel: need LABEL and data-table column after -model_dset");
      o.dset_label.push_back(argv[i + 1]), o.dset_column.push_back(argv[i + 2]), used = 2;
    } else if (is("-model_contrast")) {
      need(1, "Quorrel: need 'A-B' after -model_contrast");
      o.contrasts.push_back(argv[i + 1]), used = 1;
    } else if (is("-contrast_hypothesis")) {
      need(1, "Quorrel: need superiority, alignment, or legacy after -contrast_hypothesis");
      int k = pick(argv[i + 1], {"legacy", "superiority", "alignment"});
      if (k < 0) ERROR_exit("Quorrel: -contrast_hypothesis must be superiority, alignment, or legacy");
      o.contrast_hyp = k, o.contrast_hyp_given = true, used = 1;
    } else if (is("-model_commonality")) {
      need(1, "Quorrel: need 'A,B' or 'A,B,C' after -model_commonality");
      o.commonality.push_back(argv[i + 1]), used = 1;
    } else if (is("-model_fit")) {
      need(1, "Quorrel: need 'NAME=A,B,...' after -model_fit");
      o.fits.push_back(argv[i + 1]), used = 1;
    } else if (is("-fit_ridge")) {
      need(1, "Quorrel: need a nonnegative number after -fit_ridge");
      o.fit_ridge = (float)rsa_parse_number("-fit_ridge", argv[i + 1], 0.0, 3.4028234663852886e38);
      o.fit_ridge_given = true, used = 1;
    } else if (is("-fit_condfold")) {
      need(1, "Quorrel: need a fold file after -fit_condfold");
      o.fit_condfold = argv[i + 1], used = 1;
    } else if (is("-group_test")) {
      need(1, "Quorrel: need 'signflip' or 'signedrank' after -group_test");
      int k = pick(argv[i + 1], {"signflip", "signedrank"});
      if (k < 0) ERROR_exit("Quorrel: -group_test must be 'signflip' or 'signedrank'");
      o.group_signedrank = k, used = 1;
    } else if (is("-classic_null")) {
      need(1, "Quorrel: need 'subjects' or 'conditions' after -classic_null");
      int k = pick(argv[i + 1], {"subjects", "conditions"});
      if (k < 0) ERROR_exit("Quorrel: -classic_null must be 'subjects' or 'conditions'");
      o.classic_conditions = k, o.classic_null_given = true, used = 1;
    } else if (is("-ortvec")) {
      need(1, "Quorrel: need a column name after -ortvec");
      o.ortvec.push_back(argv[i + 1]), used = 1;
    } else if (is("-dataTableFile")) {
      need(1, "Quorrel: need a file name after -dataTableFile");
      if (o.have_table) ERROR_exit("Quorrel: the data table was given twice");
      o.datatable_file = argv[i + 1], o.have_table = true, used = 1;
      o.table = THD_datatable_read(argv[i + 1]);
      if (o.table == nullptr) ERROR_exit("%s", THD_datatable_error());
      if (o.table == nullptr) ERROR_exit("Quorrel: cannot read the data table '%s'", argv[i + 1]);
    } else if (is("-dataTable")) {
      need(1, "Quorrel: need a table after -dataTable");
      if (o.have_table) ERROR_exit("Quorrel: the data table was given twice");
      int nused = 0;
      o.table = THD_datatable_from_argv(argc, argv, i + 1, const_cast<const char **>(rsa_option_names), &nused);
      if (o.table == nullptr) ERROR_exit("%s", THD_datatable_error());
      if (o.table == nullptr || nused < 1) ERROR_exit("Quorrel: need a table after -dataTable");
      o.have_table = true, used = nused;
    } else if (is("-condition_column")) {
      need(1, "Quorrel: need a column name after -condition_column");
      once(seen_cc, "-condition_column");
      o.condition_column = argv[i + 1], used = 1;
    } else if (is("-condition_order")) {
      need(1, "Quorrel: need comma-separated labels after -condition_order");
      once(seen_co, "-condition_order");
      o.condition_order = argv[i + 1], used = 1;
    } else if (is("-runwiseTable")) {
      need(1, "Quorrel: need a file name after -runwiseTable");
      o.runwise_table = argv[i + 1], used = 1;
    } else if (is("-run_column")) {
      need(1, "Quorrel: need a column name after -run_column");
      once(seen_rc, "-run_column");
      o.run_column = argv[i + 1], used = 1;
    } else if (is("-run_normalize")) {
      need(1, "Quorrel: need none/demean/zscore after -run_normalize");
      int k = pick(argv[i + 1], {"zscore", "none", "demean"});
      if (k < 0) ERROR_exit("Quorrel: -run_normalize must be none, demean, or zscore");
      o.run_normalize = k, o.run_normalize_given = true, used = 1;
    } else if (is("-run_analysis")) {
      need(1, "Quorrel: need concatenate/separate/mean after -run_analysis");
      int k = pick(argv[i + 1], {"concatenate", "concat", "separate", "mean"});
      if (k < 0) ERROR_exit("Quorrel: -run_analysis must be concatenate, separate, or mean");
      o.run_analysis = k < 2 ? RSA_RUNAN_CONCAT : k == 2 ? RSA_RUNAN_SEPARATE : RSA_RUNAN_MEAN;
      o.run_analysis_given = true, used = 1;
    } else if (is("-run_model")) {
      need(1, "Quorrel: need COLUMN:NN or COLUMN:AnnaK after -run_model");
      o.run_model.push_back(argv[i + 1]), used = 1;
    } else if (is("-run_center")) {
      need(1, "Quorrel: need COLUMN subject after -run_center");
      if (i + 2 >= argc || strcasecmp(argv[i + 2], "subject") != 0)
        ERROR_exit("Quorrel: -run_center currently supports exactly 'COLUMN subject'");
      o.run_center.push_back(argv[i + 1]), used = 2;
    } else if (is("-run_factor")) {
      need(1, "Quorrel: need a data-table column after -run_factor");
      o.run_factor.push_back(argv[i + 1]), used = 1;
    } else if (is("-run_contrast")) {
      need(1, "Quorrel: need NAME=FACTOR:POSITIVE-NEGATIVE after -run_contrast");
      o.run_contrast.push_back(argv[i + 1]), used = 1;
    } else if (is("-noise_norm")) {
      need(1, "Quorrel: need none/diag/shrinkage after -noise_norm");
      int k = pick(argv[i + 1], {"none", "diag", "shrinkage", "shrink"});
      if (k < 0) ERROR_exit("Quorrel: -noise_norm must be none, diag or shrinkage");
      o.noise_norm = k < 2 ? k : RSA_NOISE_SHRINK, used = 1;
    } else {
      ERROR_message("Quorrel: illegal option '%s'", a);
      suggest_best_prog_option(argv[0], a);
      exit(1);
    }
    i += 1 + used;
  }
}
