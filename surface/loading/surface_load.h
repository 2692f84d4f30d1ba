// Loading one surface from its file name or names and its type code: the
// format each type is read in is fixed by the type, and the loading engine
// (surface/loading/surface_loading_engine.h) reads, checks (counts, triangle
// indices) and completes (bounds, normals, identifier) the surface.
// Predefined names (ld20) build their sphere.
//
//   PLIV_SurfaceObject *SO = PLIV_Load_Surface_Object_Wrapper("lh.white", nullptr, nullptr,
//                                                             PLIV_FREE_SURFER, 0, nullptr, 0);
//   if (!SO) ... the reader reported why ...
//   PLIV_Free_Surface_Object(SO);
#pragma once

struct PLIV_SurfaceObject;

// A new surface read from if_name (types 3 and 6: coordinates from if_name,
// triangles from if_name2; type 3 also the volume-parameter file vp_name),
// or null after a message naming the file.  The format argument is not
// used: FreeSurfer files ending in ".asc" are read as ASCII, others as
// big-endian binary; GIFTI as XML.  sv_name, the surface volume, is kept as
// the name of the surface's volume parent.  The loading engine's surface
// is returned as it is.  A type the wrapper does not read gives null after
// "Bad format %d." and the routine stack; a two-file type without a second
// name gives null with an error.  The caller frees the result with
// PLIV_Free_Surface_Object.
PLIV_SurfaceObject *PLIV_Load_Surface_Object_Wrapper(const char *if_name, const char *if_name2, const char *vp_name,
                                                     int SO_FT, int SO_FF, const char *sv_name, int debug);
