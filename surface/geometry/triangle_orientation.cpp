/*
 * Decides whether triangles face away from a centre by the sign of the dot product between their
 * normal and the line from the centre to their centroid, and reverses windings on request. The
 * list routines change only node indices. The surface versions call them and then bring dependent
 * data up to date, because normals follow the winding. PLIV_DotNormals changes no triangle and
 * compares stored node normals with a direction or with the centre.
 */
#include "surface/geometry/triangle_orientation.h"

#include <cmath>
#include <cstdlib>

#include "surface/log/plain_report.h"
#include "surface/log/report.h"
#include "surface/mesh/edge_list.h"
#include "surface/mesh/first_neighbours.h"
#include "surface/objects/surface_metrics.h"

namespace {

void flip(int *t) {
  const int a = t[0];
  t[0] = t[2];
  t[2] = a;
}

}  // namespace

int PLIV_OrientTriangles(const float *NodeList, int N_Node, int *FaceSetList, int N_FaceSet, int Orient, int Force,
                         const float *Center, unsigned char *Flipped) {
  static const char FuncName[] = {"PLIV_OrientTriangles"};
  if (Flipped) *Flipped = 0;
  if (N_FaceSet <= 0 || N_Node <= 0 || !NodeList || !FaceSetList) {
    PLIV_SL_Err("Null or no input");
    return 0;
  }
  // All indices are checked before the first triangle is touched, as they serve as offsets into
  // NodeList below; a bad one leaves the list unchanged.
  for (size_t i = 0; i < 3 * static_cast<size_t>(N_FaceSet); ++i)
    if (FaceSetList[i] < 0 || FaceSetList[i] >= N_Node) {
      PLIV_SL_Err("Triangle %zu names the node %d, outside 0..%d", i / 3, FaceSetList[i], N_Node - 1);
      return 0;
    }
  if (Force == 1) PLIV_SL_Warn("Using Force option! You might destroy triangulation consistency of surface!");
  float c[3] = {0.0f, 0.0f, 0.0f};
  if (Center) {
    for (int k = 0; k < 3; ++k) c[k] = Center[k];
  } else {
    for (int n = 0; n < N_Node; ++n)
      for (int k = 0; k < 3; ++k) c[k] += NodeList[3 * static_cast<size_t>(n) + k];
    // The mean runs over all nodes, including those that no triangle uses.
    for (int k = 0; k < 3; ++k) c[k] /= N_Node;
  }
  int n_out = 0, n_in = 0;
  bool changed = false;
  for (int t = 0; t < N_FaceSet; ++t) {
    int *T = FaceSetList + 3 * static_cast<size_t>(t);
    const float *a = NodeList + 3 * static_cast<size_t>(T[0]);
    const float *b = NodeList + 3 * static_cast<size_t>(T[1]);
    const float *e = NodeList + 3 * static_cast<size_t>(T[2]);
    float d[3], u[3], v[3];
    for (int k = 0; k < 3; ++k) {
      d[k] = (a[k] + b[k] + e[k]) / 3.0f - c[k];
      u[k] = b[k] - a[k];
      v[k] = e[k] - a[k];
    }
    // The normal is not scaled to unit length, as only the sign of s matters. With the centre at
    // the origin, nodes (1,0,0), (0,1,0), (0,0,1) give the normal (1,1,1) and s = 1, so the
    // triangle faces outward.
    const float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const float s = d[0] * n[0] + d[1] * n[1] + d[2] * n[2];
    if (s < 0.0f) {
      ++n_in;
    } else {
      ++n_out;
    }
    if (Force && ((Orient > 0 && s < 0.0f) || (Orient < 0 && s > 0.0f))) {
      flip(T);
      changed = true;
    }
  }
  // The counts were taken before any flip, so with Force the result still describes the list as it
  // came in. A tie counts as outward.
  const bool outward = n_out >= n_in;
  // The whole list turns together, which keeps neighbouring windings consistent: with 60 outward
  // and 40 inward and Orient < 0 all 100 are flipped, leaving 40 outward.
  if (!Force && ((outward && Orient < 0) || (!outward && Orient > 0))) {
    PLIV_FlipTriangles(FaceSetList, N_FaceSet);
    changed = true;
  }
  if (Flipped) *Flipped = changed ? 1 : 0;
  return outward ? 1 : -1;
}

int PLIV_OrientSOTriangles(PLIV_SurfaceObject *SO, int Orient, int Force, const float *Center) {
  static const char FuncName[] = {"PLIV_OrientSOTriangles"};
  if (!SO) {
    PLR_Err("NULL input");
    return 0;
  }
  unsigned char flipped = 0;
  const int r =
      PLIV_OrientTriangles(SO->NodeList, SO->N_Node, SO->FaceSetList, SO->N_FaceSet, Orient, Force, Center, &flipped);
  if (!r) {
    PLR_Err("Failed to set orientation");
    return 0;
  }
  // Nothing was flipped, so the edge list, neighbours and normals still fit.
  if (!flipped) return r;
  // The neighbour rings follow the winding too, and the metrics builder
  // makes the edge list only together with them.
  PLIV_free_Edge_List(SO->EL);
  // The pointer is cleared so that the edge list tested after the rebuild can only be a new one.
  SO->EL = nullptr;
  PLIV_Free_FirstNeighb(SO->FN);
  SO->FN = nullptr;
  if (!PLIV_Mensoral_eng(SO, "EdgeList", nullptr, 0, PLIV_Mensoral_dset_list()) || !SO->EL) {
    PLIV_SL_Err("Failed to create edge list for SO");
    return 0;
  }
  PLIV_SO_recompute_normals(SO);
  return r;
}

int PLIV_FlipTriangles(int *FaceSetList, int N_FaceSet) {
  static const char FuncName[] = {"PLIV_FlipTriangles"};
  if (!FaceSetList || N_FaceSet <= 0) {
    PLIV_SL_Err("Null or no input");
    return 0;
  }
  for (int t = 0; t < N_FaceSet; ++t) flip(FaceSetList + 3 * static_cast<size_t>(t));
  return 1;
}

int PLIV_FlipSOTriangles(PLIV_SurfaceObject *SO) {
  if (!SO || !SO->FaceSetList) return 0;
  // An empty triangle list ends here as well, before the normals are recomputed.
  if (!PLIV_FlipTriangles(SO->FaceSetList, SO->N_FaceSet)) return 0;
  PLIV_SO_recompute_normals(SO);
  return 1;
}

int PLIV_DotNormals(const PLIV_SurfaceObject *SO, const float *Dir, float **Dots) {
  static const char FuncName[] = {"PLIV_DotNormals"};
  if (!SO || !Dots || !SO->NodeNormList || !SO->NodeList) {
    PLIV_SL_Err("Null or no input");
    return 0;
  }
  // An array passed in by the caller is written as it is, so it needs room for N_Node floats.
  if (!*Dots) {
    *Dots = static_cast<float *>(calloc(SO->N_Node > 0 ? SO->N_Node : 1, sizeof(float)));
    if (!*Dots) {
      PLIV_SL_Crit("Failed to allocate for Dots");
      return 0;
    }
  }
  auto unit = [](double *v) {
    // A zero-length vector is left at zero instead of being divided, so a node lying exactly on
    // the centre gets a dot product of 0.
    const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (l > 0.0)
      for (int k = 0; k < 3; ++k) v[k] /= l;
  };
  double dir[3] = {0.0, 0.0, 0.0};
  if (Dir) {
    for (int k = 0; k < 3; ++k) dir[k] = Dir[k];
    unit(dir);
  }
  for (int n = 0; n < SO->N_Node; ++n) {
    const float *p = SO->NodeList + 3 * static_cast<size_t>(n);
    double v[3];
    if (Dir) {
      for (int k = 0; k < 3; ++k) v[k] = dir[k];
    } else {
      // The vector runs from the node to the centre, so outward normals give negative values:
      // centre at the origin, node (2,0,0) and normal (1,0,0) give -1.
      for (int k = 0; k < 3; ++k) v[k] = SO->Center[k] - p[k];
      unit(v);
    }
    const float *nn = SO->NodeNormList + 3 * static_cast<size_t>(n);
    (*Dots)[n] = static_cast<float>(nn[0] * v[0] + nn[1] * v[1] + nn[2] * v[2]);
  }
  return 1;
}
