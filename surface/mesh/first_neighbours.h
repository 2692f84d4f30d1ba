// First-neighbour lists of a triangle mesh: for every node the nodes that
// share an edge with it, ordered (where the mesh allows) so that each
// neighbour forms a triangle with the node and the neighbour before it,
// starting at the smallest-indexed neighbour.  On a closed manifold mesh
// every row is the full ring (the last entry forms a triangle with the node
// and the first).  Built from the edge list and shared by links.
#pragma once

#include "surface/datasets/linked_records.h"
#include "surface/mesh/edge_list.h"

// Most neighbours a node may have.
#define PLIV_MAX_NUMBER_NODE_NEIGHB 100

typedef struct {
  // Linked-record header (same layout as PLIV_LinkedPtr).
  int do_type;        // 0: not drawn
  int LinkedPtrType;  // PLIV_LINKED_NODE_FIRST_NEIGHB
  int N_links;
  char owner_id[PLIV_OWNER_ID_SIZE];

  char *idcode_str;   // the record's own identifier code (50-byte buffer)
  int N_Node;         // node slots: the caller's count, raised to cover the edge list
  int *NodeId;        // NodeId[n] = n for nodes with neighbours, 0 for the others
  int **FirstNeighb;  // N_Node rows of N_Neighb_max: the neighbours, then zeros
  int *N_Neighb;      // neighbours of each node
  int N_Neighb_max;   // largest N_Neighb
} PLIV_NODE_FIRST_NEIGHB;

// The first-neighbour lists of the mesh whose edge list is el, for N_Node
// nodes (raised when el names larger nodes).  owner (or null) goes into
// owner_id; verb 0 quiet, 1 notices, 2 or more progress lines.  Returns a
// new record freed with PLIV_Free_FirstNeighb, or null after a message: no
// edge list, N_Node <= 0, no memory.  An edge with a negative node, or one
// that would give a node more than PLIV_MAX_NUMBER_NODE_NEIGHB + 1
// neighbours, is skipped with a warning (printed once per process unless
// verb is 2 or more) and the lists are made from the others.  Rings that cannot
// be closed (boundaries, edges of three or more triangles) keep all their
// neighbours, the unchained ones last, with one notice per call.
PLIV_NODE_FIRST_NEIGHB *PLIV_Build_FirstNeighb(const PLIV_EDGE_LIST *el, int N_Node, const char *owner, int verb);
// Gives one link back while the record has links; otherwise frees it.
// Null is accepted.  Always true.
bool PLIV_Free_FirstNeighb(PLIV_NODE_FIRST_NEIGHB *FN);

// True when each of the first N_Node rings of FN has a count within
// 0..N_Neighb_max and only neighbours within 0..N_Node-1 (the caller has
// checked that FN covers N_Node nodes); otherwise false after an "Error
// ROUTINE:" line naming the first bad node.  Routines that index node
// arrays through the rings call it before reading any ring.
bool PLIV_FirstNeighb_rings_in_range(const char *routine, const PLIV_NODE_FIRST_NEIGHB *FN, int N_Node);
