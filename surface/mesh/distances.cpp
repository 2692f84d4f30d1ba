/*
 * Measures how far points lie from a point, a line or triangles, and finds the two points of a
 * line at a given distance from a point on it. The point and line routines fill a caller's array
 * with squared distances and report the smallest. The triangle routines cooperate through shared
 * output arrays: the many-triangle routine calls the single-triangle one in turn, and a stored
 * value gives way only to a smaller one, a negative value meaning not yet measured. The float and
 * double line solvers share one template.
 */
#include "surface/mesh/distances.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "surface/log/arrays_2d.h"
#include "surface/log/report.h"

// The results are squared: a node at (3,4,0) seen from the origin gives 25. The first point seeds
// the minimum, so the incoming *d2min is not read, and among equal distances the lowest index
// wins.
int PLIV_Point_To_Point_Distance(const float *NodeList, int N_points, const float *P1, float *d2, float *d2min,
                                 int *i2min) {
  static const char FuncName[] = "PLIV_Point_To_Point_Distance";
  if (N_points < 1) {
    std::fprintf(stderr, "Error %s: N_points is 0.\n", FuncName);
    return 0;
  }
  if (d2 == nullptr) {
    std::fprintf(stderr, "Error %s: d2 not allocated for.\n", FuncName);
    return 0;
  }
  if (NodeList == nullptr || P1 == nullptr || d2min == nullptr || i2min == nullptr) {
    std::fprintf(stderr, "Error %s: NULL input.\n", FuncName);
    return 0;
  }
  for (int k = 0; k < N_points; ++k) {
    // The 3L factor makes the index arithmetic long, so where long is 64 bits it does not overflow
    // for large point counts.
    const float dx = NodeList[3L * k] - P1[0], dy = NodeList[3L * k + 1] - P1[1], dz = NodeList[3L * k + 2] - P1[2];
    d2[k] = (dx * dx + dy * dy) + dz * dz;
    if (k == 0 || d2[k] < *d2min) {
      *d2min = d2[k];
      *i2min = k;
    }
  }
  return 1;
}

// Measures to the endless line through P1 and P2, not to the segment between them. Coincident P1
// and P2 define no direction and are refused before the division by L.
int PLIV_Point_To_Line_Distance(const float *NodeList, int N_points, const float *P1, const float *P2, float *d2,
                                float *d2min, int *i2min) {
  static const char FuncName[] = "PLIV_Point_To_Line_Distance";
  if (N_points < 1) {
    std::fprintf(stderr, "Error %s: N_points is 0.\n", FuncName);
    return 0;
  }
  if (P1 == nullptr || P2 == nullptr || NodeList == nullptr || d2min == nullptr || i2min == nullptr) {
    std::fprintf(stderr, "Error %s: NULL input.\n", FuncName);
    return 0;
  }
  float U[3] = {P2[0] - P1[0], P2[1] - P1[1], P2[2] - P1[2]};
  const float L = std::sqrt(U[0] * U[0] + U[1] * U[1] + U[2] * U[2]);
  if (L == 0.0f) {
    std::fprintf(stderr, "Error %s: P1 and P2 are identical.\n", FuncName);
    return 0;
  }
  if (d2 == nullptr) {
    std::fprintf(stderr, "Error %s: d2 not allocated for.\n", FuncName);
    return 0;
  }
  // The cross product below equals the perpendicular distance only for a unit U; with the raw
  // vector the squares would be L * L times too large.
  for (float &u : U) u /= L;
  for (int k = 0; k < N_points; ++k) {
    const float w[3] = {NodeList[3L * k] - P1[0], NodeList[3L * k + 1] - P1[1], NodeList[3L * k + 2] - P1[2]};
    // For P1 at the origin, P2 = (2,0,0) and the point (5,3,4), U is (1,0,0) and c is (0,-4,3), so
    // d2 is 25. That the point lies beyond P2 makes no difference.
    const float c[3] = {U[1] * w[2] - U[2] * w[1], U[2] * w[0] - U[0] * w[2], U[0] * w[1] - U[1] * w[0]};
    d2[k] = c[0] * c[0] + c[1] * c[1] + c[2] * c[2];
    if (k == 0 || d2[k] < *d2min) {
      *d2min = d2[k];
      *i2min = k;
    }
  }
  return 1;
}

namespace {

// Closest point to Q on the segment A-B (A itself when A == B).
void closest_on_segment(const double A[3], const double B[3], const double Q[3], double X[3]) {
  const double ab[3] = {B[0] - A[0], B[1] - A[1], B[2] - A[2]};
  const double L2 = ab[0] * ab[0] + ab[1] * ab[1] + ab[2] * ab[2];
  double t = 0.0;
  if (L2 > 0.0) {
    // t is the projection of Q on the segment as a fraction of its length, clamped to the ends.
    // For A at the origin, B = (2,0,0) and Q = (5,1,0), t is 10 / 4 = 2.5, cut to 1, so X is B.
    t = ((Q[0] - A[0]) * ab[0] + (Q[1] - A[1]) * ab[1] + (Q[2] - A[2]) * ab[2]) / L2;
    t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
  }
  for (int i = 0; i < 3; ++i) X[i] = A[i] + t * ab[i];
}

// Squared distance, which is enough for choosing the nearest candidate.
double sq(const double X[3], const double Q[3]) {
  const double dx = X[0] - Q[0], dy = X[1] - Q[1], dz = X[2] - Q[2];
  return (dx * dx + dy * dy) + dz * dz;
}

}  // namespace

// Finds the nearest point of the triangle as P0 + s E0 + t E1 with s, t >= 0 and s + t <= 1, then
// merges its distance into the outputs. Arrays passed as null pointers are made here and belong to
// the caller. A supplied distance array must hold negative values or results from earlier calls
// with the same city setting, since squared and city-block values cannot be compared.
int PLIV_Point_To_Triangle_Distance(const float *Points, int N, const float *P0, const float *P1, const float *P2,
                                    int itri, const float *tri_norm, float **distp, int **itrip, unsigned char **sidep,
                                    unsigned char city) {
  static const char FuncName[] = "PLIV_Point_To_Triangle_Distance";
  if (Points == nullptr || N < 1 || P0 == nullptr || P1 == nullptr || P2 == nullptr || distp == nullptr) {
    std::fprintf(stderr, "Error %s: NULL input or no points (%d).\n", FuncName, N);
    return 0;
  }
  const size_t n = static_cast<size_t>(N);
  if (*distp == nullptr) {
    *distp = static_cast<float *>(std::malloc(n * sizeof(float)));
    if (*distp)
      for (size_t k = 0; k < n; ++k) (*distp)[k] = -1.0f;
  }
  if (itrip && *itrip == nullptr) {
    *itrip = static_cast<int *>(std::malloc(n * sizeof(int)));
    if (*itrip)
      for (size_t k = 0; k < n; ++k) (*itrip)[k] = -1;
  }
  // Zero marks a point whose side has not been determined.
  if (sidep && *sidep == nullptr) *sidep = static_cast<unsigned char *>(std::calloc(n, 1));
  if (*distp == nullptr || (itrip && *itrip == nullptr) || (sidep && *sidep == nullptr)) {
    std::fprintf(stderr, "Error %s: Failed to allocate for the outputs.\n", FuncName);
    return 0;
  }
  float *dist = *distp;
  int *itr = itrip ? *itrip : nullptr;
  unsigned char *side = sidep ? *sidep : nullptr;

  const float fE0[3] = {P1[0] - P0[0], P1[1] - P0[1], P1[2] - P0[2]};
  const float fE1[3] = {P2[0] - P0[0], P2[1] - P0[1], P2[2] - P0[2]};
  const double E0[3] = {fE0[0], fE0[1], fE0[2]};
  const double E1[3] = {fE1[0], fE1[1], fE1[2]};
  const double a = E0[0] * E0[0] + E0[1] * E0[1] + E0[2] * E0[2];
  const double b = E0[0] * E1[0] + E0[1] * E1[1] + E0[2] * E1[2];
  const double c = E1[0] * E1[0] + E1[1] * E1[1] + E1[2] * E1[2];
  // det is the squared length of the cross product of E0 and E1, that is a * c times the squared
  // sine of their angle. The test below treats angles with a sine under about 1e-6 as collinear,
  // and its negated form also sends NaN corners to the edge branch.
  const double det = a * c - b * b;
  // Squared length of the edge from P1 to P2, used as the divisor when the nearest point lies on
  // that edge.
  const double g = a - 2.0 * b + c;
  // Collinear or coincident corners: no plane, so measure by the edges.
  const bool degenerate = !(det > 1e-12 * a * c) || det <= 0.0;
  const double inv = degenerate ? 0.0 : 1.0 / det;
  const double B0[3] = {P0[0], P0[1], P0[2]};
  const double B1[3] = {P1[0], P1[1], P1[2]};
  const double B2[3] = {P2[0], P2[1], P2[2]};

  for (int k = 0; k < N; ++k) {
    const double Q[3] = {Points[3L * k], Points[3L * k + 1], Points[3L * k + 2]};
    double X[3];
    if (degenerate) {
      double Y[3], Z[3];
      // A flat triangle is covered by its three edges, so the nearest of the three edge points is
      // the answer. This also works when corners coincide.
      closest_on_segment(B0, B1, Q, X);
      closest_on_segment(B0, B2, Q, Y);
      closest_on_segment(B1, B2, Q, Z);
      if (sq(Y, Q) < sq(X, Q))
        for (int i = 0; i < 3; ++i) X[i] = Y[i];
      if (sq(Z, Q) < sq(X, Q))
        for (int i = 0; i < 3; ++i) X[i] = Z[i];
    } else {
      const double D[3] = {B0[0] - Q[0], B0[1] - Q[1], B0[2] - Q[2]};
      const double d = E0[0] * D[0] + E0[1] * D[1] + E0[2] * D[2];
      const double e = E1[0] * D[0] + E1[1] * D[1] + E1[2] * D[2];
      // s and t are the unconstrained minimum multiplied by det. Leaving out the division lets the
      // region be chosen by signs and by comparing s + t with det; only the interior case then
      // needs inv.
      double s = b * e - c * d;
      double t = b * d - a * e;
      if (s + t <= det) {
        if (s < 0.0) {
          if (t < 0.0) {  // region 4
            // Beyond corner P0 either adjoining edge may be nearest. A negative d means that
            // moving from P0 along E0 comes closer, so that edge is used; otherwise the edge along
            // E1 is tried.
            if (d < 0.0) {
              t = 0.0;
              s = (-d >= a) ? 1.0 : -d / a;
            } else {
              s = 0.0;
              t = (e >= 0.0) ? 0.0 : ((-e >= c) ? 1.0 : -e / c);
            }
          } else {  // region 3
            s = 0.0;
            t = (e >= 0.0) ? 0.0 : ((-e >= c) ? 1.0 : -e / c);
          }
        } else if (t < 0.0) {  // region 5
          t = 0.0;
          s = (d >= 0.0) ? 0.0 : ((-d >= a) ? 1.0 : -d / a);
        } else {  // region 0
          s *= inv;
          t *= inv;
        }
      } else {
        if (s < 0.0) {  // region 2
          const double r0 = b + d, r1 = c + e;
          // Beyond corner P2, r1 > r0 means that moving from P2 towards P1 comes closer. Otherwise
          // the nearest point is on the edge P0-P2: P2 itself when r1 <= 0, or else a point nearer
          // to P0.
          if (r1 > r0) {
            const double num = r1 - r0;
            s = (num >= g) ? 1.0 : num / g;
            t = 1.0 - s;
          } else {
            s = 0.0;
            t = (r1 <= 0.0) ? 1.0 : ((e >= 0.0) ? 0.0 : -e / c);
          }
        } else if (t < 0.0) {  // region 6
          // Mirror image of region 2 for corner P1, with the roles of s and t exchanged.
          const double r0 = b + e, r1 = a + d;
          if (r1 > r0) {
            const double num = r1 - r0;
            t = (num >= g) ? 1.0 : num / g;
            s = 1.0 - t;
          } else {
            t = 0.0;
            s = (r1 <= 0.0) ? 1.0 : ((d >= 0.0) ? 0.0 : -d / a);
          }
        } else {  // region 1
          // Corners (0,0,0), (1,0,0), (0,1,0) and the point (1,1,0) give d = e = -1, det = 1 and s
          // + t = 2, which leads here. num is 1 and g is 2, so s = t = 0.5 and the nearest point
          // is (0.5,0.5,0).
          const double num = (c + e) - b - d;
          s = (num <= 0.0) ? 0.0 : ((num >= g) ? 1.0 : num / g);
          t = 1.0 - s;
        }
      }
      for (int i = 0; i < 3; ++i) X[i] = B0[i] + s * E0[i] + t * E1[i];
    }
    const double dl[3] = {X[0] - Q[0], X[1] - Q[1], X[2] - Q[2]};
    // city changes only the measure; X remains the nearest point in the straight-line sense. For
    // the offsets (-0.5,-0.5,0) it gives 1 instead of the squared 0.5.
    const float val = city ? static_cast<float>((std::fabs(dl[0]) + std::fabs(dl[1])) + std::fabs(dl[2]))
                           : static_cast<float>((dl[0] * dl[0] + dl[1] * dl[1]) + dl[2] * dl[2]);
    // Strict comparison keeps the earlier triangle on a tie, and distance, triangle and side are
    // updated together so that they describe the same triangle.
    if (dist[k] < 0.0f || dist[k] > val) {
      dist[k] = val;
      if (itr) itr[k] = itri;
      if (tri_norm && side) {
        // dl points from the point to the triangle, so a negative product means the point is on
        // the side the normal faces: 1. A point behind the triangle or in its plane gets 2.
        const double dn = dl[0] * tri_norm[0] + dl[1] * tri_norm[1] + dl[2] * tri_norm[2];
        side[k] = dn < 0.0 ? 1 : 2;
      }
    }
  }
  return 1;
}

// Having no triangles counts as success and leaves the outputs untouched, even before the pointers
// are checked. The index stored per point is the triangle's position in FaceSetList.
int PLIV_Shortest_Point_To_Triangles_Distance(const float *Points, int N, const float *NodeList, const int *FaceSetList,
                                              int N_tri, const float *FaceNormList, float **distp, int **itrip,
                                              unsigned char **sidep, unsigned char city) {
  static const char FuncName[] = "PLIV_Shortest_Point_To_Triangles_Distance";
  static bool said_newline = false;
  if (N_tri < 1) return 1;
  if (Points == nullptr || N < 1 || NodeList == nullptr || FaceSetList == nullptr || distp == nullptr) {
    std::fprintf(stderr, "Error %s: NULL input or no points (%d).\n", FuncName, N);
    return 0;
  }
  // All triangles are checked before the first is measured, so a negative index is refused with
  // the outputs unchanged. Indices must also lie below the node count, which is not an argument
  // here.
  for (long i = 0; i < 3L * N_tri; ++i) {
    if (FaceSetList[i] < 0) {
      std::fprintf(stderr, "Error %s: negative node index %d in triangle %ld.\n", FuncName, FaceSetList[i], i / 3);
      return 0;
    }
  }
  // The first pass creates arrays that are still null; later passes find them set and lower their
  // values. Without face normals a side array made here stays 0.
  for (int i = 0; i < N_tri; ++i) {
    // The flag is static, so the line break is printed once per process and not once per call.
    if (!said_newline) {
      std::fputc('\n', stderr);
      said_newline = true;
    }
    const int *f = FaceSetList + 3L * i;
    if (!PLIV_Point_To_Triangle_Distance(Points, N, NodeList + 3L * f[0], NodeList + 3L * f[1], NodeList + 3L * f[2], i,
                                         FaceNormList ? FaceNormList + 3L * i : nullptr, distp, itrip, sidep, city))
      return 0;
  }
  return 1;
}

namespace {

// Writes the line as y = m x + b1, z = n x + b2 and solves the quadratic in x for points at
// distance d from P1. Row 0 of the result lies in the direction of U, row 1 opposite. Only d * d
// enters, so the sign of d has no effect. The caller releases the two rows with PLIV_free2D.
template <typename T>
T **point_at_distance(const char *FuncName, const char *file, int line, const T *Uc, const T *P1c, T d, T thresh,
                      int size_code) {
  PLIV_report(MLK_Warning, MLA_Log, FuncName, file, line, "useless piece of junk, use PLIV_POINT_AT_DISTANCE instead!");
  if (d == 0) {
    std::fprintf(stderr, "Error %s: d is 0. Not good, Not good at all.\n", FuncName);
    return nullptr;
  }
  T U[3] = {Uc[0], Uc[1], Uc[2]};
  T P1[3] = {P1c[0], P1c[1], P1c[2]};
  int flip = 0;
  // The slopes divide by U[0], so a direction with almost no x part has its axes exchanged first,
  // and that small part is treated as 0. thresh is compared with the raw components, so the scale
  // of U matters.
  if (std::fabs(U[0]) < thresh) {
    if (std::fabs(U[1]) > thresh)
      flip = 1;
    else if (std::fabs(U[2]) > thresh)
      flip = 2;
    else {
      std::fprintf(stderr, "Error %s: 0 direction vector.\n", FuncName);
      return nullptr;
    }
    // For U = (0,2,0), P1 = (1,2,3) and d = 5 the exchange gives U = (2,0,0) and P1 = (2,1,3). The
    // roots are 7 and -3, and undoing the exchange gives (1,7,3) and (1,-3,3).
    std::swap(P1[0], P1[flip]);
    U[0] = U[flip];
    U[flip] = 0;
  }
  const T m = U[1] / U[0], n = U[2] / U[0];
  const T b1 = P1[1] - m * P1[0], b2 = P1[2] - n * P1[0];
  const T A = m * m + n * n + 1;
  const T B = 2 * n * (b2 - P1[2]) + 2 * m * (b1 - P1[1]) - 2 * P1[0];
  const T C = (b2 - P1[2]) * (b2 - P1[2]) + P1[0] * P1[0] + (b1 - P1[1]) * (b1 - P1[1]) - d * d;
  const T Delta = B * B - 4 * A * C;
  if (Delta < 0) {
    std::fprintf(stderr, "Error %s: Negative Delta: %f.\nInput values were: \nU :[%f %f %f]\nP1:[%f %f %f]\nd :[%f]\n",
                 FuncName, static_cast<double>(Delta), static_cast<double>(Uc[0]), static_cast<double>(Uc[1]),
                 static_cast<double>(Uc[2]), static_cast<double>(P1c[0]), static_cast<double>(P1c[1]),
                 static_cast<double>(P1c[2]), static_cast<double>(d));
    return nullptr;
  }
  auto **out = static_cast<T **>(PLIV_allocate2D(2, 3, size_code));
  if (out == nullptr) {
    std::fprintf(stderr, "Error %s: Could not allocate for 6 floats! What is this? What is the matter with you?!\n",
                 FuncName);
    return nullptr;
  }
  // A is at least 1, so the divisions below cannot be by zero. Delta has already been found not
  // negative.
  const double root = std::sqrt(static_cast<double>(Delta));
  const T x1 = static_cast<T>((-B + root) / (2 * A));
  const T x2 = static_cast<T>((-B - root) / (2 * A));
  out[0][0] = x1;
  out[0][1] = m * x1 + b1;
  out[0][2] = n * x1 + b2;
  out[1][0] = x2;
  out[1][1] = m * x2 + b1;
  out[1][2] = n * x2 + b2;
  if (flip) {
    std::swap(out[0][0], out[0][flip]);
    std::swap(out[1][0], out[1][flip]);
  }
  // The larger root comes first, which is against U when its x part is negative: U = (-1,0,0) from
  // the origin with d = 5 puts (5,0,0) in row 0, and along is -5. The untouched inputs are used
  // because the local copies may have exchanged axes.
  const T along = (out[0][0] - P1c[0]) * Uc[0] + (out[0][1] - P1c[1]) * Uc[1] + (out[0][2] - P1c[2]) * Uc[2];
  if (along < 0) std::swap(out[0], out[1]);
  return out;
}

}  // namespace

float **PLIV_Point_At_Distance(const float *U, const float *P1, float d) {
  if (U == nullptr || P1 == nullptr) {
    std::fprintf(stderr, "Error PLIV_Point_At_Distance: NULL input.\n");
    return nullptr;
  }
  return point_at_distance<float>("PLIV_Point_At_Distance", __FILE__, __LINE__, U, P1, d, 1e-4f, 4);
}

double **PLIV_dPoint_At_Distance(const double *U, const double *P1, double d) {
  if (U == nullptr || P1 == nullptr) {
    std::fprintf(stderr, "Error PLIV_dPoint_At_Distance: NULL input.\n");
    return nullptr;
  }
  return point_at_distance<double>("PLIV_dPoint_At_Distance", __FILE__, __LINE__, U, P1, d, 1e-6, 8);
}
