// Dataset type codes and their stored names ("dset_type" of a dataset's
// group and the prefix of its elements' "data_type"), and the tests for the
// graph and multi-domain kinds of dataset.
#pragma once

#include "surface/datasets/surface_dataset.h"

typedef enum {
  PLIV_ERROR_DSET_TYPE = -1,
  PLIV_NO_DSET_TYPE = 0,
  PLIV_NODE_BUCKET = 1,
  PLIV_VOXEL_BUCKET = 2,
  PLIV_ORNU_3D_DATASET = 3,
  PLIV_NODE_ROI = 4,
  PLIV_NODE_RGB = 5,
  PLIV_NODE_RGBb = 6,
  PLIV_NODE_RGBA = 7,
  PLIV_NODE_RGBAb = 8,
  PLIV_NODE_LABEL = 9,
  PLIV_NODE_XYZ = 10,
  PLIV_NEW_NODE_XYZ = 11,
  PLIV_NODE_CONVEXITY = 12,
  PLIV_NEW_MESH_IJK = 13,
  PLIV_MESH_IJK = 14,
  PLIV_PREP_NEW_SURFACE = 15,
  PLIV_VIEWER_VISUAL_SETTING = 16,
  PLIV_SURFACE_VOLUME_PARENT = 17,
  PLIV_SURFACE_OBJECT = 18,
  PLIV_ENGINE_INSTRUCTION = 19,
  PLIV_SEGMENT_OBJECT = 20,
  PLIV_LABEL_TABLE_OBJECT = 21,
  PLIV_GRAPH_BUCKET = 22,
  PLIV_TRACT_BUCKET = 23,
  PLIV_CIFTI_BUCKET = 24,
  PLIV_N_DSET_TYPES  // one past the last code
} PLIV_DSET_TYPE;

// The stored name of a code (constant text, not to be freed);
// "Cowabonga-gothdo" for a code outside -1..24.  Silent.
const char *PLIV_Dset_Type_Name(int tp);

// The code of a stored name (exact, case-sensitive); "Cowabonga" and any
// unknown name give -1 silently; a null name gives 0 after "Null Name".
int PLIV_Dset_Type(const char *name);

// True for a graph dataset ("Graph_Bucket", or isGraph already 1).  Makes
// the auxiliary record when missing.  False for a null record or one
// without a group (silently), or after "Bad news, this should not fail".
bool PLIV_isGraphDset(PLIV_DSET *dset);

// True for a multi-domain dataset (domains counted in the auxiliary record,
// or "CIFTI_Bucket"); records the kind in the auxiliary record.
bool PLIV_isCIFTIDset(PLIV_DSET *dset);
