// The data table of an analysis run: one row per subject (or input), one
// column per variable, with a Subj column naming the row and an InputFile
// column naming its dataset.  Read from a text file or from command-line
// words; numeric columns are detected; lookups by column name.
//
// A builder that fails returns null and keeps the message that names the
// table and the problem for THD_datatable_error; it prints nothing and never
// ends the program, so a program stops with that text through ERROR_exit:
//   if (!dt) ERROR_exit("%s", THD_datatable_error());
// Only memory exhaustion stops the program here.  The lookups return -1 or
// null.
#pragma once

#include <cstdio>

typedef struct THD_datatable {
  int ncol;           // columns (header width)
  int nrow;           // data rows (header not counted)
  char **colname;     // ncol header words as spelled in the input
  char **cell;        // nrow x ncol cells, row-major
  float **numcol;     // ncol: nrow values for a numeric column, else null
  int *is_numeric;    // ncol flags
  char **rowlabel;    // nrow: the Subj cell, or "row%03d" (1-based)
  char **inputfile;   // nrow copies of the InputFile cells, or null
  int subj_col;       // column of Subj, -1 when absent
  int inputfile_col;  // column of InputFile, -1 when absent
  char *source;       // file name, "given on the command line", ...
  int from_cmdline;   // 1 when built from command-line words
} THD_datatable;

// Reads a table file: '#' starts a comment, a trailing backslash continues a
// line, the first row is the header.  Null on any error; also for a file
// whose rows would take more memory than a pipe's byte limit.
THD_datatable *THD_datatable_read(const char *path);
// The same, its messages naming the file as `what` ("-time_axis file")
// where THD_datatable_read says "dataTable file".
THD_datatable *THD_datatable_read_as(const char *path, const char *what);
// The same for a table that must hold a column named `column` (compared
// without case): a header without one stops the read as soon as it is read,
// before any data row, and `missing` is the message.
THD_datatable *THD_datatable_read_needing(const char *path, const char *what, const char *column,
                                          const char *missing);
// Reads the table that begins at argv[start]: "@file" reads that file (one
// word consumed); otherwise words up to the first option of the
// null-terminated stop list (compared without case) or the end.  *nused
// (when given) receives the words consumed.
THD_datatable *THD_datatable_from_argv(int argc, char **argv, int start, const char **stop_opts,
                                       int *nused);
// Builds a table from a flat word list whose header ends at the InputFile
// word.  The words are copied.
THD_datatable *THD_datatable_from_words(char **words, int nword, const char *source,
                                        int from_cmdline);
THD_datatable *THD_datatable_from_words_plain(char **words, int nword, const char *source);
// Derives subj_col, inputfile_col, numcol, is_numeric, rowlabel and
// inputfile from colname and cell.  1 on success (also for a null table or
// one without rows or columns, which it leaves alone); 0 when an InputFile
// cell is a number (the message is kept, the derived fields stay usable).
int THD_datatable_finish(THD_datatable *dt);

// The message of the last failed builder of this module or of the index and
// row selection, as a program prints it; "" after a builder succeeds.
const char *THD_datatable_error(void);

// First column whose header equals name without regard to case; -1 if none.
int THD_datatable_colindex(const THD_datatable *dt, const char *name);
// numcol of the first column named name (without case) when it is numeric.
float *THD_datatable_numeric_col(const THD_datatable *dt, const char *name);
// Writes the table to fp (stdout when null).
void THD_datatable_print(const THD_datatable *dt, FILE *fp);
// Releases everything; null is accepted.
void THD_datatable_free(THD_datatable *dt);

// Non-zero when the whole text converts as one number by strtod (at least
// one character consumed, nothing left over); the value goes to *val.
int THD_datatable_is_number(const char *s, double *val);
