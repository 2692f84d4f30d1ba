// The automatic mask and the mask module it is built from: settings,
// clusters, erosion and dilation, gap and hole filling, bounding boxes and
// the 2-D forms. Masks are byte arrays, voxel (i,j,k) at i + nx*(j + ny*k);
// nonzero = set; the routines write 1 and 0. A routine that creates a mask
// returns it zero-initialised (malloc'ed) and the caller frees it; the
// morphological routines change the caller's mask in place.
#pragma once

#include <cstdint>

#include "dataset/records.h"
#include "dataset/series/mask.h"
#include "dataset/volume/clip_level.h"

// ---------------------------------------------------------------- settings
// Process-wide settings read afresh by every call (no getters).
void THD_automask_set_verbosity(int v);                   // nonzero: progress lines
void THD_automask_set_clip_fraction(float f);             // 0.1..0.9, else 0.5
void THD_automask_set_peel_params(int peels, int nbhrs);  // peels<2 -> 1; nbhrs 6..26 else 17
void THD_automask_set_gradual_clip(int v);                // initially on
void THD_automask_set_exterior_clip(int v);               // initially off
void THD_automask_set_one_pass(int v);                    // cleared after one call honours it
void THD_automask_set_positive_only(int v);               // THD_automask: positive parts

// ---------------------------------------------------------------- automask
// The automatic mask of one volume (2-D images go to mri_automask_image2D);
// null for null. All-zero (not null) when nothing reaches the clip level.
uint8_t *mri_automask_image(MRI_IMAGE *im);
// The automatic mask of a dataset's mean absolute (or positive-part) brick.
uint8_t *THD_automask(THD_3DIM_DATASET *dset);
// The automatic mask of the voxelwise average of the images; null for a null
// or empty array or when an image holds fewer voxels than the first.
uint8_t *mri_automask_imarr(MRI_IMARR *imar);
// Prints the automask size for clip fractions 0.10 .. 0.55.
void THD_cliplevel_search(MRI_IMAGE *im);
// Grows the exterior (set voxels) into unset interior voxels whose value is
// outside [lo, hi]; the number added.
int THD_mask_grow_exterior(int nx, int ny, int nz, uint8_t *mask, const float *values, float lo, float hi);

// ---------------------------------------------------------------- morphology
// Keeps only the largest face-connected cluster (the first found on ties).
void THD_mask_clust(int nx, int ny, int nz, uint8_t *mmm);
// Peels up to npeel layers (voxels with fewer than min(threshold,18) set
// 18-neighbours) and grows back what the remaining body supports.
void THD_mask_erodemany(int nx, int ny, int nz, uint8_t *mmm, int npeel);
// One erosion (NN: 6/18/26 neighbours), optionally re-dilated.
void THD_mask_erode(int nx, int ny, int nz, uint8_t *mmm, int redilate, uint8_t NN);
// Erodes set voxels with at least nerode unset neighbours.
void THD_mask_erode_sym(int nx, int ny, int nz, uint8_t *mmm, int nerode, int NN);
// Sets unset voxels with at least ndil set neighbours; the number set.
int THD_mask_dilate_nn(int nx, int ny, int nz, uint8_t *mmm, int ndil, uint8_t NN);
// Trims thin line ends for up to n rounds; the number removed.
int THD_mask_trim_line_ends(int nx, int ny, int nz, uint8_t *mmm, int n);
// Erosion depth of every set voxel (added to depth, or a new array); null
// on failure. keep != 0 leaves the mask as it was.
short *THD_mask_peel_depth(int nx, int ny, int nz, uint8_t *mmm, uint8_t keep, short *depth, uint8_t NN);

// ---------------------------------------------------------------- filling
int THD_mask_fillin_once(int nx, int ny, int nz, uint8_t *mmm, int nside);
int THD_mask_fillin_completely(int nx, int ny, int nz, uint8_t *mmm, int nside);
// Fills every unset region that does not reach the volume edge (along the
// active axes of dirs, or all when null); the number filled, or -1.
int THD_mask_fill_holes(int nx, int ny, int nz, uint8_t *mmm, const int *dirs, int verb);

// ---------------------------------------------------------------- measures
int THD_mask_voxel_count(int n, const uint8_t *mmm);
int THD_mask_overlap_count(int n, const uint8_t *a, const uint8_t *b);
int THD_mask_either_count(int n, const uint8_t *a, const uint8_t *b);
void THD_mask_index_variance(int nx, int ny, int nz, const uint8_t *mmm, float *vx, float *vy, float *vz);

// ---------------------------------------------------------------- boxes, 2-D
void THD_autobbox_set_clip(int v);
void THD_autobbox_set_padding(int v);
void THD_autobbox_set_pad_limit(int v);
void MRI_autobbox_set_cleanup(int v);
// Box of the object of a dataset; with a prefix, a new dataset cut to the
// padded box (null otherwise, or when there is nothing to cut).
THD_3DIM_DATASET *THD_autobbox(THD_3DIM_DATASET *dset, int *xm, int *xp, int *ym, int *yp, int *zm, int *zp,
                               const char *prefix);
void MRI_autobbox(MRI_IMAGE *im, int *xm, int *xp, int *ym, int *yp, int *zm, int *zp);
void MRI_autobbox_byte(MRI_IMAGE *im, int *xm, int *xp, int *ym, int *yp, int *zm, int *zp);
uint8_t *mri_automask_image2D(MRI_IMAGE *im);
void THD_mask_clust2D(int nx, int ny, uint8_t *mmm, float fclust);
void THD_mask_erodemany2D(int nx, int ny, uint8_t *mmm, int npeel);
void THD_mask_erode2D(int nx, int ny, int nz, uint8_t *mmm, int redilate, int dir, uint8_t NN);

// ---------------------------------------------------------------- internal
// The settings record, shared by the module's source files.
struct THD_automask_settings {
  int verbose = 0;
  float clip_fraction = 0.5f;
  int peels = 1;
  int nbhrs = 17;
  int gradual = 1;
  int exterior = 0;
  int one_pass = 0;
  int positive_only = 0;
  int clust_growth = 1024;
  int box_clip = 1;
  int box_padding = 0;
  int box_pad_limit = 0;
  int box_cleanup = 1;
};
THD_automask_settings &THD_automask_settings_record();
