// One edge of a contour: the two node indices it joins.  The contour of a
// drawn ROI (its CE block, N_CE entries) is an array of these in drawing
// order.
#pragma once

typedef struct {
  int n1;  // first node
  int n2;  // second node
} PLIV_CONTOUR_EDGES;
