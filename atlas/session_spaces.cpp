/*
 * Keeps, for each dataset of a session, a row of dataset pointers indexed by space.
 * set_session_dset fills slots and grows the table one row at a time, the getters read it by slot
 * or by identifier code, and the free routines release rows and table only. A row is as wide as
 * get_nspaces() when it is made, while later calls check their index against the current value, so
 * that count must not grow while a table is in use.
 */
#include "atlas/session_spaces.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dataset/dataset.h"
#include "dataset/template_spaces.h"
#include "runtime/trace.h"

namespace {

// Relies on set_session_dset having checked space_index. The zeroed array makes the other slots
// null, which the readers take as empty.
session_dset_row* new_row(THD_3DIM_DATASET* dset, int space_index) {
  session_dset_row* r = static_cast<session_dset_row*>(std::calloc(1, sizeof(session_dset_row)));
  if (!r) return nullptr;
  r->dset = static_cast<THD_3DIM_DATASET**>(std::calloc((size_t)get_nspaces(), sizeof(THD_3DIM_DATASET*)));
  if (!r->dset) {
    std::free(r);
    return nullptr;
  }
  r->dset[space_index] = dset;
  r->count = 1;
  return r;
}

}  // namespace

int set_session_dset(THD_3DIM_DATASET* dset, THD_session_spaces* sess, int row, int space_index) {
  ENTRY("set_session_dset");
  if (!sess || row < 0 || space_index < 0 || space_index >= get_nspaces()) RETURN(1);
  int nrows = sess->session_dset_table ? sess->session_dset_nrows : 0;
  // With 3 rows, rows 0 to 2 are updated, row 3 is appended and row 4 is refused, so the table has
  // no gaps in its numbering.
  if (row > nrows) RETURN(1);
  if (row < nrows) {
    session_dset_row* r = sess->session_dset_table[row];
    // A row emptied by free_session_row is null but keeps its index, and is rebuilt here in place.
    if (!r) {
      r = new_row(dset, space_index);
      if (!r) RETURN(1);
      sess->session_dset_table[row] = r;
      RETURN(0);
    }
    // Replacing a dataset in a filled slot must not raise the count a second time.
    if (!r->dset[space_index]) ++r->count;
    r->dset[space_index] = dset;
    RETURN(0);
  }
  // The row is made before the table grows, and the table pointer changes only after realloc
  // succeeds, so running out of memory leaves the session as it was.
  session_dset_row* r = new_row(dset, space_index);
  if (!r) RETURN(1);
  session_dset_row** t = static_cast<session_dset_row**>(
      std::realloc(sess->session_dset_table, sizeof(session_dset_row*) * (size_t)(nrows + 1)));
  if (!t) {
    std::free(r->dset);
    std::free(r);
    RETURN(1);
  }
  t[nrows] = r;
  sess->session_dset_table = t;
  sess->session_dset_nrows = nrows + 1;
  RETURN(0);
}

THD_3DIM_DATASET* get_session_dset(THD_session_spaces* sess, int row, int space_index) {
  ENTRY("get_session_dset");
  if (!sess || !sess->session_dset_table || row < 0 || row >= sess->session_dset_nrows) RETURN(nullptr);
  if (space_index < 0 || space_index >= get_nspaces()) RETURN(nullptr);
  session_dset_row* r = sess->session_dset_table[row];
  RETURN(r ? r->dset[space_index] : nullptr);
}

THD_3DIM_DATASET* get_session_dset_id(THD_session_spaces* sess, int space_index, const char* idcode) {
  ENTRY("get_session_dset_id");
  if (!sess || !sess->session_dset_table || !idcode) RETURN(nullptr);
  // num_dsset is kept apart from the table, so the smaller count keeps the search inside the
  // allocated rows.
  int nrows = sess->num_dsset < sess->session_dset_nrows ? sess->num_dsset : sess->session_dset_nrows;
  for (int row = 0; row < nrows; ++row) {
    session_dset_row* r = sess->session_dset_table[row];
    if (!r) continue;
    for (int s = 0; s < get_nspaces(); ++s) {
      THD_3DIM_DATASET* d = r->dset[s];
      // A match in any slot identifies the row, but the answer comes from the requested slot and
      // is null if that slot is empty. The first matching row ends the search.
      if (d && std::strncmp(DSET_IDCODE_STR(d), idcode, 32) == 0) RETURN(get_session_dset(sess, row, space_index));
    }
  }
  RETURN(nullptr);
}

void free_session_row(THD_session_spaces* sess, int row) {
  ENTRY("free_session_row");
  if (!sess || !sess->session_dset_table || row < 0 || row >= sess->session_dset_nrows) EXRETURN;
  session_dset_row* r = sess->session_dset_table[row];
  if (r) {
    std::free(r->dset);
    std::free(r);
  }
  sess->session_dset_table[row] = nullptr;
  EXRETURN;
}

void free_session_table(THD_session_spaces* sess) {
  ENTRY("free_session_table");
  if (!sess || !sess->session_dset_table) EXRETURN;
  for (int row = 0; row < sess->session_dset_nrows; ++row) free_session_row(sess, row);
  std::free(sess->session_dset_table);
  sess->session_dset_table = nullptr;
  sess->session_dset_nrows = 0;
  EXRETURN;
}

void session_dump_row_spaces(THD_session_spaces* sess, int row) {
  ENTRY("session_dump_row_spaces");
  if (!sess || !sess->session_dset_table || row < 0 || row >= sess->session_dset_nrows) EXRETURN;
  session_dset_row* r = sess->session_dset_table[row];
  if (!r) EXRETURN;
  for (int s = 0; s < get_nspaces(); ++s)
    if (r->dset[s]) std::printf(" %s ", r->dset[s]->template_space);
  std::printf("\n");
  EXRETURN;
}
