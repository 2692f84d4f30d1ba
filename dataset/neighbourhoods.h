// Voxel neighbourhoods: the values (and linear indices) of the points of a
// neighbourhood offset list around one centre voxel, skipping points outside
// the grid or outside an optional byte mask. The centre's linear index must
// lie in the grid and, unless allowed otherwise, inside the mask.
//
// The neighbourhood is the dataset layer's KDX_CLUSTER (point count num_pt,
// 16-bit offset arrays i, j, k); the routines are templates over that record
// so that this module does not depend on where it is declared. The work is
// done by the *_pts forms on plain offset arrays.
#pragma once

#include <cstdint>

#include "dataset/records.h"

struct THD_nbhd_points {
  int n;
  const short *di, *dj, *dk;
};

MRI_IMAGE *mri_get_nbhd_pts(MRI_IMAGE *im, const uint8_t *mask, int i, int j, int k, THD_nbhd_points nb);
MRI_IMARR *mri_get_indexed_nbhd_pts(MRI_IMAGE *im, const uint8_t *mask, int i, int j, int k, THD_nbhd_points nb);
MRI_IMAGE *THD_get_dset_nbhd_pts(THD_3DIM_DATASET *dset, int ival, const uint8_t *mask, int i, int j, int k,
                                 THD_nbhd_points nb);
MRI_IMARR *THD_get_dset_indexed_nbhd_pts(THD_3DIM_DATASET *dset, int ival, const uint8_t *mask, int i, int j, int k,
                                         THD_nbhd_points nb);
int mri_load_nbhd_indices_pts(int nx, int ny, int nz, const uint8_t *mask, int i, int j, int k, THD_nbhd_points nb,
                              int *ind);
int mri_nbhd_values_at_pts(MRI_IMAGE *im, const uint8_t *mask, int i, int j, int k, THD_nbhd_points nb, void *nar);
void mri_nbhd_allow_unmasked_center(int flag);

template <class Cluster>
inline THD_nbhd_points THD_nbhd_points_of(const Cluster *cl) {
  return (cl == nullptr) ? THD_nbhd_points{0, nullptr, nullptr, nullptr}
                         : THD_nbhd_points{cl->num_pt, cl->i, cl->j, cl->k};
}
template <class Cluster>
MRI_IMAGE *mri_get_nbhd(MRI_IMAGE *im, const uint8_t *mask, int i, int j, int k, const Cluster *cl) {
  return cl ? mri_get_nbhd_pts(im, mask, i, j, k, THD_nbhd_points_of(cl)) : nullptr;
}
template <class Cluster>
MRI_IMARR *mri_get_indexed_nbhd(MRI_IMAGE *im, const uint8_t *mask, int i, int j, int k, const Cluster *cl) {
  return cl ? mri_get_indexed_nbhd_pts(im, mask, i, j, k, THD_nbhd_points_of(cl)) : nullptr;
}
template <class Cluster>
MRI_IMAGE *THD_get_dset_nbhd(THD_3DIM_DATASET *d, int iv, const uint8_t *mask, int i, int j, int k, const Cluster *cl) {
  return cl ? THD_get_dset_nbhd_pts(d, iv, mask, i, j, k, THD_nbhd_points_of(cl)) : nullptr;
}
template <class Cluster>
MRI_IMARR *THD_get_dset_indexed_nbhd(THD_3DIM_DATASET *d, int iv, const uint8_t *mask, int i, int j, int k,
                                     const Cluster *cl) {
  return cl ? THD_get_dset_indexed_nbhd_pts(d, iv, mask, i, j, k, THD_nbhd_points_of(cl)) : nullptr;
}
template <class Cluster>
int mri_load_nbhd_indices(int nx, int ny, int nz, const uint8_t *mask, int i, int j, int k, const Cluster *cl,
                          int *ind) {
  return cl ? mri_load_nbhd_indices_pts(nx, ny, nz, mask, i, j, k, THD_nbhd_points_of(cl), ind) : -1;
}
template <class Cluster>
int mri_nbhd_values_at(MRI_IMAGE *im, const uint8_t *mask, int i, int j, int k, const Cluster *cl, void *nar) {
  return cl ? mri_nbhd_values_at_pts(im, mask, i, j, k, THD_nbhd_points_of(cl), nar) : 0;
}
