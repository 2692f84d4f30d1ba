// Reading a surface specification file into a PLIV_SurfSpecFile record, the
// assignment splitter the reader (and other option code) uses, and the
// consistency check that completes a filled record.
//
// A surface list file is a text of lines "Keyword = value"; "NewSurface" starts the
// block of the next surface, which inherits format, type, topology file,
// mapping reference, volume parameters, group, state and embedding
// dimension from the block before it; only a block after one without a type
// is refused.  A line whose first non-blank
// character is "#" is a comment, and a "#" later on a line starts a remark
// that ends the value.  File names are taken relative to the .spec file's
// directory (absolute names are kept as written).
#pragma once

#include <cstddef>

#include "surface/loading/surface_list_file.h"

// Splits the assignment "left = right" at the first "=" outside single or
// double quotes (quotes are kept).  The right side, without surrounding
// white space, goes into rhs (rhs_size bytes); the left side, without
// surrounding white space, goes into lhs only when lhs is empty on entry.
// True when the line holds an unquoted "="; false without a message
// otherwise, and after "Error PLIV_ParseLHS_RHS: NULL s" for a null line or
// a message when a side does not fit its buffer.
bool PLIV_ParseLHS_RHS(const char *s, char *lhs, size_t lhs_size, char *rhs, size_t rhs_size);

// Reads the .spec file f_name into spec, which must be fresh from
// PLIV_AllocSpecFields, then checks it (PLIV_CheckOnSpecFile).  True when
// both succeeded; the surface files themselves are opened by the loaders.  On failure the messages name the routine, the .spec file and
// the line; the record keeps what was read.  Release the record with
// PLIV_FreeSpecFields in both cases.  PLIV_LHunify (default YES) makes the
// state names x_lh and x_rh one state x.
bool PLIV_Read_SpecFile(const char *f_name, PLIV_SurfSpecFile *spec);

// Checks and completes a filled record in place: an old MappingRef becomes
// LocalDomainParent and LocalCurvatureParent; an empty curvature parent
// takes the domain parent; a domain parent naming the surface's own file
// becomes SpecFilePath + "SAME".  True for a consistent record (also one
// without surfaces); false after a message for a fresh record or
// conflicting relations (the surfaces before the bad one stay completed).
bool PLIV_CheckOnSpecFile(PLIV_SurfSpecFile *spec);
