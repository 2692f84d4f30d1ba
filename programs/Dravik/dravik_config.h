// The run configuration of Dravik: every option with its default, the
// parser of the command line and the consistency checks made before any
// file is read.
#pragma once

#include <cstdint>
#include <string>

#include "programs/Dravik/dravik_table.h"

struct isc_edge_options {
  bool edges = false;
  bool rss = false;
  bool events = false;
  bool matrix = false;
  float event_frac = 0.1f;
  int nnull = 0;
  int min_shift = 1;
  int64_t seed = 0;
};

struct isc_config {
  dravik_tbl::THD_datatable *table = nullptr;
  std::string prefix = "Dravik";
  std::string side_prefix;  // the prefix without a .nii or .nii.gz ending: where the side tables' names start
  std::string mask;  // empty: none
  int estimator = 1;    // 1 pairwise, 2 loo
  int summary = 1;      // 1 median, 2 fisher mean
  int correlation = 1;  // 1 pearson, 2 spearman
  std::string censor;
  bool zcensor = false;
  float zcensor_warn = 20.0f;
  bool zcensor_warn_given = false;
  int missing = 0;  // 0 error, 1 common
  std::string atlas, roi_sel;
  bool roi_sel_given = false;
  bool roi_only = false;
  bool float16 = false;
  std::string save_matrix;
  isc_edge_options edge;
  double memory_limit = 0.0;
  bool memory_limit_given = false;
  bool memory_override = false;
  bool quiet = false;
  int progress = 0;  // 0 auto 1 bar 2 line 3 off
  std::string group_column = "Group";
  bool group_column_given = false;
  std::string condition_column = "Condition";
  bool condition_column_given = false;
  bool contrast = false;
  std::string c1, c2;
  int ncondperm = 0;
  bool ncondperm_given = false;
  bool condition_exact = false;
  int condition_tail = 0;
  bool condition_tail_given = false;
  std::string save_pairwise;
  bool save_pairwise_given = false;
  int nboot = 0;
  bool nboot_given = false;
  float boot_alpha = 0.05f;
  bool boot_alpha_given = false;
  int nperm = 0;
  bool nperm_given = false;
  bool exact = false;
  int64_t seed = 1234567;
  int tail = 0;  // 0 2sided 1 1sided 2 bisided
  std::string tail_option;  // the tail option as typed (-tail, -1sided ...), empty when not given
  int temporal_null = 0;
  int nnull = 0;
  int min_shift = 1;
  bool min_shift_given = false;
  int temporal_tail = 1;
  bool temporal_tail_given = false;
  bool show_table = false;

  // Derived requests.
  bool want_perm = false;
  int perm_draws = 0;
  bool want_condswap = false;
  int condswap_draws = 0;
  bool want_boot = false;
};

// Prints the usage text to standard output.
void isc_usage(void);
// The option table: what isc_parse_options reads and the usage text's
// option lines (static; never freed).
struct ORNU_option_table;
const ORNU_option_table &isc_option_table(void);
// Parses argv[1..] into cfg; fatal on every error; -help exits 0.
void isc_parse_options(isc_config &cfg, int argc, char **argv);
// The consistency checks in their fixed order, then the derived requests.
void isc_check_options(isc_config &cfg);
