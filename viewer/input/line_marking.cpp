/*
 * Each entry point runs one intersection, which files its pick in the viewer's list and names the
 * hit object, then takes that pick back and applies it through apply_taken. A result below 1 is
 * returned as it is, without reading the list.
 */
#include "viewer/input/line_marking.h"

#include "surface/log/report.h"
#include "viewer/input/apply_pick.h"
#include "viewer/input/line_surface_intersection.h"
#include "viewer/input/object_picks.h"
#include "viewer/input/volume_picks.h"
#include "viewer/records/pick_result.h"
#include "viewer/records/pick_result_lists.h"

namespace {

// Takes the object's pick (listed under primitive, or without) back from
// the list and applies it.
int apply_taken(PLIV_SurfaceViewer *sv, void *ado, const char *primitive = nullptr) {
  // The primitive must match the one the pick was filed under; surface and mask picks are filed
  // with null, hence the default.
  PLIV_PICK_RESULT *PR = PLIV_Get_From_PickResult_List(sv, ado, primitive);
  const int r = PLIV_Apply_PR(sv, &PR);
  PLIV_free_PickResult(PR);  // null when the object took it
  return r;
}

}  // namespace

int PLIV_MarkLineSurfaceIntersect(PLIV_SurfaceViewer *sv, PLIV_DO *dov, int skip_same_datum) {
  static const char FuncName[] = "PLIV_MarkLineSurfaceIntersect";
  PLIV_SL_Warn("Do not call me anymore.Go via PLIV_ComputeLineSurfaceIntersect. This is left here for testing purposes");
  PLIV_SurfaceObject *SO = nullptr;
  const int r = PLIV_ComputeLineSurfaceIntersect(sv, dov, skip_same_datum, &SO);
  // SO is set only on a result of 1, so r must be tested before SO is used.
  return r < 1 ? r : apply_taken(sv, SO);
}

int PLIV_MarkLineMaskIntersect(PLIV_SurfaceViewer *sv, PLIV_DO *dov, int skip_same_datum) {
  static const char FuncName[] = "PLIV_MarkLineMaskIntersect";
  PLIV_SL_Warn("Do not call me anymore. Follow the new selection logic");
  void *mask = nullptr;
  // On a hit, mask is the mask object itself, not the mesh that was tested, because the pick is
  // filed under the object.
  const int r = PLIV_ComputeLineMaskIntersect(sv, dov, skip_same_datum, &mask);
  return r < 1 ? r : apply_taken(sv, mask);
}

int PLIV_MarkLineDOsIntersect(PLIV_SurfaceViewer *sv, PLIV_DO *dov) {
  static const char FuncName[] = "PLIV_MarkLineDOsIntersect";
  PLIV_SL_Warn("Do not call me anymore.Go via PLIV_ComputeLineDOsIntersect. This is left here for testing purposes");
  void *ado = nullptr;
  const int r = PLIV_ComputeLineDOsIntersect(sv, dov, 0, &ado);
  return r < 1 ? r : apply_taken(sv, ado);
}

int PLIV_MarkLineVOslicesIntersect(PLIV_SurfaceViewer *sv, PLIV_DO *dov, int skip_same_datum) {
  static const char FuncName[] = "PLIV_MarkLineVOslicesIntersect";
  PLIV_SL_Warn("Do not call me anymore. Follow the new selection logic");
  void *VO = nullptr;
  // A failed search (-1) and a miss (0) both leave below with nothing applied.
  const int r = PLIV_ComputeLineVOslicesIntersect(sv, dov, skip_same_datum, &VO);
  // Voxel picks are listed under "voxel".
  return r < 1 ? r : apply_taken(sv, VO, "voxel");
}
