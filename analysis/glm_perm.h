// Voxel-wise (test-wise) permutation inference for a general linear model:
// a set-up that checks a design [X Z] and a contrast and precomputes every
// fit's algebra, the partition of a design into interest and nuisance parts,
// the Freedman-Lane driver (permute the residuals of the nuisance-only
// model, add them back to its fit, refit), and a generic driver that
// permutes raw data and calls a caller-supplied statistic.  Both drivers
// fill a THD_perm_result with statistics, exceedance counts and the
// max-statistic null and finish it into uncorrected and family-wise p and z.
// Messages go through ERROR_message / WARNING_message; nothing stops the
// program.
#pragma once

#include "numeric/matrix.h"

typedef struct THD_perm_set THD_perm_set;
typedef struct THD_perm_result THD_perm_result;

typedef struct THD_perm_glm {
  int nobs;   // observations n
  int nint;   // regressors of interest (columns of X)
  int nnuis;  // nuisance regressors (columns of Z)
  int ncol;   // nint + nnuis
  int ncon;   // rows of the contrast
  int rank;   // numerical rank of the full design
  int dof;    // n - rank
  int ftest;  // 1 when ncon > 1
  matrix design;       // n x ncol, [X Z]
  matrix nuis;         // n x nnuis copy of Z (empty without Z)
  matrix design_pinv;  // ncol x n, (M'M)^+ M'
  matrix nuis_pinv;    // nnuis x n (empty without Z)
  matrix contrast;     // ncon x ncol
  matrix cinv;         // inverse of L (M'M)^+ L'
  double cvar;         // L (M'M)^+ L' when ncon = 1, else 0
} THD_perm_glm;

// Statistic of one test's n values; aux is the test's aux slot for the
// observed data and null for relabelled copies.
typedef float (*THD_perm_stat_func)(const float *y, int n, float *aux, void *user);
// Called after every test (masked or not) with (test, ntest, user).
typedef void (*THD_perm_progress_func)(int test, int ntest, void *user);

// Checks and precomputes the model; a Z without rows, columns or storage
// means no nuisance; a null or empty contrast selects all regressors of
// interest jointly.  Null after a message on failure.
THD_perm_glm *THD_perm_glm_setup(const matrix *contrast, matrix X, matrix Z);
void THD_perm_glm_free(THD_perm_glm *glm);
// X_int = X D L' (L D L')^-1 and an orthonormal basis of X (I - P), P the
// projector on L's row space.  1 on success, 0 on failure.
int THD_perm_partition_design(matrix *X_int, matrix *X_nuis, matrix X, matrix L);

// data[i][test] for n observations and ntest tests; mask one byte per test.
THD_perm_result *THD_permute_freedman_lane(float **data, int n, int ntest,
                                           const unsigned char *mask, const THD_perm_glm *glm,
                                           const THD_perm_set *set, int one_sided,
                                           THD_perm_progress_func progress, void *progress_user);
THD_perm_result *THD_permute_generic(float **data, int n, int ntest, const unsigned char *mask,
                                     const THD_perm_set *set, THD_perm_stat_func stat,
                                     void *stat_user, int one_sided,
                                     THD_perm_progress_func progress, void *progress_user);

// Internal routines, exposed for the tests.
int THD_perm_matrix_rank(matrix a);
int THD_perm_matrix_invert(matrix *out, matrix a);
int THD_perm_column_basis(matrix *out, matrix a);
// t (ncon = 1) or F statistic of y (n doubles); scratch holds ncol + ncon
// doubles (or null: allocated); aux receives c_0 or Q / ncon.
float THD_perm_glm_stat(const THD_perm_glm *glm, const double *y, double *scratch, float *aux);
