/*
 * Estimates the centre of a sphere-like surface and measures how lengths change between two
 * surfaces with matching nodes. PLIV_GetCenterOfSphereSurface takes disjoint quadruples of nodes
 * from a shuffled order, passes each to PLIV_CenterOfSphere and combines the centres into a mean
 * and a per-coordinate median. PLIV_SegmentDistortion is independent of that: it compares
 * neighbour distances node by node and first requests neighbour lists for an input that has none.
 */
#include "surface/geometry/sphere_centre_distortion.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "image/random_order.h"
#include "surface/log/plain_report.h"
#include "surface/mesh/first_neighbours.h"
#include "surface/objects/surface_metrics.h"

namespace {

double det3(const double a[3], const double b[3], const double c[3]) {
  return a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) + a[2] * (b[0] * c[1] - b[1] * c[0]);
}

}  // namespace

// Equal distance from p1 and p_k gives 2 (p_k - p1) . c = |p_k|^2 - |p1|^2, three linear equations
// in c. For (0,0,0), (2,0,0), (0,2,0), (0,0,2), D is 8, r is 4 in each row, each replaced
// determinant is 16 and c is (1, 1, 1).
bool PLIV_CenterOfSphere(const double p1[3], const double p2[3], const double p3[3], const double p4[3], double c[3]) {
  const double *p[3] = {p2, p3, p4};
  double d[3][3], r[3];
  const double s1 = p1[0] * p1[0] + p1[1] * p1[1] + p1[2] * p1[2];
  for (int k = 0; k < 3; ++k) {
    for (int j = 0; j < 3; ++j) d[k][j] = p[k][j] - p1[j];
    r[k] = p[k][0] * p[k][0] + p[k][1] * p[k][1] + p[k][2] * p[k][2] - s1;
  }
  const double D = det3(d[0], d[1], d[2]);
  // Coplanar or repeated points fix no single sphere. c then holds set numbers that are no centre,
  // so the caller must check the result.
  if (D == 0.0) {
    c[0] = 1.0, c[1] = -2.0, c[2] = 3.0;
    return false;
  }
  // Cramer's rule on 2 d_k . c = r_k: column j of the matrix replaced by r.
  for (int j = 0; j < 3; ++j) {
    double m[3][3];
    for (int k = 0; k < 3; ++k)
      for (int i = 0; i < 3; ++i) m[k][i] = i == j ? r[k] : d[k][i];
    c[j] = det3(m[0], m[1], m[2]) / (2.0 * D);
  }
  return true;
}

bool PLIV_GetCenterOfSphereSurface(const PLIV_SurfaceObject *SO, int Nquads, double cm[3], double cmm[3]) {
  static const char FuncName[] = {"PLIV_GetCenterOfSphereSurface"};
  // After a failure cm is zero, while cmm is written on success alone.
  cm[0] = cm[1] = cm[2] = 0.0;
  if (!SO || !SO->NodeList || SO->N_Node < 1) {
    PLR_Err("NULL or empty surface");
    return false;
  }
  int *order = z_rand_order(0, SO->N_Node - 1, 111111311);
  if (!order) {
    PLR_Err("Failed to get randomized list");
    return false;
  }
  // The quadruples use at most the first 4B entries of order, which stay inside it. With 1000
  // nodes B is 249: Nquads 50 gives 50 quadruples, Nquads 0 gives 100.
  const int B = (SO->N_Node - 1) / 4;
  const int M = Nquads >= 1 ? std::min(B, Nquads) : (SO->N_Node <= 400 ? B : std::min(B, 100));
  std::vector<double> xs, ys, zs;
  double sum[3] = {0.0, 0.0, 0.0};
  for (int q = 0; q < M; ++q) {
    double p[4][3], c[3];
    for (int i = 0; i < 4; ++i)
      for (int k = 0; k < 3; ++k) p[i][k] = SO->NodeList[3 * static_cast<size_t>(order[4 * q + i]) + k];
    if (!PLIV_CenterOfSphere(p[0], p[1], p[2], p[3], c)) continue;
    for (int k = 0; k < 3; ++k) sum[k] += c[k];
    xs.push_back(c[0]);
    ys.push_back(c[1]);
    zs.push_back(c[2]);
  }
  free(order);
  const size_t S = xs.size();
  // Without one centre there is no estimate: the call fails with a message
  // rather than give a mean of 0/0 as a result.
  if (S == 0) {
    PLR_Err("No quadruple of the %d nodes gave a sphere centre", SO->N_Node);
    return false;
  }
  for (int k = 0; k < 3; ++k) cm[k] = sum[k] / static_cast<double>(S);
  std::sort(xs.begin(), xs.end());
  std::sort(ys.begin(), ys.end());
  std::sort(zs.begin(), zs.end());
  // An even count takes the upper middle value, index 2 of 4. The coordinates are sorted
  // separately, so cmm need not be one of the computed centres.
  cmm[0] = xs[S / 2];
  cmm[1] = ys[S / 2];
  cmm[2] = zs[S / 2];
  return true;
}

float *PLIV_SegmentDistortion(PLIV_SurfaceObject *SO1, PLIV_SurfaceObject *SO2) {
  static const char FuncName[] = {"PLIV_SegmentDistortion"};
  if (!SO1 || !SO2) {
    PLR_Err("NULL input");
    return nullptr;
  }
  if (SO1->N_Node != SO2->N_Node) {
    PLR_Err("input mismatch");
    return nullptr;
  }
  if (!SO1->FN) (void)PLIV_Mensoral(SO1, "EdgeList", nullptr);
  if (!SO2->FN) (void)PLIV_Mensoral(SO2, "EdgeList", nullptr);
  if (!SO1->FN || !SO2->FN) {
    PLR_Err("Failed to calculate FN");
    return nullptr;
  }
  float *D = static_cast<float *>(calloc(SO1->N_Node > 0 ? SO1->N_Node : 1, sizeof(float)));
  if (!D) {
    PLR_Crit("Failed to allocate");
    return nullptr;
  }
  // A surface against itself gives 1 for nodes without neighbours too; in the general case those
  // keep the 0 from calloc.
  if (SO1 == SO2) {
    for (int i = 0; i < SO1->N_Node; ++i) D[i] = 1.0f;
    return D;
  }
  const PLIV_NODE_FIRST_NEIGHB *FN = SO1->FN;
  const float *A = SO1->NodeList, *B = SO2->NodeList;
  for (int i = 0; i < SO1->N_Node && i < FN->N_Node; ++i) {
    float s = 0.0f;
    for (int k = 0; k < FN->N_Neighb[i]; ++k) {
      const int j = FN->FirstNeighb[i][k];
      if (j < 0 || j >= SO1->N_Node) continue;
      // s1 and s2 are squared lengths, so the root of s2 / s1 is the length ratio, above 1 where
      // SO2 is stretched. Segments of 1 and 2 on SO1 that measure 2 and 2 on SO2 give ratios 2 and
      // 1, and D = 1.5.
      float s1 = 0.0f, s2 = 0.0f;
      for (int c = 0; c < 3; ++c) {
        const float a = A[3 * static_cast<size_t>(j) + c] - A[3 * static_cast<size_t>(i) + c];
        const float b = B[3 * static_cast<size_t>(j) + c] - B[3 * static_cast<size_t>(i) + c];
        s1 += a * a;
        s2 += b * b;
      }
      if (s1 != 0.0f) s = static_cast<float>(s + std::sqrt(static_cast<double>(s2 / s1)));
    }
    if (FN->N_Neighb[i]) D[i] = s / FN->N_Neighb[i];
  }
  return D;
}
