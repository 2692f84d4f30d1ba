/*
 * Turns a voxel index or triple into a world position, checking the request against the dataset's
 * grid before the matrix is applied. PLIV_VO_PointXYZ wraps the engine and drops its verdict, so
 * its callers see zeros on failure.
 */
#include "viewer/objects/volume_voxels.h"

#include "markup/ni_element.h"
#include "surface/datasets/surface_dataset_dimensions.h"
#include "surface/log/printed_reports.h"

bool PLIV_VO_PointXYZ_eng(PLIV_VolumeObject *VO, int node, const int *IJK, float *xyz) {
  static const char FuncName[] = "PLIV_VO_PointXYZ_eng";
  if (xyz == nullptr) {
    PLIV_S_Err("Need output pointer");
    return false;
  }
  xyz[0] = xyz[1] = xyz[2] = 0.0f;
  if (VO == nullptr) return false;
  const bool triple = IJK != nullptr && IJK[0] >= 0 && IJK[1] >= 0 && IJK[2] >= 0;
  if (node < 0 && !triple) return false;
  PLIV_DSET *dset = PLIV_VO_dset(VO);
  const int *dims = dset ? PLIV_GetDatasetDimensions(dset) : nullptr;
  if (dset == nullptr || dims == nullptr || VO->VE == nullptr || VO->VE[0] == nullptr) {
    PLIV_S_Err("no valid ijk_to_dicom_real");
    return false;
  }
  const long nx = dims[0], ny = dims[1], nz = dims[2];
  long i = 0, j = 0, k = 0;
  if (triple) {
    i = IJK[0];
    j = IJK[1];
    k = IJK[2];
  } else {
    // Undoes i + nx j + nx ny k: on a 4 x 3 x 2 grid node 17 gives k = 17 / 12 = 1, and the rest 5
    // gives j = 1 and i = 1. Without element data nvox is -1, which rejects every index.
    const long nvox = dset->dnel ? dset->dnel->vec_len : -1;
    // A voxel past the grid is no voxel (not voxel 0).
    if (node >= nvox || nx * ny <= 0) return false;
    k = node / (nx * ny);
    const long r = node % (nx * ny);
    j = r / nx;
    i = r % nx;
  }
  if (i >= nx || j >= ny || k >= nz) return false;
  const float(*M)[4] = VO->VE[0]->I2X;
  for (int c = 0; c < 3; ++c)
    xyz[c] = ((M[c][0] * static_cast<float>(i) + M[c][1] * static_cast<float>(j)) + M[c][2] * static_cast<float>(k)) +
             M[c][3];
  return true;
}

float *PLIV_VO_PointXYZ(PLIV_VolumeObject *VO, int node, const int *IJK, float *xyz) {
  static float slots[10][3];
  // Starts at -1 so that the first call takes slot 0; the eleventh call without a buffer
  // overwrites the first result.
  static int next = -1;
  if (xyz == nullptr) {
    next = (next + 1) % 10;
    xyz = slots[next];
  }
  (void)PLIV_VO_PointXYZ_eng(VO, node, IJK, xyz);
  return xyz;
}
