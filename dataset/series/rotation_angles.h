// Rotation angles, axis codes and rotation command texts in a dataset's own
// axis order (x, y, z = 0, 1, 2).
#pragma once

#include "dataset/records.h"
#include "dataset/series/matrix33.h"

// +n / -n when the letter is the first / second letter of the orientation
// text of dataset axis n (1..3); -99 for no axis. Invalid datasets count as
// R-L, A-P, I-S.
int THD_axcode(THD_3DIM_DATASET *dset, char ori);
// +1 right-handed (or invalid dataset), -1 left-handed.
int THD_handedness(THD_3DIM_DATASET *dset);
// Maps (angle, letter) onto a dataset axis. 0 on success; -1 after an error
// message for a letter that names no axis of the dataset (outputs then
// untouched), except that a zero angle with an unknown letter gives axis 0.
int mangle_angle(THD_3DIM_DATASET *dset, float thin, char ax, float *thout, int *axout);
// Converts three (angle, letter) pairs; 0, or -1 when a letter was rejected.
int THD_rotangle_user_to_dset(THD_3DIM_DATASET *dset, float th1, char ax1, float th2, char ax2, float th3, char ax3,
                              float *xth1, int *xax1, float *xth2, int *xax2, float *xth3, int *xax3);
// R3 R2 R1 of three elementary axis rotations (radians).
dmat3x3 mat33_from_rotations(int ax1, double th1, int ax2, double th2, int ax3, double th3);
// Parses "-rotate aR bA cI" and "-ashift/-bshift dR eA fI" clauses. An
// unknown rotation axis letter is reported and gives no rotation.
daffine3 THD_rotcom_to_matvec(THD_3DIM_DATASET *dset, const char *rotcom);
dmat3x3 THD_axes_to_dicom_dmat(THD_3DIM_DATASET *dset);
fmat3x3 THD_axes_to_dicom_fmat(THD_3DIM_DATASET *dset);
