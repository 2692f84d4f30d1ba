// Oskern's run record, its option parser and the option-level checks.
#pragma once

#include <cstdint>
#include <string>

// Metric codes: the neural metric codes of the pattern RDM builder, and the
// program's own code for crossnobis.
enum { TRDM_CORR = 1, TRDM_COSINE = 3, TRDM_EUCLID = 4, TRDM_CROSSNOBIS = 100 };
enum { TRDM_REDUCE_MEAN = 1, TRDM_REDUCE_CONCAT = 2 };
enum { TRDM_CENTER_NONE = 0, TRDM_CENTER_SUBJECT = 1, TRDM_CENTER_PARTITION = 2 };
enum { TRDM_SERIES_NONE = 0, TRDM_SERIES_INDEPENDENT = 1, TRDM_SERIES_PAIRED = 2, TRDM_SERIES_LOO = 3 };
enum { TRDM_NULL_SUBJECTS = 1, TRDM_NULL_CONDITIONS = 2 };

// One per run: filled by trdm_parse_options, never changed after
// trdm_check_options.  Empty texts stand for options not given.
struct trdm_options {
  std::string data_table, time_axis, feature_axis, neighborhoods;
  std::string metric_name;
  int metric = 0;
  bool ordinary = false, crossnobis = false;
  std::string prefix;
  int window_width = 1, window_step = 1;
  int reduce = TRDM_REDUCE_MEAN;
  int centering = TRDM_CENTER_NONE;
  bool subject_centering = false;
  int model_series = TRDM_SERIES_NONE;
  int dynamics = 0;  // 0 off, 1 spearman, 2 pearson
  bool cross_time = false;
  std::string model_mat, model_conditions;
  int compare = 1;  // 1 spearman, 2 pearson
  int temporal_null = TRDM_NULL_SUBJECTS;
  int nperm = 10000;
  int64_t seed = 1234567;
  bool inference_given = false;
  bool subject_matrices = true;
  int jobs = 0;
  bool quiet = false;

  bool has_model() const { return !model_mat.empty(); }
  bool has_neighborhoods() const { return !neighborhoods.empty(); }
};

// Prints the usage text and the compile-date line on standard output.
void trdm_usage(void);

// The option table: what trdm_parse_options reads and the usage text's
// option lines (static; never freed).
struct ORNU_option_table;
const ORNU_option_table &trdm_option_table(void);

// Walks argv[1..argc-1]; prints the usage and exits 0 on -help/-h; exits 1
// on an illegal option or a missing/bad argument.
void trdm_parse_options(trdm_options &opts, int argc, char **argv);

// The consistency checks after parsing (fatal), and the derived fields.
void trdm_check_options(trdm_options &opts);

// Names written into the outputs.
const char *trdm_reduce_name(int mode);
const char *trdm_centering_name(int mode);
const char *trdm_compare_name(int method);
