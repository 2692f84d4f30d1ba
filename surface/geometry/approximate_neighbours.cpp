#include "surface/geometry/approximate_neighbours.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "surface/datasets/text_dataset_files.h"
#include "surface/geometry/sphere_centre_distortion.h"
#include "surface/log/plain_report.h"

namespace {

// What the searches keep: the distortion of the surfaces they were set up
// for (those surfaces and their node count form the key), the nodes found
// by the last search, and its count (-2 not set up, -1 no search yet).
struct NeighbourState {
  float *distortion = nullptr;
  std::vector<int> found;
  int last = -2;
  const PLIV_SurfaceObject *so = nullptr;
  const PLIV_SurfaceObject *sof = nullptr;
  int n_node = 0;
};
NeighbourState g_state;

void release_state() {
  free(g_state.distortion);
  g_state.distortion = nullptr;
  g_state.found.clear();
  g_state.found.shrink_to_fit();
  g_state.last = -2;
  g_state.so = g_state.sof = nullptr;
  g_state.n_node = 0;
}

}  // namespace

int PLIV_ApproxNeighbors(PLIV_SurfaceObject *SO, PLIV_SurfaceObject *SOf, int cnode, float dist, unsigned char *nmask) {
  static const char FuncName[] = {"PLIV_ApproxNeighbors"};
  if (cnode == -1) {
    release_state();
    return 0;
  }
  if (!SO) {
    PLR_Err("NULL SO");
    return -1;
  }
  if (!SOf) {
    if (SO->isSphere == 0) {
      PLR_Err("Have no flat surface to work with");
      return -1;
    }
    SOf = SO;
  }
  if (!SOf->NodeList || cnode < 0 || cnode >= SOf->N_Node) {
    PLR_Err("Node %d is not a node of the search surface of %d nodes", cnode, SOf->N_Node);
    return -1;
  }
  // Other surfaces than those of the set-up: the kept distortion is theirs
  // no more, so it is released and set up again rather than reused for
  // surfaces it does not describe.
  if (g_state.last != -2 && (g_state.so != SO || g_state.sof != SOf || g_state.n_node != SOf->N_Node)) release_state();
  if (g_state.last == -2 && (g_state.distortion || !g_state.found.empty())) {
    PLR_Err("This is not appreciated.");
    return -1;
  }
  if (g_state.last == -2) {
    g_state.distortion = PLIV_SegmentDistortion(SO, SOf);
    g_state.so = SO;
    g_state.sof = SOf;
    g_state.n_node = SOf->N_Node;
    g_state.found.assign(static_cast<size_t>(SO->N_Node > SOf->N_Node ? SO->N_Node : SOf->N_Node), 0);
    g_state.last = -1;
  }
  if (!g_state.distortion) {
    PLR_Err("Should not happen here (%p %p) (have you initialized?)\n", static_cast<void *>(g_state.distortion),
            static_cast<void *>(g_state.found.data()));
    return -1;
  }
  if (!nmask) {
    PLR_Err("NULL nmask");
    return -1;
  }
  for (int i = 0; i < g_state.last; ++i) nmask[g_state.found[static_cast<size_t>(i)]] = 0;
  const float R = SOf->SphereRadius;
  const float a = dist * g_state.distortion[cnode] / R;
  const float L = static_cast<float>(R * 2.0 * std::sin(a / 2.0));
  const float *c = SOf->NodeList + 3 * static_cast<size_t>(cnode);
  int n_found = 0;
  for (int n = 0; n < SOf->N_Node; ++n) {
    const float *p = SOf->NodeList + 3 * static_cast<size_t>(n);
    const float dx = p[0] - c[0], dy = p[1] - c[1], dz = p[2] - c[2];
    if (std::fabs(dx) <= L && std::fabs(dy) <= L && std::fabs(dz) <= L && dx * dx + dy * dy + dz * dz <= L * L)
      g_state.found[static_cast<size_t>(n_found++)] = n;
  }
  for (int i = 0; i < n_found; ++i) nmask[g_state.found[static_cast<size_t>(i)]] = 1;
  g_state.last = n_found;
  return n_found;
}

PLIV_DSET *PLIV_RandomDset(int N_Node, int N_Col, unsigned int seed, unsigned char gaussian, float scale) {
  static const char FuncName[] = {"PLIV_RandomDset"};
  if (N_Node <= 0 || N_Col <= 0) {
    PLR_Err("Bad dimensions %d x %d", N_Node, N_Col);
    return nullptr;
  }
  const size_t n = static_cast<size_t>(N_Node) * N_Col;
  float *far = static_cast<float *>(malloc(n * sizeof(float)));
  if (!far) {
    PLR_Crit("Failed to mallocate");
    return nullptr;
  }
  if (seed == 0) seed = 123456;
  srand(seed);
  // The Gaussian values come from the process-wide drand48 stream, which
  // this routine does not seed.
  for (size_t i = 0; i < n; ++i) {
    if (gaussian) {
      double s = 0.0;
      for (int k = 0; k < 12; ++k) s += drand48();
      far[i] = static_cast<float>(s - 6.0);
    } else {
      far[i] = static_cast<float>(rand() / 2147483647.0);
    }
  }
  if (scale != 0.0f)
    for (size_t i = 0; i < n; ++i) far[i] *= scale;
  PLIV_DSET *dset = PLIV_far2dset("Randomly", nullptr, nullptr, &far, N_Node, N_Col, 0);
  free(far);
  if (!dset) PLR_Err("Failed to create random dataset");
  return dset;
}
