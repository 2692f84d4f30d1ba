/*
 * Keeps a running sum, box and count as points arrive, so the mean and the box can be asked for at
 * any time without storing the points; nodes of a surface go through the same add as free points.
 */
#include "surface/objects/point_set_geometry.h"

#include <algorithm>

#include "surface/objects/object_registry.h"
#include "surface/objects/surface_object.h"

void PLIV_PointSet::add(const float *xyz) {
  for (int k = 0; k < 3; ++k) {
    sum_[k] += xyz[k];
    // The first point sets both ends of the box; otherwise the initial zeros would count as a
    // point.
    if (n_ == 0) {
      box_[2 * k] = box_[2 * k + 1] = xyz[k];
    } else {
      box_[2 * k] = std::min(box_[2 * k], xyz[k]);
      box_[2 * k + 1] = std::max(box_[2 * k + 1], xyz[k]);
    }
  }
  ++n_;
}

bool PLIV_PointSet::add_node(const char *parent_id, int n) {
  const PLIV_ObjectRegistry &reg = PLIV_object_registry();
  if (!parent_id) return false;
  int *N_dov = nullptr;
  PLIV_DO *dov = reg.common(&N_dov);
  if (!dov || !N_dov) return false;
  const PLIV_SurfaceObject *SO = reg.find_surface(dov, *N_dov, parent_id);
  if (!SO || !SO->NodeList || n < 0 || n >= SO->N_Node) return false;
  // NodeDim is the stride between nodes, and add reads three floats from there.
  add(SO->NodeList + static_cast<long>(SO->NodeDim) * n);
  return true;
}

float *PLIV_PointSet::centre(float *cen) const {
  if (n_ == 0) return cen;
  for (int k = 0; k < 3; ++k) cen[k] = static_cast<float>(sum_[k] / static_cast<double>(n_));
  return cen;
}

// mM must be filled beforehand: x limits 0 3 merged with a box of 2 5 become 0 5.
float *PLIV_PointSet::range(float *mM) const {
  if (n_ == 0) return mM;
  for (int k = 0; k < 3; ++k) {
    mM[2 * k] = std::min(mM[2 * k], box_[2 * k]);
    mM[2 * k + 1] = std::max(mM[2 * k + 1], box_[2 * k + 1]);
  }
  return mM;
}
