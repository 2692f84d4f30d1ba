// Winding consistency of a triangle mesh: re-winds triangles in place so
// that every triangle reachable from triangle 0 across edges of two
// triangles walks each shared edge opposite to its neighbour, and a small
// walk toolkit over the triangle adjacency (surface/mesh/incidence.h).
#pragma once

#include "surface/mesh/edge_list.h"
#include "surface/mesh/incidence.h"

// FL (changed in place) and EL, the edge list built from it (its flags are
// kept in step).  A breadth-first walk from triangle 0 over edges with two
// hosts re-winds (first and third nodes exchanged) each triangle that walks
// a shared edge in the same direction as the triangle it was reached from.
// detail: 0 quiet (bad-edge lines only), 1 summary, 2 or more progress.
// *trouble = 1 when anything was flipped, left unreached, skipped or sits
// on an edge of three or more triangles.  True when the walk ran; false
// after a message for null input or no memory (trouble untouched).
// N_FL is not consulted: the triangle count is EL->N_EL / 3.
bool PLIV_MakeConsistent(int *FL, int N_FL, PLIV_EDGE_LIST *EL, int detail, int *trouble);

// T is trusted; t (changed in place) shares an edge with it.  1 when they
// walk the edge in opposite directions, -1 after reversing t (t[0] and t[2]
// exchanged), 0 with an error when they share fewer than two nodes.
int PLIV_isConsistent(const int *T, int *t);
// Walks from seed through unvisited neighbours, orienting each triangle
// against the one it was reached from.  0 seed without neighbours, 1 walk
// ended, 2 more than max_visits visited, 3 an unvisited seed after the first
// walk of the process (error).
int PLIV_Take_A_Hike(const PLIV_FACESET_FIRST_EDGE_NEIGHB *SFFN, int *visited, int *Consistent, int *visit_count,
                     int *FL, int max_visits, int seed);
// Where the next walk should start, or -1.  The first call of the process
// prefers a triangle with three neighbours; later calls a visited triangle
// with two (then one) unvisited neighbours.
int PLIV_Next_Best_Seed(const PLIV_FACESET_FIRST_EDGE_NEIGHB *SFFN, const int *visited, int N_FL);
