// A one-sub-brick volume dataset from values at points: voxel indices or
// millimetre coordinates (surface nodes, voxel centres) or one value per
// voxel.  The grid comes from a template dataset (by name or in memory) or
// from three sizes and an orientation code; every voxel that no entry
// writes holds the fill value, and a mask restricts where entries land.
// The dataset is built in memory only; writing it is the caller's business.
//
//   PLIV_FormOrnuDset_Opt *opt = PLIV_New_FormOrnuDset_Opt();
//   opt->prefix = strdup("dist"); opt->prefix_path = strdup("./");
//   opt->mset = dset; opt->index_coords = 0; opt->datum = 3;
//   THD_3DIM_DATASET *out = PLIV_FormOrnudset(xyz, vals, n, opt);
//   opt->mset = nullptr; opt = PLIV_Free_FormOrnuDset_Opt(opt);
#pragma once

#include "dataset/records.h"

typedef struct {
  char *master;            // owned: template dataset opened by file name, or null
  char *mask;              // owned: mask dataset opened by file name, or null
  char *prefix;            // owned: prefix of the new dataset
  char *prefix_path;       // owned: directory of the new dataset
  char *orcode;            // owned: three orientation letters of a grid built from dimen
  int index_coords;        // 1: triples are voxel indices i j k; 0: millimetres
  int dimen[3];            // grid size without a template
  int datum;               // 0 byte, 1 short, 3 float
  float dval;              // value of a listed voxel when there is no value array
  float fval;              // value of every other voxel
  unsigned char *mmask;    // owned: one byte per voxel of the new grid, or null
  int full_list;           // 1: one value per voxel in index order, no node list
  THD_3DIM_DATASET *mset;  // template in memory; not owned
  int header_exists;       // out: 1 when the new dataset's header file exists
  int reorder_coords;      // mm mode: 1 triples in the template's axis-letter order, 0 in DICOM order
} PLIV_FormOrnuDset_Opt;

// A new options record with the defaults (index_coords 1, datum 1, dval 1,
// fval 0, header_exists -1, reorder_coords 1, everything else zero).
PLIV_FormOrnuDset_Opt *PLIV_New_FormOrnuDset_Opt(void);
// Releases the record and what it owns (never mset: a warning when it is
// still set); returns null.  Null is ignored.
PLIV_FormOrnuDset_Opt *PLIV_Free_FormOrnuDset_Opt(PLIV_FormOrnuDset_Opt *Opt);

// Builds the dataset from N entries: NodeList holds 3*N floats (or is
// null), vals N floats (or is null: dval).  Entries outside the grid are
// skipped with a warning; the last entry reaching a voxel wins ("Overwrite
// voxel i j k" when it changes a written value).  Sets Opt->header_exists.
// The caller owns the result (THD_free_dataset); null after a message on
// any error.  Opt->mset is never released here.  Named datasets (master,
// mask) are opened as local files only.
THD_3DIM_DATASET *PLIV_FormOrnudset(const float *NodeList, const float *vals, int N, PLIV_FormOrnuDset_Opt *Opt);
