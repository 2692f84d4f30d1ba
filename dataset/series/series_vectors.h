// Voxel-vector images: the time series of the selected voxels of a
// 3-D+time dataset as one dense float matrix (one row per voxel), with the
// voxel index of each row and enough of the grid and time axis to map rows
// back. Builders return a new record owned by the caller (THD_vectim_free),
// or null.
#pragma once

#include <cstdint>
#include <cstdio>

#include "dataset/records.h"

struct THD_vectim {
  int count;      // number of vectors
  int length;     // values per vector
  int ignore;     // leading source time points skipped
  int *voxels;    // count voxel indices, ascending as built from a dataset
  float *values;  // count*length values, vector r at values + r*length
  int nx, ny, nz;
  float dx, dy, dz;  // absolute grid spacings
  float dt;          // time step in seconds (1 when none)
};

inline float *VECTIM_PTR(THD_vectim *mv, int r) { return mv->values + (int64_t)r * mv->length; }

// ---------------------------------------------------------------- builders
THD_vectim *THD_dset_to_vectim(THD_3DIM_DATASET *dset, const uint8_t *mask, int ignore);
// Time points start..end (end < start: to the last; end beyond the last is
// clamped to it).
THD_vectim *THD_dset_to_vectim_stend(THD_3DIM_DATASET *dset, const uint8_t *mask, int start, int end);
// The listed time points in list order; null (after a message) when an
// entry lies outside 0..nvals-1.
THD_vectim *THD_dset_censored_to_vectim(THD_3DIM_DATASET *dset, const uint8_t *mask, int nkeep, const int *keep);
THD_vectim *THD_dset_to_vectim_byslice(THD_3DIM_DATASET *dset, const uint8_t *mask, int ignore, int kzbot, int kztop);
THD_vectim *THD_2dset_to_vectim(THD_3DIM_DATASET *dseta, const uint8_t *maska, THD_3DIM_DATASET *dsetb,
                                const uint8_t *maskb, int ignore);
int64_t THD_vectim_size(THD_3DIM_DATASET *dset, const uint8_t *mask);
void THD_vectim_free(THD_vectim *mv);

// ---------------------------------------------------------------- copies
THD_vectim *THD_vectim_copy(const THD_vectim *mv);
THD_vectim *THD_vectim_copy_nonzero(const THD_vectim *mv);
THD_vectim *THD_tcat_vectims(int nvim, THD_vectim **vim);
THD_vectim *THD_xyzcat_vectims(int nvim, THD_vectim **vim);
THD_vectim *THD_dset_list_to_vectim(int nds, THD_3DIM_DATASET **ds, const uint8_t *mask);
THD_vectim *THD_dset_list_censored_to_vectim(int nds, THD_3DIM_DATASET **ds, const uint8_t *mask, int nkeep,
                                             const int *keep);

// ---------------------------------------------------------------- utilities
int THD_vectim_find_voxel(int vox, const THD_vectim *mv);
int bsearch_int_sorted(int val, int n, const int *ar);
int THD_vectim_subset_average(const THD_vectim *mv, int nind, const int *ind, float *ar);
// A float image (length x nrow) sharing the record's rows; set its data
// pointer to null before mri_free.
MRI_IMAGE *THD_temp_subim_from_vectim(THD_vectim *mv, int start, int nrow);
void THD_vectim_apply_each(THD_vectim *mv, void (*func)(int, float *));
void THD_vectim_unit_length(THD_vectim *mv);
int THD_vectim_write_values(const THD_vectim *mv, const char *fname);
int64_t THD_vectim_read_values(THD_vectim *mv, const char *fname);
void THD_vectim_read_one_vector(int n, int k, float *buf, FILE *fp);
void THD_vectim_report_constant(const THD_vectim *mv, const char *label);

// ---------------------------------------------------------------- writing back
void THD_vectim_to_dset(const THD_vectim *mv, THD_3DIM_DATASET *dset);
void THD_vectim_to_dset_indexed(const THD_vectim *mv, THD_3DIM_DATASET *dset, const int *tlist);
void THD_vectim_indexed_to_dset(const THD_vectim *mv, int nlist, const int *ilist, THD_3DIM_DATASET *dset);

// ---------------------------------------------------------------- measures
// One number per vector against a reference of length values, into out
// (count floats); the record and reference are unchanged.
void THD_vectim_dot_reference(const THD_vectim *mv, const float *ref, float *out, int flag);
void THD_vectim_pair_dot(const THD_vectim *mv, const THD_vectim *nv, float *out);
void THD_vectim_rank_corr(const THD_vectim *mv, const float *ref, float *out);
void THD_vectim_quadrant_corr(const THD_vectim *mv, const float *ref, float *out);
void THD_vectim_tictactoe_corr(const THD_vectim *mv, const float *ref, float *out);
void THD_vectim_binned_rank_corr(const THD_vectim *mv, const float *ref, float *out);
void THD_vectim_ktaub(const THD_vectim *mv, const float *ref, float *out);
void THD_vectim_distance_ref(const THD_vectim *mv, const float *ref, float *out, int flag, const char *opts);
void THD_vectim_pearson_range(const THD_vectim *mv, const float *ref, float *out, int ibot, int itop);
// Bias-corrected bootstrap correlation (THD_bootstrap_vectcorr, 50
// replicates, principal vectors when pv is nonzero) between the
// neighbourhood of the seed voxel sijk and the neighbourhood of each
// vector's voxel: the record's vectors inside a ball of radius srad mm
// (at least one voxel spacing, times 1.001), or of -srad voxels (at least
// 1.01) when srad < 0.  The seed's own row gets 1.  Does nothing when the
// record has no voxel list or the seed is not in it.  With 1000 vectors or
// more, progress digits go to standard error.
void THD_vectim_pearsonBC(const THD_vectim *mv, float *out, float srad, int sijk, int pv);
