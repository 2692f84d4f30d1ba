// PLY surfaces: the "vertex" element (float x, y, z) and the "face" element
// (list vertex_indices, count uchar, items int) of an ascii or binary PLY
// file, through the polygon-file layer (surface/formats/polygon_files.h).
//
//   if (PLIV_Ply_Read("lh.ply", SO)) ...;   // FaceSetDim = vertices per face
//   SO->FileFormat = PLIV_BINARY_LE;  PLIV_Ply_Write("lh", SO);  // lh.ply
#pragma once

struct PLIV_SurfaceObject;

// Reads the file (".ply" added when missing) into the caller's empty
// surface: NodeDim 3, N_Node, NodeList, FaceSetDim (the vertex count of
// the first face), N_FaceSet, FaceSetList (indices as stored), FileType 5,
// FileFormat ASCII, BINARY_BE or BINARY_LE and the file name parts.  Every
// face must have the same vertex count and every index lie in
// 0..N_Node-1.  False after a message naming the file (a property of an
// unsupported type, a truncated body, a negative list count, counts larger
// than the file can hold); the caller then releases what the surface holds.
bool PLIV_Ply_Read(const char *f_name, PLIV_SurfaceObject *SO);

// Writes the surface to f_name with ".ply" (added once): ascii for
// FileFormat NotSpecified, ASCII or any unknown code, big-endian for BINARY
// and BINARY_BE, little-endian for BINARY_LE.  Refuses an existing file
// unless overwriting is allowed, NodeDim other than 3 and FaceSetDim outside
// 1..255.  True when written.
bool PLIV_Ply_Write(const char *f_name, const PLIV_SurfaceObject *SO);
