// Graph links (kind GRAPH_LINK, 24): light objects that show a graph
// dataset in one rendering variant ("GMATRIX", "G3D", ...).  The link
// holds only the identifier of its dataset, which lives in the common
// dataset list.
#pragma once

#include "surface/datasets/surface_dataset.h"

typedef struct {
  int do_type;              // GRAPH_LINK (24)
  char *idcode_str;         // owned
  char *Label;              // owned, may be null
  char *variant;            // owned, may be null
  char *Parent_idcode_str;  // owned: the graph dataset's identifier
} PLIV_GraphLinkDO;

// A new link to the dataset of that identifier in that variant (texts
// copied); null when memory runs out.  Freed with PLIV_free_GLDO.
PLIV_GraphLinkDO *PLIV_Alloc_GLDO(const char *Label, const char *variant, const char *dset_idcode);
void PLIV_free_GLDO(PLIV_GraphLinkDO *GLDO);
// The dataset the link shows (PLIVg_CF's dataset list), or null.
PLIV_DSET *PLIV_find_GLDO_Dset(const PLIV_GraphLinkDO *GLDO);
// The variant of a graph link; null for any other object.  Installed as
// the variant source of viewer/objects/object_variants.h.
const char *PLIV_GLDO_variant(const void *ado);
// The first link of PLIVg_DOv with that variant whose parent is the
// dataset (its index in *ind when given, -1 when none), or null.
PLIV_GraphLinkDO *PLIV_find_Dset_GLDO(PLIV_DSET *dset, const char *variant, int *ind);
