// The run-wise table of cross-validated dissimilarities: one row per
// subject x run naming the dataset of that run's condition estimates, with
// an optional residual dataset and an optional map from sub-bricks to
// condition labels (ConditionFile: one label per line; TrialFile: a table of
// Trial and Condition).  Reading opens every dataset and checks grids, runs,
// conditions and trial identifiers; every failure is one "runwiseTable"
// error message and a null result.
#pragma once

#include <cstdio>

#include "dataset/records.h"

typedef struct THD_runwise_table {
  int nsubj;        // distinct subjects
  int nrow;         // rows (subject x run)
  int ncond;        // conditions
  int max_bricks;   // largest InputFile sub-brick count
  int has_map;      // 1 with a ConditionFile or TrialFile column
  int trial_mode;   // 1 with a TrialFile column
  int grid_nvox;    // voxels per volume of the first InputFile
  int has_resid;    // 1 with a ResidFile column
  int min_resid;    // smallest ResidFile sub-brick count (0 when none)
  char **subj_name;  // nsubj names in order of first appearance
  int *nrun;         // nsubj run counts
  int **run_rows;    // nsubj arrays of row numbers, in table order
  int *row_subj;     // nrow subject numbers
  char **run_label;  // nrow Run cells
  THD_3DIM_DATASET **input_dset;  // nrow opened InputFiles
  THD_3DIM_DATASET **resid_dset;  // nrow opened ResidFiles, or null
  char **cond_name;  // ncond labels sorted byte-wise (with a map), or null
  int *nbrick;       // nrow InputFile sub-brick counts
  int **brick_cond;  // nrow arrays: condition of each sub-brick (with a map), or null
  int **cond_count;  // nrow arrays: sub-bricks per condition (with a map), or null
  char ***trial_id;  // nrow arrays: trial id of each sub-brick (trial mode), or null
  char *source;      // the table's path
} THD_runwise_table;

// Reads and checks the table; null after an error message (null path: null,
// no message).  A failure of the data-table reader prints nothing: its
// message is left in THD_datatable_error for the caller to show.
THD_runwise_table *THD_runwise_table_read(const char *path);
// Deletes the opened datasets (not their files) and releases everything.
void THD_runwise_table_free(THD_runwise_table *rt);
// Writes the summary; nothing when either argument is null.
void THD_runwise_table_print(const THD_runwise_table *rt, FILE *fp);
