/*
 * Computes weighted means of object centres and writes them into the geometry-view record that
 * StdView selects. Both update functions take the same path: view_in_use finds the record,
 * weighted_centre sums over the viewer's registered objects, and the caller divides by the total
 * weight. The sum is finished before the record is touched, so a failing centre source leaves the
 * view as it was. The variant for one object repeats the view point update for the viewers that
 * have it registered and then resets their GL home.
 */
#include "viewer/view/view_point.h"

#include <cstring>

#include "surface/datasets/object_kind_queries.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/objects/surface_object.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/registered_objects.h"
#include "viewer/view/visual_transform_chain.h"

namespace {

// Selects which of an object's two weights counts in the sum, and which warning a failed chain
// prints.
enum class Purpose { ViewPoint, Rotation };

// Centre of a surface for the viewer, moved by its applied VisX chain; a
// failed chain is reported under the name of the computation that runs.
void surface_centre(const char *FuncName, const PLIV_SurfaceViewer *sv, const PLIV_SurfaceObject *SO, Purpose why,
                    float c[3]) {
  const float *src = SO->Center;
  // The patch centre takes precedence over the sphere centre. A sphere whose chain is applied
  // starts from Center, like other surfaces.
  if (sv->CenterOnPatch)
    src = SO->patchCenter;
  else if ((SO->isSphere == 1 || SO->isSphere == 2) && !SO->VisX.Applied)
    src = SO->SphereCenter;
  // The chain works on this copy, so the centre stored in the surface stays unmoved.
  std::memcpy(c, src, 3 * sizeof(float));
  // A failed chain is not fatal: the warning is printed and the surface still counts with what c
  // then holds.
  if (SO->VisX.Applied && !PLIV_Apply_VisX_Chain(c, 1, SO->VisX.Xchain, 0)) {
    if (why == Purpose::ViewPoint)
      PLIV_S_Warn("Sir! Have you no decency left?");
    else
      PLIV_S_Warn("Oh please don't break my heart.");
  }
}

// Weighted sum S and total weight W of the registered objects; false when
// a centre source failed.
bool weighted_centre(const char *FuncName, const PLIV_SurfaceViewer *sv, const PLIV_DO *dov, int N_dov, Purpose why,
                     float S[3], int *W) {
  S[0] = S[1] = S[2] = 0.0f;
  *W = 0;
  for (int k = 0; k < sv->N_DO && sv->RegistDO; ++k) {
    const int i = sv->RegistDO[k].iDO;
    // A missing object list or an index outside it skips the entry instead of failing the whole
    // sum.
    if (!dov || i < 0 || i >= N_dov) continue;
    const int kind = dov[i].ObjectType;
    float c[3];
    int w = 0;
    if (kind == SO_type) {
      const auto *SO = static_cast<const PLIV_SurfaceObject *>(dov[i].OP);
      if (!SO) continue;
      w = why == Purpose::ViewPoint ? SO->ViewCenterWeight : SO->RotationWeight;
      // Leaving before the centre is computed spares a surface of weight 0 the chain and its
      // warning.
      if (w == 0) continue;
      surface_centre(FuncName, sv, SO, why, c);
    } else {
      const PLIV_ADO_KindQueries &q = PLIV_kind_queries(kind);
      if (!dov[i].OP) continue;  // a kind without a view centre answers PLIV_CENTRE_SKIP
      // Graph links whose variant begins with these nine characters have no influence on the
      // centre.
      if (kind == GRAPH_LINK_type && std::strncmp(PLIV_ADO_variant(dov[i].OP), "TheShadow", 9) == 0) continue;
      int wv = 0, wr = 0;
      const int rc = q.view_centre(dov[i].OP, FuncName, c, &wv, &wr);
      // One failed source abandons the whole sum. S and W are then partial and must not be used.
      if (rc == PLIV_CENTRE_FAILED) return false;
      if (rc != PLIV_CENTRE_OK) continue;
      w = why == Purpose::ViewPoint ? wv : wr;
      if (w == 0) continue;
    }
    *W += w;
    // The division is left to the callers. Centres at x = 10 with weight 1 and x = 40 with weight
    // 2 give S[0] = 90 and W = 3, so a mean of 30.
    for (int j = 0; j < 3; ++j) S[j] += c[j] * static_cast<float>(w);
  }
  return true;
}

// The record of the view in use; null after an error.
PLIV_GeomViewStruct *view_in_use(PLIV_SurfaceViewer *sv, const char *FuncName) {
  if (!sv) {
    PLIV_SL_Err("NULL viewer");
    return nullptr;
  }
  // StdView is used as an index into GVS, so it must lie in 0 to N_GVS - 1.
  if (!sv->GVS || sv->StdView < 0 || sv->StdView >= sv->N_GVS) {
    PLIV_SL_Err("Viewer without a geometry-view record for standard view %d", sv->StdView);
    return nullptr;
  }
  return &sv->GVS[sv->StdView];
}

}  // namespace

bool PLIV_UpdateViewPoint(PLIV_SurfaceViewer *sv, const PLIV_DO *dov, int N_dov, int KeepZoom) {
  static const char FuncName[] = {"PLIV_UpdateViewPoint"};
  PLIV_GeomViewStruct *gv = view_in_use(sv, FuncName);
  if (!gv) return false;
  float S[3];
  int W;
  if (!weighted_centre(FuncName, sv, dov, N_dov, Purpose::ViewPoint, S, &W)) return false;
  // A larger DimSclFac brings the eye closer: 1.0 gives 300, 1.5 gives 200.
  const float distance = 300.0f / gv->DimSclFac;
  if (W != 0) {
    // Saved before the loop below overwrites ViewCenter, because the KeepZoom branch needs the old
    // eye-to-centre offset.
    const float old_eye_z = gv->ViewFrom[2], old_centre_z = gv->ViewCenter[2];
    for (int j = 0; j < 3; ++j) gv->ViewCenter[j] = S[j] / static_cast<float>(W);
    gv->ViewFrom[0] = gv->ViewCenter[0];
    gv->ViewFrom[1] = gv->ViewCenter[1];
    if (KeepZoom) {
      // With the old eye at 300, the old centre at 0 and the new centre at 20, the eye goes to 320
      // and its distance stays 300.
      gv->ViewFrom[2] = old_eye_z - old_centre_z + gv->ViewCenter[2];
    } else {
      gv->ViewFrom[2] = gv->ViewCenter[2] + distance;
      gv->ViewDistance = distance;
    }
  } else {
    gv->ViewCenter[0] = gv->ViewCenter[1] = gv->ViewCenter[2] = 0.0f;
    gv->ViewFrom[0] = gv->ViewFrom[1] = 0.0f;
    if (!KeepZoom) {
      gv->ViewFrom[2] = distance;
      gv->ViewDistance = distance;
    }
  }
  // The home copies come after both branches, so they take the final centre and eye.
  std::memcpy(gv->ViewCenterOrig, gv->ViewCenter, sizeof gv->ViewCenter);
  std::memcpy(gv->ViewFromOrig, gv->ViewFrom, sizeof gv->ViewFrom);
  return true;
}

bool PLIV_UpdateRotaCenter(PLIV_SurfaceViewer *sv, const PLIV_DO *dov, int N_dov) {
  static const char FuncName[] = {"PLIV_UpdateRotaCenter"};
  PLIV_GeomViewStruct *gv = view_in_use(sv, FuncName);
  if (!gv) return false;
  float S[3];
  int W;
  if (!weighted_centre(FuncName, sv, dov, N_dov, Purpose::Rotation, S, &W)) return false;
  // The test on W avoids a division by zero when no object carries weight.
  for (int j = 0; j < 3; ++j) gv->RotaCenter[j] = W != 0 ? S[j] / static_cast<float>(W) : 0.0f;
  return true;
}

bool PLIV_UpdateViewPoint_RegisteredADO(const void *ado, int KeepZoom) {
  if (!ado) return false;
  const char *id = PLIV_ADO_idcode(ado);
  // An object without an identifier code, or a session without viewers, has nothing to update and
  // counts as success.
  if (!id || !PLIVg_SVv) return true;
  for (int s = 0; s < PLIVg_N_SVv; ++s) {
    PLIV_SurfaceViewer *sv = &PLIVg_SVv[s];
    if (!sv->RegistDO) continue;
    if (!PLIV_isRegisteredADO(sv, ado)) continue;
    (void)PLIV_UpdateViewPoint(sv, PLIVg_DOv, PLIVg_N_DOv, KeepZoom);
    (void)PLIV_SetGLHome(sv);
  }
  return true;
}
