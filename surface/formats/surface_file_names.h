// File names of surfaces: the three-name record that stands for the file
// name of the two-file types (SureFit and 1-D), removal of a type's
// extensions from a name, and the file name or names of a type built from a
// prefix.
#pragma once

#define PLIV_MAX_SURF_NAME_LENGTH 2500

// Names of a two-file surface, one allocated block freed with one free().
// Each name holds at most PLIV_MAX_SURF_NAME_LENGTH characters; longer
// names are cut when they are put in.
typedef struct {
  char coord_name[PLIV_MAX_SURF_NAME_LENGTH + 1];  // coordinate file (nodes)
  char topo_name[PLIV_MAX_SURF_NAME_LENGTH + 1];   // topology file (triangles)
  char param_name[PLIV_MAX_SURF_NAME_LENGTH + 1];  // SureFit volume parameters; empty when none
} PLIV_SurfFileNames;

// A new zeroed record (caller frees with free()) holding the names given
// (null gives an empty name), each cut to PLIV_MAX_SURF_NAME_LENGTH.
PLIV_SurfFileNames *PLIV_New_SurfFileNames(const char *coord_name, const char *topo_name, const char *param_name);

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
