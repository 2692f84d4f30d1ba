// The Cartesian index of a long-format data table over chosen key columns
// (every combination of levels held by exactly one row), and the selection
// of rows into a new table.  A failure returns null and keeps its message
// for THD_datatable_error (nothing is printed; see datatable.h).
#pragma once

#include "analysis/datatable.h"

typedef struct THD_datatable_index {
  int nkey;        // key columns
  int nrow;        // rows of the indexed table
  int ncell;       // product of the level counts (below 2^31)
  int *keycol;     // nkey column numbers
  int *nlevel;     // nkey level counts
  int *stride;     // nkey cell-number weights; the last key has stride 1
  char **keyname;  // nkey header words as the table spells them
  char ***level;   // nkey arrays of level names in level order
  int *rowlevel;   // nrow x nkey level numbers, row-major
  int *cellrow;    // ncell: the row holding each combination
} THD_datatable_index;

// Builds the index.  Per key, order code 0 (or null codes): levels in order
// of first appearance; -1: sorted byte-wise; n > 0: the n levels of
// levels[k] in that order.  Null for a null table or key list or nkey < 1
// (no message), and null with the message kept on every other error.
THD_datatable_index *THD_datatable_index_build(const THD_datatable *dt, int nkey,
                                               const char *const *keys, const int *order,
                                               const char *const *const *levels);
void THD_datatable_index_free(THD_datatable_index *ix);

// New table of the given rows in the given order (rows may repeat); null for
// a null table or list or count < 1; null with the message kept for a row
// outside the table.
THD_datatable *THD_datatable_select_rows(const THD_datatable *dt, const int *rows, int count);
