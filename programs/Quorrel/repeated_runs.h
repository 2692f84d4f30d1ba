// Repeated runs in continuous IS-RSA (-run_column): the inputs of every
// subject-run row laid end to end per subject, run-varying models, and the
// run-resolved analysis (-run_analysis separate or mean) with its report
// and dataset layout.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "analysis/perm_sets.h"
#include "programs/Quorrel/progress.h"
#include "programs/Quorrel/run_record.h"
#include "programs/Quorrel/repeated_run_table.h"

// Model kind of a -run_model record (state, trait or raw run values).
enum { RSA_MODEL_RUN = 7 };

// Stage 2.  Opens the dataset of every row of the full table (in its row
// order) into in, checks voxel counts and run lengths, fills run_len,
// run_start and total, prints the run structure; returns the total length.
int rsa_runs_open_inputs(rsa_run &run, THD_3DIM_DATASET *mask, std::vector<THD_3DIM_DATASET *> &in);
// The finite-data check of every input row (role "neural").
void rsa_runs_validate(rsa_run &run, std::vector<THD_3DIM_DATASET *> &in);
// Loads each row in turn, writes its location-mean series into the
// subject's slot at the run's start, normalises that run segment
// (-run_normalize) and releases the dataset.  run.series must be sized
// nsubj x total per location.  Each row counts one step of the loading
// display prog.
void rsa_runs_load(rsa_run &run, std::vector<THD_3DIM_DATASET *> &in, rsa_progress &prog);
// Normalises x[0..len-1] in place: 1 none, 2 demean, 0 zscore (a segment
// without finite spread becomes zeros).
void rsa_runs_normalize(float *x, int len, int mode);
// Appends the -run_model records (after the column models).
void rsa_runs_build_models(rsa_run &run);
// Model correlations of a run-resolved analysis, run by run.
void rsa_runs_model_correlations(const rsa_run &run);

// Searchlight memory terms of repeated runs, in bytes: part 0 shared (per-run
// model matrices and run-resolved maps), 1 the run-resolved output dataset
// (0 unless run-resolved), 2 the worker's per-run scratch.
double rsa_runs_memory(const rsa_run &run, int part);

// Stages 3 to 5 fill and read the feature's run-resolved maps rm.
// Stage 3/4.  Allocates the run-resolved maps and accumulators and prints
// the run summary; then the analysis of one location.
void rsa_runs_prepare(rsa_run &run, rsa_run_resolved_maps &rm, const THD_perm_set *set);
void rsa_runs_location(rsa_run &run, rsa_run_resolved_maps &rm, int l, const THD_perm_set *set);

// Stage 5.  FDR and FWE of the run and contrast maps; the report's run
// lines and run-resolved table; the run-resolved dataset bricks.
void rsa_runs_reduce(rsa_run &run, rsa_run_resolved_maps &rm);
void rsa_runs_report_header(const rsa_run &run, FILE *fp);
void rsa_runs_report_table(const rsa_run &run, const rsa_run_resolved_maps &rm, FILE *fp);
int rsa_runs_nbricks(const rsa_run &run);
void rsa_runs_dataset(const rsa_run &run, const rsa_run_resolved_maps &rm,
                      const std::function<void(const std::vector<float> &, const std::string &, bool)> &put);
