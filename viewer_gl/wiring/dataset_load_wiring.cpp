// The viewer records come before the X headers (their macros clash).
#include "viewer_gl/wiring/dataset_load_wiring.h"

#include "surface/colour/interactive_colouring.h"
#include "surface/colour/overlay_planes.h"
#include "surface/log/printed_reports.h"
#include "surface/colour/colour_upcalls.h"
#include "viewer/callbacks.h"
#include "viewer/objects/colour_lists.h"
#include "viewer/controllers/dataset_load_hooks.h"
#include "viewer/colour/colour_plane_controls.h"
#include "viewer/controllers/remix.h"
#include "viewer/controllers/scrolled_list.h"
#include "viewer/objects/menu_widget.h"
#include "viewer/objects/object_controller.h"
#include "viewer/input/brush_strokes.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/surface_viewer.h"
// X after the viewer records.
#include <Xm/ToggleB.h>

#include "viewer_gl/colour_panel/cmap_panel.h"
#include "viewer_gl/colour_panel/crosshair_fields.h"
#include "viewer_gl/controllers/colour_plane_shell.h"
#include "viewer_gl/controllers/dset_list_refresh.h"

namespace {

bool list_window_shown(const PLIV_MENU_WIDGET *menu) {
  const auto *SL = menu != nullptr ? static_cast<const PLIV_ScrolledList *>(menu->lw) : nullptr;
  return SL != nullptr && SL->ListShell != nullptr && !SL->Hidden;
}

// The column lists of the controller of ado that are up, when it has its
// column-switch menus (all three); true when it has them.
bool refresh_column_lists(void *ado) {
  PLIV_X_SurfCont *c = ado != nullptr ? PLIV_ADO_Cont(ado) : nullptr;
  PLIV_CmapPanel *P = c != nullptr ? PLIV_ContCmapPanel(c, false) : nullptr;
  if (P == nullptr || P->SwitchMenu[0] == nullptr || P->SwitchMenu[1] == nullptr || P->SwitchMenu[2] == nullptr)
    return false;
  for (int kind = 0; kind < 3; ++kind)
    if (list_window_shown(P->SwitchMenu[kind])) (void)PLIV_DsetColSelectList(ado, kind, 0, 1);
  return true;
}

// After a load: remix and redisplay, then the controller's plane-switch
// list and column lists that are up, and the plane widgets of plane.
bool redisplay_after_load(void *ado, PLIV_OVERLAYS *plane) {
  PLIV_X_SurfCont *c = ado != nullptr ? PLIV_ADO_Cont(ado) : nullptr;
  if (c == nullptr) return true;
  // Without a viewer there is nothing to remix, which fails no load.
  if (PLIVg_SVv != nullptr && PLIVg_N_SVv > 0 && !PLIV_Remixedisplay(ado)) return false;
  PLIV_RefreshShownDsetList(ado);
  if (!refresh_column_lists(ado)) return true;
  if (plane != nullptr) (void)PLIV_InitializeColPlaneShell(ado, plane);
  return true;
}

void toggle_off(PLIV_Widget w) {
  if (w != nullptr) XmToggleButtonSetState(static_cast<Widget>(w), False, True);
}

void reset_outline_toggles(PLIV_SurfaceObject *SO) {
  PLIV_X_SurfCont *c = SO != nullptr ? PLIV_ADO_Cont(SO) : nullptr;
  if (c == nullptr) return;
  toggle_off(c->AlphaOpacityFalloffToggle);
  toggle_off(c->BoxOutlineThreshToggle);
}

void init_colour_plane_window(PLIV_SurfaceObject *SO, PLIV_OVERLAYS *plane) {
  (void)PLIV_InitializeColPlaneShell(SO, plane);
}

// The display refresh of a callback's target surface after its run.
bool refresh_callback_target(PLIV_SurfaceObject *target, PLIV_DSET *dset, void *ado, int doall) {
  if (target == nullptr) return false;
  PLIV_X_SurfCont *ac = ado != nullptr ? PLIV_ADO_Cont(ado) : nullptr;
  void *current = ac != nullptr ? PLIV_SurfCont_GetcurDOp(ac) : nullptr;
  int ind = -1;
  if (PLIV_OVERLAYS *plane = PLIV_Fetch_OverlayPointerByDset(target, dset, &ind)) (void)PLIV_ColorizePlane(plane);
  if (!PLIV_SetRemixFlag(target->idcode_str, PLIVg_SVv, PLIVg_N_SVv)) return false;
  if (doall || current != target) {
    PLIV_UpdateNodeNodeField(target);
    PLIV_UpdateNodeValField(target);
    PLIV_UpdateNodeLblField(target);
    (void)PLIV_Remixedisplay(target);
  }
  // No threshold to show without a current plane.
  auto *cur =
      static_cast<PLIV_OVERLAYS *>(PLIV_ADO_Cont(target) != nullptr ? PLIV_ADO_Cont(target)->curColPlane : nullptr);
  if (cur != nullptr && cur->OptScl != nullptr)
    PLIV_UpdatePvalueField(target, static_cast<float>(cur->OptScl->ThreshRange[0]));
  return true;
}

// After a fill: the controls of the filled ROI's plane.
void refresh_roi_plane(PLIV_SurfaceObject *SO, const char *ColPlaneName) {
  static const char FuncName[] = {"PLIV_ProcessBrushStroke"};
  int ind = -1;
  PLIV_OVERLAYS *plane =
      SO != nullptr && ColPlaneName != nullptr ? PLIV_Fetch_OverlayPointer(SO, ColPlaneName, &ind) : nullptr;
  if (plane == nullptr) {
    PLIV_S_Err("Unexpected! Could not find overlay pointer");
    return;
  }
  (void)PLIV_InitializeColPlaneShell(SO, plane);
  (void)PLIV_UpdateColPlaneShellAsNeeded(SO);
}

}  // namespace

void PLIV_install_dataset_load_wiring(void) {
  PLIV_ColourUpcalls u = PLIV_colour_upcalls();
  u.dset_load.redisplay = redisplay_after_load;
  u.dset_load.reset_outline_toggles = reset_outline_toggles;
  PLIV_install_colour_upcalls(u);
  PLIV_ColourPlaneControls controls = PLIV_colour_plane_controls();
  controls.refresh_dset_list = PLIV_RefreshDsetList;
  controls.refresh_column_lists = refresh_column_lists;
  controls.init_colour_plane_window = init_colour_plane_window;
  PLIV_install_colour_plane_controls(controls);
  PLIV_CallbackHooks cb = PLIV_callback_hooks();
  cb.callback_refresh = refresh_callback_target;
  PLIV_install_callback_hooks(cb);
  PLIV_BrushStrokeHooks strokes = PLIV_brush_stroke_hooks();
  strokes.refresh_roi_plane = refresh_roi_plane;
  PLIV_install_brush_strokes(strokes);
}
