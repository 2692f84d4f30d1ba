/*
 * Has the NIfTI library find the main direction of each grid axis from a sign-adjusted copy of the
 * matrix, then writes the three axes' codes, origins and signed spacings in place.
 */
#include "dataset/dicom_grid_axes.h"

#include <cmath>
#include <cstdio>

#include <nifti2_io.h>

#include "image/dicom/dicom_reader_settings.h"

void dicom_obliquity_to_axes(THD_3DIM_DATASET *dset) {
  if (dset == nullptr || !ISVALID_DATAXES(dset->daxes)) return;
  THD_DATAXES *ax = dset->daxes;
  const mat44 &M = ax->ijk_to_dicom_real;
  mat44 N = M;
  for (int c = 0; c < 4; ++c) {
    // NIfTI's x and y grow to the right and front, DICOM's to the left and back.
    N.m[0][c] = -N.m[0][c];
    N.m[1][c] = -N.m[1][c];
  }
  int cod[3] = {0, 0, 0};
  nifti_mat44_to_orientation(N, &cod[0], &cod[1], &cod[2]);
  static const int grid_code[7] = {6, 1, 0, 2, 3, 4, 5};
  int *orient[3] = {&ax->xxorient, &ax->yyorient, &ax->zzorient};
  float *org[3] = {&ax->xxorg, &ax->yyorg, &ax->zzorg};
  float *del[3] = {&ax->xxdel, &ax->yydel, &ax->zzdel};
  for (int a = 0; a < 3; ++a) {
    const int g = cod[a] >= 0 && cod[a] <= 6 ? grid_code[cod[a]] : 6;
    *orient[a] = g;
    // Codes pair up by scanner axis: 2 and 3 both give row 1, the y translation.
    if (g != 6) *org[a] = M.m[g / 2][3];
    const bool positive = g == 0 || g == 3 || g == 4;
    *del[a] = positive ? std::fabs(*del[a]) : -std::fabs(*del[a]);
  }
  if (dicom_globals.verb >= 3) {
    std::fprintf(stderr, "Orients = %d %d %d\n", ax->xxorient, ax->yyorient, ax->zzorient);
    std::fprintf(stderr, "daxes origins = %f %f %f\n", ax->xxorg, ax->yyorg, ax->zzorg);
  }
}
