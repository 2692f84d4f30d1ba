/*
 * Builds a mapping by brute force: for each chosen mesh-1 node it scans all mesh-2 nodes for the
 * nearest one, casts a segment against the mesh-2 triangles, and keeps one of the two results.
 * NNmode decides which searches run and which result wins. A triangle hit stores three nodes with
 * area weights, a nearest node stores itself with weight 1, and a node with neither gets an empty
 * entry. The inputs are checked before the record is created, and later failures free the whole
 * record.
 */
#include "surface/mapping/mesh_to_mesh_mapping.h"

#include <sys/time.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "surface/log/report.h"
#include "surface/log/time_strings.h"
#include "surface/mesh/ray_intersection.h"
#include "surface/objects/surface_object.h"

namespace {

// Marks entry i as unmapped. Its neighbour lists stay null, as the new record left them, and the
// count of 0 keeps readers from touching them.
void m2m_empty(PLIV_M2M_STRUCT *M, int i) {
  M->M2Nne_M1n[i] = 0;
  M->M2t_M1n[i] = -1;
  M->PD[i] = 0.0;
  M->M2pb_M1n[2 * i] = M->M2pb_M1n[2 * i + 1] = -1.0f;
  for (int a = 0; a < 3; ++a) M->M2p_M1n[3 * i + a] = -1.0f;
}

// Allocates zeroed lists for n neighbours of entry i. Call it once per entry, since earlier lists
// would not be freed. On failure one list may be set and the other null, which PLIV_FreeM2M
// accepts.
bool m2m_lists(PLIV_M2M_STRUCT *M, int i, int n) {
  M->M2Nne_M1n[i] = n;
  M->M2ne_M1n[i] = static_cast<int *>(calloc(static_cast<size_t>(n), sizeof(int)));
  M->M2we_M1n[i] = static_cast<double *>(calloc(static_cast<size_t>(n), sizeof(double)));
  return M->M2ne_M1n[i] && M->M2we_M1n[i];
}

}  // namespace

PLIV_M2M_STRUCT *PLIV_GetM2M_NN(const PLIV_SurfaceObject *M1, const PLIV_SurfaceObject *M2, const int *NL, int NLn,
                                float *dir, float lim, int dbg_node, int NNmode) {
  static const char FuncName[] = {"PLIV_GetM2M_NN"};
  if (!M1 || !M2) {
    PLIV_SL_Err("NULL input");
    return nullptr;
  }
  const int N = NL ? NLn : M1->N_Node;
  if (N < 1) {
    PLIV_SL_Err("No nodes to consider");
    return nullptr;
  }
  if (NNmode > 3) NNmode = 2;
  if (NNmode < 0) NNmode = 1;
  // Mesh-1 arrays are read with stride dim1, while mesh-2 coordinates are read three at a time, so
  // only mesh 1 may have another NodeDim. A NodeDim of 0 or less counts as 3.
  const int dim1 = M1->NodeDim > 0 ? M1->NodeDim : 3, dim2 = M2->NodeDim > 0 ? M2->NodeDim : 3;
  if (!M1->NodeList || (!dir && !M1->NodeNormList) || (M2->N_Node > 0 && !M2->NodeList) ||
      (NNmode != 3 && M2->N_FaceSet > 0 && !M2->FaceSetList) || dim2 != 3) {
    PLIV_SL_Err("Mesh 1 needs nodes and normals (or directions), mesh 2 nodes (NodeDim 3) and triangles");
    return nullptr;
  }
  if (NL)
    for (int i = 0; i < N; ++i)
      if (NL[i] < 0 || NL[i] >= M1->N_Node) {
        PLIV_SL_Err("Node %d of the list is outside mesh 1 (%d nodes)", NL[i], M1->N_Node);
        return nullptr;
      }
  struct timeval tt;
  PLIV_etime(&tt, 0);
  const bool on_terminal = isatty(STDERR_FILENO) != 0;
  // The record is sized by the number of chosen nodes, so with a list its M1_N_Nodes is the list
  // length, not the node count of mesh 1.
  PLIV_M2M_STRUCT *M = PLIV_NewM2M(M1->idcode_str, N, M2->idcode_str, M2->N_Node);
  if (!M) {
    PLIV_SL_Crit("Failed to create M2M");
    return nullptr;
  }
  for (int i = 0; i < N; ++i) M->M1n[i] = NL ? NL[i] : i;
  if (dir)
    for (int i = 0; i < N; ++i) {
      float *d = dir + dim1 * M->M1n[i];
      const double nn = std::sqrt(static_cast<double>(d[0]) * d[0] + static_cast<double>(d[1]) * d[1] +
                                  static_cast<double>(d[2]) * d[2]);
      // A zero vector is left as it is, which avoids dividing by zero and lets the main loop treat
      // the node as having no direction.
      if (nn > 0.0)
        for (int a = 0; a < 3; ++a) d[a] = static_cast<float>(d[a] / nn);
    }
  const float *dirs = dir ? dir : M1->NodeNormList;
  if (lim <= 0.0f) lim = 100.0f;
  // The intersection record is passed back in for each node and freed once after the loop, or on
  // an early return.
  PLIV_MT_INTERSECT_TRIANGLE *MTI = nullptr;
  for (int i = 0; i < N; ++i) {
    const int n = M->M1n[i];
    const float *P0 = M1->NodeList + dim1 * n;
    float d[3] = {dirs[dim1 * n], dirs[dim1 * n + 1], dirs[dim1 * n + 2]};
    const float dn = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    const bool has_dir = dn != 0.0f;
    float P1[3] = {P0[0], P0[1], P0[2]};
    if (has_dir) {
      // The local copy is scaled to unit length, so the segment is lim long even when the stored
      // normals are not unit vectors.
      if (dn != 1.0f)
        for (float &v : d) v /= dn;
      for (int a = 0; a < 3; ++a) P1[a] = P0[a] + lim * d[a];
    }
    // H is the nearest mesh-2 node, S its squared distance and toH the vector to it. In mode 0 H
    // stays -1, so a miss ends as an empty entry.
    int H = -1;
    double S = 0.0;
    float toH[3] = {0, 0, 0};
    if (NNmode != 0) {
      for (int k = 0; k < M2->N_Node; ++k) {
        const float *q = M2->NodeList + 3 * k;
        const float dx = q[0] - P0[0], dy = q[1] - P0[1], dz = q[2] - P0[2];
        const double s = static_cast<double>(dx) * dx + static_cast<double>(dy) * dy + static_cast<double>(dz) * dz;
        // H < 0 accepts the first node whatever S holds. The strict comparison keeps the lowest
        // index among equally near nodes.
        if (H < 0 || s < S) {
          H = k;
          S = s;
          toH[0] = dx;
          toH[1] = dy;
          toH[2] = dz;
        }
      }
    }
    bool take_tri = false;
    if (NNmode != 3 && has_dir && M2->N_FaceSet > 0) {
      MTI = PLIV_MT_intersect_triangle(P0, P1, M2->NodeList, M2->N_Node, M2->FaceSetList, M2->N_FaceSet, MTI, 0);
      if (!MTI) {
        PLIV_SL_Err("Triangle intersection failed for node %d", n);
        return PLIV_FreeM2M(M);
      }
      if (MTI->N_hit > 0 && MTI->minFace >= 0) {
        const float t = MTI->t[MTI->minFace];
        // Squares are compared, so the sign of t does not matter. With S = 4 and t = 3, modes
        // above 1 take the node because 4 < 9, while mode 1 keeps the triangle. A tie also keeps
        // the triangle.
        take_tri = !(NNmode >= 2 && H >= 0 && S < static_cast<double>(t) * t);
      }
    }
    if (take_tri) {
      const int f = MTI->minFace;
      const float *P = MTI->P;
      const int *tri = M2->FaceSetList + 3 * f;
      for (int a = 0; a < 3; ++a) M->M2p_M1n[3 * i + a] = P[a];
      M->M2t_M1n[i] = f;
      M->PD[i] = MTI->t[f];
      if (!m2m_lists(M, i, 3)) {
        PLIV_SL_Crit("Failed to allocate");
        PLIV_Free_MT_intersect_triangle(MTI);
        return PLIV_FreeM2M(M);
      }
      int near = 0;
      float best = -1.0f;
      for (int a = 0; a < 3; ++a) {
        const float *q = M2->NodeList + 3 * tri[a];
        const float dd = (q[0] - P[0]) * (q[0] - P[0]) + (q[1] - P[1]) * (q[1] - P[1]) + (q[2] - P[2]) * (q[2] - P[2]);
        if (best < 0.0f || dd < best) {
          best = dd;
          near = a;
        }
      }
      // Rotates the corners so the one nearest the landing point comes first, as closest-node
      // interpolation expects, and keeps their cyclic order. Corners 7, 8, 9 with 9 nearest become
      // 9, 7, 8.
      for (int a = 0; a < 3; ++a) M->M2ne_M1n[i][a] = tri[(near + a) % 3];
      if (n == dbg_node)
        fprintf(stderr, "%s: Hit coords for node %d of M1: \n%f %f %f\n%f %f %f\n", FuncName, n, P[0], P[1], P[2], P[0],
                P[1], P[2]);
      // These coordinates come straight from the intersection and are not reordered with the
      // rotated node list.
      M->M2pb_M1n[2 * i] = MTI->u[f];
      M->M2pb_M1n[2 * i + 1] = MTI->v[f];
      // Vectors from the landing point to the corners, taken in rotated order so that each weight
      // lines up with its node.
      float v[3][3];
      for (int a = 0; a < 3; ++a)
        for (int c = 0; c < 3; ++c) v[a][c] = M2->NodeList[3 * M->M2ne_M1n[i][a] + c] - P[c];
      auto half_cross = [](const float *x, const float *y) {
        const float cx = x[1] * y[2] - x[2] * y[1], cy = x[2] * y[0] - x[0] * y[2], cz = x[0] * y[1] - x[1] * y[0];
        return 0.5 *
               std::sqrt(static_cast<double>(cx) * cx + static_cast<double>(cy) * cy + static_cast<double>(cz) * cz);
      };
      // A corner's weight is the area of the sub-triangle formed by the landing point and the
      // other two corners, over the sum. Areas 3, 2 and 1 give 1/2, 1/3 and 1/6; a landing point
      // on corner 0 gives 1, 0, 0.
      const double A0 = half_cross(v[1], v[2]), A1 = half_cross(v[0], v[2]), A2 = half_cross(v[0], v[1]);
      const double s = A0 + A1 + A2;
      double *w = M->M2we_M1n[i];
      // A triangle collapsed to no area would give 0/0, so its corners share the weight equally.
      if (s == 0.0) {
        w[0] = w[1] = w[2] = 0.3333333333333333;
      } else {
        w[0] = A0 / s;
        w[1] = A1 / s;
        w[2] = A2 / s;
      }
    } else if (H >= 0) {
      if (!m2m_lists(M, i, 1)) {
        PLIV_SL_Crit("Failed to allocate");
        PLIV_Free_MT_intersect_triangle(MTI);
        return PLIV_FreeM2M(M);
      }
      M->M2ne_M1n[i][0] = H;
      M->M2we_M1n[i][0] = 1.0;
      M->M2t_M1n[i] = -1;
      const float dist = std::sqrt(static_cast<float>(S));
      const float dot = toH[0] * d[0] + toH[1] * d[1] + toH[2] * d[2];
      // The distance is negative when the node lies behind the cast direction: toH (0,0,-2) with d
      // (0,0,1) gives -2. A zero direction makes the dot product 0 and the distance positive.
      M->PD[i] = dot < 0.0f ? -dist : dist;
      M->M2pb_M1n[2 * i] = M->M2pb_M1n[2 * i + 1] = -1.0f;
      for (int a = 0; a < 3; ++a) M->M2p_M1n[3 * i + a] = M2->NodeList[3 * H + a];
    } else {
      m2m_empty(M, i);
    }
    // On a terminal the line is redrawn every 500 entries; otherwise one line is printed per tenth.
    if (i > 0 && (on_terminal ? i % 500 == 0 : (10L * i) / N != (10L * (i - 1)) / N)) {
      // Total time is projected from the mean per entry: 30 seconds after 500 of 2000 entries
      // gives 2 minutes. The i > 0 test above keeps this from dividing by zero.
      const float E = PLIV_etime(&tt, 1);
      fprintf(stderr, " [%d]/[%d] %.2f/100%% completed.   Dt = %.2f min done of %.2f min total%c", i, N, 100.0 * i / N,
              E / 60.0, E / i * N / 60.0, on_terminal ? '\r' : '\n');
    }
  }
  PLIV_Free_MT_intersect_triangle(MTI);
  return M;
}
