// Builds the edge list and the first-neighbour lists of an icosphere
// (7 subdivisions: 163,842 nodes, 327,680 triangles) and prints the best
// time of a few runs of each step.
//   bench_surface_topology [LEVELS] [REPEATS]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

#include "surface/mesh/edge_list.h"
#include "surface/mesh/first_neighbours.h"

namespace {

// Replaces xyz and faces with a unit sphere made by splitting an icosahedron's triangles into four
// at each level. Level 0 has 12 nodes and 20 triangles; level 1 adds one node for each of the 30
// edges, giving 42 nodes and 80 triangles.
void icosphere(int levels, std::vector<float> &xyz, std::vector<int> &faces) {
  const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
  const float v[12][3] = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                          {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
  faces = {0, 11, 5, 0, 5, 1, 0, 1, 7, 0, 7, 10, 0, 10, 11, 1, 5, 9, 5, 11, 4, 11, 10, 2, 10, 7, 6, 7, 1, 8,
           3, 9, 4, 3, 4, 2, 3, 2, 6, 3, 6, 8, 3, 8, 9, 4, 9, 5, 2, 4, 11, 6, 2, 10, 8, 6, 7, 9, 8, 1};
  xyz.clear();
  // Scales the point to unit length, appends it and returns its node index, so every node lies on
  // the sphere.
  auto push = [&xyz](float x, float y, float z) {
    const float r = std::sqrt(x * x + y * y + z * z);
    xyz.insert(xyz.end(), {x / r, y / r, z / r});
    return static_cast<int>(xyz.size() / 3 - 1);
  };
  for (const auto &p : v) push(p[0], p[1], p[2]);
  for (int l = 0; l < levels; ++l) {
    // Neighbouring triangles share an edge, so its midpoint is remembered under the sorted pair of
    // ends: (5, 2) and (2, 5) find the same node. Without this the mesh would have duplicate nodes
    // and open seams.
    std::map<std::pair<int, int>, int> mid;
    auto m = [&](int a, int b) {
      const auto key = std::make_pair(std::min(a, b), std::max(a, b));
      auto it = mid.find(key);
      if (it != mid.end()) return it->second;
      // The sum of the two ends is not halved, because push normalises the length anyway.
      const int n = push(xyz[3 * a] + xyz[3 * b], xyz[3 * a + 1] + xyz[3 * b + 1], xyz[3 * a + 2] + xyz[3 * b + 2]);
      mid.emplace(key, n);
      return n;
    };
    std::vector<int> next;
    for (size_t i = 0; i < faces.size(); i += 3) {
      const int a = faces[i], b = faces[i + 1], c = faces[i + 2];
      const int ab = m(a, b), bc = m(b, c), ca = m(c, a);
      // Three corner triangles and the middle one, each in the turning direction of its parent, so
      // the orientation stays consistent over the mesh.
      next.insert(next.end(), {a, ab, ca, b, bc, ab, c, ca, bc, ab, bc, ca});
    }
    faces.swap(next);
  }
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char **argv) {
  const int levels = argc > 1 ? std::atoi(argv[1]) : 7;
  const int repeats = argc > 2 ? std::atoi(argv[2]) : 5;
  std::vector<float> xyz;
  std::vector<int> faces;
  icosphere(levels, xyz, faces);
  const int n_node = static_cast<int>(xyz.size() / 3), n_face = static_cast<int>(faces.size() / 3);
  double best_el = 1e30, best_fn = 1e30;
  int unique = 0, max_nb = 0;
  // Each repeat builds both structures afresh and frees them outside the timed parts. The
  // neighbour lists are made from the edge list, so that step comes second.
  for (int r = 0; r < repeats; ++r) {
    auto t0 = std::chrono::steady_clock::now();
    PLIV_EDGE_LIST *el = PLIV_Make_Edge_List_eng(faces.data(), n_face, n_node, xyz.data(), 0, nullptr);
    best_el = std::min(best_el, seconds_since(t0));
    if (el == nullptr) return 1;
    t0 = std::chrono::steady_clock::now();
    PLIV_NODE_FIRST_NEIGHB *fn = PLIV_Build_FirstNeighb(el, n_node, nullptr, 0);
    best_fn = std::min(best_fn, seconds_since(t0));
    if (fn == nullptr) return 1;
    // The counts are copied out before the structures that hold them are freed.
    unique = el->N_Unique_Edges;
    max_nb = fn->N_Neighb_max;
    PLIV_Free_FirstNeighb(fn);
    PLIV_free_Edge_List(el);
  }
  std::printf("surface_topology nodes=%d triangles=%d unique_edges=%d max_neighbours=%d\n", n_node, n_face, unique,
              max_nb);
  // The total adds the two best times, which may come from different repeats.
  std::printf("edge_list seconds=%.4f\nfirst_neighbours seconds=%.4f\ntotal seconds=%.4f\n", best_el, best_fn,
              best_el + best_fn);
  return 0;
}
