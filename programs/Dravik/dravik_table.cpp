/*
 * Reads a data table through the shared reader and deep-copies its record into C++ strings and
 * vectors. Both read routines end in copy_of, which exits with the reader's message on a null
 * record, so a returned table is never null. The copy keeps the shared record for column lookup,
 * and the two are freed together.
 */
#include "programs/Dravik/dravik_table.h"

#include "analysis/datatable.h"
#include "runtime/file_system.h"
#include "runtime/messages.h"

namespace dravik_tbl {
namespace {

// Takes ownership of src: the result holds it in shared, so the caller must not free it.
THD_datatable *copy_of(::THD_datatable *src) {
  if (src == nullptr) ERROR_exit("%s", *THD_datatable_error() ? THD_datatable_error() : "Dravik: cannot read the data table");
  auto *t = new THD_datatable;
  t->ncol = src->ncol;
  t->nrow = src->nrow;
  for (int c = 0; c < src->ncol; c++) {
    t->colname.push_back(src->colname[c]);
    // Without a type array every column gets 0, which keeps one entry per column.
    t->is_numeric.push_back(src->is_numeric ? src->is_numeric[c] : 0);
  }
  // Widened to long before multiplying, so the product is not formed in int. With 3 columns, row 2
  // column 1 is cell 7, as at() expects.
  for (long k = 0; k < long(src->nrow) * src->ncol; k++) t->cell.push_back(src->cell[k]);
  for (int r = 0; r < src->nrow; r++) {
    t->rowlabel.push_back(src->rowlabel[r]);
    // Stays empty when the record has no such array, so test it before indexing by row.
    if (src->inputfile) t->inputfile.push_back(src->inputfile[r]);
  }
  t->subj_col = src->subj_col;
  t->inputfile_col = src->inputfile_col;
  t->source = src->source ? src->source : "";
  t->from_cmdline = src->from_cmdline;
  t->shared = src;
  return t;
}

}  // namespace

const char kNeedsInputFile[] = "Dravik: data table requires InputFile";

THD_datatable *THD_datatable_read(const char *path) {
  return copy_of(::THD_datatable_read_needing(path, "dataTable file", "InputFile", kNeedsInputFile));
}

THD_datatable *THD_datatable_from_argv(int argc, char **argv, int start, const char *const *stop, int *nused) {
  ::THD_datatable *t = ::THD_datatable_from_argv(argc, argv, start, const_cast<const char **>(stop), nused);
  // A table file named without its '@' reads as a one-word table: the
  // reader's message is kept and one line says what was probably meant.
  const char *first = start < argc ? argv[start] : nullptr;
  // With start at or past argc, first is null and copy_of reports the failure instead.
  if (t == nullptr && first != nullptr && first[0] != '@' && THD_is_file(first))
    ERROR_exit("%s\n       '%s' is a file: did you mean -dataTable @%s ?", THD_datatable_error(), first, first);
  return copy_of(t);
}

int THD_datatable_colindex(const THD_datatable *t, const char *name) {
  if (t == nullptr || name == nullptr) return -1;
  // The index also fits the copy, whose columns keep the record's order.
  return ::THD_datatable_colindex(t->shared, name);
}

// The record goes first, since its pointer is lost with t. Null is accepted.
void THD_datatable_free(THD_datatable *t) {
  if (t != nullptr) ::THD_datatable_free(t->shared);
  delete t;
}

}  // namespace dravik_tbl
