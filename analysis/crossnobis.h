// Cross-validated (crossnobis) condition distances from run-wise patterns,
// and the two noise normalisations of patterns from run residuals: one
// weight per voxel, or a whitening matrix from a shrunk residual
// covariance.  All routines are silent.
#pragma once

#include "analysis/rdm.h"

// Distance RDM over K conditions from R >= 2 runs of K x V condition-major
// patterns (runs[r] + c*V): the mean over ordered run pairs of the
// voxel-averaged product of the pair's difference vectors.  Null on bad or
// non-finite input or no memory.
THD_rdm *THD_rdm_crossnobis(int K, int R, int V, const float *const *runs);
// The same where present[r][c] > 0 marks condition c as measured in run r;
// each pair uses only the runs that measured both, and a pair with fewer
// than two such runs (or a negative presence value) gives null.
THD_rdm *THD_rdm_crossnobis_mapped(int K, int R, int V, const float *const *runs,
                                   const int *const *present);
// One weight per voxel, 1/sqrt(max(ms_v, median positive ms)), from N x V
// residuals; unit weights on non-finite residuals, no memory, or all
// silent voxels.  Nothing written for bad arguments.
void THD_noise_diag_weights(int V, int N, const float *resid, float *weights);
// The V x V inverse square root of the Ledoit-Wolf shrunk residual second
// moment; 0 on success, 1 on bad or non-finite input or no memory (output
// untouched).  Shrinkage and retained rank go to the outputs when given.
int THD_noise_shrink_whiten(int V, int N, const float *resid, float *W, float *shrinkage,
                            int *rank);
