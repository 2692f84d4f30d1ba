// Per-session space tables: for each dataset of a session, one dataset per
// template space (row r, slot s = space index 0 .. get_nspaces()-1).  The
// table points at datasets; it does not own them.
//
// The dataset layer has no session record yet; THD_session_spaces holds
// the session fields these routines read and write (the number of the
// session's datasets and the table), for a session record to embed.
#pragma once

struct THD_3DIM_DATASET;

struct session_dset_row {
  int count;               // filled slots
  THD_3DIM_DATASET** dset; // get_nspaces() slots, null when empty
};

struct THD_session_spaces {
  int num_dsset;                          // datasets of the session
  session_dset_row** session_dset_table;  // the rows, null without a table
  int session_dset_nrows;
};

// Stores dset in row (at most the current row count: rows are added in
// order) and space slot; 0 stored, 1 out of memory or a bad index.
int set_session_dset(THD_3DIM_DATASET* dset, THD_session_spaces* sess, int row, int space_index);
// The dataset of that slot, or null.
THD_3DIM_DATASET* get_session_dset(THD_session_spaces* sess, int row, int space_index);
// The dataset in space_index of the row holding a dataset whose identifier
// code is idcode (compared over 32 characters), or null.
THD_3DIM_DATASET* get_session_dset_id(THD_session_spaces* sess, int space_index, const char* idcode);
// Release a row / the whole table (never the datasets).
void free_session_row(THD_session_spaces* sess, int row);
void free_session_table(THD_session_spaces* sess);
// Writes " %s " with the space of each filled slot of the row, then a
// newline, on standard output.
void session_dump_row_spaces(THD_session_spaces* sess, int row);
