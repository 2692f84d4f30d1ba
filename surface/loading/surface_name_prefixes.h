// The file name or names of a surface type built from a prefix, and the
// removal of a type's extensions from a name; a type left open (0) is
// guessed from the name, predefined surface names included.
//
//   int exists = 0;
//   char *name = static_cast<char *>(PLIV_Prefix2SurfaceName("lh.smooth", nullptr, nullptr, PLIV_PLY, &exists));
//   // "lh.smooth.ply"; free(name)
#pragma once

#include "surface/formats/surface_file_names.h"

// A new copy of Name (caller frees) without the extensions of the type
// (type 0: the type guessed from the name), each removed in turn when the
// name ends with it and is longer than it.  A type without extensions gives
// a plain copy.  Null after the error "NULL Name" for a null name.
char *PLIV_RemoveSurfNameExtension(const char *Name, int oType);

// The file name of a one-file type (new text) or a new PLIV_SurfFileNames
// record for types 3 and 6 (cast the result), built from the prefix
// stripped of the type's extensions, joined under the directory when one is
// given; both are freed by the caller with free().  *exists is set to 1 when
// the file (for a record: the topology or the coordinate file) can be read.
// Null after a message for a null prefix; for a type with no extension the
// error "Unknown format." is printed and the bare joined name returned.
void *PLIV_Prefix2SurfaceName(const char *prefix_in, const char *path, const char *vp_name, int oType, int *exists);

// As PLIV_Prefix2SurfaceName, for a two-file surface whose coordinate and
// topology files have different prefixes (only types 3 and 6 may).  Null
// when both prefixes are null (*exists stays 1) and after a message on
// failure.
void *PLIV_2Prefix2SurfaceName(const char *namecoord_in, const char *nametopo_in, const char *path, const char *vp_name,
                               int oType, int *exists);
