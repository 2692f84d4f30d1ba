// OpenDX surfaces: a "field" object whose "positions" and "connections"
// components name the objects of node coordinates (float, rank 1, shape 3)
// and triangles (int, rank 1, shape 3), with an optional "origin" shift.
// There is no writer.
//
//   PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
//   if (!PLIV_OpenDX_Read_SO("lh.dx", SO)) ...;   // caller frees SO either way
#pragma once

struct PLIV_SurfaceObject;

// Reads the surface into the caller's fresh surface: FileType 9,
// FileFormat 1, NodeDim, N_Node, NodeList, FaceSetDim, N_FaceSet,
// FaceSetList, Name; the origin object's x, y, z are added to every node.
// False after a logged error naming the file: no unique field, positions
// or connections object, wrong type, rank or shape, values that could not
// be read, or a triangle naming a node outside 0..N_Node-1.  Origin
// problems are logged and the origin ignored.
bool PLIV_OpenDX_Read_SO(const char *fname, PLIV_SurfaceObject *SO);

// Refuses: logs "Not supported yet" and writes nothing.
bool PLIV_OpenDX_Write(const char *fname, const PLIV_SurfaceObject *SO);
