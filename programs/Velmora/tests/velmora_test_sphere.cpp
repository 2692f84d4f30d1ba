/*
 * Builds the icosphere mesh in vectors, copies it into malloc'd arrays for PLIV_NewSO, and hands
 * out the surface object once its neighbour lists exist.
 */
#include "programs/Velmora/tests/velmora_test_sphere.h"

#include <algorithm>
#include <cstdlib>

#include "surface/mesh/first_neighbours.h"
#include "surface/tests/curvature_test_mesh.h"

PLIV_SurfaceObject *velmora_test_icosphere(int depth, float radius) {
  curvature_test::Mesh m;
  curvature_test::icosphere(m, depth, radius);
  auto *nodes = static_cast<float *>(malloc(sizeof(float) * m.nodes.size()));
  auto *faces = static_cast<int *>(malloc(sizeof(int) * m.faces.size()));
  std::copy(m.nodes.begin(), m.nodes.end(), nodes);
  std::copy(m.faces.begin(), m.faces.end(), faces);
  PLIV_SurfaceObject *SO = PLIV_NewSO(&nodes, m.n_node(), &faces, m.n_face(), nullptr);
  // FN is built only when PLIV_NewSO left it null; an object still without it is freed, so callers
  // check one pointer.
  if (SO != nullptr && SO->FN == nullptr) SO->FN = PLIV_Build_FirstNeighb(SO->EL, SO->N_Node, nullptr, 0);
  if (SO != nullptr && SO->FN == nullptr) {
    PLIV_Free_Surface_Object(SO);
    return nullptr;
  }
  return SO;
}
