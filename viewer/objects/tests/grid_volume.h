// A volume object over a listed dataset of an nx x ny x nz grid, for the
// tests of voxel coordinates and selections.  Needs the viewer started (the
// dataset goes into the common dataset list, which releases it).
#pragma once

#include <cstdlib>
#include <cstring>

#include "markup/ni_columns.h"
#include "markup/ni_element.h"
#include "surface/datasets/surface_dataset.h"
#include "surface/datasets/surface_dataset_list.h"
#include "surface/objects/volume_objects.h"
#include "viewer/common_fields.h"

inline PLIV_VolumeObject *grid_volume(const char *dset_id, int nx, int ny, int nz, const float I2X[4][4]) {
  PLIV_DSET *d = PLIV_CreateDsetPointer(nullptr, 0, dset_id, nullptr, nx * ny * nz);
  if (d == nullptr) return nullptr;
  NI_element *atr = NI_new_data_element("ORNU_atr", 5);
  const int dims[5] = {nx, ny, nz, 0, 0};
  NI_add_column(atr, NI_INT, dims);
  NI_set_attribute(atr, "atr_name", "DATASET_DIMENSIONS");
  NI_add_to_group(d->ngr, atr);
  PLIV_DSET *listed = d;
  if (!PLIV_InsertDsetPointer(&listed, PLIVg_CF->DsetList, 0)) return nullptr;
  PLIV_VolumeObject *VO = PLIV_CreateVolumeObject("vol");
  auto *ve = static_cast<PLIV_VolumeElement *>(std::calloc(1, sizeof(PLIV_VolumeElement)));
  ve->dset_idcode_str = strdup(dset_id);
  if (I2X != nullptr) std::memcpy(ve->I2X, I2X, sizeof ve->I2X);
  VO->VE[0] = ve;
  return VO;
}
