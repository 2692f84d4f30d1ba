/*
 * Estimates two curvatures and two tangent directions per node from the edges to its neighbours.
 * PLIV_Surface_Curvature validates the mesh records, allocates the result, then handles the nodes
 * one by one: edge terms, a weighted 3x3 tensor, its reduction to the tangent plane through
 * PLIV_Householder, and the final values. The work arrays are shared by all nodes and overwritten
 * from the start for each. A problem with one node leaves that node out and counts it, while a
 * failed incidence query discards the whole result.
 */
#include "surface/mesh/curvature.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "runtime/file_system.h"
#include "runtime/messages.h"
#include "runtime/prefilter.h"
#include "runtime/temporary_output_file.h"
#include "surface/log/arrays_2d.h"
#include "surface/log/plain_report.h"
#include "surface/mesh/incidence.h"

namespace {

// Opens a text output under the overwrite rule: a taken name is replaced
// only when overwriting is allowed, by a file written beside it and moved
// into place when whole.  False when refused or not creatable.
bool open_text_output(const char *routine, const char *name, PLIV_TemporaryOutput &out) {
  if (PLIV_TemporaryOutput::taken(name)) {
    if (!THD_overwrite_allowed()) {
      ERROR_message("%s: (FAILED) attempt to over-write file %s", routine, name);
      return false;
    }
    WARNING_message("%s: over-writing file %s", routine, name);
  }
  if (out.open(name)) return true;
  ERROR_message("%s: Failed to open %s for writing", routine, name);
  return false;
}

// Checks the rings against the node count before any of them is read.
bool rings_in_range(const char *routine, const PLIV_NODE_FIRST_NEIGHB *FN, int N_Node) {
  // The record is measured against N_Node first, since the ring check that follows is told to look
  // at that many nodes.
  if (FN->N_Node < N_Node || FN->N_Neighb == nullptr || FN->FirstNeighb == nullptr) {
    std::fprintf(stderr, "Error %s: first-neighbour record covers %d nodes, %d expected.\n", routine, FN->N_Node,
                 N_Node);
    return false;
  }
  return PLIV_FirstNeighb_rings_in_range(routine, FN, N_Node);
}

// Returns nothing, so a refused or failed file is reported and the computed record is still handed
// to the caller.
void write_curvatures(const char *routine, const PLIV_SURFACE_CURVATURE *SC, const char *name) {
  std::fprintf(stderr, "%s: Writing Kp1 & Kp2 to %s ...", routine, name);
  PLIV_TemporaryOutput out;
  if (!open_text_output(routine, name, out)) return;
  for (int i = 0; i < SC->N_Node; ++i) std::fprintf(out.fp(), "%f %f\n", SC->Kp1[i], SC->Kp2[i]);
  if (!out.commit(true)) {
    ERROR_message("%s: Failed to write %s", routine, name);
    return;
  }
  std::fprintf(stderr, "%s: Done.\n", routine);
}

}  // namespace

// Builds Q from W, the normalised sum or difference of (1,0,0) and N. For N = (0,0,1) both squared
// lengths are 2, the sum is taken, and the columns of Q become (0,0,-1), (0,1,0) and (-1,0,0): the
// first is -N, the others span the tangent plane.
int PLIV_Householder(const float *N, float Q[3][3]) {
  static const char FuncName[] = "PLIV_Householder";
  const float Ws[3] = {1.0f + N[0], N[1], N[2]};
  const float Wd[3] = {1.0f - N[0], -N[1], -N[2]};
  const float ns = Ws[0] * Ws[0] + Ws[1] * Ws[1] + Ws[2] * Ws[2];
  const float nd = Wd[0] * Wd[0] + Wd[1] * Wd[1] + Wd[2] * Wd[2];
  // A non-finite normal is refused too: its reflection would be NaN.
  if (ns == 0.0f || nd == 0.0f || !std::isfinite(ns) || !std::isfinite(nd)) {
    std::fprintf(stderr, "Error %s: nd || ns = 0\n", FuncName);
    return 0;
  }
  // The longer candidate is used, which keeps the division by rn away from tiny lengths. The
  // difference maps (1,0,0) to N, the sum maps it to -N, and callers must accept either sign.
  const float *W0 = nd > ns ? Wd : Ws;
  const float rn = std::sqrt(nd > ns ? nd : ns);
  const float W[3] = {W0[0] / rn, W0[1] / rn, W0[2] / rn};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) Q[r][c] = (r == c ? 1.0f : 0.0f) - 2.0f * W[r] * W[c];
  return 1;
}

// Also used on half-built records: the record is zeroed when made, so arrays not yet allocated are
// null here. The direction arrays are released by row count, so N_Node must be set before this is
// called.
void PLIV_Free_SURFACE_CURVATURE(PLIV_SURFACE_CURVATURE *SC) {
  if (SC == nullptr) return;
  std::free(SC->Kp1);
  std::free(SC->Kp2);
  if (SC->P1 != nullptr) PLIV_free2D(SC->P1, SC->N_Node);
  if (SC->P2 != nullptr) PLIV_free2D(SC->P2, SC->N_Node);
  std::free(SC);
}

PLIV_SURFACE_CURVATURE *PLIV_Surface_Curvature(const float *NodeList, int N_Node, const float *NodeNormList,
                                               const float *PolyArea, int N_FaceSet, const PLIV_NODE_FIRST_NEIGHB *FN,
                                               const PLIV_EDGE_LIST *SEL, const char *OutName, int verbose) {
  static const char FuncName[] = "PLIV_Surface_Curvature";
  if (NodeList == nullptr || NodeNormList == nullptr || PolyArea == nullptr || FN == nullptr || SEL == nullptr) {
    std::fprintf(stderr, "Error %s: One of your inputs is NULL.\n", FuncName);
    return nullptr;
  }
  if (N_Node > 0 && !rings_in_range(FuncName, FN, N_Node)) return nullptr;
  // The edge list holds three entries per triangle, so N_EL / 3 is the triangle count. Incident
  // triangle numbers are used as indices into PolyArea below, which is why too few areas are
  // refused.
  if (SEL->N_EL / 3 > N_FaceSet) {
    std::fprintf(stderr, "Error %s: %d face areas for %d triangles.\n", FuncName, N_FaceSet, SEL->N_EL / 3);
    return nullptr;
  }

  auto *SC = static_cast<PLIV_SURFACE_CURVATURE *>(std::calloc(1, sizeof(PLIV_SURFACE_CURVATURE)));
  if (SC == nullptr) {
    std::fprintf(stderr, "Error %s: Failed to allocate for SC.\n", FuncName);
    return nullptr;
  }
  // Set before the row arrays are allocated, because the release routine reads it on the failure
  // path.
  SC->N_Node = N_Node;
  SC->N_Skipped = 0;
  const int nmax = FN->N_Neighb_max;
  // Rows of the work arrays are made with PLIV_allocate2D, which refuses
  // zero rows: no nodes or no neighbours at all fail here.
  float **Tij = nmax > 0 ? static_cast<float **>(PLIV_allocate2D(nmax, 3, sizeof(float))) : nullptr;
  SC->P1 = N_Node > 0 ? static_cast<float **>(PLIV_allocate2D(N_Node, 3, sizeof(float))) : nullptr;
  SC->P2 = N_Node > 0 ? static_cast<float **>(PLIV_allocate2D(N_Node, 3, sizeof(float))) : nullptr;
  SC->Kp1 = N_Node > 0 ? static_cast<float *>(std::calloc(N_Node, sizeof(float))) : nullptr;
  SC->Kp2 = N_Node > 0 ? static_cast<float *>(std::calloc(N_Node, sizeof(float))) : nullptr;
  if (Tij == nullptr || SC->P1 == nullptr || SC->P2 == nullptr || SC->Kp1 == nullptr || SC->Kp2 == nullptr) {
    PLR_Err("Failed to allocate for Wij, Kij, Tij.\n");
    if (Tij != nullptr) PLIV_free2D(Tij, nmax);
    PLIV_Free_SURFACE_CURVATURE(SC);
    return nullptr;
  }
  // Sized only after the allocation check, where a null Tij has already ruled out nmax below 1.
  std::vector<float> Wij(nmax), Kij(nmax);
  int Incident[PLIV_MAX_EDGE_HOSTS];

  if (verbose) std::fprintf(stderr, "%s: Beginning curvature computations:\n", FuncName);
  for (int i = 0; i < N_Node; ++i) {
    if (verbose && i % 10000 == 0)
      std::fprintf(stderr, "%s: [%d]/[%d] %.2f/100%% completed\n", FuncName, i, N_Node,
                   100.0f * static_cast<float>(i) / static_cast<float>(N_Node));
    const float *Ni = NodeNormList + 3 * i;
    const float *vi = NodeList + 3 * i;
    const int c = FN->N_Neighb[i];
    bool skip = false;
    float Wsum = 0.0f;
    for (int j = 0; j < c && !skip; ++j) {
      const float *vj = NodeList + 3 * FN->FirstNeighb[i][j];
      const float d[3] = {vi[0] - vj[0], vi[1] - vj[1], vi[2] - vj[2]};
      const float nd = Ni[0] * d[0] + Ni[1] * d[1] + Ni[2] * d[2];
      float *T = Tij[j];
      // Removing the part of d along the normal leaves its tangent part. This presumes a unit
      // normal; a longer or shorter one would leave T out of the tangent plane.
      for (int k = 0; k < 3; ++k) T[k] = d[k] - Ni[k] * nd;
      const float Tn = std::sqrt(T[0] * T[0] + T[1] * T[1] + T[2] * T[2]);
      if (Tn == 0.0f) {
        if (verbose) std::fprintf(stderr, "Warning %s: NumNorm = 0 for node %d.\n", FuncName, i);
        skip = true;
        break;
      }
      for (int k = 0; k < 3; ++k) T[k] /= Tn;
      // Since d runs from the neighbour to the node, the minus sign makes a neighbour on the
      // normal's side positive. With N = (0,0,1), vi at the origin and vj = (1,0,1), nd is -1 and
      // the squared length is 2, so Kij is 1.
      Kij[j] = -2.0f * nd / (d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);

      int N_Incident = 0;
      // A failed query ends the whole computation, so both the work rows and the record are
      // released here. An odd number of incident triangles is milder and skips just this node.
      if (!PLIV_Get_Incident(i, FN->FirstNeighb[i][j], SEL, Incident, &N_Incident, PLIV_MAX_EDGE_HOSTS, 0, !verbose)) {
        PLR_Err("Failed in PLIV_Get_Incident.\n");
        PLIV_free2D(Tij, nmax);
        PLIV_Free_SURFACE_CURVATURE(SC);
        return nullptr;
      }
      if (N_Incident != 1 && N_Incident != 2) {
        if (verbose) PLR_Warn("Unexpected N_Incident = %d at i,j = %d,%d", N_Incident, i, j);
        skip = true;
        break;
      }
      // An edge weighs as much as the triangles on it: areas 2 and 4 give 6, a border edge takes
      // its single triangle. The absolute value admits signed areas. In a closed ring each
      // triangle counts at two edges, which the division by Wsum evens out.
      Wij[j] = std::fabs(PolyArea[Incident[0]]);
      if (N_Incident == 2) Wij[j] += std::fabs(PolyArea[Incident[1]]);
      if (Wij[j] == 0.0f) {
        if (verbose) PLR_Warn("Null Wij[%d] at i,j=%d,%d", j, i, j);
        skip = true;
        break;
      }
      Wsum += Wij[j];
    }

    float Q[3][3];
    if (!skip && !PLIV_Householder(Ni, Q)) {
      std::fprintf(stderr, "Error %s: Failed in PLIV_Householder for node %d.\n ", FuncName, i);
      skip = true;
    }
    if (skip) {
      ++SC->N_Skipped;
      continue;  // the row stays zero
    }

    // Mi = sum_j Wij Kij Tij Tij^T with the weights normalised to sum 1.
    float Mi[3][3] = {};
    // Only the first c entries belong to this node; later ones may be left from earlier nodes.
    // With no neighbours the loop does not run, so the zero Wsum is never divided by.
    for (int j = 0; j < c; ++j) {
      const float *T = Tij[j];
      const float wk = Wij[j] / Wsum * Kij[j];
      for (int r = 0; r < 3; ++r)
        for (int q = 0; q < 3; ++q) Mi[r][q] += wk * T[r] * T[q];
    }
    // The tangent block of Q^T Mi Q (rows and columns 1 and 2).
    float B[3][3];
    // The tangents are perpendicular to the normal and the first column of Q is parallel to it, so
    // row and column 0 would be zero apart from rounding and are not computed.
    for (int r = 1; r < 3; ++r)
      for (int q = 1; q < 3; ++q) {
        float sum = 0.0f;
        for (int a = 0; a < 3; ++a)
          for (int b = 0; b < 3; ++b) sum += Q[a][r] * Mi[a][b] * Q[b][q];
        B[r][q] = sum;
      }
    const float m11 = B[1][1], m12 = B[1][2], m21 = B[2][1], m22 = B[2][2];
    // r is the length of the block's first column. The rotation by cs and sn turns that column
    // into (r, 0), so G00 equals r and cannot be negative.
    const float r = std::sqrt(m11 * m11 + m21 * m21);
    float cs = 1.0f, sn = 0.0f;
    if (r == 0.0f) {
      // r = 0 (a flat ring, or no neighbours): 0/0 would put NaN curvatures and directions into the record.
      SC->Kp1[i] = 0.0f;
      SC->Kp2[i] = 0.0f;
    } else {
      cs = m11 / r;
      sn = m21 / r;
      // G = H [[m11, m12], [m21, m22]] with H = [[c, s], [-s, c]].
      const float G00 = cs * m11 + sn * m21;
      const float G11 = -sn * m12 + cs * m22;
      // On a sphere of radius 10 with outward normals each Kij is -0.1, and an even ring gives m11
      // = m22 = -0.05 with zero off the diagonal. Then cs is -1, G00 and G11 are 0.05, and both
      // curvatures are 3 * 0.05 - 0.05 = 0.1.
      SC->Kp1[i] = 3.0f * G00 - G11;
      SC->Kp2[i] = 3.0f * G11 - G00;
    }
    // Rotating the two tangent columns of Q keeps them perpendicular and of unit length, because
    // cs and sn are a cosine and sine pair. The defaults 1 and 0 leave the columns as they are.
    for (int k = 0; k < 3; ++k) {
      SC->P1[i][k] = cs * Q[k][1] - sn * Q[k][2];
      SC->P2[i][k] = sn * Q[k][1] + cs * Q[k][2];
    }
  }

  if (OutName != nullptr) write_curvatures(FuncName, SC, OutName);
  PLIV_free2D(Tij, nmax);
  if (verbose) std::fprintf(stderr, "%s: Done with curvature computations.\n", FuncName);
  return SC;
}
