// Readers of the 1-D numeric text format: the plain-text table of numbers
// in rows and columns used for models, matrices, regressors and tables.
//
// Three layers:
//  - mri_1D_read_line turns physical lines into logical lines (comments,
//    blank lines, backslash continuation);
//  - mri_1D_parse_floats turns one logical line into values (separators,
//    repetition N@V, fill tokens "*", text tokens);
//  - mri_read_ascii (x over columns; every row must hold as many values
//    as the first) and mri_read_1D (x over rows, with
//    standard input, pipes, http:// and ftp:// names (fetched through the
//    network layer when it is linked), TSV/CSV, "1D:" inline tables,
//    generated tables,
//    "3D" raw specifications, [column] and {row} selectors and a final quote
//    that transposes).
//
// The readers share process-wide state (buffers, fill value, zero-text
// switch, message counters); only one read may run at a time.
#pragma once

#include <cstdio>

#include "image/mri_image.h"

struct floatvec;

// Any table name -> new float image with nx = rows and ny = columns of the
// table, or null after a message.  A directory or a device (/dev/zero) is
// refused with the reason.  The caller frees it with mri_free.
MRI_IMAGE *mri_read_1D(const char *name);

// The most bytes that a table reader takes from a named pipe or from
// standard input, unless a bound of the thread (below) says otherwise:
// a pipe whose writer never ends would otherwise fill the memory.  A
// longer stream is refused with a message naming it.  (A regular file is
// read up to the size it had when opened.)
constexpr long long mri_1D_pipe_max_bytes = 256LL << 20;
// The most bytes this thread's table readers take from a pipe or from
// standard input: the bound's, or mri_1D_pipe_max_bytes without one.
long long mri_1D_pipe_byte_limit(void);

// How long a named pipe opened for reading is given to show its first data
// (or its writer's close): a writer already waiting for a reader connects
// at once; a pipe that nobody writes reads as empty after this.
constexpr int mri_1D_pipe_grace_ms = 2000;

// Opens a table file for one of the table readers: a regular file as it
// is, a named pipe read whole first (within this thread's byte limit and
// bound, see below) into a stream that reads and rewinds like a file; a
// directory or a device is refused (EISDIR, ENODEV), and so is a pipe that
// holds more than the limit (after a message naming it).  Null with errno
// set on failure.
FILE *mri_1D_open_for_reading(const char *path);

// While a bound is set on a thread (a peer's command runs there), every
// named pipe that the table readers of that thread open is read whole
// within msec of its open and max_bytes, or refused with a message naming
// it: a writer that keeps the pipe open cannot hold the caller.  Without a
// bound a pipe is read until its writer closes it, within
// mri_1D_pipe_max_bytes.  The bound lasts as long as the record that sets
// it.
struct mri_1D_pipe_bound {
  mri_1D_pipe_bound(int msec, long long max_bytes);
  ~mri_1D_pipe_bound();
  mri_1D_pipe_bound(const mri_1D_pipe_bound &) = delete;
  mri_1D_pipe_bound &operator=(const mri_1D_pipe_bound &) = delete;
  int saved_msec;
  long long saved_bytes;
};

// A file (or "1D:" inline text) -> new float image with nx = columns and
// ny = rows, named by the path, carrying the leading comment lines in its
// comments; null on failure.
MRI_IMAGE *mri_read_ascii(const char *path);

// The next logical line of fp, written into buf (size nbuf), or null at
// the end of the input.  A null buf frees the module line buffer and the
// collected comment text.
char *mri_1D_read_line(char *buf, int nbuf, FILE *fp);

// The values of one logical line (changed in place); a new floatvec the
// caller frees with free_floatvec, or null when the line gives no value or
// failed on text.
floatvec *mri_1D_parse_floats(char *line);

// Values the repeat forms ("count@value", and "count%start%step" in "1D:"
// text) may make in one table: the count is a number in the input, and it
// must not size memory far beyond the input itself.
constexpr long mri_1D_repeat_limit = 10000000;

// True when the character at position pos of str cannot begin a number.
bool mri_1D_char_is_text(const char *str, int pos);

// ----- shared module state (also used by the typed/ragged table readers)
// The value taken by "*" tokens and letter tokens (0 outside ragged reads).
float mri_1D_get_fill_value(void);
void mri_1D_set_fill_value(float v);
// The zero-text switch: text tokens read as the fill value instead of
// failing the line.  mri_read_ascii sets it from ORNU_1D_ZERO_TEXT.
int mri_1D_get_zero_text(void);
void mri_1D_set_zero_text(int on);
// The text-found flag of the last parse (1 when the line failed on text).
int mri_1D_text_found(void);
