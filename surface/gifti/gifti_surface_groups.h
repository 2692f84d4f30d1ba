// GIFTI surface files to and from the markup form of a surface (the
// "SurfaceObject" group of surface_markup.h: "Node_XYZ", "Coord_System",
// "Mesh_IJK", "Node_Normals").
//
// The group holds RAI coordinates; a GIFTI file is taken to hold x and y
// with the opposite sign unless ORNU_GIFTI_IN_RAI is yes.  Crossing over
// negates x and y of nodes (NodeDim 3) and normals, and turns a transform
// M into D M D, D = diag(-1, -1, 1, 1), with the last row (0, 0, 0, 1).
// Metadata travel both ways: pointset AnatomicalStructurePrimary,
// AnatomicalStructureSecondary, GeometricType, UniqueID (idcode_str) and
// date on "Node_XYZ"; triangle TopologicalType, UniqueID and date on
// "Mesh_IJK"; "Unknown" stands for a missing name.
#pragma once

#include "markup/ni_element.h"

// True when fname is a GIFTI file holding a pointset and a triangle array
// (a surface, not a dataset); false for null or a file that does not read.
bool ornu_is_gifti_surf(const char *fname);

// A new surface group read from a GIFTI file holding a pointset (float32,
// N x 3 or N x d) and a triangle array (int32, N x 3, every index naming a
// node), with normals from the first vector array when it matches the
// pointset.  read_data 0 reads headers only (the group then has counts but
// no data columns).  The caller releases it with PLIV_FreeOrnuSurfaceObject.
// Null after a message naming the file.
NI_group *ornu_open_gifti_surf(const char *fname, int read_data);

// Writes the surface group as a GIFTI file (pointset, triangles, normals
// when "Node_Normals" holds one vector per node, the coordinate system and
// the metadata, "Unknown" for missing attributes).  encoding 1 ASCII, 2
// base64, 3 compressed base64; any other keeps the default (base64, or
// ASCII when the markup text mode is on).  The group is not changed.  An
// existing file is replaced only when overwriting is allowed.  1 written;
// 0 after a message (also when a column does not hold the counted values).
int ornu_write_gifti_surf(NI_group *aSO, const char *fname, int write_data, int encoding);
