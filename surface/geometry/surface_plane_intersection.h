// The cut of a triangulated surface by a plane a x + b y + c z + d = 0: the
// crossed edges with their crossing points, the triangles hosting them and
// the nodes at their ends, in one record that the strip, branch, path and
// ROI routines read.
//
//   float plane[4] = {0, 0, 1, -10};          // z = 10
//   PLIV_SURF_PLANE_INTERSECT *SPI = PLIV_Surf_Plane_Intersect(SO, plane);
//   if (SPI && SPI->N_IntersEdges == 0) ...   // the plane misses the mesh
//   PLIV_free_SPI(SPI);
#pragma once

#include <cstdio>

#include "surface/objects/surface_object.h"

typedef struct {
  int N_IntersEdges;       // number of crossed edges
  int *IntersEdges;        // N_EL: first edge-list row of each crossed edge, in row order
  unsigned char *EdgeCut;  // N_EL: 1 on every row of a crossed edge
  float *CutPoints;        // 3 N_EL: crossing point at 3 x row (flagged rows only)
  int *HitTri;             // N_FaceSet: triangles hosting a crossed edge, in order met
  int N_HitTri;            // used entries of HitTri
  unsigned char *CutNode;  // N_Node: 1 for an end node of a crossed edge
  int N_CutNodes;          // number of flagged nodes
  unsigned char *TriHit;   // N_FaceSet: 1 for every triangle of HitTri
} PLIV_SURF_PLANE_INTERSECT;

// A zeroed record sized for SO (rows of SO->EL, triangles, nodes); the
// caller frees it with PLIV_free_SPI.  Null after "Error PLIV_Allocate_SPI:
// ..." when SO has no edge list or memory runs out.
PLIV_SURF_PLANE_INTERSECT *PLIV_Allocate_SPI(const PLIV_SurfaceObject *SO);
// Releases the record and its arrays; null does nothing.
void PLIV_free_SPI(PLIV_SURF_PLANE_INTERSECT *SPI);

// Cuts SO with PlaneEq (a, b, c, d; the normal need not be unit length).
// An edge is crossed when exactly one of its ends has a negative value
// a x + b y + c z + d (0 counts as not negative).  A plane that misses the
// mesh gives a record with every count 0.  Null (after a message) for a
// null argument, a surface without edge list or node coordinates, or no
// memory.  The caller owns the record (PLIV_free_SPI).
PLIV_SURF_PLANE_INTERSECT *PLIV_Surf_Plane_Intersect(const PLIV_SurfaceObject *SO, const float *PlaneEq);

// What the viewer provides to show a cut (installed by the viewer library;
// until then a shown cut fails with "Failed in PLIV_AddDO.").
//   add_do: adds the object (kind do_type, coordinate type) to the global
//           object vector, which then owns it; false on failure;
//   register_last: registers the vector's last entry with viewer sv;
//   redisplay: raises sv's refresh flag and asks for a redisplay.
typedef struct {
  bool (*add_do)(void *object, int do_type, int coord_type);
  bool (*register_last)(void *sv);
  void (*redisplay)(void *sv);
} PLIV_SPIViewerHooks;

// Prints the crossed edges, crossing points and crossed triangles to Out
// (standard error when null).  With opref also writes opref_edges.1D and
// opref_interspoints.1D (an existing file is replaced only when
// overwriting is allowed); with sv also shows the cut in viewer sv as a
// segment and a sphere object.  False after "NULL POINTER." on Out for a
// null record, or after a message when a file or an object fails.
bool PLIV_Show_SPI(const PLIV_SURF_PLANE_INTERSECT *SPI, FILE *Out, const PLIV_SurfaceObject *SO, const char *opref,
                   void *sv);
