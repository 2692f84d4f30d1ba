// The group-correlation link: the set-up element ("Gavelon_setup") that an
// outside group-correlation program sends over the surface library's
// markup link, read into the set-up record, and its result elements
// ("Gavelon_dataset": float columns in pairs, one row per vector entry)
// copied into the left and right surface datasets made for the analysis.
#pragma once

#include "dataset/records.h"
#include "markup/ni_element.h"
#include "markup/ni_stream.h"
#include "surface/datasets/surface_dataset.h"

// Largest grid and vector length of a set-up (points): the peer's numbers
// size the index vector and the datasets made for the domains.
#define PLIV_GAVCOR_MAX_GRID (512LL * 512 * 512)

// The set-up record, allocated zero-filled and owned by the correlation
// code; the texts and arrays it holds are owned by it.
typedef struct {
  int ready;     // 1 once the datasets of the analysis exist
  int ndset[2];  // datasets in sets A and B
  int nvec;      // values per dataset vector
  int ttestopcode;
  int vmul;
  float seedrad;
  NI_stream ns;  // the stream the set-up came on
  void *session;
  THD_3DIM_DATASET *dset;  // the geometry dataset, when kept
  int nds;
  int nvox;              // voxels of the grid
  int nivec;             // entries filled from the element
  int *ivec;             // nvec node indices, or null
  char sdset_ID[2][50];  // id codes of the left and right datasets
  int nnode_domain[2];   // node counts of the left and right domains
  int nnode_mask[2];     // in-mask node counts of the two domains
  char *target_labels;   // labels of the result columns, or null
  int target_nvals;      // values per target (1 at least)
} TELVOR_setup;

// Fills `setup` from the set-up element; the geometry dataset is kept in
// setup->dset with `keep_geom` (the caller releases it), else released.
// 1 when filled; 0 for a missing or too small "ndset_A", "ndset_B",
// "nvec" or grid, and after "No geometry string", a geometry string that
// makes no dataset, or a grid or "nvec" above PLIV_GAVCOR_MAX_GRID.  Fields read before a failure stay set.
int PLIV_init_TELSET_setup(NI_stream ns, NI_element *nel, TELVOR_setup *setup, int keep_geom);

// Copies the column pairs of a result element into the datasets of the
// domains with nodes (sdset[0] left, sdset[1] right).  Every target row
// (from the index vector, or the row counts without one), every target
// dataset and its float columns are checked before anything is written:
// 0 after an error (and nothing written) when the element does not fit
// the set-up or the datasets, 1 when copied.  Each written dataset gets
// its column ranges recomputed and "ResetOverlay_Vecs" = "yes".
int PLIV_PopulateDsetsFromTELVORnel(NI_element *nel, TELVOR_setup *setup, PLIV_DSET **sdset);
