/*
 * Answers two containment questions and keeps no state between calls: which faces of a mesh hold a
 * point after projection on a coordinate plane, and whether a point lies in a wedge around an
 * apex. The first checks axes and node indices before it writes a single mask entry; the second
 * measures the distance first and works out the angle only for points within the shell.
 */
#include "surface/mesh/polygon_tests.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "surface/log/report.h"

unsigned char *PLIV_isinpoly(const float *P, const float *NodeList, const int *FaceSets, int N_FaceSet, int FaceSetDim,
                             const int *dims, int *N_in, unsigned char *mask, const unsigned char *usethis) {
  static const char FuncName[] = "PLIV_isinpoly";
  int count_dummy = 0;
  if (N_in == nullptr) N_in = &count_dummy;
  *N_in = 0;
  if (P == nullptr || NodeList == nullptr || FaceSets == nullptr || dims == nullptr || N_FaceSet < 1) {
    PLIV_SL_Err("NULL input or no faces (%d).", N_FaceSet);
    return nullptr;
  }
  unsigned char *res = mask;
  if (res == nullptr) {
    res = static_cast<unsigned char *>(std::calloc(static_cast<size_t>(N_FaceSet), 1));
    if (res == nullptr) {
      PLIV_SL_Crit("Failed to allocate!");
      return nullptr;
    }
  }
  // A mask made here goes with a refusal; the caller's stays the caller's.
  auto refuse = [&]() -> unsigned char * {
    if (res != mask) std::free(res);
    return nullptr;
  };
  if (FaceSetDim > 99) {
    PLIV_SL_Err("max FaceSetDim = 99");
    return refuse();
  }
  if (dims[0] < 0 || dims[0] > 2 || dims[1] < 0 || dims[1] > 2) {
    PLIV_SL_Err("dims is a 2x1 vector with allowed values of 0 1 or 2 only.");
    return refuse();
  }
  // Indices are checked only for being negative, since no node count is passed: the caller must
  // keep them within NodeList.
  for (long i = 0; FaceSetDim > 0 && i < static_cast<long>(FaceSetDim) * N_FaceSet; ++i) {
    if (FaceSets[i] < 0) {
      PLIV_SL_Err("Negative node index %d in face %ld.", FaceSets[i], i / FaceSetDim);
      return refuse();
    }
  }
  const int du = dims[0], dv = dims[1];
  const float pu = P[du], pv = P[dv];
  for (int j = 0; j < N_FaceSet; ++j) {
    if (usethis && usethis[j]) continue;
    bool inside = false;
    if (FaceSetDim > 0) {
      const int *f = FaceSets + static_cast<long>(FaceSetDim) * j;
      float ua = NodeList[3L * f[0] + du], va = NodeList[3L * f[0] + dv];
      for (int k = 1; k <= FaceSetDim; ++k) {
        const int n = f[k % FaceSetDim];
        const float ub = NodeList[3L * n + du], vb = NodeList[3L * n + dv];
        // Each edge crossed by a ray from P towards larger u flips the result. The range of v is
        // open below and closed above, so where a boundary passes upward through a corner at the
        // height of P, one of the two edges counts, not both. In the square (0,0) (2,0) (2,2)
        // (0,2), P = (1,1) crosses only the edge at u = 2 and is inside.
        if (pv > std::min(va, vb) && pv <= std::max(va, vb) && pu <= std::max(ua, ub) && va != vb &&
            (ua == ub || pu <= (pv - va) * (ub - ua) / (vb - va) + ua))
          inside = !inside;
        ua = ub;
        va = vb;
      }
    }
    res[j] = inside ? 1 : 0;
    if (inside) ++*N_in;
  }
  return res;
}

int PLIV_is_in_wedge(const float *A, const float *S, const float *P, const float *axis, float *d2, float *cosf,
                     float dmin2, float dmax2, float cosmin) {
  if (A == nullptr || S == nullptr || P == nullptr || dmax2 <= 0.0f) {
    if (cosf) *cosf = -2.0f;
    if (d2) *d2 = -1.0f;
    return 0;
  }
  const float v[3] = {P[0] - S[0], P[1] - S[1], P[2] - S[2]};
  const float q = (v[0] * v[0] + v[1] * v[1]) + v[2] * v[2];
  if (d2) *d2 = q;
  // A point at S has no direction to compare, so it is refused even when dmin2 is 0; the division
  // by r below relies on this.
  if (q == 0.0f || q < dmin2 || q > dmax2) {
    if (cosf) *cosf = -2.0f;
    return 0;
  }
  const float r = std::sqrt(q);
  const float u[3] = {v[0] / r, v[1] / r, v[2] / r};
  float c;
  if (axis) {
    c = (u[0] * axis[0] + u[1] * axis[1]) + u[2] * axis[2];
  } else {
    const float w[3] = {A[0] - S[0], A[1] - S[1], A[2] - S[2]};
    const float wl = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
    c = (u[0] * w[0] + u[1] * w[1] + u[2] * w[2]) / wl;  // A = S: 0/0, no cosine passes the test below
  }
  if (c >= cosmin) {
    if (cosf) *cosf = c;
    return 1;
  }
  if (cosf) *cosf = 2.0f;
  return 0;
}
