#include "viewer/view/geometry_view_services.h"

#include <strings.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "runtime/pliv_env.h"
#include "surface/datasets/object_kind_queries.h"
#include "surface/datasets/object_type_names.h"
#include "surface/log/report.h"
#include "surface/log/plain_report.h"
#include "surface/objects/surface_object.h"
#include "viewer/objects/registered_objects.h"
#include "viewer/view/standard_views.h"

namespace {

int g_strange_count = 0;

bool same(float a, float b) { return a == b; }  // NaN never equals
bool same3(const float *a, const float *b, int n) {
  for (int i = 0; i < n; ++i)
    if (!same(a[i], b[i])) return false;
  return true;
}

// Code of the first differing field of one group, in the order given.
int first_difference(const PLIV_GeomViewStruct &a, const PLIV_GeomViewStruct &b, const int *codes, int n) {
  for (int k = 0; k < n; ++k) {
    bool eq = true;
    switch (codes[k]) {
      case 1: eq = same(a.DimSclFac, b.DimSclFac); break;
      case 2: eq = same3(a.ViewFrom, b.ViewFrom, 3); break;
      case 3: eq = same3(a.ViewFromOrig, b.ViewFromOrig, 3); break;
      case 4: eq = same3(a.ViewCenter, b.ViewCenter, 3); break;
      case 5: eq = same3(a.ViewCenterOrig, b.ViewCenterOrig, 3); break;
      case 6: eq = same3(a.ViewCamUp, b.ViewCamUp, 3); break;
      case 7: eq = same(a.ViewDistance, b.ViewDistance); break;
      case 8: eq = same(a.translateBeginX, b.translateBeginX); break;
      case 9: eq = same(a.translateBeginY, b.translateBeginY); break;
      case 10: eq = same(a.translateDeltaX, b.translateDeltaX); break;
      case 11: eq = same(a.translateDeltaY, b.translateDeltaY); break;
      case 12: eq = same(a.TranslateGain, b.TranslateGain); break;
      case 13: eq = same(a.ArrowtranslateDeltaX, b.ArrowtranslateDeltaX); break;
      case 14: eq = same(a.ArrowtranslateDeltaY, b.ArrowtranslateDeltaY); break;
      case 15: eq = same3(a.translateVec, b.translateVec, 3); break;
      case 16: eq = same3(a.RotaCenter, b.RotaCenter, 3); break;
      case 17: eq = same(a.zoomDelta, b.zoomDelta); break;
      case 18: eq = same(a.zoomBegin, b.zoomBegin); break;
      case 19: eq = same(a.spinDeltaX, b.spinDeltaX); break;
      case 20: eq = same(a.spinDeltaY, b.spinDeltaY); break;
      case 21: eq = same(a.spinBeginX, b.spinBeginX); break;
      case 22: eq = same(a.spinBeginY, b.spinBeginY); break;
      case 23: eq = a.MinIdleDelta == b.MinIdleDelta; break;
      case 24: eq = same3(a.deltaQuat, b.deltaQuat, 4); break;
      case 25: eq = same3(a.currentQuat, b.currentQuat, 4); break;
      case 26: eq = a.ApplyMomentum == b.ApplyMomentum; break;
      case 27: eq = same(a.LHpry[0], b.LHpry[0]); break;
      case 28: eq = same(a.LHpry0[0], b.LHpry0[0]); break;
      case 29: eq = same(a.LHpry[1], b.LHpry[1]); break;
      case 30: eq = same(a.LHpry0[1], b.LHpry0[1]); break;
      case 31: eq = same(a.LHpry[2], b.LHpry[2]); break;
      case 32: eq = same(a.LHpry0[2], b.LHpry0[2]); break;
      case 33: eq = a.LHlol == b.LHlol; break;
      default: break;
    }
    if (!eq) return codes[k];
  }
  return 0;
}

// The kinds whose box the automatic field of view takes besides surfaces.
bool counts_in_fov(int kind) {
  return kind == VO_type || kind == TRACT_type || kind == MASK_type || kind == CDOM_type || kind == GRAPH_LINK_type;
}

// The box of an object from its kind's record; false when it has none (a
// kind without a range routine, whose record's default gives null, or an
// empty box: a shadow graph link, one without dataset).
bool object_box(const void *ado, int kind, float box[6]) {
  const PLIV_ADO_KindQueries &q = PLIV_kind_queries(kind);
  for (int j = 0; j < 3; ++j) {
    box[2 * j] = 1.0e24f;
    box[2 * j + 1] = -1.0e24f;
  }
  if (q.range(ado, box) == nullptr) return false;
  return box[0] <= box[1] && box[2] <= box[3] && box[4] <= box[5];
}

// The angle (degrees) of the cone from the eye that holds the sphere about
// the view centre enclosing the nodes of every listed surface (the other
// objects keep the box angle alone), with a small margin; on a window taller than wide the
// vertical angle grows so that the horizontal one holds it too.  0 when the
// sphere reaches the eye.
float framing_angle(const PLIV_SurfaceViewer *sv, const PLIV_GeomViewStruct &g, const PLIV_DO *dov, const int *idx,
                    int n, double dist) {
  double r2 = 0;
  auto take = [&](double x, double y, double z) {
    const double dx = x - g.ViewCenter[0], dy = y - g.ViewCenter[1], dz = z - g.ViewCenter[2];
    const double q = dx * dx + dy * dy + dz * dz;
    if (std::isfinite(q) && q > r2) r2 = q;
  };
  for (int k = 0; k < n; ++k) {
    const PLIV_DO &d = dov[idx[k]];
    if (d.ObjectType == SO_type) {
      const auto *SO = static_cast<const PLIV_SurfaceObject *>(d.OP);
      if (SO->NodeList == nullptr || SO->NodeDim < 3) continue;
      for (int i = 0; i < SO->N_Node; ++i) {
        const float *p = SO->NodeList + static_cast<size_t>(i) * SO->NodeDim;
        take(p[0], p[1], p[2]);
      }
    }
  }
  const double r = 1.05 * g.DimSclFac * std::sqrt(r2);
  if (!(dist > 0) || !(r < dist)) return 0.0f;
  double half = std::asin(r / dist);
  if (sv->Aspect > 0 && sv->Aspect < 1) half = std::atan(std::tan(half) / sv->Aspect);
  return static_cast<float>(2.0 * half * 180.0 / M_PI);
}

}  // namespace

bool PLIV_CopyGeomViewStruct(const PLIV_GeomViewStruct *src, PLIV_GeomViewStruct *dest) {
  if (src == nullptr || dest == nullptr) return false;
  std::memmove(dest, src, sizeof *dest);
  return true;
}

int PLIV_DiffGeomViewStruct(int level, PLIV_GeomViewStruct a, PLIV_GeomViewStruct b) {
  static const int view_fields[] = {2, 4, 6, 7, 15, 16, 24, 25, 26};
  static const int other_fields[] = {1, 3, 5, 8, 9, 10, 11, 12, 13, 14, 17, 18, 19, 20, 21, 22, 23, 27, 28, 29, 30, 31, 32, 33};
  if (level <= 1) return first_difference(a, b, view_fields, 9);
  return first_difference(a, b, other_fields, 24);
}

float PLIV_DimSclFac(const char *units) {
  static const char FuncName[] = {"PLIV_DimSclFac"};
  if (units == nullptr) units = PLIV_EnvVal("PLIV_NodeCoordsUnits");
  if (units == nullptr || strcasecmp(units, "mm") == 0) return 1.0f;
  if (strcasecmp(units, "cm") == 0) return 10.0f;
  PLR_Warn("Bad value of '%s' for units variable or\n ENV 'PLIV_NodeCoordsUnits'. Using 'mm'\n", units);
  return 1.0f;
}

float PLIV_sv_auto_fov(PLIV_SurfaceViewer *sv, const PLIV_DO *dov, int N_dov) {
  static const char FuncName[] = {"PLIV_sv_auto_fov"};
  const float dflt = 30.0f;
  if (sv == nullptr) return dflt;
  if (sv->iState < 0 || sv->auto_FOV_val == nullptr) {
    PLR_Err("Can't do this with no state set, returning %f!", dflt);
    return dflt;
  }
  if (sv->auto_FOV_val[sv->iState] > 0) return sv->auto_FOV_val[sv->iState];
  std::vector<int> idx(N_dov > 0 ? N_dov : 1);
  const int n = PLIV_Selectable_ADOs(sv, dov, N_dov, idx.data());
  if (n == 0) return dflt;
  float box[6] = {1, 0, 1, 0, 1, 0};
  float maxdim = -1, avgdim = 30;
  for (int k = 0; k < n; ++k) {
    const PLIV_DO &d = dov[idx[k]];
    float ob[6];
    bool has = false;
    bool gmatrix = false;
    if (d.ObjectType == SO_type) {
      const auto *SO = static_cast<const PLIV_SurfaceObject *>(d.OP);
      for (int j = 0; j < 3; ++j) {
        ob[2 * j] = SO->MinDims[j];
        ob[2 * j + 1] = SO->MaxDims[j];
      }
      has = true;
    } else if (d.OP && counts_in_fov(d.ObjectType)) {
      if (d.ObjectType == GRAPH_LINK_type) gmatrix = std::strcmp(PLIV_ADO_variant(d.OP), "GMATRIX") == 0;
      has = object_box(d.OP, d.ObjectType, ob);
    }
    if (has) {
      if (box[0] > box[1]) {
        std::memcpy(box, ob, sizeof box);
      } else {
        for (int j = 0; j < 3; ++j) {
          box[2 * j] = std::fmin(box[2 * j], ob[2 * j]);
          box[2 * j + 1] = std::fmax(box[2 * j + 1], ob[2 * j + 1]);
        }
      }
    }
    const float dx = box[1] - box[0], dy = box[3] - box[2], dz = box[5] - box[4];
    if (gmatrix) {
      maxdim = 1.15f * std::fmax(maxdim, std::fmax(dx, dy));
      avgdim = 1.15f * (dx + dy) / 2.0f;
    } else {
      maxdim = std::fmax(maxdim, std::fmax(dx, std::fmax(dy, dz)));
      avgdim = (dx + dy + dz) / 3.0f;
    }
  }
  float result = dflt;
  if (!(maxdim > 0) || maxdim >= 1000) {
    if (g_strange_count % 10 == 0) {
      PLR_Err("max dim too strange (%f)\nUsing default (%f).\nSimilar messages will be decimated.\n", maxdim, dflt);
    }
    ++g_strange_count;
  } else if (sv->GVS && sv->StdView >= 0 && sv->StdView < sv->N_GVS) {
    const PLIV_GeomViewStruct &g = sv->GVS[sv->StdView];
    double dist = 0;
    for (int j = 0; j < 3; ++j) dist += double(g.ViewFrom[j] - g.ViewCenter[j]) * (g.ViewFrom[j] - g.ViewCenter[j]);
    dist = std::sqrt(dist);
    const double d = (maxdim / avgdim <= 2.2f) ? maxdim : avgdim;
    // An eye on the centre sees every box under the widest angle.
    result = static_cast<float>(2.0 * std::atan(g.DimSclFac * d * 1.1 * 0.5 / dist) * 180.0 / M_PI);
    // That angle frames the largest dimension about the box's middle; the
    // near side of a deep object, or a view centre away from the box's
    // middle, can still fall outside it and cut the first picture.  Widen
    // it to the cone that holds every object from any side.
    result = std::fmax(result, framing_angle(sv, g, dov, idx.data(), n, dist));
  }
  sv->auto_FOV_val[sv->iState] = result;
  return result;
}

int PLIV_WhichViewerInMomentum(const PLIV_SurfaceViewer *SVv, int N, const PLIV_SurfaceViewer *skip) {
  if (SVv == nullptr) return -1;
  for (int i = 0; i < N; ++i) {
    const PLIV_SurfaceViewer &sv = SVv[i];
    if (sv.GVS == nullptr || sv.StdView < 0 || sv.StdView >= sv.N_GVS) continue;
    if (sv.GVS[sv.StdView].ApplyMomentum && &sv != skip) return i;
  }
  return -1;
}
