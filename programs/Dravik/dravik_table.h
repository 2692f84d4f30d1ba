// The data table of a Dravik run, held as C++ strings: a header of column
// names, then one row of words per subject (or subject x condition cell).
// It is read by the shared data-table reader (file or command-line words,
// with that reader's messages) and copied here for the program's string
// handling; the shared record is kept beside the copy, and the column lookup
// and the cell index go through the shared table routines on it.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

struct THD_datatable;

namespace dravik_tbl {

struct THD_datatable {
  int ncol = 0;
  int nrow = 0;
  std::vector<std::string> colname;
  std::vector<std::string> cell;  // row-major nrow x ncol
  std::vector<int> is_numeric;
  std::vector<std::string> rowlabel;
  std::vector<std::string> inputfile;
  int subj_col = -1;
  int inputfile_col = -1;
  std::string source;
  int from_cmdline = 0;
  ::THD_datatable *shared = nullptr;  // the record read (owned; freed with the copy)
  const std::string &at(int r, int c) const { return cell[size_t(r) * ncol + c]; }
};

// The refusal of a data table without an InputFile column.
extern const char kNeedsInputFile[];

// Table file of the run's subjects; fatal (ERROR_exit) on every error, and
// as soon as its header is read when that has no InputFile column.
THD_datatable *THD_datatable_read(const char *path);
// Words from argv[start]: "@file" or a flat word list ended by a stop option.
THD_datatable *THD_datatable_from_argv(int argc, char **argv, int start, const char *const *stop, int *nused);
// First column whose name equals name ignoring case, else -1
// (THD_datatable_colindex on the shared record).
int THD_datatable_colindex(const THD_datatable *t, const char *name);
void THD_datatable_free(THD_datatable *t);

}  // namespace dravik_tbl
