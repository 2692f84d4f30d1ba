#include "surface/mesh/curvature.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "runtime/file_system.h"
#include "runtime/messages.h"
#include "runtime/prefilter.h"
#include "surface/log/arrays_2d.h"
#include "surface/log/plain_report.h"
#include "surface/mesh/incidence.h"

namespace {

// Eigen-decomposition of the symmetric 2x2 matrix [[a, b], [b, d]] by one
// Jacobi rotation: eigenvalues l1 (for eigenvector (c, -s)) and l2 (for
// (s, c)).  A diagonal matrix (b = 0) keeps c = 1, s = 0.
void symmetric_eigen2(float a, float b, float d, float &l1, float &l2, float &c, float &s) {
  if (b == 0.0f) {
    l1 = a;
    l2 = d;
    c = 1.0f;
    s = 0.0f;
    return;
  }
  const double theta = (static_cast<double>(d) - a) / (2.0 * b);
  const double t = (theta >= 0.0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
  const double cc = 1.0 / std::sqrt(t * t + 1.0);
  l1 = static_cast<float>(a - t * b);
  l2 = static_cast<float>(d + t * b);
  c = static_cast<float>(cc);
  s = static_cast<float>(t * cc);
}

// Eigenvalues l1 >= l2 of [[a, b], [b, d]] with unit eigenvectors e1, e2 in
// the same basis.
void principal_pair(float a, float b, float d, float &l1, float &l2, float e1[2], float e2[2]) {
  float cs, sn;
  symmetric_eigen2(a, b, d, l1, l2, cs, sn);
  e1[0] = cs, e1[1] = -sn;
  e2[0] = sn, e2[1] = cs;
  if (l2 > l1) {
    std::swap(l1, l2);
    for (int k = 0; k < 2; ++k) std::swap(e1[k], e2[k]);
  }
}

// Weighted least-squares fit of the second fundamental form [[a, b], [b, d]]
// to n normal curvatures K[j] along unit tangent directions (U[j], V[j]):
// minimises sum_j W[j] (a U^2 + 2 b U V + d V^2 - K[j])^2.  The directions
// need not be spread evenly.  False (outputs untouched) with fewer than 3
// directions or when they lie on fewer than 3 distinct lines, which leaves
// the fit singular.
bool fit_second_form(const double *U, const double *V, const float *K, const float *W, int n, double &a, double &b,
                     double &d) {
  if (n < 3) return false;
  double M[3][3] = {}, r[3] = {};
  for (int j = 0; j < n; ++j) {
    const double f[3] = {U[j] * U[j], 2.0 * U[j] * V[j], V[j] * V[j]};
    for (int p = 0; p < 3; ++p) {
      for (int q = 0; q < 3; ++q) M[p][q] += W[j] * f[p] * f[q];
      r[p] += W[j] * f[p] * K[j];
    }
  }
  auto det3 = [](const double A[3][3]) {
    return A[0][0] * (A[1][1] * A[2][2] - A[1][2] * A[2][1]) - A[0][1] * (A[1][0] * A[2][2] - A[1][2] * A[2][0]) +
           A[0][2] * (A[1][0] * A[2][1] - A[1][1] * A[2][0]);
  };
  // The normal matrix is positive semi-definite; against the cube of its
  // trace its determinant measures how far the directions are from lying
  // on two lines only.
  const double tr = M[0][0] + M[1][1] + M[2][2];
  const double D = det3(M);
  if (!(tr > 0.0) || !(D > 1e-6 * tr * tr * tr) || !std::isfinite(D)) return false;
  double x[3];
  for (int k = 0; k < 3; ++k) {
    double A[3][3];
    for (int p = 0; p < 3; ++p)
      for (int q = 0; q < 3; ++q) A[p][q] = q == k ? r[p] : M[p][q];
    x[k] = det3(A) / D;
  }
  if (!std::isfinite(x[0]) || !std::isfinite(x[1]) || !std::isfinite(x[2])) return false;
  a = x[0];
  b = x[1];
  d = x[2];
  return true;
}

// Opens a text output under the overwrite rule: an existing file is replaced
// only when overwriting is allowed.  Null when refused or not creatable.
FILE *open_text_output(const char *routine, const char *name) {
  if (THD_path_exists(name)) {
    if (!THD_overwrite_allowed()) {
      ERROR_message("%s: (FAILED) attempt to over-write file %s", routine, name);
      return nullptr;
    }
    WARNING_message("%s: over-writing file %s", routine, name);
  }
  FILE *f = std::fopen(name, "w");
  if (f == nullptr) ERROR_message("%s: Failed to open %s for writing", routine, name);
  return f;
}

// Checks the rings against the node count before any of them is read.
bool rings_in_range(const char *routine, const PLIV_NODE_FIRST_NEIGHB *FN, int N_Node) {
  if (FN->N_Node < N_Node || FN->N_Neighb == nullptr || FN->FirstNeighb == nullptr) {
    std::fprintf(stderr, "Error %s: first-neighbour record covers %d nodes, %d expected.\n", routine, FN->N_Node,
                 N_Node);
    return false;
  }
  return PLIV_FirstNeighb_rings_in_range(routine, FN, N_Node);
}

void write_curvatures(const char *routine, const PLIV_SURFACE_CURVATURE *SC, const char *name) {
  std::fprintf(stderr, "%s: Writing Kp1 & Kp2 to %s ...", routine, name);
  FILE *f = open_text_output(routine, name);
  if (f == nullptr) return;
  for (int i = 0; i < SC->N_Node; ++i) std::fprintf(f, "%f %f\n", SC->Kp1[i], SC->Kp2[i]);
  std::fclose(f);
  std::fprintf(stderr, "%s: Done.\n", routine);
}

}  // namespace

int PLIV_Householder(const float *N, float Q[3][3]) {
  static const char FuncName[] = "PLIV_Householder";
  const float Ws[3] = {1.0f + N[0], N[1], N[2]};
  const float Wd[3] = {1.0f - N[0], -N[1], -N[2]};
  const float ns = Ws[0] * Ws[0] + Ws[1] * Ws[1] + Ws[2] * Ws[2];
  const float nd = Wd[0] * Wd[0] + Wd[1] * Wd[1] + Wd[2] * Wd[2];
  // Only the larger of ns and nd is used, so a normal of (+-1, 0, 0) is not refused.
  // ns + nd = 2 + 2|N|^2, so the larger of the two is never 0 for a finite
  // normal: the reflection exists for every direction, (+-1, 0, 0) included.
  const float *W0 = nd > ns ? Wd : Ws;
  const float rn = std::sqrt(nd > ns ? nd : ns);
  if (!(rn > 0.0f) || !std::isfinite(rn)) {
    std::fprintf(stderr, "Error %s: nd || ns = 0\n", FuncName);
    return 0;
  }
  const float W[3] = {W0[0] / rn, W0[1] / rn, W0[2] / rn};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) Q[r][c] = (r == c ? 1.0f : 0.0f) - 2.0f * W[r] * W[c];
  return 1;
}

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
  if (SEL->N_EL / 3 > N_FaceSet) {
    std::fprintf(stderr, "Error %s: %d face areas for %d triangles.\n", FuncName, N_FaceSet, SEL->N_EL / 3);
    return nullptr;
  }

  auto *SC = static_cast<PLIV_SURFACE_CURVATURE *>(std::calloc(1, sizeof(PLIV_SURFACE_CURVATURE)));
  if (SC == nullptr) {
    std::fprintf(stderr, "Error %s: Failed to allocate for SC.\n", FuncName);
    return nullptr;
  }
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
  std::vector<float> Wij(nmax), Kij(nmax);
  std::vector<double> Uj(nmax), Vj(nmax);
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
      for (int k = 0; k < 3; ++k) T[k] = d[k] - Ni[k] * nd;
      const float Tn = std::sqrt(T[0] * T[0] + T[1] * T[1] + T[2] * T[2]);
      if (Tn == 0.0f) {
        if (verbose) std::fprintf(stderr, "Warning %s: NumNorm = 0 for node %d.\n", FuncName, i);
        skip = true;
        break;
      }
      for (int k = 0; k < 3; ++k) T[k] /= Tn;
      Kij[j] = -2.0f * nd / (d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);

      int N_Incident = 0;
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

    // Each neighbour's direction in the tangent basis t1, t2 (second and
    // third columns of Q).
    for (int j = 0; j < c; ++j) {
      const float *T = Tij[j];
      Uj[j] = Q[0][1] * T[0] + Q[1][1] * T[1] + Q[2][1] * T[2];
      Vj[j] = Q[0][2] * T[0] + Q[1][2] * T[1] + Q[2][2] * T[2];
    }
    float l1, l2, e1[2], e2[2];
    double fa, fb, fd;
    // The principal values come from a true diagonalisation (a fitted second form, else the ring tensor's
    // eigenvalues), not from a one-sided rotation, whose first value is never negative: a concave and a convex
    // node would read alike.
    if (fit_second_form(Uj.data(), Vj.data(), Kij.data(), Wij.data(), c, fa, fb, fd)) {
      // The fitted second fundamental form: its eigenvalues are the
      // principal curvatures.
      principal_pair(static_cast<float>(fa), static_cast<float>(fb), static_cast<float>(fd), l1, l2, e1, e2);
      SC->Kp1[i] = l1;
      SC->Kp2[i] = l2;
    } else {
      // Too few directions to fit: the ring tensor
      // m_ab = sum_j w K (t_a.T)(t_b.T), whose eigenvalues l1 >= l2 give
      // 3 l1 - l2 and 3 l2 - l1 when the neighbours are spread evenly in
      // direction.  Its mean curvature holds for any spread.
      float m11 = 0.0f, m12 = 0.0f, m22 = 0.0f;
      for (int j = 0; j < c; ++j) {
        const float a = static_cast<float>(Uj[j]), b = static_cast<float>(Vj[j]);
        const float wk = Wij[j] / Wsum * Kij[j];
        m11 += wk * a * a;
        m12 += wk * a * b;
        m22 += wk * b * b;
      }
      principal_pair(m11, m12, m22, l1, l2, e1, e2);
      SC->Kp1[i] = 3.0f * l1 - l2;
      SC->Kp2[i] = 3.0f * l2 - l1;
    }
    // The eigenvectors back in space.
    for (int k = 0; k < 3; ++k) {
      SC->P1[i][k] = e1[0] * Q[k][1] + e1[1] * Q[k][2];
      SC->P2[i][k] = e2[0] * Q[k][1] + e2[1] * Q[k][2];
    }
  }

  if (OutName != nullptr) write_curvatures(FuncName, SC, OutName);
  PLIV_free2D(Tij, nmax);
  if (verbose) std::fprintf(stderr, "%s: Done with curvature computations.\n", FuncName);
  return SC;
}
