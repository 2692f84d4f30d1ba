// The volume enclosed between two isotopic surfaces (the same nodes and
// triangles at different coordinates, such as an inner and an outer
// cortical surface) over a region given by a set of nodes: the region's
// patch is copied onto both surfaces, the gap between the copies closed by
// a band of triangles along the patch boundary, and the volume of that
// closed surface measured.
#pragma once

#include "surface/objects/surface_object.h"

// Signed volume (the sign of PLIV_Mesh_Volume for the winding the closed
// surface gets from its first triangle) between SurfA and SurfB over the
// N_Nodes selected Nodes.  SurfA supplies the triangles, MF and (with
// AdjustContour) FN.  Stitched: null, or an empty surface object that
// receives the closed surface (2P nodes, 2(T+E) triangles) and stays the
// caller's.  MinHits and BowTieMode go to PLIV_getPatch.  AdjustContour
// moves the patch nodes outside the selection to the mean of themselves and
// their selected neighbours; Adjusted (null, or one byte per node) gets the
// number of selected neighbours of every node moved, 0 elsewhere.  verb 3
// or more prints progress and writes diagnostic files in the working
// directory (never over an existing file unless overwriting is allowed).
// Returns 0 after a message for bad or non-isotopic input, an empty patch,
// a patch without boundary (the region covers a closed surface), a filled
// Stitched, a band that does not close the surface (holes or bow-ties in
// the region), missing neighbour lists with AdjustContour, or no memory.
double PLIV_Corvel_Volume(PLIV_SurfaceObject *SurfA, PLIV_SurfaceObject *SurfB, const int *Nodes, int N_Nodes,
                          PLIV_SurfaceObject *Stitched, int MinHits, int BowTieMode, int AdjustContour,
                          unsigned char *Adjusted, int verb);
