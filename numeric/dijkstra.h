// Shortest path between two nodes of any graph given as neighbour lists:
// the nodes of a triangulated surface (edge lengths from the coordinates)
// or any weighted graph (edge lengths given per neighbour).
#pragma once

// The path from Nx to Ny as a new int array of *N_Path node indices (Nx
// first, Ny last; the caller frees it), its distance in *finalDistance.
//   N_Neighb[i], FirstNeighb[i][j]: the neighbours of node i;
//   FirstNeighbDist[i][j]: edge lengths (when null: Euclidean distances of
//     the NodeDim coordinates per node in NodeList; distance metric 0 only);
//   isNodeInMesh (N_Node bytes, may be null = every node) with its count of
//     nonzero entries *N_isNodeInMesh: the nodes the path may use; both are
//     consumed (every node settled before the target is cleared and
//     counted off);
//   Method 0 scans every node for the next one to settle, method 1 scans a
//     compact list of reached nodes; ties go to the lowest node index
//     (method 0) or the earliest list entry (method 1), and a distance is
//     replaced only by a strictly smaller one.
// Neighbour indices outside 0 .. N_Node-1 are reported once and skipped; a
// node with neighbours but a null list fails the call.
// On failure (bad arguments, unreachable target): null, *finalDistance -1,
// *N_Path 0, after a message on standard error.
int *PLIV_Dijkstra_generic(int N_Node, const float *NodeList, int NodeDim, int dist_metric, const int *N_Neighb,
                           int *const *FirstNeighb, float *const *FirstNeighbDist, int Nx, int Ny,
                           unsigned char *isNodeInMesh, int *N_isNodeInMesh, int Method_Number, float *finalDistance,
                           int *N_Path, int verbose);
// The same search with its messages under the caller's routine name; with
// single_differences set, each coordinate difference of an edge length is
// taken in single precision (its square and sum in double).
int *PLIV_Dijkstra_named(const char *FuncName, int N_Node, const float *NodeList, int NodeDim, int dist_metric,
                         const int *N_Neighb, int *const *FirstNeighb, float *const *FirstNeighbDist, int Nx, int Ny,
                         unsigned char *isNodeInMesh, int *N_isNodeInMesh, int Method_Number, float *finalDistance,
                         int *N_Path, int verbose, bool single_differences = false);
