// The surface loading engine: one surface named on a command line or in a
// specification file becomes a new, fully prepared surface object.  It
// resolves predefined names (ld20, rd4, template surfaces), settles the
// type (the caller's, or the one the file name's extension tells), runs the
// reader of the type's row (surface/formats/surface_file_types.h), gives the surface its identifier, attaches the volume
// parent, fixes the direction of the normals, checks the mesh (counts and
// every triangle index), and prepares its geometry.
//
//   PLIV_SurfaceObject *SO = PLIV_Load_Surface_Object("lh.pial.asc", PLIV_FREE_SURFER, PLIV_ASCII, nullptr);
//   if (!SO) ... the reader or the engine said why ...
//   PLIV_Free_Surface_Object(SO);
//
// Labels, state, group, side and the relations to other surfaces are the
// specification loader's business (surface/loading/surface_list_entry_loading.h).
#pragma once

#include "surface/formats/surface_file_names.h"
#include "surface/objects/surface_object.h"

// The name of a surface kept in two files (SureFit, 1D): coordinate,
// topology and parameter file names.
typedef PLIV_SurfFileNames PLIV_CoordTopoNames;

// Loads one surface.  name is a file name (text), or for types 3 (SureFit)
// and 6 (1D) a PLIV_CoordTopoNames record.  type 0 or below: taken from the
// extension (a notice says so); a conflicting extension only warns.  format
// is stored in FileFormat and chooses the FreeSurfer reader (ASCII or
// BINARY_BE; NotSpecified: ASCII for a ".asc" name, BINARY_BE otherwise).
// vp_name (or null) names the volume parent.  debug is handed to the
// FreeSurfer readers; 2 or more also dumps their record.  Returns a new
// surface the caller owns (PLIV_Free_Surface_Object), or null after a
// message naming the file: unsupported type, one file name for a type of
// two files (a type told by the extension), reader failure, no nodes or
// triangles, a triangle naming a node outside the surface, failed
// geometry preparation.  Nothing is left allocated on failure.
PLIV_SurfaceObject *PLIV_Load_Surface_Object_eng(const void *name, int type, int format, const char *vp_name,
                                                 int debug);
// PLIV_Load_Surface_Object_eng with debug 1.
PLIV_SurfaceObject *PLIV_Load_Surface_Object(const void *name, int type, int format, const char *vp_name);
