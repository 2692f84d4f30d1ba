// The node coordinates of the object that node-based segments and balls
// stand on (a surface, a graph link or a CIFTI domain), without the caller
// caring which kind it is, and the point coordinates of a graph dataset for
// a drawing variant.
#pragma once

#include "surface/datasets/surface_dataset.h"

typedef struct {
  const char *idcode_str;  // borrowed
  float *NodeList;         // borrowed, three per node
  int N_Node;
  int *NodeIndex;  // borrowed node index of each row, null when row i is node i
  float AvgLe;     // average edge length
  unsigned char err;  // 0 filled, 2 not
} PLIV_DUMB_DO;

// Fills the view from the object; true when filled.  A graph dataset
// without variant and other kinds are refused with a message; a CIFTI
// domain gives a view without nodes.
bool PLIV_Load_Dumb_DO(void *ado, PLIV_DUMB_DO *DDO);

// The point coordinates of a graph dataset for the variant (null or ""
// means "GMATRIX", which has none): for "G3D" the "disp_NodeList" column
// of the dataset's group, made (or, with recompute, refilled) from the
// "Gnode X/Y/Z" columns of its point list.  *N_Node gets the point count
// (-1 first); *ind (when given) the "Gnode Index" column when it exists.
float *PLIV_GDSET_NodeList(PLIV_DSET *dset, int *N_Node, int recompute, int **ind, const char *variant);
// The node list of a multi-domain object: not available (reports it).
float *PLIV_CDOM_NodeList(void *cdom, int *N_Node, int **ind);
