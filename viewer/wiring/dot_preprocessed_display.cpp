/*
 * Serves the preprocessed copies of datasets used by the dot-product transform. One routine puts
 * such a copy on its domain surface as a colour plane, the other obtains the copy for a parent
 * dataset named by its identifier. PLIV_install_dot_preprocessing hands the first to the
 * statistics layer and the second to the transform code, which reach them only through these
 * hooks.
 */
#include "viewer/wiring/dot_preprocessed_display.h"

#include <string>

#include "surface/colour/overlay_planes.h"
#include "surface/colour/plane_order.h"
#include "surface/datasets/dataset_identity.h"
#include "surface/datasets/label_datasets.h"
#include "surface/datasets/surface_dataset_list.h"
#include "surface/log/printed_reports.h"
#include "surface/log/report.h"
#include "surface/stats/seed_correlation.h"
#include "surface/stats/stats_upcalls.h"
#include "viewer/controllers/dataset_load_hooks.h"
#include "viewer/objects/display_objects.h"
#include "viewer/objects/object_lookups.h"
#include "viewer/view/transforms.h"

bool PLIV_ShowDotPreprocessedDset(PLIV_DSET *prep) {
  static const char FuncName[] = {"PLIV_GetDotPreprocessedDset"};
  if (prep == nullptr) return false;
  const char *domain = PLIV_sdset_idmdom(prep);
  auto *SO = domain != nullptr && PLIVg_DOv != nullptr
                 ? static_cast<PLIV_SurfaceObject *>(PLIV_findSOp_inDOv(domain, PLIVg_DOv, PLIVg_N_DOv))
                 : nullptr;
  // The copy stays in the common dataset list, which owns it.
  if (SO == nullptr) {
    PLIV_S_Err("Failed to find domain surface '%s'\n", domain != nullptr ? domain : "(none)");
    return false;
  }
  int ind = -1;
  // A copy that already has a plane is left alone, so a repeated request neither adds a second
  // plane nor resets its display settings.
  if (PLIV_Fetch_OverlayPointerByDset(SO, prep, &ind) != nullptr) return true;
  if (NI_get_attribute(prep->ngr, "label") == nullptr) (void)PLIV_LabelDset(prep, nullptr);
  const char *label = NI_get_attribute(prep->ngr, "label");
  // The label is read again after PLIV_LabelDset, which may have set it. A label of rest gives
  // dotprep.rest; if there is still none, the dataset's identifier takes its place.
  const std::string name = std::string("dotprep.") + (label != nullptr ? label : PLIV_sdset_id(prep));
  PLIV_OVERLAYS *ov = PLIV_CreateOverlayPointer(name.c_str(), prep, SO->idcode_str, nullptr);
  if (ov == nullptr) {
    PLIV_S_Err("Failed in CreateOverlayPointer.");
    return false;
  }
  if (!PLIV_AddNewPlane(SO, ov, PLIVg_DOv, PLIVg_N_DOv, 0)) {
    PLIV_SL_Crit("Failed in PLIV_AddNewPlane");
    // The plane has not been taken over by the surface, so it is freed here. Once it has been
    // added, the later failure path must not free it.
    PLIV_FreeOverlayPointer(ov);
    return false;
  }
  ov->GlobalOpacity = 1.0f;
  ov->ShowMode = 1;
  ov->OptScl->BrightFact = 0.6f;
  ov->OptScl->find = ov->OptScl->tind = ov->OptScl->bind = 0;
  PLIV_RefreshShownDsetList(SO);
  // A failure here returns false, yet the plane stays on the surface with the settings made above.
  if (!PLIV_MovePlaneDown(SO, ov->Name)) {
    (void)PLIV_RegisterMessage(PLIV_message_log(), "Failed to move plane down", FuncName, MLK_Error, MLA_Log);
    return false;
  }
  return true;
}

bool PLIV_DotPreprocessParent(const char *parent_idcode, NI_element *dotopts) {
  PLIV_DSET *dset = nullptr;
  if (parent_idcode == nullptr || !PLIV_is_ID_4_DSET(parent_idcode, &dset) || dset == nullptr) return false;
  // The copy is only tested for null and not freed, since the common dataset list owns it.
  return PLIV_GetDotPreprocessedDset(dset, dotopts) != nullptr;
}

void PLIV_install_dot_preprocessing(void) {
  // The statistics and transform records are each copied, changed in one member and installed
  // again, which keeps their other hooks.
  PLIV_StatsUpcalls u = PLIV_stats_upcalls();
  u.show_dot_preprocessed = PLIV_ShowDotPreprocessedDset;
  PLIV_install_stats_upcalls(u);
  PLIV_TransformHooks th = PLIV_transform_hooks();
  th.dot_preprocess = PLIV_DotPreprocessParent;
  PLIV_install_transform_hooks(th);
}
