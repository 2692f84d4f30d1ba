// Small meshes for the curvature and convexity tests: an icosphere, a
// hexagonal patch on a quadric, and first-neighbour records built either
// from the mesh or by hand.
#pragma once

#include <cmath>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

#include "surface/mesh/edge_list.h"
#include "surface/mesh/first_neighbours.h"
#include "surface/mesh/triangle_normals.h"

namespace curvature_test {

// A mesh with its edge list, neighbour rings and face areas.
struct Mesh {
  std::vector<float> nodes, normals;
  std::vector<int> faces;
  PLIV_EDGE_LIST *EL = nullptr;
  PLIV_NODE_FIRST_NEIGHB *FN = nullptr;
  float *areas = nullptr;

  int n_node() const { return static_cast<int>(nodes.size() / 3); }
  int n_face() const { return static_cast<int>(faces.size() / 3); }
  bool build() {
    EL = PLIV_Make_Edge_List_eng(faces.data(), n_face(), n_node(), nodes.data(), 0, nullptr);
    if (EL == nullptr) return false;
    FN = PLIV_Build_FirstNeighb(EL, n_node(), nullptr, 0);
    areas = PLIV_TriSurf3v(nodes.data(), faces.data(), n_face());
    return FN != nullptr && areas != nullptr;
  }
  ~Mesh() {
    PLIV_Free_FirstNeighb(FN);
    PLIV_free_Edge_List(EL);
    std::free(areas);
  }
};

// Icosahedron subdivided `depth` times (each triangle into four), on a
// sphere of radius R, outward normals.
inline void icosphere(Mesh &m, int depth, float R) {
  const double t = (1.0 + std::sqrt(5.0)) / 2.0;
  std::vector<double> v = {-1, t, 0, 1, t, 0, -1, -t, 0, 1, -t, 0, 0, -1, t, 0, 1, t,
                           0, -1, -t, 0, 1, -t, t, 0, -1, t, 0, 1, -t, 0, -1, -t, 0, 1};
  std::vector<int> f = {0, 11, 5, 0, 5,  1,  0, 1, 7, 0, 7,  10, 0, 10, 11, 1, 5, 9, 5, 11,
                        4, 11, 10, 2, 10, 7, 6, 7, 1, 8, 3,  9,  4, 3,  4,  2, 3, 2, 6, 3,
                        6, 8,  3,  8, 9,  4, 9, 5, 2, 4, 11, 6,  2, 10, 8,  6, 7, 9, 8, 1};
  auto unit = [&](int k) {
    const double n = std::sqrt(v[3 * k] * v[3 * k] + v[3 * k + 1] * v[3 * k + 1] + v[3 * k + 2] * v[3 * k + 2]);
    for (int c = 0; c < 3; ++c) v[3 * k + c] /= n;
  };
  for (int k = 0; k < 12; ++k) unit(k);
  for (int d = 0; d < depth; ++d) {
    std::map<std::pair<int, int>, int> mid;
    auto middle = [&](int a, int b) {
      const auto key = std::make_pair(std::min(a, b), std::max(a, b));
      auto it = mid.find(key);
      if (it != mid.end()) return it->second;
      const int k = static_cast<int>(v.size() / 3);
      for (int c = 0; c < 3; ++c) v.push_back((v[3 * a + c] + v[3 * b + c]) / 2);
      unit(k);
      mid[key] = k;
      return k;
    };
    std::vector<int> g;
    for (size_t i = 0; i < f.size(); i += 3) {
      const int a = f[i], b = f[i + 1], c = f[i + 2];
      const int ab = middle(a, b), bc = middle(b, c), ca = middle(c, a);
      g.insert(g.end(), {a, ab, ca, b, bc, ab, c, ca, bc, ab, bc, ca});
    }
    f = g;
  }
  m.faces = f;
  m.nodes.clear();
  m.normals.clear();
  for (double x : v) {
    m.nodes.push_back(static_cast<float>(R * x));
    m.normals.push_back(static_cast<float>(x));
  }
}

// Node 0 at the origin with normal +z and a ring of neighbours round it at
// angles theta[k] (increasing, in radians, gaps under pi) and distances
// rho[k], lifted onto z = (k1 u^2 + k2 w^2) / 2 where (u, w) are (x, y)
// turned by alpha, then the whole patch turned by the rotation Rm (row
// major).  The principal curvatures at node 0 are k1 (along (cos alpha,
// sin alpha, 0)) and k2, with the normal-side sign convention.
inline void quadric_ring(Mesh &m, float k1, float k2, float alpha, const std::vector<double> &theta,
                         const std::vector<double> &rho, const double Rm[9]) {
  const int n = static_cast<int>(theta.size());
  std::vector<double> p = {0, 0, 0};
  for (int k = 0; k < n; ++k) {
    const double x = rho[k] * std::cos(theta[k]), y = rho[k] * std::sin(theta[k]);
    const double u = x * std::cos(alpha) + y * std::sin(alpha), w = -x * std::sin(alpha) + y * std::cos(alpha);
    p.insert(p.end(), {x, y, (k1 * u * u + k2 * w * w) / 2.0});
  }
  m.faces.clear();
  for (int k = 0; k < n; ++k) m.faces.insert(m.faces.end(), {0, 1 + k, 1 + (k + 1) % n});
  m.nodes.clear();
  m.normals.clear();
  for (size_t i = 0; i < p.size(); i += 3)
    for (int r = 0; r < 3; ++r) {
      m.nodes.push_back(static_cast<float>(Rm[3 * r] * p[i] + Rm[3 * r + 1] * p[i + 1] + Rm[3 * r + 2] * p[i + 2]));
      // Node 0's normal is exact; the ring's normals only need to be sane.
      m.normals.push_back(static_cast<float>(Rm[3 * r + 2]));
    }
}

// The same with a regular hexagon of radius rho.
inline void quadric_patch(Mesh &m, float k1, float k2, float alpha, float rho, const double Rm[9]) {
  std::vector<double> theta, r(6, rho);
  for (int k = 0; k < 6; ++k) theta.push_back(k * M_PI / 3.0 + 0.1);
  quadric_ring(m, k1, k2, alpha, theta, r, Rm);
}

// A first-neighbour record written by hand (rows need not come from a mesh).
struct HandRings {
  std::vector<std::vector<int>> rows;
  std::vector<int *> ptrs;
  std::vector<int> counts, ids;
  PLIV_NODE_FIRST_NEIGHB FN{};

  explicit HandRings(std::vector<std::vector<int>> r) : rows(std::move(r)) {
    int mx = 0;
    for (auto &row : rows) mx = std::max(mx, static_cast<int>(row.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
      counts.push_back(static_cast<int>(rows[i].size()));
      ids.push_back(static_cast<int>(i));
      rows[i].resize(std::max(mx, 1), 0);
    }
    for (auto &row : rows) ptrs.push_back(row.data());
    FN.N_Node = static_cast<int>(rows.size());
    FN.NodeId = ids.data();
    FN.FirstNeighb = ptrs.data();
    FN.N_Neighb = counts.data();
    FN.N_Neighb_max = mx;
  }
};

}  // namespace curvature_test
