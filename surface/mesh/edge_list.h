// The edge list of a triangle mesh: every edge of every triangle as a row
// (smaller node first), rows sorted so that the copies of one edge are
// adjacent, with each row's triangle and walking direction, the host count
// of each distinct edge, and tables from a node to its first row and from a
// triangle to its three rows.  Built once per surface and shared by links
// (surface/datasets/linked_records.h).
#pragma once

#include <cstdio>

#include "surface/datasets/linked_records.h"

typedef struct {
  // Linked-record header (same layout as PLIV_LinkedPtr).
  int do_type;        // 0: not drawn
  int LinkedPtrType;  // PLIV_LINKED_EDGE_LIST
  int N_links;
  char owner_id[PLIV_OWNER_ID_SIZE];  // id code of the surface that asked; "" when none

  char *idcode_str;  // the list's own identifier code (50-byte buffer)
  int **EL;          // N_EL rows of 2: the edge's nodes, smaller first; rows ascending
  int **ELps;        // N_EL rows of 3: [0] +1 when the triangle walks the edge from the
                     // larger node to the smaller, else -1; [1] the triangle; [2] host
                     // count on the first row of a run of equal rows, -1 on the others
  int *ELloc;        // per node: first row whose smaller node it is, or -1
  int N_ELloc;       // largest node index in the triangle list + 1
  int N_EL;          // 3 x number of triangles
  int N_Unique_Edges;
  int max_N_Hosts;
  int min_N_Hosts;
  int **Tri_limb;  // N_EL/3 rows of 3: the rows of each triangle, ascending
  float *Le;       // N_EL edge lengths (0 without coordinates)
  float AvgLe;     // mean of Le over all rows (0 without coordinates)
  // The one block holding the rows of EL, ELps and Tri_limb in a list made
  // by PLIV_Make_Edge_List_eng (freed with the three pointer arrays); null
  // when each row is a block of its own (PLIV_allocate2D).
  int *row_store;
} PLIV_EDGE_LIST;

// Builds the edge list of N_FL triangles FL (3 node indices each).
// NodeList (3 floats per node, or null) gives the lengths; when given, every
// index must be below N_Node (otherwise N_Node is not consulted).  debug:
// 0 quiet, 1 notices, 2 or more progress lines and the full report.  owner
// (or null) goes into owner_id.  Returns a new list that the caller frees
// with PLIV_free_Edge_List, or null after a message: null or empty FL,
// negative or out-of-range node indices, no memory.  Edges shared by more
// than two triangles are warned about, not refused.
PLIV_EDGE_LIST *PLIV_Make_Edge_List_eng(const int *FL, int N_FL, int N_Node, const float *NodeList, int debug,
                                        const char *owner);
// The same with debug 1.
PLIV_EDGE_LIST *PLIV_Make_Edge_List(const int *FL, int N_FL, int N_Node, const float *NodeList, const char *owner);
// Gives one link back while the list has links; otherwise frees it.
// Null is ignored.
void PLIV_free_Edge_List(PLIV_EDGE_LIST *EL);
// Writes the list's rows and triangle table to out (standard output when null).
void PLIV_Show_Edge_List(const PLIV_EDGE_LIST *EL, FILE *out);
// Row of the first copy of edge {n1, n2} (either order), or -1.  A smaller
// node without rows gives the error "Edge location of n1 not found. WEIRD".
int PLIV_FindEdge(const PLIV_EDGE_LIST *EL, int n1, int n2);
// Row of edge {n1, n2} contributed by triangle Tri, or -1 (silently).
int PLIV_FindEdgeInTri(const PLIV_EDGE_LIST *EL, int n1, int n2, int Tri);
