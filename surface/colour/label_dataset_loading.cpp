/*
 * Loads a label dataset onto a surface, then overrides the display settings of the plane that the
 * loader hands back, using environment values. Contouring and reordering come last, once opacity
 * and show mode are set.
 */
#include "surface/colour/label_dataset_loading.h"

#include "runtime/pliv_env.h"
#include "surface/colour/dataset_loading.h"
#include "surface/colour/plane_contours.h"
#include "surface/colour/plane_order.h"
#include "surface/log/report.h"

int PLIV_LabelDsetShowMode(void) {
  static const struct {
    const char *word;
    int mode;
  } kModes[] = {{"col", 1}, {"yes", 1}, {"con", 2}, {"c&c", 3}, {"xxx", 4}, {"no", 4}};
  for (const auto &m : kModes)
    if (PLIV_isEnv("PLIV_ShowLabelDsetAtStartup", m.word)) return m.mode;
  return 2;
}

bool PLIV_LoadLabelDsetOntoSO(const char *file, PLIV_SurfaceObject *SO) {
  static const char FuncName[] = {"PLIV_LoadSpec_eng"};
  PLIV_OVERLAYS *plane = nullptr;
  if (file == nullptr || SO == nullptr || !PLIV_LoadDsetOntoSO_eng(file, SO, -1, 0, 0, &plane)) return false;
  // The pointer starts out null, so a load that reports success without handing back a plane is
  // caught here before it is dereferenced.
  if (plane == nullptr) {
    PLIV_SL_Err("No colour plane was made for the label dataset %s", file);
    return false;
  }
  plane->GlobalOpacity = PLIV_floatEnv("PLIV_LabelDsetOpacity", 0.2f);
  plane->ShowMode = PLIV_LabelDsetShowMode();
  (void)PLIV_ContourateDsetOverlay(plane, nullptr);
  (void)PLIV_MovePlaneDown(SO, plane->Name);
  // The results of contouring and of the move are dropped, so true tells only that the dataset was
  // loaded and its plane set up.
  return true;
}
