// Total area and enclosed volume of a triangulated surface, and radial
// rescaling of a surface about a centre, either in place onto a sphere or
// into a scratch coordinate array whose area or volume is returned (the
// objective functions of surface matching).
//
//   double A = PLIV_Mesh_Area(SO, nullptr, -1);            // refreshes SO->PolyArea
//   int warn = 0;
//   double V = PLIV_Mesh_Volume(SO, nullptr, -1, 1, &warn); // signed, + for outward normals
#pragma once

#include "surface/objects/surface_object.h"

// Sum of the triangle areas of FSI (3 node indices per triangle, N_FaceSet
// of them), or of the surface's own triangles when FSI is null and
// N_FaceSet is -1.  When the surface carries PolyArea, each triangle's area
// is stored there.  0 after "NULL SO", "NULL SO->FaceSetList", "With NULL
// FaceSets, use -1 for N_FaceSet" or "N_FaceSet < 0".
double PLIV_Mesh_Area(PLIV_SurfaceObject *SO, const int *FSI, int N_FaceSet);

// Signed volume enclosed by the surface (positive when the triangle normals
// point outward), by the divergence theorem along each axis, the three
// blended with weights proportional to the sums of |area x normal
// component| (so an axis-aligned box measures right).  FSI must be null and N_FaceSet -1.
// Missing FaceNormList (with NodeNormList and the drawing views) and
// PolyArea are computed and kept; present ones are used as they are.
// *precision_warning (when given) becomes 1 when the weights sum to about 0,
// a surface without area (then, when verbose, a warning), else 0.  0 after "NULL SO", "Failed to
// compute SO->PolyArea" or the refusal of a triangle list.
double PLIV_Mesh_Volume(PLIV_SurfaceObject *SO, const int *FSI, int N_FaceSet, int verbose, int *precision_warning);

// Moves every node onto the sphere of radius R about cen (three floats, or
// null for SO->Center).  A node at the centre is reported and left; the
// others are still moved.  False after "Imbecile!" for a missing surface or
// NodeList.
bool PLIV_NewSurfaceRadius(PLIV_SurfaceObject *SO, double R, const float *cen);

// Writes into NewList (3 x N_Node floats, the caller's) the surface scaled
// by r / Rref about SO->Center and returns the absolute area of that
// surface.  SO->PolyArea (when present) is left with the rescaled triangle
// areas; NodeList is unchanged.  0 after "Identical points!\nNo coordinates
// modified" when a node lies at the centre (NewList then holds the nodes
// before it).
double PLIV_NewAreaAtRadius(PLIV_SurfaceObject *SO, double r, double Rref, float *NewList);

// As PLIV_NewAreaAtRadius for the absolute enclosed volume.  The volume is
// measured with triangle areas and normals of the rescaled coordinates
// (made for the measure and released after it), so it grows with the cube
// of r / Rref; the surface's own PolyArea, normals and NodeList are left
// unchanged.
double PLIV_NewVolumeAtRadius(PLIV_SurfaceObject *SO, double r, double Rref, float *NewList);
