// Geometry strings: one-line texts fixing a dataset grid (the index-to-
// DICOM matrix and the voxel counts), datasets built from them, and random
// test datasets (random images: image/mri_random.h).
//
// Accepted forms: "MATRIX(m00,...,m23):nx,ny,nz"; "RAI:nx,xorg,dx,ny,yorg,
// dy,nz,zorg,dz" (any coordinate order); "RAI:D:..." (origin in DICOM
// order); "TLRC"; "MNI2009".  Every string returned is new; the caller
// frees it.
#pragma once

#include "dataset/records.h"
#include "image/mri_random.h"

struct EDIT_GEOMETRY {
  mat44 ijk_to_dicom;
  int nx, ny, nz;
};

char *EDIT_convert_to_geometry_string(const char *gstr);
THD_3DIM_DATASET *EDIT_geometry_constructor(const char *gstr, const char *prefix);
char *EDIT_dset_geometry_string(THD_3DIM_DATASET *dset);
char *EDIT_mat44_to_geomstring(int nx, int ny, int nz, mat44 m);
EDIT_GEOMETRY *EDIT_geomstring_to_mat44(EDIT_GEOMETRY *geom, const char *gstr);
THD_fvec3 EDIT_geomstring_voxel_sizes(const char *gstr);
float EDIT_geomstring_diff(const char *gs1, const char *gs2);
char *EDIT_geomstring_pad(const char *gs, int n);
char *EDIT_geomstring_from_collection(int nstr, char **gsar);
char *EDIT_geomstring_from_corners(float x1, float x2, float y1, float y2, float z1, float z2, float dx, float dy,
                                   float dz);

// A float dataset of nsub sub-bricks (a time series when nsub >= 2) on a
// 1 mm grid of uniform values in [-1,1), from drand48; null for nx < 2.
THD_3DIM_DATASET *EDIT_make_random_dataset(int nx, int ny, int nz, int nsub);
