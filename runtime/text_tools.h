#pragma once
// Text tools of the surface library: number runs, line breaking and
// indenting, cutting and swapping markers, splitting at a separator text
// and removing sections between markers.

#include "runtime/ni_lists.h"

// Variable-type codes: -1 not set, 0 byte, 1 short, 2 int, 3 float, 4 double.
typedef struct {
  int n;    // number of values
  void* v;  // n values of the requested type
} PLIV_VALUE_VEC;

// Every number at the start of s (as strtod reads them, one after another)
// converted to the type (2, 3 or 4); *endp after the last number.  Record
// and values are released with free.  Null on error.
PLIV_VALUE_VEC* PLIV_AdvancePastNumbers(const char* s, char** endp, int tp);
// Up to nvals numbers of type 0 (byte), 2, 3 or 4; *nread the count read.
void* PLIV_strtol_vec(const char* op, int nvals, int* nread, int tp, char** opend);
// New text with line breaks inserted every w columns (at a blank when one
// is near, else with "-").
char* PLIV_Break_String(const char* s, int w);
// New text with off blanks at the start of every line (except lines that
// begin with ":NOF:").
char* PLIV_Offset_Lines(const char* s, int off);
// As PLIV_Offset_Lines, the result kept in a ring of ten slots; a null text
// releases the ring.
char* PLIV_Offset_SLines(const char* s, int off);
// Removes every occurrence of sc from s in place; returns s.
char* PLIV_Cut_String(char* s, const char* sc);
// Replaces every occurrence of sc by sw in *s (reallocated when longer).
char* PLIV_Swap_String(char** s, const char* sc, const char* sw);
// Pieces of s between occurrences of the separator text sep.
NI_str_array* PLIV_Split_String(const char* s, const char* sep);
// Removes the sections from sc to sce (null: sc), keeping the part after
// ssave when that marker stands inside a section.  In place.
char* PLIV_Cut_Between_String(char* s, const char* sc, const char* sce, const char* ssave);
