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
  if (!nodeList) {
    fprintf(stderr, "Warning %s: Assigning surf->NodeList to nodeList.\n", FuncName);
    nodeList = SO->NodeList;
  }
  std::vector<int> tested;
  const PLIV_NODE_FIRST_NEIGHB *FN = SO->FN;
  for (int k = 0; k < 3; ++k) {
    const int node = nodeTri[k];
    if (node < 0) break;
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
        if (PLIV_MT_isIntersect_Triangle(P0, P1, nodeList + 3 * f[0], nodeList + 3 * f[1], nodeList + 3 * f[2], hit,
                                         nullptr, nullptr)) {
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

float detw_area(const float *a, const float *b, const float *c) {
  const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const float v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  const double x = u[1] * v[2] - u[2] * v[1], y = u[2] * v[0] - u[0] * v[2], z = u[0] * v[1] - u[1] * v[0];
  return static_cast<float>(0.5 * std::sqrt(x * x + y * y + z * z));
}

}  // namespace

float *PLIV_detWeight(const float *n0, const float *n1, const float *n2, const float *p) {
  auto *w = static_cast<float *>(malloc(3 * sizeof(float)));
  if (!w) return nullptr;
  // Project p into the triangle's plane so that the three areas add up.
  const double e1[3] = {n1[0] - n0[0], n1[1] - n0[1], n1[2] - n0[2]};
  const double e2[3] = {n2[0] - n0[0], n2[1] - n0[1], n2[2] - n0[2]};
  double nrm[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
  const double nn = nrm[0] * nrm[0] + nrm[1] * nrm[1] + nrm[2] * nrm[2];
  if (nn <= 0.0) {
    w[0] = w[1] = w[2] = 1.0f / 3.0f;
    return w;
  }
  const double off = ((p[0] - n0[0]) * nrm[0] + (p[1] - n0[1]) * nrm[1] + (p[2] - n0[2]) * nrm[2]) / nn;
  float q[3];
  for (int a = 0; a < 3; ++a) q[a] = static_cast<float>(p[a] - off * nrm[a]);
  const float a0 = detw_area(q, n1, n2), a1 = detw_area(q, n0, n2), a2 = detw_area(q, n0, n1);
  const float T = a0 + a1 + a2;
  if (T <= 0.0f) {
    w[0] = w[1] = w[2] = 1.0f / 3.0f;
  } else {
    w[0] = a0 / T;
    w[1] = a1 / T;
    w[2] = a2 / T;
  }
  return w;
}
