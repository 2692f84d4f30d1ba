// Incidence questions answered from the edge list: the triangles hosting an
// edge, the triangle formed by three nodes or bounded by two edges, the
// nodes two triangles share, and the adjacency of triangles across their
// edges.
#pragma once

#include "surface/mesh/edge_list.h"
#include "surface/mesh/first_neighbours.h"

// Room of the host arrays the triangle queries keep on the stack.
#define PLIV_MAX_EDGE_HOSTS 100

// Triangles hosting edge {n1, n2}, in the order of their edge-list rows,
// into Incident (room for N_Incident_max entries); *N_Incident gets their
// number.  False for n1 == n2 ("Identical nodes!") and when the edge has
// more hosts than the room (only the first N_Incident_max are stored);
// otherwise true, with *N_Incident 0 when the edge does not exist.  quiet
// suppresses every message; trace_on is accepted for callers' symmetry.
bool PLIV_Get_Incident(int n1, int n2, const PLIV_EDGE_LIST *EL, int *Incident, int *N_Incident, int N_Incident_max,
                       int trace_on, bool quiet);
// A triangle formed by nodes n1, n2, n3, or -1 (silently when there is
// none; an error when an edge has PLIV_MAX_EDGE_HOSTS or more hosts).
int PLIV_whichTri(const PLIV_EDGE_LIST *EL, int n1, int n2, int n3, int trace_on, bool quiet);
// The triangle that rows e1 and e2 of EL bound, or -1 (also for two copies
// of one edge or rows out of range).
int PLIV_whichTri_e(const PLIV_EDGE_LIST *EL, int e1, int e2, int trace_on, bool quiet);
// Nodes of T found in t (at most 2, stored in common); 2 means a shared edge.
int PLIV_isTriLinked(const int *T, const int *t, int *common);

// Adjacency of triangles across edges.
typedef struct {
  int N_FaceSet;
  int **FirstNeighb;  // N_FaceSet rows of 3: neighbouring triangles in the order found
  int *N_Neighb;      // used entries of each row (0 to 3)
  int N_Neighb_max;   // -1 while no triangle has a neighbour
  int N_Neighb_min;   // smallest non-zero count; 100 while none
} PLIV_FACESET_FIRST_EDGE_NEIGHB;

// A new record with empty rows for N_FaceSet triangles, or null.
PLIV_FACESET_FIRST_EDGE_NEIGHB *PLIV_allocate_FaceSet_Edge_Neighb(int N_FaceSet);
// Pairs the equal rows of an edge list (EL, ELps, N_EL rows) two at a time
// into triangle adjacency.  New record, or null (nothing left allocated)
// when a triangle would get a fourth neighbour or memory runs out.
PLIV_FACESET_FIRST_EDGE_NEIGHB *PLIV_FaceSet_Edge_Neighb(int **EL, int **ELps, int N_EL);
// Frees the record; null is ignored.
void PLIV_free_FaceSet_Edge_Neighb(PLIV_FACESET_FIRST_EDGE_NEIGHB *S);
