// Item-code editing of a dataset header: EDIT_dset_items(dset, code,
// value, code, value, ..., EKV_none) checks every item, applies what it
// can and returns the number of errors (0 when all were applied).
//
// Value passing: ints, texts (char *) and pointers as such; the items
// marked "double" below take a floating-point value (stored as float);
// EKV_nxyz takes a THD_ivec3, EKV_xyzdel/EKV_xyzorg a THD_fvec3 and
// EKV_xyzorient a THD_ivec3 by value; EKV_ijk_to_dicom a mat44 by value.
#pragma once

#include "dataset/records.h"
#include "runtime/dataset_names.h"

enum EDIT_item_code : int {
  EKV_none = 0,
  EKV_prefix = 6001,                          // text
  EKV_directory_name = 6002,                  // text
  EKV_brick_fac = 6011,                       // float[nvals] or null
  EKV_malloc_type = 6012,                     // int 2, 4, 6, 8
  EKV_datum_all = 6013,                       // int datum kind (0,1,3,4,5,6)
  EKV_datum_array = 6014,                     // int[nvals]
  EKV_nvals = 6016,                           // int >= 1
  EKV_nxyz = 6020,                            // THD_ivec3
  EKV_xyzdel = 6021,                          // THD_fvec3
  EKV_xyzorg = 6022,                          // THD_fvec3
  EKV_xyzorient = 6023,                       // THD_ivec3
  EKV_to_dicomm = 6024,                       // (refused)
  EKV_ijk_to_dicom = 6026,                    // mat44
  EKV_ntt = 6031,                             // int
  EKV_ttorg = 6032,                           // double
  EKV_ttdel = 6033,                           // double
  EKV_ttdur = 6034,                           // double
  EKV_nsl = 6035,                             // int
  EKV_zorg_sl = 6036,                         // double
  EKV_dz_sl = 6037,                           // double
  EKV_toff_sl = 6039,                         // float[nsl]
  EKV_tunits = 6040,                          // int
  EKV_type = 6051,                            // int 0-3
  EKV_view_type = 6052,                       // int
  EKV_func_type = 6053,                       // int
  EKV_label1 = 6054,                          // text
  EKV_label2 = 6055,                          // text
  EKV_self_name = 6056,                       // text
  EKV_keywords_replace = 6057,                // text
  EKV_keywords_append = 6058,                 // text
  EKV_warp_parent = 6061,                     // THD_3DIM_DATASET *
  EKV_anat_parent = 6062,                     // THD_3DIM_DATASET *
  EKV_stat_aux = 6063,                        // float[64]
  EKV_warp = 6064,                            // THD_WARP *
  EKV_anatpar_idcode = 6065,                  // THD_IDCODE *
  EKV_brick_label_one = 20000000,             // + k, text
  EKV_brick_fac_one = 30000000,               // + k, double
  EKV_brick_stataux_one = 40000000,           // + k, float[]: code, npar, params
  EKV_brick_keywords_replace_one = 50000000,  // + k, text
  EKV_brick_keywords_append_one = 60000000    // + k, text
};
inline constexpr int EKV_ONE_RANGE = 10000000;

// Applies the items; returns the number of errors (1 for an invalid dataset).
int EDIT_dset_items(THD_3DIM_DATASET *dset, ...);
// Multiplies the voxel size by scale (> 0), keeping the grid centre, or
// with reuse_shift placing the origin by the shift of the last call
// without it; 1, or 0 (axes untouched) for null axes or axes whose
// orientations do not cover all three directions (with a message).
int THD_volDXYZscale(THD_DATAXES *daxes, float xyzscale, int reuse_shift);
