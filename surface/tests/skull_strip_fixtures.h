// Fixtures of the skull-strip tests: float volumes on grids of any voxel
// size and orientation, and the DICOM coordinates of their voxel centres.
#pragma once

#include <cmath>
#include <cstdlib>
#include <vector>

#include "dataset/coordinates.h"
#include "dataset/editing/edit_empty_copy.h"
#include "dataset/editing/edit_items.h"
#include "dataset/editing/edit_substitute_brick.h"
#include "image/mri_image.h"
#include "surface/skullstrip/skull_strip_options.h"

namespace skull_fixture {

// nx x ny x nz float voxels of size |del| mm with orientation codes orient
// and first voxel centre org, nvals sub-bricks holding vals (or zeros).
// Axes that run against DICOM order (L-R, P-A, S-I: codes 1, 2, 5) get the
// negative spacing of the header convention.  Caller frees with
// THD_free_dataset.
inline THD_3DIM_DATASET *volume(int nx, int ny, int nz, float del, THD_ivec3 orient, THD_fvec3 org,
                                const std::vector<float> &vals = {}, int nvals = 1) {
  THD_3DIM_DATASET *ds = EDIT_empty_copy(nullptr);
  THD_ivec3 nxyz{{nx, ny, nz}};
  THD_fvec3 d;
  for (int a = 0; a < 3; ++a) {
    const int o = orient.ijk[a];
    d.xyz[a] = (o == 1 || o == 2 || o == 5) ? -del : del;
  }
  EDIT_dset_items(ds, EKV_prefix, "skull", EKV_datum_all, MRI_float, EKV_nxyz, nxyz, EKV_xyzdel, d, EKV_xyzorg, org,
                  EKV_xyzorient, orient, EKV_malloc_type, DATABLOCK_MEM_MALLOC, EKV_nvals, nvals, EKV_none);
  const size_t n = static_cast<size_t>(nx) * ny * nz;
  for (int b = 0; b < nvals; ++b) {
    auto *arr = static_cast<float *>(std::calloc(n, sizeof(float)));
    for (size_t i = 0; i < vals.size() && i < n; ++i) arr[i] = vals[i];
    EDIT_substitute_brick(ds, b, MRI_float, arr);
  }
  return ds;
}

// DICOM millimetres of voxel (i, j, k).
inline THD_fvec3 dicom_of(THD_3DIM_DATASET *ds, int i, int j, int k) {
  return THD_3dmm_to_dicomm(ds, THD_3dind_to_3dmm(ds, THD_ivec3{{i, j, k}}));
}

// Skull-strip options over a cube of kN^3 voxels of 1 mm whose first voxel
// centre is at -half in every axis: the prepared volume holds value(r) at
// the distance r of each voxel centre from the origin.  *ds gets the
// dataset (caller frees it with THD_free_dataset, the options with
// PLIV_Free_SkullStrip_Options).
template <class F>
PLIV_GENERIC_PROG_OPTIONS_STRUCT *radial_options(int kN, float half, F value, THD_3DIM_DATASET **ds) {
  *ds = volume(kN, kN, kN, 1.0f, THD_ivec3{{0, 3, 4}}, THD_fvec3{{-half, -half, -half}});
  PLIV_GENERIC_PROG_OPTIONS_STRUCT *Opt = PLIV_Alloc_SkullStrip_Options();
  Opt->anat_vol = *ds;
  Opt->n_vox = kN * kN * kN;
  Opt->fvec = static_cast<float *>(std::malloc(sizeof(float) * Opt->n_vox));
  for (int k = 0, v = 0; k < kN; ++k)
    for (int j = 0; j < kN; ++j)
      for (int i = 0; i < kN; ++i, ++v) {
        const THD_fvec3 p = dicom_of(*ds, i, j, k);
        Opt->fvec[v] = value(std::sqrt(p.xyz[0] * p.xyz[0] + p.xyz[1] * p.xyz[1] + p.xyz[2] * p.xyz[2]));
      }
  return Opt;
}

}  // namespace skull_fixture
