// VEC (1-D) surfaces: a coordinate table of one "x y z" row per node and a
// topology table of one row of three node indices per triangle, both plain
// numeric text tables without header or counts.
//
//   PLIV_SurfFileNames *nm = PLIV_New_SurfFileNames("lh.1D.coord", "lh.1D.topo", nullptr);
//   if (PLIV_VEC_Read(nm, SO)) ...;  PLIV_VEC_Write(nm_out, SO);
#pragma once

#include "surface/formats/surface_file_names.h"

struct PLIV_SurfaceObject;

// Reads the two tables named in coord_name and topo_name into the caller's
// surface, which must have no NodeList and no FaceSetList: N_Node, NodeDim,
// NodeList, N_FaceSet, FaceSetDim and FaceSetList (new arrays the surface
// owns; indices truncated toward zero).  Each table must have exactly three
// columns and at least one row; every value must be finite and every index
// lie in 0..N_Node-1.  False after a message naming the file; what was
// stored stays in the surface for the caller to release.
bool PLIV_VEC_Read(const PLIV_SurfFileNames *names, PLIV_SurfaceObject *SO);

// Writes the coordinate table ("%f  %f  %f \n" per node) to coord_name and
// the topology table ("%d %d %d\n" per triangle) to topo_name; an empty
// name skips that file.  Refuses an existing file unless overwriting is
// allowed (both names are checked before anything is written) and NodeDim
// or FaceSetDim other than 3.  True when written.
bool PLIV_VEC_Write(const PLIV_SurfFileNames *names, const PLIV_SurfaceObject *SO);
