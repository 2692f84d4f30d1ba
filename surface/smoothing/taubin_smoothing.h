// Taubin smoothing of vectors on the nodes of a triangulated surface
// (mostly the node coordinates): passes alternate a shrinking step with
// factor lambda > 0 and an inflating step with factor mu < -lambda, so the
// surface gets smooth without the shrinkage of plain neighbour averaging.
//
//   float l, m;
//   PLIV_Taubin_Smooth_Coef(0.1f, &l, &m);       // 0.45075, -0.47203
//   float *out = PLIV_Taubin_Smooth(SO, nullptr, l, m, SO->NodeList, 100, 3,
//                                   PLIV_ROW_MAJOR, nullptr, nullptr, nullptr, 0);
//   ...  free(out);
//   PLIV_Taubin_Smooth_SO(SO, PLIV_EQUAL_WEIGHTS, nullptr, 0, 0, 0);  // in place, 100 passes
//
// Neighbour-weight matrices (PLIV_allocate2D, N_Node rows of N_Neighb_max
// floats, entry j of row n weighing SO->FN->FirstNeighb[n][j], rows summing
// to 1 unless all zero) are released with PLIV_free2D(w, SO->N_Node).
#pragma once

#include <cstdio>

#include "surface/mesh/matrix_print.h"
#include "surface/objects/surface_object.h"

struct PLIV_COMM_STRUCT;  // link to a running viewer (viewer link code)

// Neighbour-weight schemes.
enum PLIV_TAUBIN_SMOOTH_WEIGHTS {
  PLIV_EQUAL_WEIGHTS = 1,
  PLIV_FUJIWARA_WEIGHTS = 2,  // inverse edge length
  PLIV_DESBRUN_WEIGHTS = 3    // cotangents opposite the edge, floored at 0.05
};

// The process-wide scheme in use (initially 0); the engine rebuilds a given
// weight matrix with it every second pass.
unsigned char PLIV_Get_Taubin_Weights(void);
void PLIV_Set_Taubin_Weights(unsigned char scheme);

// lambda and mu for pass-band frequency kpb: the larger positive root of
// (5 - 3k) l^2 + k l - 1 = 0 with mu = l / (l k - 1), accepted when
// mu < -lambda < 0.  False after "k < 0", "Delta is < 0 for specified k",
// "No positive solution for l", "No good solutions found." or "Solution did
// not meet m < -l < 0" (the outputs may then hold the rejected pair).
bool PLIV_Taubin_Smooth_Coef(float kpb, float *lambda, float *mu);

// Writes 100 lines "%f %f\n" of k = i / 100 and the transfer function
// ((1 - l k)(1 - m k))^(N_iter / 2) to out (standard output when null).
// False after "N_iter must be even" for an odd count.
bool PLIV_Taubin_Smooth_TransferFunc(float lambda, float mu, int N_iter, FILE *out);

// Inverse-edge-length weights (a neighbour closer than 1e-5 weighs 0) from
// coord (3 floats per node; null: SO->NodeList).  wgtp may be null, point
// to null (a new matrix is stored there) or to a matrix to refill.  Returns
// the matrix (owned by the caller), or null after "Null SO", "Null SO->FN"
// or a failed allocation.  Prints the notice "FUJIWARA!!!!" on every call.
float **PLIV_Taubin_Fujiwara_Smooth_Weights(PLIV_SurfaceObject *SO, const float *coord, float ***wgtp);

// Cotangent weights: for edge (n, p), the cotangents of the angles opposite
// it in its first two triangles (edge list SO->EL), summed and floored at
// 0.05.  Same ownership as above.  Null after "Null SO", "Null SO->FN",
// "Failed to find incident triangles!\n" (also for an edge with no
// triangle) or "Bad allocation for inci." (more than 100 triangles); edges
// of three or more triangles give "Non 2-manifold surface!".
float **PLIV_Taubin_Desbrun_Smooth_Weights(PLIV_SurfaceObject *SO, const float *coord, float ***wgtp);

// N_iter (even) passes over fin_orig (N_Node x vpn floats, d_order
// PLIV_ROW_MAJOR or PLIV_COLUMN_MAJOR), lambda on even passes and mu on odd
// ones, the last pass landing in fout_final_user (or a new array the caller
// frees).  Per node and value: new = x + f * sum w_j (x_j - x) with a weight
// matrix, else x + f * sum (x_j - x) / count over the neighbours taken.
// With nmask (byte per node) nodes outside it keep their values; with
// strict set neighbours outside it are skipped.  A node that takes no
// neighbour keeps its value.  fin_orig is never changed.  Missing neighbour
// lists are computed on the surface.  When the viewer link talks, the input
// and every pass go out through it as node coordinates.  Null after a
// message (odd N_iter, null input, no neighbours, vpn < 1, output equal to
// input, a bad d_order, no memory) and silently for N_iter <= 0.
float *PLIV_Taubin_Smooth(PLIV_SurfaceObject *SO, float **wgt, float lambda, float mu, const float *fin_orig,
                          int N_iter, int vpn, int d_order, float *fout_final_user, PLIV_COMM_STRUCT *cs,
                          const unsigned char *nmask, unsigned char strict);

// Smooths the surface's coordinates in place with weight scheme `scheme` (0
// or 1 equal, 2 inverse edge length, 3 cotangents), N_iter passes (0: 100)
// for pass-band kpb (0: 0.1), then refreshes normals, triangle areas,
// bounds and centre.  False after a message, the coordinates unchanged.
bool PLIV_Taubin_Smooth_SO(PLIV_SurfaceObject *SO, int scheme, const unsigned char *nmask, unsigned char strict,
                           int N_iter, float kpb);
