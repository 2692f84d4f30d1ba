// Grid coordinates and orientation: voxel indices, dataset-order and
// DICOM-order millimetres, the user coordinate order, oriented-brick
// indices, orientation codes and matrices, and the obliquity report.
#pragma once

#include "dataset/records.h"

// ---- point conversions ("wod": warp-on-demand axes when active)
THD_fvec3 THD_3dind_to_3dmm(THD_3DIM_DATASET *dset, THD_ivec3 iv);
THD_fvec3 THD_3dfind_to_3dmm(THD_3DIM_DATASET *dset, THD_fvec3 iv);
THD_fvec3 THD_3dind_to_3dmm_no_wod(THD_3DIM_DATASET *dset, THD_ivec3 iv);
THD_fvec3 THD_3dind_to_dicomm_no_wod(THD_3DIM_DATASET *dset, THD_ivec3 iv);
THD_fvec3 THD_3dmm_to_3dfind(THD_3DIM_DATASET *dset, THD_fvec3 fv);
THD_ivec3 THD_3dmm_to_3dind(THD_3DIM_DATASET *dset, THD_fvec3 fv);
THD_ivec3 THD_3dmm_to_3dind_warn(THD_3DIM_DATASET *dset, THD_fvec3 fv, int *out);
THD_ivec3 THD_3dmm_to_3dind_no_wod(THD_3DIM_DATASET *dset, THD_fvec3 fv);
THD_fvec3 THD_3dmm_to_dicomm(THD_3DIM_DATASET *dset, THD_fvec3 imv);
THD_fvec3 THD_dicomm_to_3dmm(THD_3DIM_DATASET *dset, THD_fvec3 dicv);
void THD_3dind_to_3dmm_out(THD_3DIM_DATASET *dset, int i, int j, int k, float *x, float *y, float *z);
void THD_3dmm_to_3dind_out(THD_3DIM_DATASET *dset, float x, float y, float z, int *i, int *j, int *k);
void THD_3dmm_to_dicomm_out(THD_3DIM_DATASET *dset, float x, float y, float z, float *xd, float *yd, float *zd);

// ---- oriented bricks
struct THD_ORIENTED_BRICK {
  int nxyz[3];   // dataset sizes
  int s[3];      // flip offsets: size-1 when the brick runs that axis backwards, else 0
  int a[3];      // signed dataset axis numbers (1-based) of the brick axes
};
THD_ivec3 THD_3dind_to_brick(const THD_ORIENTED_BRICK *br, THD_ivec3 d);
THD_ivec3 THD_brick_to_3dind(const THD_ORIENTED_BRICK *br, THD_ivec3 b);
THD_fvec3 THD_3dfind_to_brick(const THD_ORIENTED_BRICK *br, THD_fvec3 d);
THD_fvec3 THD_brick_to_3dfind(const THD_ORIENTED_BRICK *br, THD_fvec3 b);

// ---- user coordinate order
struct THD_COORDER {
  int xxsign, yysign, zzsign;
  int first, second, third;
  int xxor, yyor, zzor;
  char orcode[4];
};
void THD_coorder_fill(const char *in_orcode, THD_COORDER *cord);
void THD_dicom_to_coorder(const THD_COORDER *cord, float *xx, float *yy, float *zz);
void THD_coorder_to_dicom(const THD_COORDER *cord, float *xx, float *yy, float *zz);

// ---- orientation codes and matrices
void THD_orient_to_int_rlpais(const char *ostr, int *xx, int *yy, int *zz);
void THD_int_to_orient_rlpais(int xx, int yy, int zz, char *ostr);
int is_valid_orient_int(int xx, int yy, int zz);
int is_valid_orient_char(const char *ostr);
void THD_daxes_to_ijk_matrix(THD_3DIM_DATASET *dset, double mat[3][3], double org[3]);
void THD_ensure_ijk_to_dicom_real(THD_3DIM_DATASET *dset);
void THD_reset_ijk_to_dicom_real(THD_3DIM_DATASET *dset);
void THD_ijk_to_dicom_real_mat33(THD_3DIM_DATASET *dset, double mat[3][3], double org[3]);
int THD_dicom_real_to_card(THD_3DIM_DATASET *dset, float *x, float *y, float *z, int rounding);
float THD_mat44_plumb_angle(int prnt, mat44 m);
mat44 THD_mat44_requatern(mat44 m);
int THD_mat44_quatern_ok(mat44 m);
// The signed permutation that takes one orientation to another.  An invalid
// orientation prints a message naming the routine and gives the zero
// matrix (never a permutation), also in *out; the refit form then gives its
// empty result (all zero but m[3][3] = 1), as for an invalid dataset.
mat33 THD_char_reorient_perm_mat33(mat33 *out, const char *from, const char *to);
mat33 THD_int_reorient_perm_mat33(mat33 *out, const int *from, const int *to);
mat33 THD_dset_reorient_perm_mat33(mat33 *out, THD_3DIM_DATASET *dset, const char *to);
mat44 THD_refit_orient_ijk_to_dicom_real(mat44 *out, THD_3DIM_DATASET *dset, const char *to);

// ---- obliquity report
void THD_report_obliquity(THD_3DIM_DATASET *dset);
void THD_obliquity_report_enable(int flag);
void THD_obliquity_report_counts(int n1, int n2);
int THD_obliquity_report_first_count(void);
void THD_obliquity_report_rewind(void);
void THD_set_no_dicom_real(int flag);
int THD_get_no_dicom_real(void);
