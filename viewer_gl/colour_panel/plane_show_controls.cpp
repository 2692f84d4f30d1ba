// The viewer records come before the X headers, which define one of their
// field names as a macro.
#include "viewer_gl/colour_panel/plane_show_controls.h"

#include "surface/datasets/object_type_names.h"
#include "surface/log/printed_reports.h"
#include "viewer/colour_bar/widget_ops.h"
#include "viewer/common_fields.h"
#include "viewer/controllers/remix.h"
#include "viewer/objects/abstract_objects.h"
#include "viewer/objects/contralateral_objects.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/objects/registered_objects.h"
#include "viewer_gl/colour_panel/crosshair_fields.h"
#include "viewer_gl/controllers/colour_plane_shell.h"
#include "viewer_gl/render/pick_buffer.h"

namespace {

// Writes *K even when the answer is false, so callers always get a defined pointer, null for a
// null object. The window is asked about only once a controller is known to exist.
bool opened(void *ado, PLIV_X_SurfCont **K) {
  *K = ado != nullptr ? PLIV_ADO_Cont(ado) : nullptr;
  return *K != nullptr && PLIV_ADO_Cont_Window(ado);
}

// Shared body of the two graph setters; bundles picks both the flag and the toggle that mirrors
// it. Gives 0 for a null object, one without graph display data or one whose controller is not
// open, and 1 otherwise.
int graph_flag(void *ado, unsigned char state, bool bundles) {
  PLIV_X_SurfCont *K = nullptr;
  PLIV_GRAPH_AUX *aux = ado != nullptr ? PLIV_ADO_GSaux(ado) : nullptr;
  if (!opened(ado, &K) || aux == nullptr) return 0;
  unsigned char &flag = bundles ? aux->ShowBundles : aux->ShowUncon;
  // An unchanged flag returns before the pick buffer is flushed and a redraw is asked for, so
  // repeated calls cost nothing.
  if (flag == state) return 1;
  flag = state;
  PLIV_CB_SetToggle(bundles ? K->ShowBundlesToggle : K->ShowUnconToggle, state != 0, false);
  PLIV_FlushPickBufferForDO(ado);
  PLIV_Remixedisplay(ado);
  return 1;
}

}  // namespace

// Acts on this object alone; the twin is handled by PLIV_ColPlaneShowOneFore_Set, which calls this
// once for each side.
int PLIV_ColPlaneShowOneFore_Set_one(void *ado, unsigned char state) {
  PLIV_X_SurfCont *K = nullptr;
  if (!opened(ado, &K)) return 0;
  // The raw bytes are compared, so states 1 and 2 count as a change although the toggle shows both
  // as on.
  if (K->ShowOneOnly == state) return 1;
  K->ShowOneOnly = state;
  PLIV_CB_SetToggle(K->ShowOneForeToggle, state != 0, false);
  PLIV_colour_bar_widget_ops().update_linked_controllers(ado);
  PLIV_Remixedisplay(ado);
  PLIV_CB_UpdateLabelField(ado);
  return 1;
}

// This object is switched first and stays switched when a later step for the twin fails, so a 0
// does not mean that nothing changed.
int PLIV_ColPlaneShowOneFore_Set(void *ado, unsigned char state) {
  static const char FuncName[] = {"PLIV_ColPlaneShowOneFore_Set"};
  PLIV_X_SurfCont *K = nullptr;
  if (!opened(ado, &K)) return 0;
  if (!PLIV_ColPlaneShowOneFore_Set_one(ado, state)) {
    PLIV_S_Err("Returning on an angry note");
    return 0;
  }
  PLIV_OVERLAYS *P = PLIV_ADO_CurColPlane(ado);
  // The cast to a surface below is valid only because of this type test. Other objects, and planes
  // without a dataset, have no twin to follow and count as success.
  if (PLIV_ADO_type(ado) != SO_type || P == nullptr || P->dset_link == nullptr) return 1;
  PLIV_SurfaceObject *S2 = nullptr;
  PLIV_OVERLAYS *P2 = PLIV_Contralateral_overlay(P, static_cast<PLIV_SurfaceObject *>(ado), &S2);
  if (P2 == nullptr || S2 == nullptr) return 1;
  // The flag belongs to the controller and not to a plane, so setting it on the twin makes sense
  // only while the matching plane is the one the twin has current.
  if (P2 != PLIV_ADO_CurColPlane(S2)) {
    PLIV_S_Err("Don't have contralateral as cur colplane.\nThis should not happen under L/R yoked conditions.");
    return 0;
  }
  // A twin whose controller is not open gives 0 here, and the whole call then reports failure.
  if (!PLIV_ColPlaneShowOneFore_Set_one(S2, state)) {
    PLIV_S_Err("Returning on an cranky note");
    return 0;
  }
  return 1;
}

int PLIV_GDSET_ShowBundles(void *ado, unsigned char state) { return graph_flag(ado, state, true); }
int PLIV_GDSET_ShowUncon(void *ado, unsigned char state) { return graph_flag(ado, state, false); }

int PLIV_SelectSwitchColPlane_one(void *ado, PLIV_ScrolledList *L, int k, unsigned char close) {
  if (ado == nullptr || L == nullptr) return 0;
  PLIV_X_SurfCont *K = PLIV_ADO_Cont(ado);
  // An index outside the list, or a list without objects, skips the switch but still reaches the
  // closing step and returns 1.
  if (L->Entries != nullptr && k >= 0 && k < L->Entries->N_Entries && L->Entries->Objects != nullptr) {
    auto *P = static_cast<PLIV_OVERLAYS *>(L->Entries->Objects[k]);
    // The new plane has to be in place before the linked controllers and cross-hair fields are
    // refreshed.
    PLIV_InitializeColPlaneShell(ado, P);
    PLIV_colour_bar_widget_ops().update_linked_controllers(ado);
    PLIV_UpdateNodeField(ado);
    PLIV_UpdateCrossHairNodeLabelFieldForDO(ado);
    // K may be null here, unlike in the setters above. This function asks for a redraw only in the
    // show-one mode, where the choice of plane decides what is seen.
    if (K != nullptr && K->ShowOneOnly) PLIV_Remixedisplay(ado);
  }
  if (close) PLIV_cb_CloseSwitchColPlane(nullptr, L, nullptr);
  return 1;
}

int PLIV_SelectSwitchColPlane(void *ado, PLIV_ScrolledList *L, int k, unsigned char close) {
  static const char FuncName[] = {"PLIV_SelectSwitchColPlane"};
  if (ado == nullptr || L == nullptr) return 0;
  if (!PLIV_SelectSwitchColPlane_one(ado, L, k, close)) return 0;
  // Read after the switch, so P is the plane now current, or the earlier one if k chose nothing.
  PLIV_OVERLAYS *P = PLIV_ADO_CurColPlane(ado);
  if (PLIV_ADO_type(ado) != SO_type || P == nullptr || P->dset_link == nullptr) return 1;
  PLIV_SurfaceObject *S2 = nullptr;
  PLIV_OVERLAYS *P2 = PLIV_Contralateral_overlay(P, static_cast<PLIV_SurfaceObject *>(ado), &S2);
  // A twin without a controller is left alone and the call still succeeds. The check also covers
  // the unguarded controller access further down.
  if (P2 == nullptr || S2 == nullptr || PLIV_ADO_Cont(S2) == nullptr) return 1;
  // The matching plane itself, wherever it stands in the twin's list.
  if (!PLIV_InitializeColPlaneShell(S2, P2)) {
    // Failure on the twin is only a warning: this object's switch has been made and the result
    // stays 1.
    PLIV_S_Warn("Failed in contralateralization");
    return 1;
  }
  PLIV_colour_bar_widget_ops().update_linked_controllers(S2);
  PLIV_UpdateNodeField(S2);
  PLIV_UpdateCrossHairNodeLabelFieldForDO(S2);
  if (PLIV_ADO_Cont(S2)->ShowOneOnly) PLIV_Remixedisplay(S2);
  return 1;
}
