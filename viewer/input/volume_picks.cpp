#include "viewer/input/volume_picks.h"

#include "surface/log/report.h"

namespace {

// The one notice of a run that volumes cannot be picked.
void say_once() {
  static bool said = false;
  if (said) return;
  said = true;
  static const char FuncName[] = "PLIV_ComputeLineVOslicesIntersect";
  PLIV_SL_Note("Volumes are not drawn as slices in this viewer: the selection line picks no voxel.");
}

// Whether the viewer shows a volume at all.
bool shows_volume(const PLIV_SurfaceViewer *sv, const PLIV_DO *dov) {
  for (int k = 0; k < sv->N_DO; ++k) {
    const int i = sv->RegistDO[k].iDO;
    if (i >= 0 && dov[i].ObjectType == VO_type) return true;
  }
  return false;
}

int no_voxel(PLIV_SurfaceViewer *sv, PLIV_DO *dov) {
  if (sv == nullptr || dov == nullptr) return -1;
  // Without a volume in the viewer nothing was missed: no notice.
  if (shows_volume(sv, dov)) say_once();
  return 0;
}

}  // namespace

int PLIV_ComputeLineVOslicesIntersect(PLIV_SurfaceViewer *sv, PLIV_DO *dov, int, void **VOhitp) {
  (void)VOhitp;
  return no_voxel(sv, dov);
}

int PLIV_ComputeLineVOvrIntersect(PLIV_SurfaceViewer *sv, PLIV_DO *dov, int, void **VOhitp) {
  (void)VOhitp;
  return no_voxel(sv, dov);
}

int PLIV_MarkLineCutplaneIntersect(PLIV_SurfaceViewer *sv) {
  if (sv == nullptr) return -1;
  say_once();
  return 0;
}
