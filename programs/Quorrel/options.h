// Run options of Quorrel: one record with the value of every command-line
// option, the option table that fills it, the two number parsers and the
// report word of the contrast hypothesis.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "analysis/datatable.h"
#include "analysis/option_table.h"
#include "analysis/rdm.h"
#include "analysis/rdm_compare.h"

enum { RSA_MODE_ISRSA = 0, RSA_MODE_CLASSIC = 1 };
enum { RSA_FEAT_UNSET = 0, RSA_FEAT_MEAN, RSA_FEAT_PATTERN, RSA_FEAT_RDM };
enum { RSA_NULL_LABELS = 0, RSA_NULL_TIMESHIFT, RSA_NULL_PHASE };
enum { RSA_PROGRESS_AUTO = 0, RSA_PROGRESS_BAR, RSA_PROGRESS_LINE, RSA_PROGRESS_OFF };
enum { RSA_CONTRAST_LEGACY = 0, RSA_CONTRAST_SUPERIORITY, RSA_CONTRAST_ALIGNMENT };
enum { RSA_RUNNORM_ZSCORE = 0, RSA_RUNNORM_NONE, RSA_RUNNORM_DEMEAN };
enum { RSA_RUNAN_CONCAT = 0, RSA_RUNAN_SEPARATE, RSA_RUNAN_MEAN };
enum { RSA_NOISE_NONE = 0, RSA_NOISE_DIAG, RSA_NOISE_SHRINK };

// The comparison metric (-metric) and neural metric codes are the
// library's: RDM_CMP_* (analysis/rdm_compare.h), RDM_NEURAL_* (analysis/rdm.h).

struct rsa_subject_series;

struct rsa_opts {
  // text values (point into the argument vector); null when absent
  const char *mask = nullptr, *roi_sel = nullptr, *seed_mask = nullptr, *seed_roi = nullptr;
  const char *searchlight = nullptr, *surf = nullptr, *cond_group = nullptr;
  const char *prefix = "RSA", *save_rdm = nullptr, *block = nullptr;
  const char *model_series = nullptr, *mss_file = nullptr, *fit_condfold = nullptr;
  const char *condition_column = nullptr, *condition_order = nullptr, *runwise_table = nullptr;
  const char *run_column = nullptr, *datatable_file = nullptr;
  int mss_mode = 0;  // -model_series_subjects: 1 paired, 2 loo (0 absent)
  rsa_subject_series *mss = nullptr;  // its manifest, read by stage 1

  // the data table (-dataTable or -dataTableFile), built while parsing
  THD_datatable *table = nullptr;
  bool have_table = false;

  int memory_override = 0, zcensor = 0, no_dset = 0, quiet = 0, model_joint = 0;
  int noise_ceiling = 0, loo = 0, nc_interleave = 0;
  int mode = RSA_MODE_ISRSA, featuretype = RSA_FEAT_UNSET;
  int neural_metric = RDM_NEURAL_CORR, condition_metric = RDM_NEURAL_CORR, center_subject = 0;
  int metric = RDM_CMP_SPEARMAN, null_kind = RSA_NULL_LABELS, progress = RSA_PROGRESS_AUTO;
  int contrast_hyp = RSA_CONTRAST_LEGACY, group_signedrank = 0, classic_conditions = 0;
  int run_normalize = RSA_RUNNORM_ZSCORE, run_analysis = RSA_RUNAN_CONCAT;
  int noise_norm = RSA_NOISE_NONE;
  int nperm = 5000, min_shift = 1, polort = -1, bootstrap = 0, cond_bootstrap = 0;
  double memory_limit = 0.0;
  float boot_ci = 95.0f, fit_ridge = 0.01f;
  int64_t seed = 0;

  // "given" flags
  bool memory_limit_given = false, min_shift_given = false, boot_ci_given = false;
  bool fit_ridge_given = false, condition_metric_given = false, contrast_hyp_given = false;
  bool classic_null_given = false, run_normalize_given = false, run_analysis_given = false;
  bool nc_split_given = false;

  // lists in command-line order
  std::vector<const char *> model_label, model_rule;   // -model
  std::vector<const char *> mat_label, mat_file;       // -model_mat
  std::vector<const char *> dset_label, dset_column;   // -model_dset
  std::vector<const char *> contrasts, commonality, fits, ortvec;
  std::vector<const char *> run_model, run_center, run_factor, run_contrast;

  // -model_series, filled by stage 1: texts of the manifest rows appended to
  // the -model_mat lists, the time labels in manifest order, their count.
  std::deque<std::string> series_store;
  std::vector<std::string> series_time;
  // The conditions of the series' matrix rows in order, from the manifest's
  // "# condition_order:" line (either series form); empty without one.
  std::vector<std::string> series_conditions;
  // The manifest's other comment lines with their line numbers, held
  // against the run's condition labels once they are known.
  std::vector<std::pair<int, std::string>> series_comments;
  int ntime = 0;
  bool series_flag = false;
};

// The option table: one row per option in the order of the usage text; it
// drives the parser, the option lines of the usage text and the names that
// end a table written on the command line.  A static table.
const ORNU_option_table &rsa_option_table(void);

// Prints the usage text on standard output.
void rsa_usage(void);

// The number in text for option opt, which must lie in [low, high]; fatal
// with the option's name otherwise.
double rsa_parse_number(const char *opt, const char *text, double low, double high);
int64_t rsa_parse_int(const char *opt, const char *text, int64_t low, int64_t high);

// The report word of a -contrast_hypothesis code (RSA_CONTRAST_*).
const char *rsa_contrast_hyp_word(int h);

// Fills the record from argv[1..argc-1] through the option table; fatal on
// every option error (an unknown option also shows the closest options);
// -help prints the usage text and exits 0.
// The refusal of a data table without an InputFile column.
extern const char rsa_needs_inputfile[];

void rsa_parse_options(rsa_opts &o, int argc, char **argv);
