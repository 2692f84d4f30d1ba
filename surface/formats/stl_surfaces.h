// STL stereolithography surfaces, ASCII or little-endian binary.  An STL
// file is a soup of triangles: every triangle gets three nodes of its own
// (triangle t is made of nodes 3t, 3t + 1, 3t + 2) and equal corners are
// not merged, so such a surface serves 3-D printing more than analysis.
//
//   PLIV_SurfaceObject *SO = PLIV_Alloc_SurfObject_Struct(1);
//   if (!PLIV_STL_Read("brain.stl", SO)) ... release SO ...
//   SO->FileFormat = PLIV_BINARY_LE;  PLIV_STL_Write("copy", SO);  // copy.stl
#pragma once

struct PLIV_SurfaceObject;

// Reads the STL file into the caller's empty surface: nodes, triangles,
// facet normals (FaceNormList, as the file holds them), node normals (each
// node the normal of its triangle), FileType 15, FileFormat ASCII or
// BINARY_LE and the file name parts.  A file is binary when its size is
// exactly 84 + 50 x (its triangle count), else ASCII when its first 80 bytes
// hold "solid".  False after a message naming the file on any fault (a
// truncated binary body, a missing keyword or a word that is not a number);
// the caller then releases what was left in the surface.
bool PLIV_STL_Read(const char *f_name, PLIV_SurfaceObject *SO);

// Writes the surface to f_name with the ending ".stl" (added once): binary
// little-endian when FileFormat is BINARY or BINARY_LE, ASCII otherwise;
// BINARY_BE is refused before any file is made.  Computes and stores the
// normals when the surface has no FaceNormList.  Refuses an existing file
// unless overwriting is allowed, and NodeDim or FaceSetDim other than 3.
// True when written.
bool PLIV_STL_Write(const char *f_name, PLIV_SurfaceObject *SO);
