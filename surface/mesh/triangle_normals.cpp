/*
 * Computes face normals and areas from cross products of corner coordinates. Triangles are
 * measured directly from two edges, and the list version checks its indices first and then calls
 * the single-triangle routine for each face. Polygons are instead projected along the largest
 * component of a supplied normal and scaled back, with the vector area as fallback when that
 * normal is zero. The list routines return heap arrays that pass to the caller.
 */
#include "surface/mesh/triangle_normals.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "surface/log/arrays_2d.h"

int PLIV_TriNorm(const float *P1, const float *P2, const float *P3, float *norm) {
  const float a[3] = {P1[0] - P2[0], P1[1] - P2[1], P1[2] - P2[2]};
  const float b[3] = {P2[0] - P3[0], P2[1] - P3[1], P2[2] - P3[2]};
  // Both edges are taken backwards, and the two sign changes cancel in the product. For (0,0,0),
  // (1,0,0), (0,1,0): a = (-1,0,0) and b = (1,-1,0), giving c = (0,0,1), as the right-hand rule
  // wants.
  const float c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  const float L = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
  // Dividing by a zero length would give NaN components. The placeholder is not of unit length, so
  // callers need the return value to tell it from a real normal.
  if (L == 0.0f) {
    norm[0] = norm[1] = norm[2] = 1.0f;
    return 0;
  }
  for (int i = 0; i < 3; ++i) norm[i] = c[i] / L;
  return 1;
}

float PLIV_TriSurf3(const float *P0, const float *P1, const float *P2) {
  const float e1[3] = {P1[0] - P0[0], P1[1] - P0[1], P1[2] - P0[2]};
  const float e2[3] = {P2[0] - P0[0], P2[1] - P0[1], P2[2] - P0[2]};
  const float c[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
  return 0.5f * std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
}

float *PLIV_TriSurf3v(const float *NodeList, const int *FaceSets, int N_FaceSet) {
  static const char FuncName[] = "PLIV_TriSurf3v";
  if (NodeList == nullptr || FaceSets == nullptr || N_FaceSet < 1) {
    std::fprintf(stderr, "Error %s: NULL input or no triangles (%d).\n", FuncName, N_FaceSet);
    return nullptr;
  }
  // All indices are checked before the allocation, so a refusal has nothing to free. The long
  // arithmetic keeps 3 * N_FaceSet from overflowing int where long is wider.
  for (long i = 0; i < 3L * N_FaceSet; ++i) {
    if (FaceSets[i] < 0) {
      std::fprintf(stderr, "Error %s: negative node index %d in triangle %ld.\n", FuncName, FaceSets[i], i / 3);
      return nullptr;
    }
  }
  auto *A = static_cast<float *>(std::calloc(static_cast<size_t>(N_FaceSet), sizeof(float)));
  if (A == nullptr) {
    std::fprintf(stderr, "Error %s; Failed to allocate for A \n", FuncName);
    return nullptr;
  }
  for (int i = 0; i < N_FaceSet; ++i) {
    const int *f = FaceSets + 3L * i;
    A[i] = PLIV_TriSurf3(NodeList + 3L * f[0], NodeList + 3L * f[1], NodeList + 3L * f[2]);
  }
  return A;
}

namespace {

// Half the length of the vector area of a closed polygon of d corners.
float vector_area(float **V, int d) {
  float s[3] = {0.0f, 0.0f, 0.0f};
  for (int j = 0; j < d; ++j) {
    const float *p = V[j];
    const float *q = V[j + 1];
    s[0] += p[1] * q[2] - p[2] * q[1];
    s[1] += p[2] * q[0] - p[0] * q[2];
    s[2] += p[0] * q[1] - p[1] * q[0];
  }
  return 0.5f * std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
}

}  // namespace

float *PLIV_PolySurf3(const float *NodeList, int N_Node, const int *FaceSets, int N_FaceSet, int PolyDim,
                      const float *FaceNormList, unsigned char SignedArea) {
  static const char FuncName[] = "PLIV_PolySurf3";
  if (NodeList == nullptr || FaceSets == nullptr || FaceNormList == nullptr || N_Node < 1 || N_FaceSet < 1 ||
      PolyDim < 3) {
    std::fprintf(stderr, "Error %s: NULL input or bad counts (N_Node %d, N_FaceSet %d, FaceSetDim %d).\n", FuncName,
                 N_Node, N_FaceSet, PolyDim);
    return nullptr;
  }
  // The node count bounds every corner index, so a bad face list is refused instead of read past the nodes.
  for (long i = 0; i < static_cast<long>(PolyDim) * N_FaceSet; ++i) {
    if (FaceSets[i] < 0 || FaceSets[i] >= N_Node) {
      std::fprintf(stderr, "Error %s: node index %d of face %ld is outside 0..%d.\n", FuncName, FaceSets[i],
                   i / PolyDim, N_Node - 1);
      return nullptr;
    }
  }
  auto *A = static_cast<float *>(std::calloc(static_cast<size_t>(N_FaceSet), sizeof(float)));
  auto **V = static_cast<float **>(PLIV_allocate2D(PolyDim + 2, 3, 4));
  if (A == nullptr || V == nullptr) {
    std::fprintf(stderr, "Error %s; Failed to allocate for A or V\n", FuncName);
    std::free(A);
    PLIV_free2D(V, PolyDim + 2);
    return nullptr;
  }
  for (int i = 0; i < N_FaceSet; ++i) {
    const float *N = FaceNormList + 3L * i;
    const float ax = std::fabs(N[0]), ay = std::fabs(N[1]), az = std::fabs(N[2]);
    int coord;
    // Picks the largest normal component as the axis to drop, which keeps the divisor below as far
    // from zero as possible. Ties go to the later axis: (1, 1, 0) drops y.
    if (ax > ay) {
      coord = (ax > az) ? 1 : 3;
    } else {
      coord = (ay > az) ? 2 : 3;
    }
    for (int j = 0; j < PolyDim; ++j) {
      const float *p = NodeList + 3L * FaceSets[static_cast<long>(PolyDim) * i + j];
      V[j][0] = p[0];
      V[j][1] = p[1];
      V[j][2] = p[2];
    }
    // The sum below reads rows j + 1 and j + 2, so the first two corners are repeated after the
    // last one to avoid wrapping the index.
    for (int k = 0; k < 3; ++k) {
      V[PolyDim][k] = V[0][k];
      V[PolyDim + 1][k] = V[1][k];
    }
    // This is the largest of the three magnitudes, so it is zero only when the whole normal is
    // zero.
    const float a_dropped = coord == 1 ? ax : (coord == 2 ? ay : az);
    if (a_dropped == 0.0f) {
      // No usable normal: projecting would divide 0 by 0, a NaN area that
      // spreads into every area sum of the surface; the vector area stands.
      A[i] = vector_area(V, PolyDim);
      continue;
    }
    float S = 0.0f;
    for (int j = 0; j < PolyDim; ++j) {
      switch (coord) {
        case 1: S += V[j + 1][1] * (V[j + 2][2] - V[j][2]); break;
        case 2: S += V[j + 1][0] * (V[j + 2][2] - V[j][2]); break;
        default: S += V[j + 1][0] * (V[j + 2][1] - V[j][1]); break;
      }
    }
    const float an = std::sqrt(ax * ax + ay * ay + az * az);
    // S is twice the projected area, and the projection shrinks the face by a_dropped / an. A unit
    // square with normal (0, 0.6, 0.8) projects to 0.8, so S is 1.6 in size and 1 / (2 * 0.8) *
    // 1.6 restores 1. The normal need not have unit length, because `an` divides it out.
    float area = an / (2.0f * a_dropped) * S;
    if (!SignedArea && area < 0.0f) area = -area;
    A[i] = area;
  }
  PLIV_free2D(V, PolyDim + 2);
  return A;
}
