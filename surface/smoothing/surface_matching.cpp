/*
 * Brings one surface into line with a reference in area, volume, centre or local size, or puts it
 * on a sphere, by moving nodes along rays from its centre or by shifting them all. Area and volume
 * matching run through equate: diff_range measures both surfaces and finds two trial radii,
 * PLIV_BinaryZeroSearch halves that interval through the objective, and the coordinates of the
 * last trial become the new node list. The objectives keep their target in static state between
 * calls, so a search has to end with a reset call. The other routines edit NodeList in place and
 * need a valid Center beforehand.
 */
#include "surface/smoothing/surface_matching.h"

#include <cmath>
#include <cstdlib>

#include "surface/datasets/surface_dataset_types.h"
#include "surface/geometry/mesh_area_volume.h"
#include "surface/log/plain_report.h"
#include "surface/log/report.h"
#include "surface/objects/geodesic_offsets.h"
#include "surface/smoothing/smoothing_link.h"

// A talking link gets the coordinates as they change, named by the
// reference surface (surface/smoothing/smoothing_link.h).

namespace {

// Values captured at the first evaluation after a reset and held until the next reset. Later
// changes to the caller's RefMeasure or RefRadius therefore have no effect on a search in
// progress.
struct ObjectiveState {
  double target = 0.0;
  double ref_radius = 0.0;
  int calls = 0;
};
// Area and volume have separate records, so one search of each kind can be open at a time. Two
// overlapping searches of the same kind would share a target.
ObjectiveState area_state, volume_state;

double objective(double x, void *data, ObjectiveState &st, bool volume) {
  // A null record ends a search. Without this reset the next search would go on using the previous
  // surface's target, because calls would not be 0.
  if (data == nullptr) {
    st = ObjectiveState{};
    return 0.0;
  }
  auto *fd = static_cast<PLIV_MATCH_DIFF_DATA *>(data);
  const char *FuncName = volume ? "PLIV_VolDiff" : "PLIV_AreaDiff";
  if (st.calls == 0) {
    st.target = fd->RefMeasure;
    st.ref_radius = fd->RefRadius;
    // The unscaled coordinates go out once, ahead of the first trial, so that the viewer starts
    // from the surface as it was.
    PLIV_smooth_send(fd->RefSurf, fd->Link, fd->Surf->NodeList, PLIV_NODE_XYZ, false, FuncName);
  }
  const double m = volume ? PLIV_NewVolumeAtRadius(fd->Surf, x, st.ref_radius, fd->ScratchList)
                          : PLIV_NewAreaAtRadius(fd->Surf, x, st.ref_radius, fd->ScratchList);
  // The trial's coordinates are in ScratchList; Surf's own NodeList is not replaced until the
  // search is over.
  PLIV_smooth_send(fd->RefSurf, fd->Link, fd->ScratchList, PLIV_NODE_XYZ, false, FuncName);
  ++st.calls;
  return m - st.target;
}

// Mean distance of the nodes of SO from its Center.
double mean_radius(const PLIV_SurfaceObject *SO) {
  // The sum is kept in double although each distance is computed in float. The surface needs at
  // least one node, since an empty one gives 0/0.
  double s = 0.0;
  for (int n = 0; n < SO->N_Node; ++n) {
    const float *p = SO->NodeList + static_cast<size_t>(SO->NodeDim) * n;
    const float dx = p[0] - SO->Center[0], dy = p[1] - SO->Center[1], dz = p[2] - SO->Center[2];
    const float d2 = (dx * dx + dy * dy) + dz * dz;
    s += std::sqrt(static_cast<double>(d2));
  }
  return s / static_cast<float>(SO->N_Node);
}

// Measures both surfaces, then steps a trial radius geometrically away from RefRadius until the
// measure passes the target. With RefRadius 10 and a reference larger than Surf, the trials are
// 11, 12.1, 13.31 and so on; with a smaller or equal one they are 9, 8.1, 7.29.
bool diff_range(PLIV_MATCH_DIFF_DATA *fd, double *a, double *b, bool volume, const char *FuncName) {
  auto measure = [volume](PLIV_SurfaceObject *S) {
    // The absolute value makes the result independent of the triangles' winding, which decides the
    // sign of an enclosed volume.
    return std::fabs(volume ? PLIV_Mesh_Volume(S, nullptr, -1, 1, nullptr) : PLIV_Mesh_Area(S, nullptr, -1));
  };
  auto at = [&](double r) {
    return volume ? PLIV_NewVolumeAtRadius(fd->Surf, r, fd->RefRadius, fd->ScratchList)
                  : PLIV_NewAreaAtRadius(fd->Surf, r, fd->RefRadius, fd->ScratchList);
  };
  fd->RefMeasure = measure(fd->RefSurf);
  fd->RefRadius = mean_radius(fd->RefSurf);
  fd->Measure = measure(fd->Surf);
  fd->Radius = mean_radius(fd->Surf);
  double bb = fd->RefRadius;
  int steps = 0;
  // The tested end that reaches or exceeds the target is stored in b, and the one at or below it
  // in a. The bisection relies on this order, as it moves a on negative values and b on the
  // others.
  if (fd->RefMeasure > fd->Measure) {
    for (steps = 0; steps < 200;) {
      bb *= 1.1;
      ++steps;
      if (at(bb) >= fd->RefMeasure) break;
    }
    *a = fd->Radius;
    *b = bb;
  } else {
    for (steps = 0; steps < 200;) {
      bb *= 0.9;
      ++steps;
      if (at(bb) <= fd->RefMeasure) break;
    }
    *a = bb;
    *b = fd->Radius;
  }
  if (steps >= 200) {
    PLIV_SL_Err("Failed to find segment.");
    return false;
  }
  return true;
}

// Shared body of area and volume matching. It replaces only SO's NodeList; Center, bounds and
// normals stay as they are.
bool equate(PLIV_SurfaceObject *SO, PLIV_SurfaceObject *RefSO, float tol, PLIV_COMM_STRUCT *cs, bool volume,
            const char *FuncName) {
  if (SO == nullptr || RefSO == nullptr) {
    PLIV_SL_Err("NULL surfaces");
    return false;
  }
  // Trial coordinates are sent under the reference's name, so they fit only when both surfaces
  // have the same node and triangle counts. Send is cleared in the caller's own link and stays
  // cleared after the return.
  if (PLIV_smooth_talks(cs) && (SO->N_Node != RefSO->N_Node || SO->N_FaceSet != RefSO->N_FaceSet)) {
    PLR_Warn("Surfaces not isotopic, realtime updates now turned off");
    cs->Send = 0;
  }
  PLIV_MATCH_DIFF_DATA fd{};
  fd.Surf = SO;
  fd.RefSurf = RefSO;
  fd.Link = cs;
  // The extra element keeps the request above zero bytes, so a null result means that memory ran
  // out. The buffer later becomes SO's node list.
  fd.ScratchList = static_cast<float *>(
      std::calloc(static_cast<size_t>(SO->NodeDim) * static_cast<size_t>(SO->N_Node) + 1, sizeof(float)));
  if (fd.ScratchList == nullptr) {
    PLIV_SL_Err("Failed to allocate");
    return false;
  }
  double a = 0, b = 0;
  if (!diff_range(&fd, &a, &b, volume, FuncName)) {
    PLIV_SL_Err("Failed to get range");
    std::free(fd.ScratchList);
    return false;
  }
  // ScratchList still holds the last trial afterwards, because the closing reset returns before
  // touching it. A search that stops at 500 steps warns, and its last trial is installed all the
  // same.
  PLIV_BinaryZeroSearch(a, b, volume ? PLIV_VolDiff : PLIV_AreaDiff, &fd, 500, tol);
  std::free(SO->NodeList);
  SO->NodeList = fd.ScratchList;
  return true;
}

// Center becomes the mean of the nodes, not the middle of the bounds: x values 0, 0 and 3 give
// bounds 0 and 3 but a centre of 1.
void recompute_centre(PLIV_SurfaceObject *S) {
  if (S->N_Node < 1) return;
  const int dim = S->NodeDim < 3 ? S->NodeDim : 3;
  for (int k = 0; k < dim; ++k) {
    float mx = S->NodeList[k], mn = mx, s = mx;
    for (int n = 1; n < S->N_Node; ++n) {
      const float v = S->NodeList[static_cast<size_t>(n) * S->NodeDim + k];
      if (v > mx) mx = v;
      if (v < mn) mn = v;
      s += v;
    }
    S->MaxDims[k] = mx;
    S->MinDims[k] = mn;
    S->Center[k] = s / static_cast<float>(S->N_Node);
  }
}

float distance_from_centre(const PLIV_SurfaceObject *S, int n) {
  const float *p = S->NodeList + static_cast<size_t>(S->NodeDim) * n;
  const float dx = p[0] - S->Center[0], dy = p[1] - S->Center[1], dz = p[2] - S->Center[2];
  return std::sqrt((dx * dx + dy * dy) + dz * dz);
}

}  // namespace

// The signs at a and b are not checked, so the caller must supply f negative towards a and
// positive towards b. For a = 10 and b = 12 the first trial is 11; a negative value there moves a
// to 11, and the next trial is 11.5.
double PLIV_BinaryZeroSearch(double a, double b, double (*f)(double x, void *data), void *fdata, int Nitermax,
                             double tol) {
  static const char FuncName[] = {"PLIV_BinaryZeroSearch"};
  if (Nitermax < 0) Nitermax = 1000;
  if (Nitermax == 0) {
    f(0.0, nullptr);
    PLIV_SL_Warn("Reached iteration limit\nwithout converging.\n");
    return 0.0;
  }
  double c = 0.0, v = 0.0;
  int iter = 0;
  do {
    ++iter;
    c = (a + b) * 0.5;
    v = f(c, fdata);
    if (std::fabs(v) < tol) break;
    if (v < 0)
      a = c;
    else
      b = c;
  } while (iter < Nitermax);
  f(c, nullptr);
  // The negated comparison also counts a NaN value as not converged.
  if (!(std::fabs(v) < tol)) PLIV_SL_Warn("Reached iteration limit\nwithout converging.\n");
  return c;
}

double PLIV_AreaDiff(double x, void *data) { return objective(x, data, area_state, false); }
double PLIV_VolDiff(double x, void *data) { return objective(x, data, volume_state, true); }

bool PLIV_GetAreaDiffRange(PLIV_MATCH_DIFF_DATA *fdata, double *a, double *b) {
  static const char FuncName[] = {"PLIV_GetAreaDiffRange"};
  return diff_range(fdata, a, b, false, FuncName);
}
bool PLIV_GetVolDiffRange(PLIV_MATCH_DIFF_DATA *fdata, double *a, double *b) {
  static const char FuncName[] = {"PLIV_GetVolDiffRange"};
  return diff_range(fdata, a, b, true, FuncName);
}

bool PLIV_EquateSurfaceAreas(PLIV_SurfaceObject *SO, PLIV_SurfaceObject *RefSO, float tol, PLIV_COMM_STRUCT *cs) {
  static const char FuncName[] = {"PLIV_EquateSurfaceAreas"};
  return equate(SO, RefSO, tol, cs, false, FuncName);
}
bool PLIV_EquateSurfaceVolumes(PLIV_SurfaceObject *SO, PLIV_SurfaceObject *RefSO, float tol, PLIV_COMM_STRUCT *cs) {
  static const char FuncName[] = {"PLIV_EquateSurfaceVolumes"};
  return equate(SO, RefSO, tol, cs, true, FuncName);
}

bool PLIV_EquateSurfaceCenters(PLIV_SurfaceObject *SO, PLIV_SurfaceObject *RefSO, int recompute) {
  static const char FuncName[] = {"PLIV_EquateSurfaceCenters"};
  if (SO == nullptr || RefSO == nullptr) {
    PLIV_SL_Err("NULL surfaces");
    return false;
  }
  // Centres must be refreshed before the shift is taken from them. With recompute at 0 or below,
  // the stored centres are used as they stand.
  if (recompute > 0) {
    recompute_centre(SO);
    if (recompute != 1) recompute_centre(RefSO);
  }
  const float d[3] = {SO->Center[0] - RefSO->Center[0], SO->Center[1] - RefSO->Center[1],
                      SO->Center[2] - RefSO->Center[2]};
  for (int n = 0; n < SO->N_Node; ++n) {
    float *p = SO->NodeList + static_cast<size_t>(SO->NodeDim) * n;
    for (int k = 0; k < 3; ++k) p[k] -= d[k];
  }
  for (int k = 0; k < 3; ++k) SO->Center[k] = RefSO->Center[k];
  return true;
}

// Each node gets its own new radius, taken from RefSO alone, so nodes moved earlier do not affect
// later ones while the two surfaces are distinct. After a failed propagation the nodes already
// handled keep their new positions.
bool PLIV_EquateSurfaceSize(PLIV_SurfaceObject *SO, PLIV_SurfaceObject *RefSO, float rho, PLIV_COMM_STRUCT *cs) {
  static const char FuncName[] = {"PLIV_EquateSurfaceSize"};
  if (SO == nullptr || RefSO == nullptr) {
    PLIV_SL_Err("NULL surfaces");
    return false;
  }
  if (SO->N_Node != RefSO->N_Node || SO->N_FaceSet != RefSO->N_FaceSet) {
    PLIV_SL_Err("Surfaces not isotopic");
    return false;
  }
  PLIV_LAYERED_OFFSETS *OffS = PLIV_Initialize_getoffsets(SO->N_Node);
  if (OffS == nullptr) {
    PLIV_SL_Err("Failed to create offsets record");
    return false;
  }
  bool ok = true;
  for (int i = 0; i < SO->N_Node && ok; ++i) {
    // The propagation's result is tested: after a failure its offsets are not this node's.
    if (!PLIV_getoffsets2(i, RefSO, rho, OffS, nullptr, 0)) {
      PLIV_SL_Err("Failed to propagate from node %d", i);
      ok = false;
      break;
    }
    // The node itself is counted first, and the loop below skips it. With its own distance 10 and
    // two neighbours in range at 11 and 12, the new radius is 33 / 3 = 11.
    float s = distance_from_centre(RefSO, i);
    int n = 1;
    for (int j = 0; j < SO->N_Node; ++j) {
      // A negative layer marks a node the propagation did not reach, so its offset must not be
      // read as a distance.
      if (j == i || OffS->LayerVect[j] < 0 || !(rho >= OffS->OffVect[j])) continue;
      s += distance_from_centre(RefSO, j);
      ++n;
    }
    float *p = SO->NodeList + static_cast<size_t>(SO->NodeDim) * i;
    const float dx = p[0] - SO->Center[0], dy = p[1] - SO->Center[1], dz = p[2] - SO->Center[2];
    const float d = std::sqrt((dx * dx + dy * dy) + dz * dz);
    // A node at the centre has no direction to move along, and dividing by d would give NaN.
    if (d == 0.0f) {
      PLIV_SL_Err("Identical points!\nNo coordinates modified");
    } else {
      const float r = s / static_cast<float>(n);
      p[0] = SO->Center[0] + dx / d * r;
      p[1] = SO->Center[1] + dy / d * r;
      p[2] = SO->Center[2] + dz / d * r;
    }
    if (i % 99 == 0) PLIV_smooth_send(RefSO, cs, SO->NodeList, PLIV_NODE_XYZ, false, FuncName);
    // The record is reused for every node, so it has to be cleared before the next propagation.
    PLIV_Recycle_getoffsets(OffS);
  }
  PLIV_Free_getoffsets(OffS);
  return ok;
}

bool PLIV_ProjectSurfaceToSphere(PLIV_SurfaceObject *SO, PLIV_SurfaceObject *SOref, PLIV_COMM_STRUCT *cs,
                                 float radius) {
  static const char FuncName[] = {"PLIV_ProjectSurfaceToSphere"};
  if (SO == nullptr || (cs != nullptr && SOref == nullptr)) {
    PLIV_SL_Err("NULL surface");
    return false;
  }
  for (int i = 0; i < SO->N_Node; ++i) {
    float *p = SO->NodeList + static_cast<size_t>(SO->NodeDim) * i;
    const float dx = p[0] - SO->Center[0], dy = p[1] - SO->Center[1], dz = p[2] - SO->Center[2];
    const float d = std::sqrt((dx * dx + dy * dy) + dz * dz);
    if (d == 0.0f) {
      PLIV_SL_Err("Identical points!\nNo coordinates modified");
    } else {
      p[0] = SO->Center[0] + dx / d * radius;
      p[1] = SO->Center[1] + dy / d * radius;
      p[2] = SO->Center[2] + dz / d * radius;
    }
    if (i % 99 == 0) PLIV_smooth_send(SOref, cs, SO->NodeList, PLIV_NODE_XYZ, false, FuncName);
  }
  // The sphere fields are set once all nodes have been visited, with the centre used for the
  // projection.
  SO->isSphere = 1;
  SO->SphereRadius = radius;
  for (int k = 0; k < 3; ++k) SO->SphereCenter[k] = SO->Center[k];
  return true;
}
