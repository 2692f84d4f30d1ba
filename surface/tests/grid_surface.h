// Flat grid surfaces for the neighbourhood and cluster tests: nx by ny nodes
// at unit spacing in the z = 0 plane (node i + nx*j at (i, j, 0)), each cell
// split into two triangles along its (i, j)-(i+1, j+1) diagonal, optionally
// followed by extra nodes that no triangle uses.  The surface carries its
// edge list and first-neighbour lists.
#pragma once

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "surface/mesh/first_neighbours.h"
#include "surface/objects/surface_object.h"

namespace grid_test {

struct Grid {
  int nx = 0, ny = 0;
  PLIV_SurfaceObject *SO = nullptr;
  std::vector<int> faces;  // a copy of the triangles

  Grid(int nx_, int ny_, int isolated = 0) : nx(nx_), ny(ny_) {
    const int n = nx * ny + isolated;
    auto *nodes = static_cast<float *>(std::calloc(3 * static_cast<size_t>(n), sizeof(float)));
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) {
        nodes[3 * (i + nx * j)] = static_cast<float>(i);
        nodes[3 * (i + nx * j) + 1] = static_cast<float>(j);
      }
    for (int k = 0; k < isolated; ++k) nodes[3 * (nx * ny + k)] = -5.0f - k;  // off to the side
    for (int j = 0; j + 1 < ny; ++j)
      for (int i = 0; i + 1 < nx; ++i) {
        const int a = i + nx * j, b = a + 1, c = a + nx, d = c + 1;
        faces.insert(faces.end(), {a, b, d, a, d, c});
      }
    auto *fl = static_cast<int *>(std::malloc(sizeof(int) * faces.size()));
    for (size_t k = 0; k < faces.size(); ++k) fl[k] = faces[k];
    SO = PLIV_NewSO(&nodes, n, &fl, static_cast<int>(faces.size() / 3), nullptr);
    if (SO != nullptr && SO->EL != nullptr && SO->FN == nullptr) SO->FN = PLIV_Build_FirstNeighb(SO->EL, SO->N_Node, nullptr, 0);
  }
  ~Grid() { PLIV_Free_Surface_Object(SO); }
  Grid(const Grid &) = delete;
  Grid &operator=(const Grid &) = delete;

  int node(int i, int j) const { return i + nx * j; }
  bool ok() const { return SO != nullptr && SO->FN != nullptr; }

  // The edges as "a b length" lines, for the python oracles.
  std::string edges_text() const {
    std::ostringstream out;
    out.precision(9);
    const PLIV_EDGE_LIST *EL = SO->EL;
    for (int e = 0; e < EL->N_EL; ++e)
      if (EL->ELps[e][2] > 0) out << EL->EL[e][0] << ' ' << EL->EL[e][1] << ' ' << EL->Le[e] << '\n';
    return out.str();
  }
};

}  // namespace grid_test
