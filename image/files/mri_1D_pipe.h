// 1-D tables from open streams (standard input, named pipes), the cached
// standard-input table, and the header lines of table files.
//
// The stream format is simpler than the file format: "#" comment lines and
// commas after numbers, nothing else.  A table of two or more rows comes
// back with nx = rows, ny = columns; a one-row table as nx = values, ny = 1.
#pragma once

#include <cstdio>

#include "image/mri_image.h"

struct THD_STRING_LIST;

// A new float image of the table on fp, or null (null stream, no row).
// Standard input is read once per process: later reads return a copy of
// the cached table (until mri_1D_stdin_forget).
MRI_IMAGE *mri_read_1D_pipe(FILE *fp);
// mri_read_1D_pipe(stdin).
MRI_IMAGE *mri_1D_pipe_stdin(void);
// mri_read_1D_pipe of a stream that `name` names in messages.  A stream of
// more than mri_1D_pipe_byte_limit() bytes, or whose table would hold more
// values than that many bytes store as floats (its short rows are filled
// out to the first row's length), is refused with a message naming it:
// null.
MRI_IMAGE *mri_read_1D_stream(FILE *fp, const char *name);
// A copy of the cached standard-input table, reading and caching it first
// when nothing is cached; null when standard input holds no table.
MRI_IMAGE *mri_1D_stdin_copy(void);
// Drops the cached standard-input table.
void mri_1D_stdin_forget(void);

// A new image: the transpose of im as one column (nx = nx*ny, ny = 1).
MRI_IMAGE *mri_1D_flatten_transposed(MRI_IMAGE *im);

// The leading "#" lines of a table file, each with its newline, as one new
// malloc'ed string; null when there are none, for "1D:" names, on failure.
char *mri_read_1D_headerlines(const char *name);

// The words of the header line of a table file (the first "#" line with
// text, or the first data line), picked by a [column] selector when the name
// has one and selectors are allowed (allow_sel non-zero; with 0 every word
// comes back); a new string array (free with DESTROY_SARR), or null.
THD_STRING_LIST *mri_read_1D_headerline(const char *name, int allow_sel);
