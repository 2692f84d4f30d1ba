// Stand-ins for the tests of mask objects: surface builders that make one
// box per shape (corners at centre +- half-dimensions, so a test can read
// the shapes back from the surface), and a registry of masks behind the
// hook the viewer installs.
#pragma once

#include <cstdlib>
#include <vector>

#include "surface/objects/mask_object_parameters.h"
#include "surface/objects/mask_objects.h"
#include "surface/tests/upcall_scope.h"

namespace mask_test {

struct BuilderLog {
  int box_calls = 0;
  int ball_calls = 0;
  bool had_colours = false;
};
inline BuilderLog &builder_log() {
  static BuilderLog log;
  return log;
}

inline PLIV_SurfaceObject *corner_boxes(const float *hdim, const float *cen, int n) {
  static const int tri[12][3] = {{0, 1, 2}, {0, 2, 3}, {1, 5, 6}, {1, 6, 2}, {4, 6, 5}, {4, 7, 6},
                                 {3, 2, 6}, {3, 6, 7}, {0, 7, 4}, {0, 3, 7}, {0, 5, 1}, {0, 4, 5}};
  static const int unit[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                 {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  float *nodes = static_cast<float *>(malloc(sizeof(float) * 24 * n));
  int *faces = static_cast<int *>(malloc(sizeof(int) * 36 * n));
  for (int b = 0; b < n; ++b) {
    for (int j = 0; j < 8; ++j)
      for (int k = 0; k < 3; ++k)
        nodes[24 * b + 3 * j + k] = cen[3 * b + k] + (unit[j][k] ? 1.0f : -1.0f) * hdim[3 * b + k];
    for (int t = 0; t < 12; ++t)
      for (int k = 0; k < 3; ++k) faces[36 * b + 3 * t + k] = 8 * b + tri[t][k];
  }
  PLIV_SurfaceObject *SO = PLIV_NewSO(&nodes, 8 * n, &faces, 12 * n, nullptr);
  free(nodes);
  free(faces);
  return SO;
}

inline PLIV_SurfaceObject *test_box(float *hdim, float *cen, float *col, int n) {
  ++builder_log().box_calls;
  builder_log().had_colours = col != nullptr;
  return corner_boxes(hdim, cen, n);
}
inline PLIV_SurfaceObject *test_ball(float *hdim, float *cen, float *col, int n) {
  ++builder_log().ball_calls;
  builder_log().had_colours = col != nullptr;
  return n == 1 ? corner_boxes(hdim, cen, 1) : nullptr;
}

// Installs the builders for the life of the object.
struct Builders {
  PLIV_UpcallScope upcalls;
  Builders() {
    builder_log() = BuilderLog{};
    upcalls.set(&PLIV_ObjectUpcalls::mask_surfaces, {test_box, test_ball});
  }
};

inline std::vector<PLIV_MaskDO *> &registered() {
  static std::vector<PLIV_MaskDO *> masks;
  return masks;
}
inline PLIV_MaskDO *registered_at(int i) {
  return i >= 0 && i < static_cast<int>(registered().size()) ? registered()[i] : nullptr;
}

// A registry for the life of the object; it owns what is added to it.
struct Registry {
  PLIV_UpcallScope upcalls;
  Registry() {
    registered().clear();
    upcalls.set(&PLIV_ObjectUpcalls::registered_mask, registered_at);
  }
  ~Registry() {
    for (PLIV_MaskDO *m : registered()) PLIV_free_MaskDO(m);
    registered().clear();
  }
  PLIV_MaskDO *add(PLIV_MaskDO *m) {
    registered().push_back(m);
    return m;
  }
  // A registered one-shape box mask named by hand.
  PLIV_MaskDO *add_named(const char *label, const char *letter) {
    PLIV_MaskDO *m = PLIV_Alloc_MaskDO(1, label, label, nullptr, 1);
    if (letter != nullptr) {
      m->varname[0] = letter[0];
      m->varname[1] = '\0';
    }
    return add(m);
  }
};

}  // namespace mask_test
