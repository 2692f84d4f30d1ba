// Nearest-neighbour smoothing of node values (mostly node coordinates):
// each pass replaces a node's values by the mean of its own and its first
// neighbours' values.  Two engines add, every k-th pass, a projection that
// pulls the smoothed nodes onto a reference surface along their normals.
// Each engine has a wrapper that smooths a surface's own coordinates in
// place and refreshes what derives from them.
//
//   float *out = PLIV_NN_GeomSmooth(SO, 10, SO->NodeList, 3, PLIV_ROW_MAJOR,
//                                   nullptr, nullptr, nullptr, 0);
//   ...  free(out);
//   PLIV_NN_GeomSmooth_SO(SO, nullptr, 0, 0);   // 100 passes, in place
//
// Common to the engines: values are N_Node x vpn floats, node after node
// (d_order PLIV_ROW_MAJOR; column-major order is refused); fin_orig is
// never changed; N_iter must be even and the last pass lands in
// fout_final_user (or a new array the caller frees).  The viewer link is
// accepted for the callers' sake; nothing is sent through it.  Null after a
// message (null surface, no neighbour lists, odd N_iter, vpn < 1, output
// equal to input, bad order, no memory) and silently for N_iter <= 0.  A
// node that belongs to no triangle keeps its values.
#pragma once

#include "dataset/dataset.h"
#include "surface/mesh/matrix_print.h"
#include "surface/objects/surface_object.h"

struct PLIV_COMM_STRUCT;  // link to a running viewer (viewer link code)

// Plain engine: nodes of nmask (byte per node; null: all) get the mean of
// themselves and their neighbours (with strict, only neighbours inside the
// mask count); nodes outside keep their values.  Any vpn >= 1.
float *PLIV_NN_GeomSmooth(PLIV_SurfaceObject *SO, int N_iter, const float *fin_orig, int vpn, int d_order,
                          float *fout_final_user, PLIV_COMM_STRUCT *cs, const unsigned char *nmask,
                          unsigned char strict);

// Projecting engine (vpn 3 only): each pass the weighted mean
// (w_n x_n + sum w_p x_p) / (w_n + sum w_p) with anchor_wght as node
// weights (null: the plain mean).  With k >= 2, after every pass i with
// (i + 1) % k == 0 nodes of nmask move to (1 - K) P + K H, K = (i + 1) /
// N_iter, H the nearest crossing with RefSO of the line through P along
// the node normal, forward first; nodes outside the mask are reset to
// their input position.  With anchor_loc (3 floats per node; needs
// anchor_wght) the direction is (1 - w) N + w (A - P).  A node without a
// hit, or with a zero direction, stays ("No hits for node %d").
float *PLIV_NN_GeomSmooth2(PLIV_SurfaceObject *SO, int N_iter, const float *fin_orig, int vpn, int d_order,
                           float *fout_final_user, PLIV_COMM_STRUCT *cs, const unsigned char *nmask, int k,
                           PLIV_SurfaceObject *RefSO, const float *anchor_loc, const float *anchor_wght);

// Projecting engine (vpn 3 only): plain mean each pass; from pass index 401
// on, nodes outside the mask move 0.01 along their normal (with a volume,
// only where its first sub-brick is > 0 at the node); with wgt (float per
// node) nodes outside the mask become (1 - w) x + w x_initial each pass;
// projection as PLIV_NN_GeomSmooth2 along the normal.  The debug node of
// the geometry module (PLIV_NN_GeomSmooth3_set_debug_node) prints a trace.
float *PLIV_NN_GeomSmooth3(PLIV_SurfaceObject *SO, int N_iter, const float *fin_orig, int vpn, int d_order,
                           float *fout_final_user, PLIV_COMM_STRUCT *cs, const unsigned char *nmask, int k,
                           PLIV_SurfaceObject *RefSO, const float *wgt, THD_3DIM_DATASET *voxelize);

// The node whose projection is traced by PLIV_NN_GeomSmooth3 (-1: none).
void PLIV_NN_GeomSmooth3_set_debug_node(int node);
int PLIV_NN_GeomSmooth3_get_debug_node(void);
// Sets the node whose diagnostic lines the neighbour-based geometric
// smoothing prints (-1, the initial value, for none); the same setting as
// PLIV_NN_GeomSmooth3_set_debug_node.
void PLIV_Set_GeomSmoothDebugNode(int node);
// The node set by PLIV_Set_GeomSmoothDebugNode.
int PLIV_Get_GeomSmoothDebugNode(void);

// Wrappers: smooth SO's own coordinates with N_iter passes (0: 100) and
// install the result (PLIV_SO_install_smoothed_coords).  False after "NULL
// input" or "Failed to NN smooth", the surface unchanged.
bool PLIV_NN_GeomSmooth_SO(PLIV_SurfaceObject *SO, const unsigned char *nmask, unsigned char strict, int N_iter);
bool PLIV_NN_GeomSmooth2_SO(PLIV_SurfaceObject *SO, const unsigned char *nmask, int N_iter, int k,
                            PLIV_SurfaceObject *RefSO, const float *anchor_loc, const float *anchor_wght);
bool PLIV_NN_GeomSmooth3_SO(PLIV_SurfaceObject *SO, const unsigned char *nmask, int N_iter, int k,
                            PLIV_SurfaceObject *RefSO, const float *wgt, THD_3DIM_DATASET *voxelize,
                            PLIV_COMM_STRUCT *cs);
