// The guess of a surface file's type from its name: the ending of the file
// name, or a predefined surface's name (a standard-mesh sphere, or an
// installed template whose resolved file then decides).
#pragma once

#include "surface/objects/surface_file_codes.h"

// Type code 0..15 guessed from a file name's ending (case-sensitive), or 13
// for a standard-mesh sphere name such as ld60 or rd4.  0 for a null name,
// and, after the error "Bad init for pdsname", when pdsname is given and
// *pdsname is not null.  psname and pvname (surface-list-file and surface-volume
// names of a template surface) and pdsname (the resolved surface file, whose
// ending then decides) receive new texts (caller frees) for names of
// installed templates, as PLIV_is_predefined_SO_name hands them out; they
// stay null otherwise.
PLIV_SurfFileType PLIV_GuessSurfFormatFromExtension_core(const char *Name, char **psname, char **pvname,
                                                         char **pdsname);
// The guess for Name (the fallback when Name is null); when that gives 0
// and a different fallback was given, the guess for the fallback.
PLIV_SurfFileType PLIV_GuessSurfFormatFromExtension(const char *Name, const char *fallbackname);
