/*
 * Measures triangle meshes and moves their nodes radially. The volume is built from per-triangle
 * areas and normals kept on the surface, which are computed when missing and then reused, so they
 * must belong to the current coordinates. The two measures at another radius write scaled nodes to
 * the caller's buffer, hang it on the surface while the ordinary area and volume routines run,
 * then put the surface's own pointers back; nothing else may use the surface meanwhile. Nodes are
 * taken as three floats each, and triangle indices must already be in range.
 */
#include "surface/geometry/mesh_area_volume.h"

#include <cmath>
#include <cstdlib>

#include "surface/log/plain_report.h"
#include "surface/log/report.h"
#include "surface/objects/surface_metrics.h"
#include "surface/objects/surface_normals.h"

// Besides returning the sum, this overwrites SO->PolyArea when that array exists, by position in
// the list measured, so the array needs room for N_FaceSet entries. PLIV_NewVolumeAtRadius relies
// on this to fill the areas it lends.
double PLIV_Mesh_Area(PLIV_SurfaceObject *SO, const int *FSI, int N_FaceSet) {
  static const char FuncName[] = {"PLIV_Mesh_Area"};
  if (SO == nullptr) {
    PLIV_SL_Err("NULL SO");
    return 0.0;
  }
  if (SO->FaceSetList == nullptr) {
    PLIV_SL_Err("NULL SO->FaceSetList");
    return 0.0;
  }
  if (FSI == nullptr && N_FaceSet != -1) {
    PLIV_SL_Err("With NULL FaceSets, use -1 for N_FaceSet");
    return 0.0;
  }
  if (FSI != nullptr && N_FaceSet < 0) {
    PLIV_SL_Err("N_FaceSet < 0");
    return 0.0;
  }
  if (FSI == nullptr) {
    FSI = SO->FaceSetList;
    N_FaceSet = SO->N_FaceSet;
  }
  const float *P = SO->NodeList;
  double total = 0.0;
  for (int i = 0; i < N_FaceSet; ++i) {
    const float *p0 = P + 3 * static_cast<size_t>(FSI[3 * i]);
    const float *p1 = P + 3 * static_cast<size_t>(FSI[3 * i + 1]);
    const float *p2 = P + 3 * static_cast<size_t>(FSI[3 * i + 2]);
    // Half the length of the cross product of two edges is the area: for (0,0,0), (3,0,0), (0,4,0)
    // cz is 12, s is 144 and a is 6. Winding does not matter, and coincident corners add 0.
    const float ex = p1[0] - p0[0], ey = p1[1] - p0[1], ez = p1[2] - p0[2];
    const float fx = p2[0] - p0[0], fy = p2[1] - p0[1], fz = p2[2] - p0[2];
    const float cz = fy * ex - fx * ey, cx = ey * fz - fy * ez, cy = ez * fx - fz * ex;
    const float s = cz * cz + (cx * cx + cy * cy);
    const double a = 0.5 * std::sqrt(static_cast<double>(s));
    if (SO->PolyArea != nullptr) SO->PolyArea[i] = static_cast<float>(a);
    total += a;
  }
  return total;
}

double PLIV_Mesh_Volume(PLIV_SurfaceObject *SO, const int *FSI, int N_FaceSet, int verbose, int *precision_warning) {
  static const char FuncName[] = {"PLIV_Mesh_Volume"};
  if (SO == nullptr) {
    PLIV_SL_Err("NULL SO");
    return 0.0;
  }
  // PLIV_SurfNorm returns both lists, so the old node normals are released too; the views are
  // cleared with them so that none points at freed memory.
  if (SO->FaceNormList == nullptr) {
    std::free(SO->NodeNormList);
    SO->NodeNormList = nullptr;
    SO->glar_NodeNormList = nullptr;
    SO->glar_FaceNormList = nullptr;
    PLIV_SurfNorm_set_warned(1);
    const PLIV_SurfNormResult r = PLIV_SurfNorm(SO->NodeList, SO->N_Node, SO->FaceSetList, SO->N_FaceSet);
    SO->NodeNormList = SO->glar_NodeNormList = r.NodeNormList;
    SO->FaceNormList = SO->glar_FaceNormList = r.FaceNormList;
  }
  if (SO->PolyArea == nullptr) {
    if (!PLIV_Mensoral_eng(SO, "PolyArea", nullptr, 0, PLIV_Mensoral_dset_list()) || SO->PolyArea == nullptr) {
      PLIV_SL_Err("Failed to compute SO->PolyArea");
      return 0.0;
    }
  }
  // This comes after the two fill-in steps, so a call refused here may still have added normals
  // and areas to the surface.
  if (FSI != nullptr || N_FaceSet != -1) {
    PLIV_SL_Err("FSI and N_FaceSet are two stupid options never to be used.\nUse NULL and -1, respectively.");
    return 0.0;
  }
  // Each axis gives the volume by the divergence theorem; the three are
  // blended with weights from the absolute area-weighted normal sums.  (The
  // signed sums vanish on every closed surface, so weights built on them
  // are rounding noise, and exactly 0 on symmetric meshes.)
  double Sx = 0, Sy = 0, Sz = 0, Vx = 0, Vy = 0, Vz = 0;
  const float *P = SO->NodeList;
  // Take a unit cube with a corner at the origin and outward unit normals: the face at x = 1 adds
  // 1 to Vx and the others add 0, and Vy and Vz are 1 likewise. Sx, Sy and Sz are 2 each, so every
  // weight is 1/3 and the result is 1. Reversed normals give -1.
  for (int i = 0; i < SO->N_FaceSet; ++i) {
    const float *p0 = P + 3 * static_cast<size_t>(SO->FaceSetList[3 * i]);
    const float *p1 = P + 3 * static_cast<size_t>(SO->FaceSetList[3 * i + 1]);
    const float *p2 = P + 3 * static_cast<size_t>(SO->FaceSetList[3 * i + 2]);
    const float A = SO->PolyArea[i];
    const float *n = SO->FaceNormList + 3 * static_cast<size_t>(i);
    const float xc = (p0[0] + p1[0] + p2[0]) / 3.0f;
    const float yc = (p0[1] + p1[1] + p2[1]) / 3.0f;
    const float zc = (p0[2] + p1[2] + p2[2]) / 3.0f;
    const float ax = A * n[0], ay = A * n[1], az = A * n[2];
    Sx += std::fabs(ax);
    Sy += std::fabs(ay);
    Sz += std::fabs(az);
    Vx += static_cast<double>(xc * ax);
    Vy += static_cast<double>(yc * ay);
    Vz += static_cast<double>(zc * az);
  }
  const double W = (Sx + Sy) + Sz;
  if (std::fabs(W) < 1e-8) {
    if (precision_warning != nullptr) *precision_warning = 1;
    if (verbose)
      PLIV_SL_Warn(
          "Weight constants sum to ~= 0.\nVolume measurements may be off.\nIf your surface's axes are along\nthe X, "
          "Y and Z directions, as you \ncould have with a box's surface, rotating\nthe surface will solve the "
          "problem.");
  } else if (precision_warning != nullptr) {
    *precision_warning = 0;
  }
  // The weights add up to 1; an exact 0 in W, as with no triangles, gives a volume of 0 instead of
  // NaN.
  const double wx = W != 0.0 ? Sx / W : 0.0, wy = W != 0.0 ? Sy / W : 0.0, wz = W != 0.0 ? Sz / W : 0.0;
  return wz * Vz + (wx * Vx + wy * Vy);
}

// Puts nodes at distance R from the centre along their own directions, which flattens any relief:
// with the centre at the origin and R = 10, (3, 0, 4) has d = 5 and becomes (6, 0, 8). Only
// coordinates change; normals, areas and box values held by SO are not recomputed.
bool PLIV_NewSurfaceRadius(PLIV_SurfaceObject *SO, double R, const float *cen) {
  static const char FuncName[] = {"PLIV_NewSurfaceRadius"};
  if (SO == nullptr || SO->NodeList == nullptr) {
    PLR_Err("Imbecile!");
    return false;
  }
  const float *O = cen != nullptr ? cen : SO->Center;
  for (int n = 0; n < SO->N_Node; ++n) {
    float *p = SO->NodeList + 3 * static_cast<size_t>(n);
    const float dx = p[0] - O[0], dy = p[1] - O[1], dz = p[2] - O[2];
    const double d =
        std::sqrt(static_cast<double>(dz) * dz + (static_cast<double>(dx) * dx + static_cast<double>(dy) * dy));
    if (d == 0.0) {
      PLIV_SL_Err("Identical points!\nNo coordinates modified");
      continue;
    }
    p[0] = static_cast<float>(dx / d * R + O[0]);
    p[1] = static_cast<float>(dy / d * R + O[1]);
    p[2] = static_cast<float>(dz / d * R + O[2]);
  }
  return true;
}

namespace {

// Fills NewList with the nodes of SO scaled by r / Rref about SO->Center;
// false after a message when a node lies at the centre.
bool scale_about_centre(PLIV_SurfaceObject *SO, double r, double Rref, float *NewList, const char *FuncName) {
  const float *O = SO->Center;
  for (int n = 0; n < SO->N_Node; ++n) {
    const float *p = SO->NodeList + 3 * static_cast<size_t>(n);
    const double dx = p[0] - O[0], dy = p[1] - O[1], dz = p[2] - O[2];
    const double g = std::sqrt(dz * dz + (dx * dx + dy * dy));
    if (g == 0.0) {
      PLIV_SL_Err("Identical points!\nNo coordinates modified");
      return false;
    }
    // This equals g * r / Rref, so relief is kept: with Rref 50 and r 55, a node at 50 goes to 55
    // and one at 40 to 44. Rref must not be 0.
    const double h = (r - Rref) / Rref * g + g;
    float *q = NewList + 3 * static_cast<size_t>(n);
    q[0] = static_cast<float>(dx / g * h + O[0]);
    q[1] = static_cast<float>(dy / g * h + O[1]);
    q[2] = static_cast<float>(dz / g * h + O[2]);
  }
  return true;
}

}  // namespace

double PLIV_NewAreaAtRadius(PLIV_SurfaceObject *SO, double r, double Rref, float *NewList) {
  static const char FuncName[] = {"PLIV_NewAreaAtRadius"};
  if (SO == nullptr || SO->NodeList == nullptr || NewList == nullptr) {
    PLIV_SL_Err("NULL input");
    return 0.0;
  }
  if (!scale_about_centre(SO, r, Rref, NewList, FuncName)) return 0.0;
  float *own = SO->NodeList;
  SO->NodeList = NewList;
  const double a = PLIV_Mesh_Area(SO, nullptr, -1);
  SO->NodeList = own;
  return std::fabs(a);
}

double PLIV_NewVolumeAtRadius(PLIV_SurfaceObject *SO, double r, double Rref, float *NewList) {
  static const char FuncName[] = {"PLIV_NewVolumeAtRadius"};
  if (SO == nullptr || SO->NodeList == nullptr || NewList == nullptr || SO->FaceSetList == nullptr) {
    PLIV_SL_Err("NULL input");
    return 0.0;
  }
  if (!scale_about_centre(SO, r, Rref, NewList, FuncName)) return 0.0;
  // The rescaled mesh's own areas and normals: with the stored ones the volume would grow with r/Rref, not its cube.
  // They are lent to the surface for the measure so its stored ones are neither used nor changed.
  PLIV_SurfNorm_set_warned(1);
  const PLIV_SurfNormResult nr = PLIV_SurfNorm(NewList, SO->N_Node, SO->FaceSetList, SO->N_FaceSet);
  // The extra element keeps the request above zero bytes for a mesh without triangles, where
  // calloc may return null and look like a failure.
  float *area = static_cast<float *>(std::calloc(static_cast<size_t>(SO->N_FaceSet) + 1, sizeof(float)));
  if (area == nullptr || nr.FaceNormList == nullptr) {
    std::free(area);
    std::free(nr.FaceNormList);
    std::free(nr.NodeNormList);
    PLIV_SL_Crit("Failed to allocate");
    return 0.0;
  }
  float *own_nodes = SO->NodeList, *own_area = SO->PolyArea, *own_fn = SO->FaceNormList;
  float *own_nn = SO->NodeNormList, *own_gfn = SO->glar_FaceNormList, *own_gnn = SO->glar_NodeNormList;
  // With areas and face normals both lent, PLIV_Mesh_Volume skips its fill-in steps, one of which
  // would free the surface's own node normals.
  SO->NodeList = NewList;
  SO->PolyArea = area;
  SO->FaceNormList = nr.FaceNormList;
  const double a = PLIV_Mesh_Area(SO, nullptr, -1);  // fills the lent areas
  // The volume reads the lent areas, so the area call has to come first; a mesh of zero area skips
  // the volume.
  const double v = a > 0.0 ? PLIV_Mesh_Volume(SO, nullptr, -1, 1, nullptr) : 0.0;
  SO->NodeList = own_nodes;
  SO->PolyArea = own_area;
  SO->FaceNormList = own_fn;
  SO->NodeNormList = own_nn;
  SO->glar_FaceNormList = own_gfn;
  SO->glar_NodeNormList = own_gnn;
  std::free(area);
  std::free(nr.FaceNormList);
  std::free(nr.NodeNormList);
  // The sign depends on which way the normals point, so only the size is returned. For a closed
  // mesh, doubling the radius multiplies it by 8.
  return std::fabs(v);
}
