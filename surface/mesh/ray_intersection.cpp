/*
 * Intersects the infinite line through two points with triangles, solving each triangle for the
 * weights u and v along two of its edges and for a signed distance t along the unit direction. One
 * entry point tests a whole mesh in blocks and keeps a result per triangle in a record that can be
 * passed back for reuse; the others go triangle by triangle, to count hits up to a limit, to test
 * a single triangle or to test the edges of a box. The block test and the scalar test must stay in
 * step: a change of tolerance or order of operations in one belongs in the other too.
 */
#include "surface/mesh/ray_intersection.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Solution for one triangle: the meeting point is V0 + u*e1 + v*e2, which equals P0 + t*dir. The
// edges are kept so that callers can build the point without forming them again. All fields are
// set only when mt_test returns true.
struct Hit {
  double u, v, t;
  double e1[3], e2[3];
};

// Unit direction from P0 towards P1 (zero when the points coincide, which
// then fails every determinant test).
void unit_direction(const float *P0, const float *P1, double dir[3]) {
  // The coordinates are widened before the subtraction, so the difference is not rounded to float.
  for (int i = 0; i < 3; ++i) dir[i] = static_cast<double>(P1[i]) - static_cast<double>(P0[i]);
  const double L = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
  for (int i = 0; i < 3; ++i) dir[i] = L > 0.0 ? dir[i] / L : 0.0;
}

// c must not be a or b: its first component is written while the inputs are still being read.
void cross(const double a[3], const double b[3], double c[3]) {
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The per-triangle determinant test for the line from P0 along dir.  On a
// miss, stage says how far the test went: 0 determinant, 1 u, 2 v.
bool mt_test(const float *P0, const double dir[3], const float *V0, const float *V1, const float *V2, Hit &h,
             int &stage) {
  for (int i = 0; i < 3; ++i) {
    h.e1[i] = static_cast<double>(V1[i]) - V0[i];
    h.e2[i] = static_cast<double>(V2[i]) - V0[i];
  }
  double p[3];
  cross(dir, h.e2, p);
  // With a unit dir, det is twice the triangle's area times the cosine between its normal and the
  // line. It nears 0 for a line parallel to the plane and for a triangle without area. Either sign
  // passes, so both sides of a triangle can be hit.
  const double det = dot(h.e1, p);
  stage = 0;
  if (det > -0.000001 && det < 0.000001) return false;
  const double inv = 1.0 / det;
  const double s[3] = {static_cast<double>(P0[0]) - V0[0], static_cast<double>(P0[1]) - V0[1],
                       static_cast<double>(P0[2]) - V0[2]};
  // Example: the triangle (0,0,0) (1,0,0) (0,1,0) with P0 = (0.25,0.5,2) and dir = (0,0,-1) gives
  // p = (1,0,0), det = 1 and u = 0.25; then q = (0,2,-0.5), v = 0.5 and t = 2.
  h.u = dot(s, p) * inv;
  stage = 1;
  if (h.u < 0.0 || h.u > 1.0) return false;
  double q[3];
  cross(s, h.e1, q);
  h.v = dot(dir, q) * inv;
  stage = 2;
  // The limits are inclusive, so a line through an edge shared by two triangles can hit both.
  if (h.v < 0.0 || h.u + h.v > 1.0) return false;
  // The sign of t is not tested: a triangle behind P0 is a hit with negative t, and callers that
  // care must sort it out themselves.
  h.t = dot(h.e2, q) * inv;
  return true;
}

// The determinant test of mt_test for a block of triangles at once, in
// structure-of-arrays form so that the compiler can run the lanes side by
// side; every lane does the very operations of mt_test in the same order,
// so the results are bit for bit those of the one-triangle test.
struct TriangleBlock {
  static constexpr int kSize = 16;
  double e1[3][kSize], e2[3][kSize], s[3][kSize];
  double u[kSize], v[kSize], t[kSize];
  bool det_ok[kSize], u_ok[kSize], hit[kSize];

  void load(const float *P0, const float *NodeList, const int *faces, int n) {
    // All lanes are filled whatever n is, so that test can run a fixed count without a special
    // case for the last block. With 20 faces the second block has n = 4, and lanes 4 to 15 repeat
    // face 16. n must be at least 1.
    for (int l = 0; l < kSize; ++l) {
      // Lanes past the end repeat the first triangle; they are never read.
      const int *f = faces + 3L * (l < n ? l : 0);
      const float *V0 = NodeList + 3L * f[0];
      const float *V1 = NodeList + 3L * f[1];
      const float *V2 = NodeList + 3L * f[2];
      for (int i = 0; i < 3; ++i) {
        e1[i][l] = static_cast<double>(V1[i]) - V0[i];
        e2[i][l] = static_cast<double>(V2[i]) - V0[i];
        s[i][l] = static_cast<double>(P0[i]) - V0[i];
      }
    }
  }

  void test(const double dir[3]) {
    for (int l = 0; l < kSize; ++l) {
      const double p0 = dir[1] * e2[2][l] - dir[2] * e2[1][l];
      const double p1 = dir[2] * e2[0][l] - dir[0] * e2[2][l];
      const double p2 = dir[0] * e2[1][l] - dir[1] * e2[0][l];
      const double det = e1[0][l] * p0 + e1[1][l] * p1 + e1[2][l] * p2;
      // The conditions here and below are negated forms of the early returns in mt_test, so a
      // value that compares false with everything (NaN) takes the same way in both.
      det_ok[l] = !(det > -0.000001 && det < 0.000001);
      // A lane that failed divides by 1 instead of a determinant that may be 0. Its u, v and t
      // mean nothing, and u_ok and hit stay false because they build on det_ok.
      const double inv = 1.0 / (det_ok[l] ? det : 1.0);
      u[l] = (s[0][l] * p0 + s[1][l] * p1 + s[2][l] * p2) * inv;
      const double q0 = s[1][l] * e1[2][l] - s[2][l] * e1[1][l];
      const double q1 = s[2][l] * e1[0][l] - s[0][l] * e1[2][l];
      const double q2 = s[0][l] * e1[1][l] - s[1][l] * e1[0][l];
      v[l] = (dir[0] * q0 + dir[1] * q1 + dir[2] * q2) * inv;
      t[l] = (e2[0][l] * q0 + e2[1][l] * q1 + e2[2][l] * q2) * inv;
      u_ok[l] = det_ok[l] && !(u[l] < 0.0 || u[l] > 1.0);
      hit[l] = u_ok[l] && !(v[l] < 0.0 || u[l] + v[l] > 1.0);
    }
  }
};

// Must run before any node lookup, since the tests index NodeList without a check of their own. It
// stops at the first bad index; entry 7 of the list, for example, is reported as triangle 2. A
// count of 0 passes without reading the list.
bool faces_in_range(const char *FuncName, const int *FaceSetList, int N_FaceSet, int N_Node) {
  for (long i = 0; i < 3L * N_FaceSet; ++i) {
    if (FaceSetList[i] < 0 || FaceSetList[i] >= N_Node) {
      std::fprintf(stderr, "--     Error %s (%s:%d):\n", FuncName, "ray_intersection.cpp", __LINE__);
      std::fprintf(stderr, "Node index %d of triangle %ld is outside 0..%d\n\n", FaceSetList[i], i / 3, N_Node - 1);
      return false;
    }
  }
  return true;
}

PLIV_MT_INTERSECT_TRIANGLE *new_record(const char *FuncName, int N_FaceSet) {
  auto *MTI = static_cast<PLIV_MT_INTERSECT_TRIANGLE *>(std::calloc(1, sizeof(PLIV_MT_INTERSECT_TRIANGLE)));
  if (MTI == nullptr) {
    std::fprintf(stderr, "Error %s: Failed to allocate for MTI\n", FuncName);
    return nullptr;
  }
  // At least one entry is allocated, because calloc may return null for a size of 0 and that would
  // look like a failure below.
  const size_t n = N_FaceSet > 0 ? static_cast<size_t>(N_FaceSet) : 1;
  MTI->isHit = static_cast<unsigned char *>(std::calloc(n, 1));
  MTI->t = static_cast<float *>(std::calloc(n, sizeof(float)));
  MTI->u = static_cast<float *>(std::calloc(n, sizeof(float)));
  MTI->v = static_cast<float *>(std::calloc(n, sizeof(float)));
  if (!MTI->isHit || !MTI->t || !MTI->u || !MTI->v) {
    std::fprintf(stderr, "--     Error %s (%s:%d):\n", FuncName, "ray_intersection.cpp", __LINE__);
    std::fprintf(stderr, "Failed to allocate for MTI->*\n\n");
    // Works on a half-built record too: the arrays that were not allocated are null from the
    // calloc above, and free ignores null.
    PLIV_Free_MT_intersect_triangle(MTI);
    return nullptr;
  }
  MTI->N_elem = N_FaceSet;
  return MTI;
}

}  // namespace

// Takes over MTIi: the record is released on bad input or when its size does not fit, so the
// caller must go on with the returned pointer and drop the old one. PosOnly does not filter isHit
// or N_hit; it only decides which hits compete for nearest and farthest: above 0 those with t >=
// 0, below 0 those with t < 0, at 0 all of them by absolute distance.
PLIV_MT_INTERSECT_TRIANGLE *PLIV_MT_intersect_triangle(const float *P0, const float *P1, const float *NodeList,
                                                       int N_Node, const int *FaceSetList, int N_FaceSet,
                                                       PLIV_MT_INTERSECT_TRIANGLE *MTIi, int PosOnly) {
  static const char FuncName[] = "PLIV_MT_intersect_triangle";
  if (P0 == nullptr || P1 == nullptr || N_FaceSet < 0 ||
      (N_FaceSet > 0 && (NodeList == nullptr || FaceSetList == nullptr))) {
    std::fprintf(stderr, "--     Error %s (%s:%d):\n", FuncName, "ray_intersection.cpp", __LINE__);
    std::fprintf(stderr, "NULL input or negative face count (%d)\n\n", N_FaceSet);
    PLIV_Free_MT_intersect_triangle(MTIi);
    return nullptr;
  }
  if (!faces_in_range(FuncName, FaceSetList, N_FaceSet, N_Node)) {
    PLIV_Free_MT_intersect_triangle(MTIi);
    return nullptr;
  }
  // Reuse is judged from the record's own size: a remembered face count would reuse a record made for fewer faces
  // and write isHit, t, u and v past its arrays.
  PLIV_MT_INTERSECT_TRIANGLE *MTI = MTIi;
  if (MTI != nullptr && (MTI->N_elem != N_FaceSet || !MTI->isHit || !MTI->t || !MTI->u || !MTI->v)) {
    MTI = PLIV_Free_MT_intersect_triangle(MTI);
  }
  if (MTI == nullptr) {
    MTI = new_record(FuncName, N_FaceSet);
    if (MTI == nullptr) return nullptr;
  }
  MTI->N_hit = 0;
  MTI->N_posHit = 0;
  // minFace is also 0 when no hit qualifies, so it does not by itself show that triangle 0 was
  // hit.
  MTI->minFace = 0;

  double dir[3];
  unit_direction(P0, P1, dir);
  // A hit must lie nearer than this starting tmin to become the nearest one.
  float tmin = 10000000.0f, tmax = 0.0f;
  TriangleBlock blk;
  for (int j0 = 0; j0 < N_FaceSet; j0 += TriangleBlock::kSize) {
    const int n = N_FaceSet - j0 < TriangleBlock::kSize ? N_FaceSet - j0 : TriangleBlock::kSize;
    blk.load(P0, NodeList, FaceSetList + 3L * j0, n);
    blk.test(dir);
    for (int l = 0; l < n; ++l) {
      const int j = j0 + l;
      // The stored u and v follow the scalar test: u once the determinant
      // passed, v once u passed too.
      if (!blk.det_ok[l]) {
        // A miss clears isHit but leaves t, u and v as they were, so in a reused record they may
        // come from an earlier call. Read them only where isHit is 1.
        MTI->isHit[j] = 0;
        continue;
      }
      MTI->u[j] = static_cast<float>(blk.u[l]);
      if (!blk.u_ok[l]) {
        MTI->isHit[j] = 0;
        continue;
      }
      MTI->v[j] = static_cast<float>(blk.v[l]);
      if (!blk.hit[l]) {
        MTI->isHit[j] = 0;
        continue;
      }
      MTI->t[j] = static_cast<float>(blk.t[l]);
      MTI->isHit[j] = 1;
      ++MTI->N_hit;
      const float t = MTI->t[j];
      float d;
      // Example: hits at t = -3, 2 and 5 give N_hit = 3 for every PosOnly. With 0 or 1 the nearest
      // is at 2, the farthest at 5 and N_posHit is 2; with -1 the hit at -3 is both nearest and
      // farthest, and N_posHit stays 0.
      if (t < 0.0f) {
        if (PosOnly > 0) continue;
        d = -t;
      } else {
        if (PosOnly < 0) continue;
        ++MTI->N_posHit;
        d = t;
      }
      // Strictly nearer, so of equal distances the first triangle in the list wins. The point and
      // its closest corner are worked out only when the nearest hit changes.
      if (d < tmin) {
        tmin = d;
        MTI->minFace = j;
        const int *f = FaceSetList + 3L * j;
        const float *V0 = NodeList + 3L * f[0];
        const float *V1 = NodeList + 3L * f[1];
        const float *V2 = NodeList + 3L * f[2];
        const float u = MTI->u[j], v = MTI->v[j];
        const double e1[3] = {blk.e1[0][l], blk.e1[1][l], blk.e1[2][l]};
        const double e2[3] = {blk.e2[0][l], blk.e2[1][l], blk.e2[2][l]};
        for (int i = 0; i < 3; ++i) MTI->P[i] = V0[i] + u * static_cast<float>(e1[i]) + v * static_cast<float>(e2[i]);
        const float *corner[3] = {V0, V1, V2};
        float best = 0.0f;
        int ibest = 0;
        for (int c = 0; c < 3; ++c) {
          const float dx = MTI->P[0] - corner[c][0], dy = MTI->P[1] - corner[c][1], dz = MTI->P[2] - corner[c][2];
          const float d2 = dx * dx + dy * dy + dz * dz;
          // Squared distances are enough to pick the corner, and the root is taken once
          // afterwards. Corner 0 seeds best; on a tie the lower corner stays.
          if (c == 0 || d2 < best) {
            best = d2;
            ibest = c;
          }
        }
        MTI->minNodeLocal = ibest;
        MTI->minNode = f[ibest];
        MTI->minNodeDist = std::sqrt(best);
      }
      // Not an alternative to the nearest test: a single hit can be both nearest and farthest.
      if (d > tmax) {
        tmax = d;
        MTI->maxFace = j;
      }
    }
  }
  MTI->N_elem = N_FaceSet;
  return MTI;
}

// Always returns null, so a caller can release a record and clear its pointer in one assignment.
PLIV_MT_INTERSECT_TRIANGLE *PLIV_Free_MT_intersect_triangle(PLIV_MT_INTERSECT_TRIANGLE *MTI) {
  if (MTI == nullptr) return nullptr;
  std::free(MTI->isHit);
  std::free(MTI->t);
  std::free(MTI->u);
  std::free(MTI->v);
  std::free(MTI);
  return nullptr;
}

// Returns 1 when a record was shown, even an empty one, and 0 for a null record or one without
// isHit. The text goes to Out, but the message about a missing isHit goes to standard error.
int PLIV_Show_MT_intersect_triangle(PLIV_MT_INTERSECT_TRIANGLE *MTI, FILE *Out, const char *title) {
  if (Out == nullptr) Out = stdout;
  if (title) std::fputs(title, Out);
  if (MTI == nullptr) {
    std::fprintf(Out, "NULL Surface Object Pointer\n");
    return 0;
  }
  std::fprintf(Out, "\n---------------------------------\n");
  if (MTI->N_elem == 0) {
    std::fprintf(Out, "Zero elements in structure\n");
    return 1;
  }
  if (MTI->isHit == nullptr) {
    std::fprintf(stderr, "Error PLIV_Show_MT_intersect_triangle: isHit is NULL\n\n");
    return 0;
  }
  // This first list takes the leading elements whether hit or not; the list near the end walks all
  // elements and prints only hits, up to five.
  const int m = MTI->N_elem < 5 ? MTI->N_elem : 5;
  std::fprintf(Out, "   Intersection results (showing max of %d out of %d elements):\n", m, MTI->N_elem);
  for (int i = 0; i < m; ++i)
    std::fprintf(Out, "      isHit: %d t %f u %f v %f\n", MTI->isHit[i], MTI->t[i], MTI->u[i], MTI->v[i]);
  std::fprintf(Out, "\n");
  if (MTI->N_hit > 0) {
    const int k = MTI->N_hit < 5 ? MTI->N_hit : 5;
    const int mn = MTI->minFace, mx = MTI->maxFace;
    std::fprintf(Out, "\n%d hits, (%d hits with positive distance).\n", MTI->N_hit, MTI->N_posHit);
    // The t shown keeps its sign, so a nearest hit behind the start point appears as a negative
    // distance.
    std::fprintf(Out, "Minimum Distance on triangle %d of t=%f u %f v %f\n", mn, MTI->t[mn], MTI->u[mn], MTI->v[mn]);
    std::fprintf(Out, "   Intersection point P on Minimum Distance FaceSet:\n      %f, %f, %f\n", MTI->P[0], MTI->P[1],
                 MTI->P[2]);
    std::fprintf(Out, "   Closest node is number %d in Minimum Distance Faceset (%d in NodeList) at %f distance.\n",
                 MTI->minNodeLocal, MTI->minNode, MTI->minNodeDist);
    std::fprintf(Out, "Maximum Distance on triangle %d of t=%f u %f v %f\n\n", mx, MTI->t[mx], MTI->u[mx], MTI->v[mx]);
    std::fprintf(Out, "   Intersection of ray with surface (showing at most %d out of %d elements):\n", k, MTI->N_elem);
    for (int i = 0, shown = 0; i < MTI->N_elem && shown < k; ++i) {
      if (!MTI->isHit[i]) continue;
      std::fprintf(Out, "   isHit: %d t %f u %f v %f\n", MTI->isHit[i], MTI->t[i], MTI->u[i], MTI->v[i]);
      ++shown;
    }
    std::fprintf(Out, "\n");
  } else {
    std::fprintf(Out, "No Intersection of ray with surface\n");
  }
  return 1;
}

// Tests the whole line, not the segment: the point may lie behind P0 or beyond P1. The outputs
// depend on each other: d is filled only when iP is given, and closest only when d is given as
// well. On a miss none of them is touched.
bool PLIV_MT_isIntersect_Triangle(const float *P0, const float *P1, const float *vert0, const float *vert1,
                                  const float *vert2, float *iP, float *d, int *closest) {
  double dir[3];
  unit_direction(P0, P1, dir);
  Hit h{};
  int stage = 0;
  if (!mt_test(P0, dir, vert0, vert1, vert2, h, stage)) return false;
  if (iP != nullptr) {
    for (int i = 0; i < 3; ++i) iP[i] = static_cast<float>(vert0[i] + h.u * h.e1[i] + h.v * h.e2[i]);
    if (d != nullptr) {
      const float *corner[3] = {vert0, vert1, vert2};
      float d2[3];
      int best = 0;
      for (int c = 0; c < 3; ++c) {
        const float dx = iP[0] - corner[c][0], dy = iP[1] - corner[c][1], dz = iP[2] - corner[c][2];
        d2[c] = dx * dx + dy * dy + dz * dz;
        // At c = 0 the entry is compared with itself, after it was set, so best starts at 0; ties
        // keep the lower corner.
        if (d2[c] < d2[best]) best = c;
      }
      for (int c = 0; c < 3; ++c) d[c] = std::sqrt(d2[c]);
      if (closest != nullptr) *closest = best;
    }
  }
  return true;
}

namespace {

// True when x lies between a and b (either order) or within tol of either.
template <typename T>
bool within(T x, T a, T b, T tol) {
  // For a line along one axis a equals b in the other two coordinates, the open interval is empty,
  // and the tolerance alone decides.
  if ((x > a && x < b) || (x < a && x > b)) return true;
  return std::fabs(x - a) < tol || std::fabs(x - b) < tol;
}

}  // namespace

// Returns true at the first box edge that meets the triangle. Only the edges are tested: a
// triangle lying wholly inside the box crosses none of them and gives false.
bool PLIV_isVoxelIntersect_Triangle(const float *center, const float *dxyz, const float *vert0, const float *vert1,
                                    const float *vert2) {
  // Box corners by sign of the half-lengths (x, y, z); each edge is a pair.
  static const int ends[12][2][3] = {
      {{+1, -1, +1}, {+1, -1, -1}}, {{+1, -1, +1}, {+1, +1, +1}}, {{+1, -1, +1}, {-1, -1, +1}},
      {{+1, -1, -1}, {-1, -1, -1}}, {{+1, -1, -1}, {+1, +1, -1}}, {{+1, +1, -1}, {-1, +1, -1}},
      {{+1, +1, -1}, {+1, +1, +1}}, {{+1, +1, +1}, {-1, +1, +1}}, {{-1, -1, +1}, {-1, +1, +1}},
      {{-1, -1, +1}, {-1, -1, -1}}, {{-1, -1, -1}, {-1, +1, -1}}, {{-1, +1, -1}, {-1, +1, +1}}};
  // dxyz holds full side lengths. With center (0,0,0) and sides of 2, the first edge runs from
  // (1,-1,1) to (1,-1,-1).
  const float h[3] = {dxyz[0] / 2.0f, dxyz[1] / 2.0f, dxyz[2] / 2.0f};
  for (const auto &edge : ends) {
    float a[3], b[3], p[3];
    for (int i = 0; i < 3; ++i) {
      a[i] = center[i] + edge[0][i] * h[i];
      b[i] = center[i] + edge[1][i] * h[i];
    }
    // This call accepts a hit anywhere on the line through a and b, so the coordinate check that
    // follows is what limits it to the edge itself.
    if (!PLIV_MT_isIntersect_Triangle(a, b, vert0, vert1, vert2, p, nullptr, nullptr)) continue;
    if (within(p[0], a[0], b[0], 0.00000001f) && within(p[1], a[1], b[1], 0.00000001f) &&
        within(p[2], a[2], b[2], 0.00000001f))
      return true;
  }
  return false;
}

// N_hits works both ways: a positive value on entry is the most hits to look for, and on return it
// holds the number found. ihits, when given, needs room for that limit, or for N_FaceSet entries
// without one. index_input says what P0 and P1 hold: 0 two points, 1 a node index in the first
// element of each, 2 a point and a direction. Returns 1 when the search ran, 0 on bad input.
int PLIV_MT_count_intersect_triangle(const float *P0, const float *P1, const float *NodeList, int N_Node,
                                     const int *FaceSetList, int N_FaceSet, int *N_hits, int *ihits,
                                     unsigned char OnlyWithinSegment, const unsigned char *mask, int index_input,
                                     float *min_dist, int *iface_min_dist, float *closest_point) {
  static const char FuncName[] = "PLIV_MT_count_intersect_triangle";
  if (NodeList == nullptr || FaceSetList == nullptr || N_hits == nullptr || P0 == nullptr || P1 == nullptr) {
    std::fprintf(stderr, "--     Error %s (%s:%d):\n", FuncName, "ray_intersection.cpp", __LINE__);
    std::fprintf(stderr, "NULL input\n\n");
    return 0;
  }
  if ((min_dist == nullptr) != (iface_min_dist == nullptr)) {
    std::fprintf(stderr, "--     Error %s (%s:%d):\n", FuncName, "ray_intersection.cpp", __LINE__);
    std::fprintf(stderr, "Both min_dist and iface_min_dist must be either NULL or not\n\n");
    return 0;
  }
  if (index_input < 0 || index_input > 2) {
    std::fprintf(stderr, "--     Error %s (%s:%d):\n", FuncName, "ray_intersection.cpp", __LINE__);
    std::fprintf(stderr, "Bad index_input (%d)\n\n", index_input);
    return 0;
  }
  if (!faces_in_range(FuncName, FaceSetList, N_FaceSet, N_Node)) return 0;
  int n0 = -1, n1 = -1;
  float A[3], B[3];
  switch (index_input) {
    case 1:
      n0 = static_cast<int>(P0[0]);
      n1 = static_cast<int>(P1[0]);
      if (n0 < 0 || n0 >= N_Node || n1 < 0 || n1 >= N_Node) {
        std::fprintf(stderr, "--     Error %s (%s:%d):\n", FuncName, "ray_intersection.cpp", __LINE__);
        std::fprintf(stderr, "Node %d or %d is outside 0..%d\n\n", n0, n1, N_Node - 1);
        return 0;
      }
      for (int i = 0; i < 3; ++i) {
        A[i] = NodeList[3L * n0 + i];
        B[i] = NodeList[3L * n1 + i];
      }
      break;
    case 2:
      for (int i = 0; i < 3; ++i) {
        A[i] = P0[i];
        B[i] = P0[i] + 1000.0f * P1[i];
      }
      // A direction has no end point, so the segment test is switched off and triangles on either
      // side of P0 count.
      OnlyWithinSegment = 0;
      break;
    default:
      for (int i = 0; i < 3; ++i) {
        A[i] = P0[i];
        B[i] = P1[i];
      }
      break;
  }

  if (min_dist) {
    *min_dist = 1000000.0f;
    *iface_min_dist = -1;
  }
  // Must be read before the count is cleared. A limit of 3 ends the search at the third hit in
  // list order, so the nearest distance then covers those three only.
  const int limit = *N_hits > 0 ? *N_hits : N_FaceSet;
  *N_hits = 0;
  if (N_FaceSet <= 0) return 1;
  double dir[3];
  unit_direction(A, B, dir);
  // The point is built only when something needs it. closest_point is written only when min_dist
  // is given too.
  const bool want_point = min_dist || OnlyWithinSegment || closest_point;
  for (int j = 0; j < N_FaceSet; ++j) {
    const int *f = FaceSetList + 3L * j;
    // One corner inside the mask is enough to keep a triangle.
    if (mask && !mask[f[0]] && !mask[f[1]] && !mask[f[2]]) continue;
    // The line starts and ends at these nodes, so the triangles around them would otherwise be hit
    // at their own corner.
    if (index_input == 1 && (f[0] == n0 || f[1] == n0 || f[2] == n0 || f[0] == n1 || f[1] == n1 || f[2] == n1))
      continue;
    Hit h{};
    int stage = 0;
    const float *V0 = NodeList + 3L * f[0];
    if (!mt_test(A, dir, V0, NodeList + 3L * f[1], NodeList + 3L * f[2], h, stage)) continue;
    double p[3] = {0.0, 0.0, 0.0};
    if (want_point)
      for (int i = 0; i < 3; ++i) p[i] = V0[i] + h.u * h.e1[i] + h.v * h.e2[i];
    if (OnlyWithinSegment) {
      bool in = true;
      // p already lies on the line, so checking each coordinate against the two ends is enough to
      // place it on the segment. From (0,0,0) to (0,0,10), a point at z = 4 passes and one at z =
      // 12 does not.
      for (int i = 0; i < 3 && in; ++i) in = within<double>(p[i], A[i], B[i], 0.00000001);
      if (!in) continue;
    }
    if (ihits) ihits[*N_hits] = j;
    if (min_dist) {
      // The distance from A has no sign, so without the segment test a hit behind A can be the
      // nearest.
      const double dx = p[0] - A[0], dy = p[1] - A[1], dz = p[2] - A[2];
      const float dd = static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
      // The first hit is taken whatever its distance, even beyond the starting value of *min_dist.
      // This relies on *N_hits being raised only afterwards.
      if (*N_hits == 0 || dd < *min_dist) {
        *min_dist = dd;
        *iface_min_dist = j;
        if (closest_point)
          for (int i = 0; i < 3; ++i) closest_point[i] = static_cast<float>(p[i]);
      }
    }
    ++*N_hits;
    if (*N_hits >= limit) break;
  }
  return 1;
}
