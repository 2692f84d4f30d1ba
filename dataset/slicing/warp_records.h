// Warp records and voxel maps: the identity warp, affine warps made from a
// matrix, composition of maps and warps, and the voxel warp that takes the
// voxel indices of a warp parent's grid to those of a child's grid.
//
// A map (THD_lmap) in a dataset's warp takes DICOM millimetres of the parent
// to DICOM millimetres of the child, over the box lo_ijk..hi_ijk (mm); in a
// voxel warp the same record takes parent voxel indices to child voxel
// indices, over a box of child indices.  Records returned here are taken
// zero-filled with calloc; the caller owns them and releases them with free.
// None of these routines is reentrant-sensitive: they keep no state.
#pragma once

#include "dataset/records.h"

// Fills *w with the identity warp: kind 0, resam_kind 0, piece[0] with unit
// matrices, zero shifts and the box -9999..9999.  Nothing for null.
void THD_fill_identity_warp(THD_WARP *w);
// A new record holding the identity warp (null only when memory runs out).
THD_WARP *THD_new_identity_warp(void);

// The map of `map` (DICOM mm of the parent grid p to DICOM mm of the child
// grid c) in voxel indices: child index = F * parent index - s.  A new
// record with map_kind 0 and zero bounds, or null after a message naming
// the routine when an argument is missing, an axes record is not of kind
// 27, an orientation code is illegal, a spacing is 0, or F is singular.
THD_lmap *ORNU_voxel_lmap(const THD_lmap *map, const THD_DATAXES *p, const THD_DATAXES *c);

// The voxel warp of `warp` from the parent's own grid to the child's current
// grid (its warp-on-demand axes when active).  Kind 0: one map covering the
// whole child grid; kind 1: twelve maps, each bounded by its piece's box
// converted into child indices (each axis ordered low to high).  A new
// record, or null after a message for an illegal warp kind, a missing or
// invalid dataset or grid, or a singular map.
THD_WARP *ORNU_make_voxel_warp(const THD_WARP *warp, THD_3DIM_DATASET *parent, THD_3DIM_DATASET *child);

// A new map for A after B (B applied first), with the bounds of A; null for
// a missing argument or when the product is singular (no message).
THD_lmap *ORNU_compose_lmaps(const THD_lmap *A, const THD_lmap *B);

// Changes w1 in place into w1 after w2.  Nothing when either is null.  Two
// twelve-piece warps, an invalid kind or a singular product leave w1 with
// kind -1 (maps unchanged where no product was formed).
void ORNU_compose_warps(THD_WARP *w1, const THD_WARP *w2);

// A new affine warp for x -> A x + b from the twelve numbers of the matrix,
// row by row, each row followed by its component of b; null for a nearly
// singular matrix (1e-5 * r^3 > |det A|, r the root of the sum of squares).
THD_WARP *ORNU_affine_warp_rows(float a11, float a12, float a13, float b1, float a21, float a22, float a23, float b2,
                                float a31, float a32, float a33, float b3);
// The same for x -> A x (A row-major) and for x -> A x + v.
THD_WARP *ORNU_affine_warp_from_matrix(const float A[3][3]);
THD_WARP *ORNU_affine_warp_from_matvec(const float A[3][3], const float v[3]);

// The inverse of a 3x3 matrix from its cofactors; false (out untouched)
// when the determinant is zero or not finite, or when
// 1e-5 * r^3 > |det| (nearly singular).
bool THD_mat33_invert_checked(const mat33 &a, mat33 *out);
