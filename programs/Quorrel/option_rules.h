// Stage 1 of Quorrel: cross-option rules and the random seed.
#pragma once

#include "programs/Quorrel/options.h"

struct THD_runwise_table;
struct rsa_run_design;

// What stage 1 leaves for the later stages besides the run options.
struct rsa_stage1_state {
  int feature = RSA_FEAT_MEAN;  // effective feature type
  int nmodels = 0;              // model records stage 2 builds
  THD_runwise_table *runwise = nullptr;  // -runwiseTable, read and checked against -mask
  rsa_run_design *rdesign = nullptr;  // -run_column: the repeated-run table
};

// Checks the rules in their fixed order (fatal at the first broken one),
// resolves the feature type and fixes a non-zero random seed.
void rsa_stage1(rsa_opts &o, rsa_stage1_state &s);
