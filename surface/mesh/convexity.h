// Convexity of a triangle mesh at each node: how far the node's first
// neighbours fall below or rise above the plane through the node
// perpendicular to its normal.
#pragma once

#include "surface/mesh/first_neighbours.h"

// Convexity of N_Node nodes (NodeList, 3 floats each) with unit normals
// NodeNormList (3 floats each) and first-neighbour rings FN:
//   cv[i] = - sum_j N.(vj - vi) / |vj - vi|
// over the neighbours j of i (a sum, not a mean), positive where the
// neighbours lie on the side opposite the normal (a bump, with outward
// normals), negative in a pit, 0 for a flat ring or a node without
// neighbours.  A neighbour within 1e-6 of the node adds no term.
// usethis (N_Node floats) receives the values when given: it is set, not
// added to; otherwise a new array is made that the caller frees.
// Returns the array, or null after a message: null inputs, N_Node < 1, a
// record covering fewer nodes, a ring longer than N_Neighb_max or naming a
// node outside 0..N_Node-1, no memory.
float *PLIV_Convexity(const float *NodeList, int N_Node, const float *NodeNormList, const PLIV_NODE_FIRST_NEIGHB *FN,
                      float *usethis);

// The same, and with DetailFile a text file of the terms: per node a line
// "%d   %d   " (node, neighbour count), then "%f\t%f\t%f\t" (height h above
// the tangent plane, distance d, h/d) per neighbour, "-1\t-1\t-1\t" for
// each missing one up to N_Neighb_max, and a line end.  An existing file is
// replaced only when overwriting is allowed (-overwrite); the values are
// computed whether or not the file could be written.
float *PLIV_Convexity_Engine(const float *NodeList, int N_Node, const float *NodeNormList,
                             const PLIV_NODE_FIRST_NEIGHB *FN, const char *DetailFile, float *usethis);
