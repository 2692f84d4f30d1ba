// The classic-RSA run steps of the model contrasts, commonality over
// subjects and the bootstrap intervals: their shared draws (stage 3), their
// work at every location (stage 4), their FWE/FDR reduction and their
// report columns and result sub-bricks (stage 5).
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "analysis/mantel.h"
#include "analysis/perm_sets.h"
#include "programs/Quorrel/classic_contrasts.h"
#include "programs/Quorrel/run_record.h"

// Stage 3, after the relabelling sets and the subject bootstrap (subj_boot,
// or null): the condition bootstrap (-cond_bootstrap) with its notice, the
// contrast and commonality families (nulls sized by the set each uses) and
// the condition-bootstrap and rDiff maps.  K: conditions.
void rsa_classic2_prepare(rsa_run &run, int K, const THD_perm_set *subj_perm, const THD_perm_set *cond_perm,
                          const THD_boot_set *subj_boot);

// The condition-bootstrap and dual intervals of the model effects at
// location l, after the model tests (the subject-bootstrap percentile
// intervals are the classic step's own): zs (M x n, the subjects' clipped
// Fisher z per model) for separate fits, coef (n x M) with -model_joint.
// model_tri: M x P fixed triangles (a model given per subject uses its
// own triangles).
void rsa_classic2_model_intervals(rsa_run &run, int l, const rsa_classic_loc &loc, const float *model_tri,
                                  const float *zs, const float *coef);

// The shared condition-relabelling test of the contrast of models a and b
// (null_row, when given, receives the magnitudes of its statistics).
using rsa_contrast_condtest = std::function<THD_rdm_test(int a, int b, float *null_row)>;

// Model contrasts and commonality requests at location l.  model_m2: M x K
// x K second moments (corr_cov, cosine_cov) or null; work: comparison work
// for K items with at least 3 model slots.
void rsa_classic2_location(rsa_run &run, int l, const rsa_classic_loc &loc, const float *model_tri,
                           const float *model_m2, THD_rdm_work *work, const THD_perm_set *subj_perm,
                           const THD_perm_set *cond_perm, const rsa_contrast_condtest &condtest);

// Stage 5: q-values, family-wise p and z of the classic contrasts and
// commonality outputs.
void rsa_classic2_reduce(rsa_run &run);

// Report parts (classic RSA only; nothing in IS-RSA).
void rsa_classic2_report_contrast_lines(FILE *fp, const rsa_run &run);
void rsa_classic2_report_boot_lines(FILE *fp, const rsa_run &run);
// Interval columns of model m (header, or the values at location l).
void rsa_classic2_model_cols(FILE *fp, const rsa_run &run, int m, int l);
// The columns of contrast c (header when l < 0).
void rsa_classic2_contrast_cols(FILE *fp, const rsa_run &run, int c, int l);
// The interval columns of commonality output k (header when l < 0).
void rsa_classic2_comm_interval_cols(FILE *fp, const rsa_run &run, int k, const char *name, int l);

// Result sub-bricks: the classic contrast block and the interval blocks
// (model, commonality and contrast intervals, then condition-bootstrap
// model intervals), with their counts.
using rsa_put_brick = std::function<void(const std::vector<float> &, const std::string &, bool)>;
int rsa_classic2_contrast_bricks(const rsa_run &run);
void rsa_classic2_put_contrasts(const rsa_run &run, const rsa_put_brick &put);
int rsa_classic2_interval_bricks(const rsa_run &run);
void rsa_classic2_put_intervals(const rsa_run &run, const rsa_put_brick &put);
