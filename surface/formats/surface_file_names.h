// File names of surfaces: the three-name record that stands for the file
// name of the two-file types (SureFit and 1-D).  Removal of a type's
// extensions from a name and the file names of a type built from a prefix,
// which guess the type from the name, are in
// surface/loading/surface_name_prefixes.h.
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
