/*
 * Finds the triangle that a line crosses near some given nodes, and computes the weights of a
 * point from areas within a triangle. PLIV_inNodeNeighb walks the edges from each start node to
 * its neighbours, tests the triangles on those edges and stops at the first crossing.
 * PLIV_detWeight is independent of that search: it compares three corner areas, found with Heron's
 * formula, with the area of the whole triangle.
 */
#include "surface/mapping/node_triangle_search.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "surface/mesh/incidence.h"
#include "surface/mesh/ray_intersection.h"
#include "surface/objects/surface_object.h"

bool PLIV_inNodeNeighb(const PLIV_SurfaceObject *SO, const float *nodeList, int nodeTri[3], const float *P0,
                       float P1[3]) {
  static const char FuncName[] = {"PLIV_inNodeNeighb"};
  if (!SO || !nodeTri || !P0 || !P1) return false;
  if (!SO->FN || !SO->EL) {
    fprintf(stderr, "Error %s: surface %s has no neighbour or edge lists.\n", FuncName,
            SO->Label ? SO->Label : "<noname>");
    return false;
  }
  // The tests below step three floats per node, so any list used here must be packed that way.
  if (!nodeList) {
    fprintf(stderr, "Warning %s: Assigning surf->NodeList to nodeList.\n", FuncName);
    nodeList = SO->NodeList;
  }
  // A triangle turns up through two edges of the same node and again through neighbouring start
  // nodes; this list keeps it from being tested twice.
  std::vector<int> tested;
  const PLIV_NODE_FIRST_NEIGHB *FN = SO->FN;
  for (int k = 0; k < 3; ++k) {
    const int node = nodeTri[k];
    if (node < 0) break;
    // An index beyond the neighbour lists or the surface is passed over, while a negative one
    // above ends the search.
    if (node >= FN->N_Node || node >= SO->N_Node) continue;
    for (int j = 0; j < FN->N_Neighb[node]; ++j) {
      int incident[PLIV_MAX_EDGE_HOSTS];
      int n_incident = 0;
      if (!PLIV_Get_Incident(node, FN->FirstNeighb[node][j], SO->EL, incident, &n_incident, PLIV_MAX_EDGE_HOSTS, 0,
                             true)) {
        fprintf(stderr, "Error %s: Failed in PLIV_Get_Incident.\n", FuncName);
        return false;
      }
      for (int t = 0; t < n_incident; ++t) {
        const int tri = incident[t];
        bool seen = false;
        for (int s : tested) seen = seen || s == tri;
        if (seen) continue;
        tested.push_back(tri);
        const int *f = SO->FaceSetList + 3 * tri;
        float hit[3];
        // The line has no ends, so on a closed sphere it also meets the far side; testing only
        // triangles around the start nodes keeps the search local.
        if (PLIV_MT_isIntersect_Triangle(P0, P1, nodeList + 3 * f[0], nodeList + 3 * f[1], nodeList + 3 * f[2], hit,
                                         nullptr, nullptr)) {
          // The outputs are written only on a hit, so after a miss the caller can start another
          // search from the same P1.
          for (int a = 0; a < 3; ++a) {
            nodeTri[a] = f[a];
            P1[a] = hit[a];
          }
          return true;
        }
      }
    }
  }
  return false;
}

namespace {

// Heron's area of the triangle a, b, c: the sides in double precision held
// as floats, the rest in single precision.
float detw_area(const float *a, const float *b, const float *c) {
  auto side = [](const float *u, const float *v) {
    const double dx = static_cast<double>(u[0]) - v[0], dy = static_cast<double>(u[1]) - v[1],
                 dz = static_cast<double>(u[2]) - v[2];
    return static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
  };
  const float l1 = side(a, b), l2 = side(b, c), l3 = side(c, a);
  // Half the perimeter, as Heron's formula needs: sides 3, 4 and 5 give s = 6 and an area of
  // sqrt(6 * 3 * 2 * 1) = 6.
  const float s = (l1 + l2 + l3) / 2.0f;
  return std::sqrt(s * (s - l1) * (s - l2) * (s - l3));
}

}  // namespace

float *PLIV_detWeight(const float *n0, const float *n1, const float *n2, const float *p) {
  auto *w = static_cast<float *>(malloc(3 * sizeof(float)));
  if (!w) return nullptr;
  float pA[3], pB[3], pC[3], pD[3], pE[3], pF[3];
  for (int k = 0; k < 3; ++k) {
    const float a = n0[k], b = n1[k], c = n2[k], q = p[k];
    // The second form on each of these lines applies when the two coordinates in the first divisor
    // are equal. Its own divisor is then twice their difference from the third coordinate, so it
    // is zero only when all three agree.
    pA[k] = (a != c) ? ((b - a) * q - (b - c) * a) / (c - a) : ((a - b) * q - (b - c) * b) / (a + c - b - b);
    pB[k] = (b != a) ? ((a - c) * q - (b - c) * c) / (a - b) : ((c - a) * q - (b - c) * a) / (c + c - b - a);
    pC[k] = (c != b) ? ((b - a) * q - (c - a) * a) / (b - c) : ((a - b) * q - (c - a) * b) / (a + a - c - b);
    pD[k] = (b != a) ? ((c - b) * q - (c - a) * b) / (a - b) : ((b - c) * q - (c - a) * c) / (b + a - c - c);
    pE[k] = (c != b) ? ((a - c) * q - (a - b) * c) / (b - c) : ((c - a) * q - (a - b) * a) / (c + b - a - a);
    pF[k] = (a != c) ? ((c - b) * q - (a - b) * b) / (c - a) : ((b - c) * q - (a - b) * c) / (b + b - a - c);
  }
  const float T = detw_area(n0, n1, n2);
  const float T0 = detw_area(n0, pA, pB), T1 = detw_area(n1, pC, pD), T2 = detw_area(n2, pF, pE);
  // The smaller a node's corner triangle, the larger its weight: T = 4 and T0 = 1 give w0 = 0.75.
  const float w0 = (T - T0) / T, w1 = (T - T1) / T, w2 = (T - T2) / T;
  // Dividing by the sum makes the weights add up to 1: 0.75, 0.75 and 0.5 become 0.375, 0.375 and
  // 0.25.
  const float S = w1 + w0 + w2;
  w[0] = w0 / S;
  w[1] = w1 / S;
  w[2] = w2 / S;
  return w;
}
