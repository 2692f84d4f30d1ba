// Orientation codes, grid-axes bounds and the index-to-DICOM matrices of
// a dataset grid, with the small 3x3 and 4x4 matrix helpers they need.
// Nothing here prints or allocates.
#pragma once

#include "dataset/records.h"

// "RLPAIS": the letter of each orientation code (index 0 side of the axis).
extern const char ORIENT_first[7];

// True when each code is 0-5 and the three name three different axes
// (R-L, A-P and I-S each once, in either sense).
bool THD_orient_codes_distinct(THD_ivec3 codes);

// Per-axis bounds min/max of origin and origin + (n-1)*spacing. Nothing for
// a null record or one not of kind 27.
void THD_daxes_fill_bounds(THD_DATAXES *ax);
// to_dicomm from the orientation codes (1 where dataset axis a lies along
// DICOM axis d; no signs). Nothing for a null or wrong-kind record.
void THD_daxes_fill_to_dicomm(THD_DATAXES *ax);

// 1/-1 when xxorient is the code / its opposite, then 2/-2 for y, 3/-3 for
// z; 0 when none matches or ax is null.
int THD_get_axis_direction(const THD_DATAXES *ax, int orient_code);
// Three letters + NUL; returns 1 (writing nothing) for a null pointer, else 0.
int THD_fill_orient_str_3(const THD_DATAXES *ax, char *str);
// Each axis's letter and its opposite's + NUL (RAI gives RLAPIS).
int THD_fill_orient_str_6(const THD_DATAXES *ax, char *str);
// The three codes into ori[3].
int THD_fill_orient_int_3_rlpais(const THD_DATAXES *ax, int *ori);

// Orientation codes of the index axes nearest to a 3x3 direction matrix
// (columns = index axes); RAI for a singular matrix.
THD_ivec3 THD_mat44_to_orient_codes(mat33 R);
// Nearest orthogonal matrix to the 3x3 part (identity when singular).
mat44 mat44_nearest_orthogonal(mat44 A);
// Rotation angle (radians, 0..pi) between two index-to-DICOM matrices.
float mat44_angle_between(mat44 A, mat44 B);
// Rotation by angle (radians) about the axis (ax, ay, az).
mat33 mat33_rotation_from_axis(float angle, float ax, float ay, float az);
// Affine product A*B with bottom row (0,0,0,1).
mat44 mat44_multiply(mat44 A, mat44 B);

// Rebuilds to_dicomm, ijk_to_dicom, dicom_to_ijk and the DICOM box from the
// codes, origin and spacings; 0 on success, -1 for null.
int THD_daxes_set_ijk_to_dicom(THD_DATAXES *ax);
// DICOM bounding box of the voxel centres from ijk_to_dicom (nothing when
// it is unset).
void THD_daxes_dicom_bbox(THD_DATAXES *ax);
// Codes, origin, spacings, to_dicomm and bounds from ijk_to_dicom; 0 on
// success, -1 (axes unchanged) when sizes are <= 0 or the orientation is
// undecidable.
int THD_daxes_from_ijk_mat44(THD_DATAXES *ax);
// The same field of view sampled at dx, dy, dz; new sizes via the pointers.
mat44 THD_mat44_regrid(mat44 M, int nx, int ny, int nz, float dx, float dy, float dz,
                       int *nxnew, int *nynew, int *nznew);

