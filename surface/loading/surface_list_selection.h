// Small operations on the surface entries of a specification record:
// finding the one entry whose surface file name holds a text, narrowing a
// record to the entries named by selectors, exchanging and copying entries,
// rewriting mapping references, and an entry's surface file name (the
// coordinate file of two-file types, the surface file of the others).
//
//   char *names[] = {(char *)"pial", nullptr};
//   if (PLIV_spec_select_surfs(&spec, names, 1, 0) < 1) ... reported ...
//
// Exchange and copy cover every per-surface value except LabelDset and
// NodeMarker; the IDcode pointers are moved (exchange) or shared (copy).
// Messages are plain lines on standard error ("** " errors, "-- " progress
// at the debug levels given).
#pragma once

#include "surface/loading/surface_list_file.h"

// Moves the entries named by names[0..n_names-1] (a null name ends the
// list) to the front, in name order, and keeps only those (N_Surfs becomes
// their number, which is returned).  Each name must be held by the surface
// file name of exactly one entry.  0 when n_names is below 1 (record
// unchanged); -1 on bad input, a name that matches no entry, several
// entries, or an entry already selected by an earlier name (then entries
// already exchanged stay so and N_Surfs is unchanged).
int PLIV_spec_select_surfs(PLIV_SurfSpecFile *spec, char *const *names, int n_names, int debug);

// Index of the only entry whose surface file name holds name
// (case-sensitive); -1 when none does, -2 when two do, -3 on bad input or
// an entry of type NotSpecified or without a surface file name.
int unique_name_ind(const PLIV_SurfSpecFile *spec, const char *name);

// Exchanges entries a and b of the record; 0, or -1 for bad input.
int swap_spec_entries(PLIV_SurfSpecFile *spec, int a, int b, int debug);

// Copies entry i0 of spec0 over entry i1 of spec1 (the IDcode pointer is
// shared); 0, or -1 for bad input (an index outside its record's entries).
int copy_spec_entries(const PLIV_SurfSpecFile *spec0, int i0, PLIV_SurfSpecFile *spec1, int i1, int debug);

// Exchanges two texts of a field of `size` bytes through buf (of size
// bytes), each cut to size-1 characters; 0 (bad input only reported).
int swap_strings(char *a, char *b, char *buf, int size);
// Copies src into dst (a field of size bytes), both cut to size-1
// characters; 0 (bad input only reported).
int copy_strings(char *src, char *dst, int size);

// The surface file name of entry i (a pointer into the record), or null
// (after a message for bad input; silently for type NotSpecified).
const char *coord_file(const PLIV_SurfSpecFile *spec, int i);
// The surface file name of the only entry that holds name, or the empty
// text ("") when none or several do or on error.
const char *unique_coord_file(const PLIV_SurfSpecFile *spec, const char *name);

// Replaces every MappingRef that does not hold "SAME" with "./SAME"; 0.
int spec_fix_map_refs(PLIV_SurfSpecFile *spec, int debug);
