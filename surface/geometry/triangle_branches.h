// Triangle branches of a plane cut: the crossed triangles grouped into
// chains in which each triangle shares a crossed edge with the next, each
// chain listed in walk order.
//
//   int N_Bv = 0;
//   PLIV_TRI_BRANCH *Bv = PLIV_AssignTriBranch(SO, SPI, -1, &N_Bv, true);
//   ... Bv[i].TriList[0 .. Bv[i].N_TriList - 1] ...
//   PLIV_free_STB(Bv, N_Bv);
#pragma once

#include <cstdio>

#include "surface/geometry/surface_plane_intersection.h"
#include "surface/mesh/edge_list.h"

typedef struct {
  int BranchNumber;  // position of the record in the returned array
  int *TriList;      // the branch's triangles in walk order (room N_TriList + 1, spare slot 0)
  int N_TriList;     // number of triangles
} PLIV_TRI_BRANCH;

// The branches of cut SPI on SO: a new array (PLIV_free_STB) of *N_Bv
// records.  The first branch starts at an edge of node Nx when Nx >= 0,
// the others at a border edge (one hosting triangle) when there is one.
// With copy set SPI is left unchanged; otherwise its IntersEdges list is
// consumed (N_IntersEdges is 0 afterwards).  A triangle numbered by two
// branches is listed once, under the last.  Null after a message for bad
// input, no memory or a 300th branch ("No more than 300 branches allowed.").
PLIV_TRI_BRANCH *PLIV_AssignTriBranch(const PLIV_SurfaceObject *SO, PLIV_SURF_PLANE_INTERSECT *SPI, int Nx, int *N_Bv,
                                      bool copy);

// The first row of IsInter (N_IsInter rows) hosted by exactly Nhost
// triangles, its position in *kk; -1 with *kk = N_IsInter when none.
int PLIV_Find_Edge_Nhost(const PLIV_EDGE_LIST *EL, const int *IsInter, int N_IsInter, int *kk, int Nhost);

// Continues branch k from edge row E across crossed edges still in the
// work list IsInter (*N_IsInter rows; each edge taken is removed, the last
// entry moving into its slot), numbering triangles in TriBranch and
// appending them to VisitationOrder (*ivisit entries, room visit_room).
// True when the walk ends at a border edge or a numbered triangle; false
// after "No second edge found." or when the visit order is full.
bool PLIV_Mark_Tri(const PLIV_EDGE_LIST *EL, int E, int k, int *TriBranch, int *IsInter, int *N_IsInter,
                   int *VisitationOrder, int *ivisit, int visit_room);

// Prints one record to Out (standard error when null); true.
bool PLIV_show_STB(const PLIV_TRI_BRANCH *B, FILE *Out);
// Releases N_Bv records and the array; null does nothing.
void PLIV_free_STB(PLIV_TRI_BRANCH *Bv, int N_Bv);
