// Containment tests: a point against the faces of a mesh projected on a
// coordinate plane, and a point against a wedge (a thick spherical shell cut
// by a cone).
#pragma once

// For every face (FaceSetDim corners, at most 99) of FaceSets, whether P
// lies inside the face once both are projected on the coordinate plane of
// the axes dims[0], dims[1] (each 0, 1 or 2), by the crossing-number test.
// Writes one byte per face into mask (a new zero-filled mask of N_FaceSet
// bytes, owned by the caller, when mask is null) and the number of faces
// containing P into *N_in.  Faces whose skip byte is non-zero keep their
// mask entry.  Returns the mask, or null after a logged report for a
// failed allocation, FaceSetDim > 99, bad axes, null arguments or a
// negative node index (*N_in is 0 then).
unsigned char *PLIV_isinpoly(const float *P, const float *NodeList, const int *FaceSets, int N_FaceSet, int FaceSetDim,
                             const int *dims, int *N_in, unsigned char *mask, const unsigned char *usethis);

// 1 when P lies in the shell dmin2 <= |P - S|^2 <= dmax2 around S and
// within the cone of least cosine cosmin about the axis (unit vector, or
// when null the direction from S towards A); 0 otherwise.  *d2 (or null)
// receives |P - S|^2 (-1 for missing arguments); *cosf (or null) the
// cosine for a point inside, 2 for one in the shell outside the cone, -2
// for one outside the shell or for missing arguments.
int PLIV_is_in_wedge(const float *A, const float *S, const float *P, const float *axis, float *d2, float *cosf,
                     float dmin2, float dmax2, float cosmin);
