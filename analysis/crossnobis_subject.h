// One subject's cross-validated (crossnobis) condition RDM from its run
// patterns in memory: condition patterns averaged from a run's sub-bricks,
// run residuals demeaned for pooling, and the patterns noise-normalised
// (voxel weights or whitening) before the cross-validated distance.  All
// routines are silent; buffers belong to the caller.
#pragma once

#include "analysis/rdm.h"

// Noise normalisation of the patterns before the distance.
enum { THD_NOISE_NONE = 0, THD_NOISE_DIAG = 1, THD_NOISE_SHRINK = 2 };

// The K x V condition patterns of one run (pat) from its nb sub-bricks of
// V values (raw, brick-major): brick b adds to condition brick_cond[b], and
// a condition with cond_count[c] >= 2 bricks is their mean.  A condition
// with no brick stays zero.  Nothing for bad arguments (a brick naming a
// condition outside [0, K) included).
void THD_condition_patterns(int nb, int K, int V, const float *raw, const int *brick_cond,
                            const int *cond_count, float *pat);

// Removes from each of the V columns of T x V residuals (time-major) its
// mean over the T rows (taken in double).  Nothing for bad arguments.
void THD_residuals_demean(int T, int V, float *resid);

// Work space of THD_rdm_crossnobis_subject: V weights and V scratch values,
// and V x V whitening values for THD_NOISE_SHRINK.
typedef struct THD_crossnobis_noise_work {
  float *weights;
  float *scratch;
  float *whiten;
} THD_crossnobis_noise_work;

// The K x K crossnobis RDM of R runs of K x V patterns (runs[r], replaced
// by their normalised values under a noise mode).  present (null: every
// condition in every run) marks per run the conditions measured, as for
// THD_rdm_crossnobis_mapped.  Under THD_NOISE_DIAG the patterns are scaled
// by THD_noise_diag_weights of the N x V pooled residuals; under
// THD_NOISE_SHRINK each pattern x becomes W x with W from
// THD_noise_shrink_whiten.  Null when N < 1 under a noise mode, when the
// whitening or the distance refuses the data, or on bad arguments.
THD_rdm *THD_rdm_crossnobis_subject(int K, int R, int V, float *const *runs, const int *const *present,
                                    int noise_mode, int N, const float *resid,
                                    const THD_crossnobis_noise_work *work);
