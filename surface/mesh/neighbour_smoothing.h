// Smoothing of node attributes over first neighbours: each node's value
// becomes the mean of its own and its neighbours' values.  An attribute
// array holds nr components per node, node after node (nr x FN->N_Node
// floats).  Only nodes with NodeId[n] == n are written.  The result is
// attr_sm when given, else a new zero-filled array the caller frees; null
// after a message on failure.
#pragma once

#include "surface/mesh/first_neighbours.h"

// nmask (byte per node, or null): nodes outside keep their value; with
// strict_mask, neighbours outside the mask are left out of a masked node's
// mean.  attr_sm must not be attr.
float *PLIV_SmoothAttr_Neighb(const float *attr, int N_attr, float *attr_sm, const PLIV_NODE_FIRST_NEIGHB *fn, int nr,
                              const unsigned char *nmask, unsigned char strict_mask);
// Weighted by wgt (float per node; null: the plain mean).  A node whose
// taken weights add up to 0 keeps its own value.
float *PLIV_SmoothAttr_Neighb_wght(const float *attr, int N_attr, const float *wgt, float *attr_sm,
                                   const PLIV_NODE_FIRST_NEIGHB *fn, int nr, const unsigned char *nmask,
                                   unsigned char strict_mask);
// N_rep passes of PLIV_SmoothAttr_Neighb; the last goes into attr_sm_orig
// (or a new array), which may be attr itself when N_rep >= 2.
float *PLIV_SmoothAttr_Neighb_Rec(const float *attr, int N_attr, float *attr_sm_orig, const PLIV_NODE_FIRST_NEIGHB *fn,
                                  int nr, int N_rep, const unsigned char *nmask, unsigned char strict_mask);
