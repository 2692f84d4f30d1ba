// The repeated-run layout of Quorrel: a long data table with one row per
// subject and run (-run_column), its run-level design factors and planned
// run contrasts, and the reduction of the analysis table to one row per
// subject.  Built once in stage 1 and read-only afterwards.
#pragma once

#include <string>
#include <vector>

#include "programs/Quorrel/options.h"

// One -run_factor: a run-level design column.
struct rsa_run_factor {
  std::string name;                 // the option argument
  int col = -1;                     // column number in the full table
  std::vector<std::string> levels;  // in order of first appearance over the runs
  std::vector<int> run_level;       // level number of every run
};

// One -run_contrast NAME=FACTOR:POSITIVE-NEGATIVE.
struct rsa_run_contrast {
  char name[128] = {0};
  int factor = 0;          // factor number
  int pos = 0, neg = 0;    // level numbers
  std::vector<float> weight;  // one per run
};

// The subject-by-run crossing of the full table.
struct rsa_run_design {
  int nsubj = 0, nrun = 0, nrow = 0, runcol = -1;
  std::vector<int> first_row;  // nsubj: first table row of each subject
  std::vector<int> row_subj;   // nrow: subject number of each row
  std::vector<int> row_run;    // nrow: run number of each row
  std::vector<int> grid;       // nsubj x nrun: table row of subject s, run r
  std::vector<int> run_len;    // nrun: time points (filled by stage 2)
  std::vector<int> run_start;  // nrun: start in the concatenated series (stage 2)
  std::vector<std::string> run_label;  // nrun
  std::vector<std::string> row_input;  // nrow: the InputFile cells
  std::vector<std::string> subj_label; // nsubj, in subject order
  int total = 0;                       // concatenated length (stage 2)

  THD_datatable *full = nullptr;  // the full long table (owned)
  std::vector<rsa_run_factor> factors;
  std::vector<rsa_run_contrast> contrasts;
  std::vector<float> weights;  // contrast-major: contrasts x nrun
};

// The rules that tie -run_factor, -run_contrast, -run_model and -run_center
// to each other and to -run_column (fatal at the first broken one).  Returns
// the run-model effect count: 1 per -run_model, 2 when a -run_center names
// its column.
int rsa_run_option_rules(const rsa_opts &o);

// With -run_column: checks the long table, records the crossing, factors and
// contrasts, and replaces o.table by one row per subject (the full table is
// kept in the design).  Null without -run_column.  Fatal on every defect.
rsa_run_design *rsa_run_table_read(rsa_opts &o);

// Column part of a -run_model argument (the text before its last ':').
std::string rsa_run_model_column(const char *arg);
// True when a -run_center names the column of this -run_model.
bool rsa_run_model_centered(const rsa_opts &o, const char *arg);

void rsa_run_design_free(rsa_run_design *d);
