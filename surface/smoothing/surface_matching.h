// Matching one surface to a reference: in total area or enclosed volume by
// a radial rescaling about its centre (bracket, then bisection on the
// radius), in centre by a translation, in local size by setting each node's
// distance from the centre to the reference's mean radius around that
// node; and projection of a surface onto a sphere.
//
//   if (!PLIV_EquateSurfaceAreas(SO, RefSO, 0.1f, nullptr)) ...
#pragma once

#include "surface/objects/surface_object.h"

struct PLIV_COMM_STRUCT;  // link to a running viewer (viewer link code)

// State handed to the range search, the zero search and the objectives.
typedef struct {
  PLIV_SurfaceObject *Surf;     // the surface to change
  PLIV_SurfaceObject *RefSurf;  // the reference
  PLIV_COMM_STRUCT *Link;       // may be null
  double RefMeasure;            // |area| (or |volume|) of RefSurf
  double RefRadius;             // mean node distance of RefSurf from its Center
  double Measure;               // the same of Surf before matching
  double Radius;
  float *ScratchList;  // NodeDim x N_Node floats of Surf: every trial rescaling
} PLIV_MATCH_DIFF_DATA;

// Bisection of objective on [a, b] for at most Nitermax steps (< 0: 1000)
// until |objective| < tol; the objective is then reset (called with a null
// record).  Returns the last midpoint; warns "Reached iteration
// limit\nwithout converging.\n" when it did not converge (Nitermax 0:
// nothing evaluated, 0 returned).
double PLIV_BinaryZeroSearch(double a, double b, double (*f)(double x, void *data), void *fdata, int Nitermax,
                             double tol);

// Area (volume) of Surf scaled to trial radius x, minus the target captured
// at the first call after a reset.  data is a PLIV_MATCH_DIFF_DATA; null
// resets and returns 0.
double PLIV_AreaDiff(double x, void *data);
double PLIV_VolDiff(double x, void *data);

// Fills the measures and radii of fdata and a bracket [*a, *b] of trial
// radii around the matching one (steps of 10% from RefRadius, at most 200).
// False after "Failed to find segment." when none is found.
bool PLIV_GetAreaDiffRange(PLIV_MATCH_DIFF_DATA *fdata, double *a, double *b);
bool PLIV_GetVolDiffRange(PLIV_MATCH_DIFF_DATA *fdata, double *a, double *b);

// Rescales SO about its Center so that its area (volume) matches RefSO's
// within tol; SO gets a new NodeList.  Normals are not recomputed.  False
// after "NULL surfaces", "Failed to allocate" or "Failed to get range"
// (coordinates unchanged).  A talking link to non-isotopic surfaces is
// silenced with a warning.
bool PLIV_EquateSurfaceAreas(PLIV_SurfaceObject *SO, PLIV_SurfaceObject *RefSO, float tol, PLIV_COMM_STRUCT *cs);
bool PLIV_EquateSurfaceVolumes(PLIV_SurfaceObject *SO, PLIV_SurfaceObject *RefSO, float tol, PLIV_COMM_STRUCT *cs);

// Translates SO so that its Center is RefSO's.  recompute > 0 recomputes
// SO's centre and bounds first, and RefSO's too unless it is 1.  False
// after "NULL surfaces".
bool PLIV_EquateSurfaceCenters(PLIV_SurfaceObject *SO, PLIV_SurfaceObject *RefSO, int recompute);

// Sets each node's distance from SO->Center to the mean distance from
// RefSO->Center of the reference nodes within geodesic radius `rho` of the
// same node.  False after "NULL surfaces", "Surfaces not isotopic" or when
// the neighbourhood record cannot be made or propagated.
bool PLIV_EquateSurfaceSize(PLIV_SurfaceObject *SO, PLIV_SurfaceObject *RefSO, float rho, PLIV_COMM_STRUCT *cs);

// Moves every node onto the sphere of radius `radius` about SO->Center and
// marks SO a sphere (isSphere 1, SphereRadius, SphereCenter).  A node at
// the centre is reported and left.  False after "NULL surface" (also for a
// link without naming surface SOref).
bool PLIV_ProjectSurfaceToSphere(PLIV_SurfaceObject *SO, PLIV_SurfaceObject *SOref, PLIV_COMM_STRUCT *cs, float radius);
