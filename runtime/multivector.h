#pragma once
// Multivector tables: named columns, each of floats or of strings, with a
// plain-text file format:
//
//   #NAME  tablename
//   #LABEL a b c
//   #TYPE  FLOAT STRING FLOAT
//    1.5 abc 3
//    2   def 4
//
// Header lines come before the first row and are recognised without regard
// to case; other "#" lines are comments; blank lines are skipped.  Without
// "#TYPE" the kinds are guessed from the first row.

#define MV_FLOAT 1
#define MV_STRING 2
#define MV_MAXCOL 128

typedef struct {
  int ndim;      // number of columns (at most MV_MAXCOL)
  int nvec;      // number of rows
  char* name;    // owned, or null
  int* type;     // ndim kinds (MV_FLOAT or MV_STRING), owned
  char** label;  // ndim owned labels (entries may be null), or null
  void** vec;    // column j: nvec floats or nvec owned strings
} multivector;

// Reads a table; null after "*** multivector_read error; file=...: reason"
// on stderr when the file cannot be opened or is not a valid table.  The
// caller releases the result with multivector_free.
multivector* multivector_read(const char* fname);

// Writes the table to fname ("-" for standard output), beside the name and
// then moved into place; 1 when written, 0 (and no message) for an unsafe
// name, an empty or incomplete table, or a file that cannot be made; 0
// after a message naming the file when the name is taken (in any form, a
// dangling link too) without the overwrite switch or a write fails.
int multivector_write(const char* fname, multivector* mv);

// Replaces the name with a copy of nname (null clears it).
void multivector_set_name(multivector* mv, const char* nname);

// Releases the table and everything it owns; null is ignored.
void multivector_free(multivector* mv);
