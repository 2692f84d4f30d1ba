// BYU polygon surfaces (surface type 10, one part per file, ASCII): a header
// of counts, the node coordinates, and polygons whose last node index is
// negated to mark the polygon's end.  Polygons are read as fans of
// triangles; only triangles are written.
//
//   if (!PLIV_BYU_Read("lh.byu", SO)) ... release SO ...
//   PLIV_BYU_Write("lh.byu", SO, 1);   // 1-based node indices
#pragma once

struct PLIV_SurfaceObject;

// Reads the file into the caller's surface with empty geometry: N_Node,
// NodeDim 3, NodeList, N_FaceSet (triangles after the fan conversion),
// FaceSetDim 3, FaceSetList (0-based), FileType 10, FileFormat ASCII and
// Name.  Indices are 1-based when none is 0 and the largest is N_Node
// (a notice says so), else 0-based.  False after a message naming the file:
// unreadable, a missing header number or coordinate, a bad node count, a
// polygon list that does not end with an end flag, or an index outside the
// nodes (coordinates and triangles are then released and nulled).
bool PLIV_BYU_Read(const char *f_name, PLIV_SurfaceObject *SO);

// Turns the polygon list (*N entries, each polygon's last entry negative)
// into the fan of triangles of each polygon around its first node, indices
// as absolute values; polygons of fewer than three nodes give none.  A
// trailing run without end flag counts as a last polygon.  Returns a new
// array of 3 x *N triangles (caller frees; *N becomes the triangle count;
// never null for an empty list) or null after "Error %s: Failed to
// reallocate." when memory runs out.
int *PLIV_BYU_PolyFaceToTriFace(const int *face, int *N);

// Writes the triangles of the surface as a BYU file; base1 chooses 1-based
// indices (0-based otherwise, with the warning "Not sure what to do when
// base1 is off.").  Refuses an existing file unless overwriting is allowed,
// NodeDim or FaceSetDim other than 3, and, with 0-based indices, a triangle
// whose third node is 0 (its end mark could not be written).  The fourth
// header number is the number of distinct edges of SO->EL, or -1 without
// one.  True when written.
bool PLIV_BYU_Write(const char *f_name, const PLIV_SurfaceObject *SO, int base1);
