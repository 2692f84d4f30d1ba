// The routines through which the dataset layer calls back into the layers
// above it, in one table.  The atlas layer (THD_install_atlas_hooks) and
// the surface library (PLIV_install_gifti_volume_readers) install theirs at
// start-up, both called by every program's start-up; a member nobody
// installed holds this layer's default, which does what the comment of the
// member says ("Unset"); installing a record with a null member puts that
// member's default back.
//
//   THD_Upcalls u = THD_upcalls();
//   u.generic_space = gen_space_str;
//   THD_install_upcalls(u);
//
// Tests change members for one scope through THD_UpcallScope.
#pragma once

#include "dataset/records.h"
#include "numeric/typed_lists.h"
#include "runtime/upcall_scope.h"

typedef struct {
  // ---- opening and loading (open_one.h, load.h) ----
  // Opens an atlas region expression given as a dataset name, or null.
  // Unset: a name that is neither a file nor a header opens nothing.
  THD_3DIM_DATASET *(*roistring_open)(const char *name);
  // Opens a GIFTI file as a dataset record (values loaded later), or null.
  // Unset: ".gii" names are refused as a format this build cannot read.
  THD_3DIM_DATASET *(*gifti_open)(const char *name);
  // Loads the values of a GIFTI datablock: 0 when loaded, 1 otherwise.
  // Unset: such a datablock does not load.
  int (*gifti_load)(THD_DATABLOCK *blk);
  // Writes a dataset as the GIFTI file its disk record names (values too
  // when write_data is set; encoding 0 default): true when written.
  // Unset: ".gii" outputs are refused as a format this build cannot write.
  bool (*gifti_write)(THD_3DIM_DATASET *dset, int write_data, int encoding);

  // ---- spaces and labels (template_spaces.h, dataset_selectors.h) ----
  // The generic space of a space name, or null when unknown.  Unset: a
  // space is its own generic space.
  const char *(*generic_space)(const char *space_str);
  // The value a label stands for in a dataset's atlas labels: 0 found
  // (*val set), 1 not found.  Unset: the value-label table alone.
  int (*label_value)(THD_3DIM_DATASET *dset, double *val, char *str);
  // The keys a label stands for, into an emptied list: 1 found, 0 not
  // found, -1 on a failure.  Unset: the key of label_value.
  int (*label_int_list)(THD_3DIM_DATASET *dset, int_list *ilist, char *str);

  // ---- integral sub-bricks (series/integral_bricks.h) ----
  // The sorted distinct values of y[0..ysz-1] in a new malloc'ed array, their
  // count in *kunq (UniqueInt).  Unset: the same sort-and-unique is done in place.
  int *(*unique_int)(int *y, int ysz, int *kunq, int is_sorted);
} THD_Upcalls;

// The table in force; the reference stays valid for the whole run.
const THD_Upcalls &THD_upcalls(void);

// Installs a copy of table as the table in force (every member; a null
// member: its default).
void THD_install_upcalls(const THD_Upcalls &table);

using THD_UpcallScope = ORNU_UpcallScope<THD_Upcalls, THD_upcalls, THD_install_upcalls>;
