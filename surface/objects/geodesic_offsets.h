// Geodesic neighbourhoods of one centre node: the nodes around it ring by
// ring (first neighbours, their neighbours, ...) with an approximate
// distance along the surface from the centre.  One layered offsets record
// is made per surface and reused between centres:
//
//   PLIV_LAYERED_OFFSETS *OffS = PLIV_Initialize_getoffsets(SO->N_Node);
//   for (each centre c) {
//     if (!PLIV_getoffsets2(c, SO, radius, OffS, nullptr, 0)) ...;
//     for (k = 1; k < OffS->N_layers; ++k) read OffS->layers[k].Nodes, OffS->OffVect;
//     PLIV_Recycle_getoffsets(OffS);
//   }
//   PLIV_Free_getoffsets(OffS);
//
// The distance of a node is built from one precursor in the previous ring;
// the precursor is chosen by the rule of the mesh's neighbour order (see
// PLIV_getoffsets2), so distances are approximate and can depend on what an
// earlier propagation left in the record.  The rings themselves are exact
// edge-hop counts.  Companions: the same propagation as a linked list, an
// exact edge-length relaxation into a plain distance array, and the table of
// Euclidean distances to each node's first neighbours.
#pragma once

#include "surface/log/lists.h"
#include "surface/objects/surface_object.h"

// One ring of a neighbourhood: its nodes in discovery order.
typedef struct {
  int *Nodes;
  int N_Nodes;  // entries in use
  int N_Alloc;  // entries allocated
} PLIV_OFFSET_LAYER;

// The layered neighbourhood of the latest centre.
typedef struct {
  int N_layers;               // layer records that exist (>= 1); never shrinks
  PLIV_OFFSET_LAYER *layers;  // layers[0] = the centre alone
  int N_Node;                 // length of LayerVect and OffVect
  int *LayerVect;             // ring of each node, -1 when not reached
  float *OffVect;             // distance from the centre (valid where LayerVect >= 0)
} PLIV_LAYERED_OFFSETS;

// One reached node of the linked-list propagation.
typedef struct {
  int node;
  int layer;  // 0 for the centre
  float off;  // distance from the centre; -1.0 when made
} PLIV_OFFSET_LL_DATUM;

// A new record for a surface of N_Node nodes: no node reached, one empty
// layer.  Freed with PLIV_Free_getoffsets.  Null after a message when
// N_Node < 1 or memory runs out (nothing left allocated).
PLIV_LAYERED_OFFSETS *PLIV_Initialize_getoffsets(int N_Node);

// Propagates from centre node `centre` over SO's first-neighbour lists into
// OffS, which must be fresh or recycled and made for SO->N_Node nodes.
// limit >= 0: a distance; rings are added until one adds no node closer
// than limit (that ring is kept).  limit < 0: (int)(-limit) rings at most.
// CoverThis (N_Node flags or null): nodes that must be reached; every
// reached node's flag is cleared and N_CoverThis (the caller's count of
// flags still set) is counted down locally; rings are added until no
// uncovered node is wanted.  True on success; false after a message for a
// null record or surface, a surface without FN, a record made for another
// node count, a centre outside [0, N_Node), or a reached node with no
// neighbour in the previous ring (asymmetric lists).  After a failure the
// record holds a partial neighbourhood: recycle or free it.
bool PLIV_getoffsets2(int centre, const PLIV_SurfaceObject *SO, float limit, PLIV_LAYERED_OFFSETS *OffS, int *CoverThis,
                      int N_CoverThis);

// Marks every node of the latest neighbourhood unreached and empties the
// layers; the layer count, allocations and distances stay.  Costs the size
// of the last neighbourhood.  True (false only for null).
bool PLIV_Recycle_getoffsets(PLIV_LAYERED_OFFSETS *OffS);

// Releases the record and all its arrays; null does nothing.
void PLIV_Free_getoffsets(PLIV_LAYERED_OFFSETS *OffS);

// Appends node n to layer LayInd, creating that layer when LayInd equals
// N_layers.  False (record unchanged) after a message when LayInd >
// N_layers, LayInd < 0, or memory runs out.
bool PLIV_AddNodeToLayer(int n, int LayInd, PLIV_LAYERED_OFFSETS *OffS);

// The propagation of PLIV_getoffsets2 (same rings, order, stopping rule,
// cover flags and distances on a fresh record) as a new list of
// PLIV_OFFSET_LL_DATUM in discovery order, the centre first.  The caller
// destroys it with dlist_destroy and frees the list record.  Null after a
// message for bad input (as PLIV_getoffsets2) or a node without precursor.
// The list is scanned from its head to find nodes: cost grows with the
// square of the neighbourhood.
DList *PLIV_getoffsets_ll(int centre, const PLIV_SurfaceObject *SO, float limit, int *CoverThis, int N_CoverThis);
// A new datum with off = -1.0 (null when memory runs out).
PLIV_OFFSET_LL_DATUM *PLIV_New_Offset_ll_Datum(int n, int layer);
// Releases a datum; null does nothing.  The list's element destructor.
void PLIV_Free_Offset_ll_Datum(void *data);

// Exact shortest path lengths along mesh edges (SO->EL lengths) from node
// n, below lim.  Before the first call the caller sets Off[n] = 0 and every
// other of SO->N_Node entries negative; on return every node whose path
// length is below lim holds it, the others keep their negative value.
// False after a message for a surface without FN or EL, n out of range, or
// a neighbour pair with no edge.
bool PLIV_getoffsets(int n, const PLIV_SurfaceObject *SO, float *Off, float lim);

// Table (PLIV_allocate2D, FN->N_Node rows of FN->N_Neighb_max floats) of
// the Euclidean distance from each node to each of its first neighbours, in
// the order of FN; the caller frees it with PLIV_free2D(table, FN->N_Node).
// Null for a null surface or one without FN, or after a message when
// memory runs out.
float **PLIV_CalcNeighbDist(const PLIV_SurfaceObject *SO);
