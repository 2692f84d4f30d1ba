// Which nodes of a coordinate list (three floats per node) lie inside a
// sphere or an axis-aligned box.  Distances are single precision.
#pragma once

// Found nodes (increasing index) and their distances from the centre.  The
// arrays belong to the caller, released with PLIV_Free_IsInSphere /
// PLIV_Free_IsInBox.  A sphere query that finds nothing holds two
// zero-length arrays, a box query none (null).
typedef struct {
  int *nodes;
  int N_nodes;
  float *dist;
} PLIV_IsInSphere;

typedef struct {
  int *nodes;
  int N_nodes;
  float *dist;
} PLIV_IsInBox;

// Nodes within radius of the centre (on the sphere too when BoundIn).  For
// null coordinates with N > 0 a message is printed and the record is empty
// (N_nodes 0, both arrays null); when memory runs out the program stops
// (PLIV_alloc_problem).
PLIV_IsInSphere PLIV_isinsphere(const float *NodeList, int nr, const float *S_cent, float S_rad, int BoundIn);
// The same as a new mask of nr bytes (1 inside) the caller frees; null for
// null coordinates, nr < 1 or when memory runs out.
unsigned char *PLIV_isinsphere_bm(const float *NodeList, int nr, const float *S_cent, float S_rad, int BoundIn);
// Releases the arrays and empties the record; 1, or 0 with a message for null.
int PLIV_Free_IsInSphere(PLIV_IsInSphere *IB);

// Nodes inside the box of full edge lengths S_dim around the centre (on its
// faces too when BoundIn).  Empty record (no arrays) or a stop, as above.
PLIV_IsInBox PLIV_isinbox(const float *NodeList, int nr, const float *S_cent, const float *S_dim, int BoundIn);
int PLIV_Free_IsInBox(PLIV_IsInBox *IB);

// Caller-array forms, boundary always inside: the indices of the found nodes
// go to nodesin (room for nr ints), their squared distances to dinsq (room
// for nr floats) when it is not null.  Return the number found (0 for null
// arguments).
int PLIV_nodesinsphere2(const float *XYZ, int nr, const float *S_cent, float S_rad, int *nodesin, float *dinsq);
int PLIV_nodesinbox2(const float *XYZ, int nr, const float *S_cent, const float *S_dim, int *nodesin, float *dinsq);

// Mask forms: set the byte of every found node to 1 in nodemask (nr bytes,
// other entries untouched, so masks accumulate) or, when it is null, in a
// new zero-filled mask.  Return the mask, owned by the caller; null for
// null coordinates, nr < 1 or when memory runs out.
unsigned char *PLIV_nodesinsphere2_bm(const float *XYZ, int nr, const float *S_cent, float S_rad,
                                      unsigned char *nodemask);
unsigned char *PLIV_nodesinbox2_bm(const float *XYZ, int nr, const float *S_cent, const float *S_dim,
                                   unsigned char *nodemask);
