// Leave-one-subject-out prediction (-loo) of IS-RSA runs: which models are
// prediction targets and which share one computation (stage 2), the
// subject bootstrap draws and the maximum null (stage 3), the predictions,
// accuracies, relabelling p-values and intervals of one location (stage 4),
// and their FDR/FWE reduction, report columns and dataset bricks (stage 5).
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "programs/Quorrel/run_record.h"

struct THD_boot_set;
struct THD_perm_set;
struct THD_rdm_work;

// Stage 2, after the models are built: targets and their families and
// the information line on shared families; at the end of stage 2 the
// warning when -loo has no target.  Both do nothing without -loo.
void rsa_loo_families(rsa_run &run);
void rsa_loo_warn_no_target(const rsa_run &run);

// Searchlight memory estimate: the bytes of the leave-one-subject-out
// result arrays and null (part 0), its dataset bricks over V voxels
// (part 1) and its per-location scratch (part 2).
double rsa_loo_memory(const rsa_run &run, int part, double V);

// Stage 3 to 5 read and fill the feature's maps res.
// Stage 3: location maps of every model (with -bootstrap also the interval
// maps) and the maximum null of each family (R relabellings; none when R
// is 0).
void rsa_loo_prepare(const rsa_run &run, rsa_loso_maps &res, int R);

// Stage 4 at location l: every model's accuracy, p and z, the percentile
// interval over the run's subject resamples subj_boot (when not null), and
// the family maxima raised by the location's null.  A null neural matrix
// (the location could not be analysed) leaves NaN accuracies.  kept (null:
// every subject) names the run's subject of each of the neural matrix's
// rows where only those subjects have data: their scores are predicted.
void rsa_loo_location(const rsa_run &run, rsa_loso_maps &res, int l, const THD_rdm *neural, const THD_perm_set *set,
                      const THD_boot_set *subj_boot, THD_rdm_work *work, const int *kept);

// Stage 5: q-values, family-wise p and z.
void rsa_loo_reduce(const rsa_run &run, rsa_loso_maps &res);

// Report: the header lines, the column names and one row's values.
void rsa_loo_report_header(const rsa_run &run, FILE *fp);
void rsa_loo_report_columns(const rsa_run &run, const rsa_loso_maps &res, FILE *fp);
void rsa_loo_report_values(const rsa_run &run, const rsa_loso_maps &res, FILE *fp, int l);

// Dataset: the number of bricks, and the bricks of one block of the
// ordinary layout (block 2: accuracy and z; 3: family-wise z; 7: interval
// ends), each handed to put(values, label, marked-as-z).
using rsa_loo_put = std::function<void(const std::vector<float> &, const std::string &, bool)>;
int rsa_loo_brick_count(const rsa_run &run, const rsa_loso_maps &res);
void rsa_loo_bricks(const rsa_run &run, const rsa_loso_maps &res, int block, const rsa_loo_put &put);
