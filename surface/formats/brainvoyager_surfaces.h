// BrainVoyager ".srf" surfaces: a binary file of 4-byte numbers (version,
// node and triangle counts, the x, y and z arrays, normals, colours,
// neighbour lists and the triangles), little-endian or, when its header is
// implausible that way, big-endian.  There is no writer.
//
//   PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
//   if (!PLIV_BrainVoyager_Read("lh.srf", SO, 1, 1)) ...;   // caller frees SO either way
#pragma once

struct PLIV_SurfaceObject;

// Reads the file into the caller's fresh surface: N_Node, NodeDim 3,
// NodeList (x, y, z per node), N_FaceSet, FaceSetDim 3, FaceSetList,
// FileType 8, FileFormat 2, Name.  With hide set, triangles using a node of
// negative colour are dropped (the nodes stay).  debug >= 2 announces the
// read; debug > 0 allows the flat-map notice.  False after a message naming
// the file for a missing file, an implausible header, a negative count,
// counts the file is too short to hold, a truncated body, a negative
// neighbour count or a triangle naming a node outside 0..N_Node-1; the
// caller then releases what the surface holds.
bool PLIV_BrainVoyager_Read(const char *f_name, PLIV_SurfaceObject *SO, int debug, int hide);
