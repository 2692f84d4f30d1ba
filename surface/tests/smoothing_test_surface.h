// Surfaces for the smoothing, area and FWHM tests: a flat grid and an
// icosphere as full surface objects with edge list, member face sets and
// first-neighbour lists, and writers of node lists for numpy oracles.
#pragma once

#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "surface/tests/curvature_test_mesh.h"
#include "surface/mesh/first_neighbours.h"
#include "surface/objects/surface_object.h"

namespace smoothing_test {

struct SurfaceDeleter {
  void operator()(PLIV_SurfaceObject *SO) const { PLIV_Free_Surface_Object(SO); }
};
using Surface = std::unique_ptr<PLIV_SurfaceObject, SurfaceDeleter>;

// A surface object from node and face vectors, with first neighbours.
inline Surface make_surface(const std::vector<float> &nodes, const std::vector<int> &faces) {
  float *nl = static_cast<float *>(std::malloc(sizeof(float) * nodes.size()));
  int *fl = static_cast<int *>(std::malloc(sizeof(int) * faces.size()));
  std::memcpy(nl, nodes.data(), sizeof(float) * nodes.size());
  std::memcpy(fl, faces.data(), sizeof(int) * faces.size());
  PLIV_NewSOOpt *opt = PLIV_NewNewSOOpt();
  opt->ComputeNormals = 0;
  PLIV_SurfaceObject *SO =
      PLIV_NewSO(&nl, static_cast<int>(nodes.size() / 3), &fl, static_cast<int>(faces.size() / 3), opt);
  PLIV_FreeNewSOOpt(opt);
  if (SO != nullptr && SO->EL != nullptr && SO->FN == nullptr) SO->FN = PLIV_Build_FirstNeighb(SO->EL, SO->N_Node, nullptr, 0);
  return Surface(SO);
}

// An n x n grid of unit spacing in the z = 0 plane, node (i, j) at index
// i * n + j, each square cut along its (i, j)-(i+1, j+1) diagonal.
inline Surface flat_grid(int n) {
  std::vector<float> nodes;
  std::vector<int> faces;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) nodes.insert(nodes.end(), {static_cast<float>(j), static_cast<float>(i), 0.0f});
  for (int i = 0; i + 1 < n; ++i)
    for (int j = 0; j + 1 < n; ++j) {
      const int a = i * n + j, b = a + 1, c = a + n, d = c + 1;
      faces.insert(faces.end(), {a, b, d, a, d, c});
    }
  return make_surface(nodes, faces);
}

// An icosphere of radius R subdivided depth times.
inline Surface icosphere(int depth, float R) {
  curvature_test::Mesh m;
  curvature_test::icosphere(m, depth, R);
  return make_surface(m.nodes, m.faces);
}

// Numbers as text, space separated, for a numpy oracle.
template <typename T>
std::string as_text(const T *v, size_t n) {
  std::ostringstream os;
  os.precision(9);
  for (size_t i = 0; i < n; ++i) os << v[i] << ' ';
  return os.str();
}

}  // namespace smoothing_test
