// Node grid for nearest-node search: the nodes of a surface sorted into
// cubic cells over their bounding box, so that the three nodes nearest to a
// point are found by visiting cells in growing shells around the point's
// cell instead of scanning every node.
//
//   PLIV_NodeGrid *G = PLIV_Make_NodeGrid(xyz, n, 2.0f * spacing);
//   int k[3]; float d[3];  PLIV_GridSearch_3NN(G, xyz, P, k, d);
//   PLIV_Free_NodeGrid(G);
#pragma once

typedef struct {
  int Nx, Ny, Nz;   // cells along x, y and z
  float Origin[3];  // smallest x, y and z of the nodes: low corner of cell 0
  float CellSize;   // edge of the cubic cells
  double Tol;       // distance tolerance of the shell search
  int *CellStart;   // Nx*Ny*Nz + 1 offsets into CellNodes
  int *CellNodes;   // node indices grouped by cell, ascending within a cell
} PLIV_NodeGrid;

// A new grid over N nodes (three floats each) with cells of about `cell`
// (the largest side of the bounding box when cell <= 0; grown by 25% steps
// until there are at most 2^22 cells).  Null silently for no nodes, null
// after a message when memory runs out.  Free with PLIV_Free_NodeGrid.
PLIV_NodeGrid *PLIV_Make_NodeGrid(const float *xyz, int N, float cell);
// Frees the grid and its arrays; null is accepted.
void PLIV_Free_NodeGrid(PLIV_NodeGrid *G);
// The three nodes nearest to P (indices into xyz, the list the grid was
// built on), nearest first, with their distances; equal distances go to the
// lower index.  Slots stay -1 (distance 0) when the grid has fewer nodes.
void PLIV_GridSearch_3NN(const PLIV_NodeGrid *G, const float *xyz, const float *P, int nodes[3], float dist[3]);
