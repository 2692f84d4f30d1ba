// Forms of a node's layered geodesic neighbourhood that other code reads:
// a per-node neighbour table with distances or Gaussian weights, a single
// flattened record, a byte mask, printable listings, a propagation location
// one step further out for every neighbour, and the mask of the nodes
// within a number of rings of a node.
//
//   PLIV_NEIGHB_OFFSET *tab = PLIV_FormNeighbOffset(SO, nullptr, nullptr, 5.0f, -1.0f);
//   for (n ...) for (j < tab[n].N_Neighb) use tab[n].Neighb[j], tab[n].Dist[j];
//   tab = PLIV_free_NeighbOffset(SO, tab);
#pragma once

#include "surface/objects/geodesic_offsets.h"

// The neighbours of one node, centre excluded, layer by layer in discovery
// order.
typedef struct {
  int N_Neighb;
  int *Neighb;     // N_Neighb node indices
  float *Dist;     // geodesic distance, or its Gaussian weight (positive FWHM)
  float *PropLoc;  // 3 x N_Neighb propagation locations, or null
} PLIV_NEIGHB_OFFSET;

// A new table of SO->N_Node records, one per node (index = node), for the
// nodes of mask (N_Node bytes, non-zero = in; null = all); nodes outside it
// get empty records.  Neighbours within OffsetLim along the surface (the
// deepest ring may reach a little beyond, see PLIV_getoffsets2).  FWHM > 0
// stores the normal density of sigma = FWHM / 2.35482 at each distance in
// Dist, and a negative OffsetLim becomes 3.5 sigma.  opts containing the
// word "DoProp" adds propagation locations.  A missing edge list or
// neighbour lists are built and left on the surface.  Prints progress
// lines on standard error.  Freed with PLIV_free_NeighbOffset.  Null after
// a message for a null surface, failed topology, a negative limit without
// FWHM, a mask that removes every node, or no memory.
PLIV_NEIGHB_OFFSET *PLIV_FormNeighbOffset(PLIV_SurfaceObject *SO, const char *opts, const unsigned char *mask,
                                          float OffsetLim, float FWHM);
// Releases a table made for SO (null table accepted).  Always null, so
// callers can clear their pointer with the result; a null surface only
// gives the error "NULL SO!" (the table is then left).
PLIV_NEIGHB_OFFSET *PLIV_free_NeighbOffset(const PLIV_SurfaceObject *SO, PLIV_NEIGHB_OFFSET *tab);

// Fills OS->N_Neighb, Neighb and Dist (new arrays; arrays already there are
// not released) with rings 1.. of OffS and their distances.  False after a
// message for null input or no memory.
bool PLIV_GetOffset2Offset(const PLIV_LAYERED_OFFSETS *OffS, PLIV_NEIGHB_OFFSET *OS);

// Mask of OffS->N_Node bytes with 1 for every node of every layer, the
// centre included, into mask (or a new array when mask is null; the caller
// frees it).  For null OffS: an error and the given mask unchanged.
unsigned char *PLIV_GetOffset2bytemask(const PLIV_LAYERED_OFFSETS *OffS, unsigned char *mask);

// Listing "node<TAB>layer<TAB>distance" of the reached nodes in increasing
// layer order after two header lines; new text the caller frees.  Null
// after a message when memory runs out.
char *PLIV_ShowOffset_Info(const PLIV_LAYERED_OFFSETS *OffS);
// The same listing of a propagation list, in list order (empty text for an
// empty list).  New text the caller frees.
char *PLIV_ShowOffset_ll_Info(const DList *list);

// For every node of rings 1.. of OffS (in Neighb order) the point, three
// floats into PropLoc, where the plane through the node across its ring's
// front cuts an edge of a triangle on the outer side; (0, 0, 0) where none
// is found (with a warning for a node alone in its ring).  False after a
// message for a surface without 3-D coordinates, edge list or neighbour
// lists, or a node with more than 50 neighbours in its own ring (points
// from that node on are left as they were).
bool PLIV_OffsetLayerPropagationLocation(const PLIV_SurfaceObject *SO, const PLIV_LAYERED_OFFSETS *OffS,
                                         float *PropLoc);

// A new mask of SO->N_Node bytes marking the nodes within N_rings rings of
// node n with their ring number (capped at 255; the first neighbours with
// 1 when N_rings <= 1), the centre left 0; *N_mask (if given) gets the
// number marked.  Builds missing topology as PLIV_FormNeighbOffset.  Null
// after a message for a null surface, n outside the nodes, failed topology
// or propagation.  The caller frees the mask.
unsigned char *PLIV_NodeNeighborMask(PLIV_SurfaceObject *SO, int n, int N_rings, int *N_mask);

// The centre node whose propagation locations print a debug trace (-1:
// none).
void PLIV_SetPropLocDebugNode(int n);
