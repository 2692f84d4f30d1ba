/*
 * Decides whether a freshly read mesh is fit for use and takes out duplicate triangles.
 * Coordinates are tested first, because the area test relies on finite, bounded values; that test
 * then looks for one triangle of non-zero area, and a mesh that passes both has its triangle list
 * compacted in place. A refused mesh keeps its arrays as they were.
 */
#include "surface/formats/mesh_soundness.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "surface/log/report.h"

namespace {

bool coordinates_sound(const PLIV_SurfaceObject *SO, const char *file) {
  static const char FuncName[] = {"PLIV_check_read_mesh"};
  for (int i = 0; i < SO->N_Node; ++i) {
    const float *p = SO->NodeList + 3 * static_cast<size_t>(i);
    for (int k = 0; k < 3; ++k) {
      if (std::isfinite(p[k]) && std::fabs(p[k]) <= kPlivMaxCoordinate) continue;
      PLIV_SL_Err("Surface %s: node %d has coordinates (%g, %g, %g): %s.", file, i, static_cast<double>(p[0]),
                  static_cast<double>(p[1]), static_cast<double>(p[2]),
                  std::isfinite(p[k]) ? "too large for single-precision areas (limit 1e15)" : "not a finite number");
      return false;
    }
  }
  return true;
}

// Works in double because coordinates near 1e15 give squared cross products above 1e60, far past
// the float range. Corners (0,0,0), (3,0,0) and (0,4,0) give a cross product of (0,0,12) and so an
// area of 6.
double triangle_area(const float *nodes, const int *t) {
  const float *a = nodes + 3 * static_cast<size_t>(t[0]), *b = nodes + 3 * static_cast<size_t>(t[1]),
              *c = nodes + 3 * static_cast<size_t>(t[2]);
  const double u[3] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
  const double v[3] = {double(c[0]) - a[0], double(c[1]) - a[1], double(c[2]) - a[2]};
  const double x = u[1] * v[2] - u[2] * v[1], y = u[2] * v[0] - u[0] * v[2], z = u[0] * v[1] - u[1] * v[0];
  return 0.5 * std::sqrt(x * x + y * y + z * z);
}

// Drops triangles that repeat an earlier one; their count.
int drop_repeated_triangles(PLIV_SurfaceObject *SO) {
  const int nt = SO->N_FaceSet;
  std::vector<std::array<int, 4>> keys(static_cast<size_t>(nt));
  for (int t = 0; t < nt; ++t) {
    std::array<int, 4> &k = keys[static_cast<size_t>(t)];
    std::memcpy(k.data(), SO->FaceSetList + 3 * static_cast<size_t>(t), 3 * sizeof(int));
    // Only the three node numbers are sorted, so (5, 2, 9) and (9, 5, 2) share the key 2, 5, 9.
    // The triangle in FaceSetList keeps its own node order.
    std::sort(k.begin(), k.begin() + 3);
    k[3] = t;
  }
  std::sort(keys.begin(), keys.end());
  std::vector<char> drop(static_cast<size_t>(nt), 0);
  int dropped = 0;
  // Equal keys are now neighbours, so a look at the previous one is enough: copies at triangles 4,
  // 7 and 9 mark 7 and 9 and keep 4.
  for (size_t i = 1; i < keys.size(); ++i) {
    if (std::equal(keys[i].begin(), keys[i].begin() + 3, keys[i - 1].begin())) {
      drop[static_cast<size_t>(keys[i][3])] = 1;  // the later of the two (sorted by index within equal nodes)
      ++dropped;
    }
  }
  if (dropped == 0) return 0;
  int kept = 0;
  // Since kept never passes t, a move never overwrites a triangle still to be visited, and the
  // survivors keep their order.
  for (int t = 0; t < nt; ++t) {
    if (drop[static_cast<size_t>(t)]) continue;
    if (kept != t) {
      std::memmove(SO->FaceSetList + 3 * static_cast<size_t>(kept), SO->FaceSetList + 3 * static_cast<size_t>(t),
                   3 * sizeof(int));
      if (SO->FaceNormList)
        std::memmove(SO->FaceNormList + 3 * static_cast<size_t>(kept), SO->FaceNormList + 3 * static_cast<size_t>(t),
                     3 * sizeof(float));
    }
    ++kept;
  }
  SO->N_FaceSet = kept;
  return dropped;
}

}  // namespace

bool PLIV_check_read_mesh(PLIV_SurfaceObject *SO, const char *file) {
  static const char FuncName[] = {"PLIV_check_read_mesh"};
  if (!SO || !SO->NodeList || !SO->FaceSetList || SO->NodeDim != 3 || SO->FaceSetDim != 3) return false;
  if (!file) file = "(unnamed)";
  if (!coordinates_sound(SO, file)) return false;
  double area = 0.0;
  for (int t = 0; t < SO->N_FaceSet && area == 0.0; ++t)
    area += triangle_area(SO->NodeList, SO->FaceSetList + 3 * static_cast<size_t>(t));
  // Also reached when there are no triangles at all, as the sum then stays 0.
  if (!(area > 0.0)) {
    PLIV_SL_Err("Surface %s: all %d triangles have zero area (its %d nodes lie at one point or on one line).", file,
                SO->N_FaceSet, SO->N_Node);
    return false;
  }
  const int nt = SO->N_FaceSet;
  const int dropped = drop_repeated_triangles(SO);
  if (dropped > 0)
    PLIV_SL_Warn("Surface %s: %d of its %d triangles repeat an earlier triangle; each is used once (%d triangles).",
                 file, dropped, nt, SO->N_FaceSet);
  return true;
}
