// MNI polygon object files (".obj", surface type 12, ASCII only): a text
// file of free-form numbers that starts with the letter P, five surface
// properties, the node count, the coordinates, the node normals, the
// triangle count, one colour block, the end indices and the 0-based
// triangle node indices.
//
//   if (!PLIV_MNI_OBJ_Read("brain.obj", SO)) ... release SO ...
//   PLIV_MNI_OBJ_Write("brain", SO, nullptr, 0);   // writes brain.obj
#pragma once

struct PLIV_SurfaceObject;

// Reads the file into the caller's surface with empty geometry: N_Node,
// NodeDim 3, NodeList, NodeNormList, N_FaceSet, FaceSetDim 3, FaceSetList,
// FileType 12, FileFormat ASCII and Name (Path, FileName).  The surface
// properties, colours and end indices are skipped.  False after a message
// naming the file when it cannot be read, has no 'P', a field is not a
// number, a count is out of range, the file ends before all coordinates,
// normals or indices, or a triangle names a node outside 0..N_Node-1; the
// caller then releases the surface (whatever was stored stays in it).
bool PLIV_MNI_OBJ_Read(const char *f_name, PLIV_SurfaceObject *SO);

// Writes the surface as an MNI object file named f_name with ".obj" (a
// trailing ".obj" is not doubled).  A surface without node normals gets
// them first (NodeNormList, FaceNormList and their glar_ views stay in the
// surface).  The two last arguments are ignored.  Refuses an existing file
// unless overwriting is allowed, a null or incomplete surface and NodeDim
// or FaceSetDim other than 3.  True when written.
bool PLIV_MNI_OBJ_Write(const char *f_name, PLIV_SurfaceObject *SO, void *unused1, int unused2);
