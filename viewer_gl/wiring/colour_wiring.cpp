// The viewer records come before the X headers (their macros clash).
#include "viewer_gl/wiring/colour_wiring.h"

#include "surface/log/engine_command_codes.h"
#include "surface/objects/object_upcalls.h"
#include "viewer/colour_bar/column_switching.h"
#include "viewer/colour_bar/display_settings.h"
#include "viewer/colour_bar/render_modes.h"
#include "viewer/colour_bar/widget_ops.h"
#include "viewer/engine/engine.h"
#include "viewer/keys/key_window.h"
#include "viewer/objects/object_accessors.h"
#include "viewer/objects/object_controller.h"
#include "viewer_gl/colour_panel/cmap_panel.h"
#include "viewer_gl/colour_panel/crosshair_fields.h"
#include "viewer_gl/colour_panel/viewer_xhair_fields.h"
#include "viewer_gl/controllers/controller_menus.h"
#include "viewer_gl/controllers/main_controller.h"
#include "viewer_gl/masks/draw_roi_window.h"

namespace {

// The selectors' column switch: the colour bar's switch of kind 0 I, 1 T,
// 2 B on the current plane, the selector brought in line.
bool switch_column(void *ado, int kind, int col) {
  // A null object is turned into a null plane here, so the one test below covers both no object
  // and an object without a current colour plane; in either case nothing is switched.
  PLIV_OVERLAYS *plane = ado != nullptr ? PLIV_ADO_CurColPlane(ado) : nullptr;
  if (plane == nullptr) return false;
  switch (kind) {
    case 0: return PLIV_SwitchColPlaneIntensity(ado, plane, col, 1) != 0;
    case 1: return PLIV_SwitchColPlaneThreshold(ado, plane, col, 1) != 0;
    // Kind 2 differs from the other two: asking for the column that brightness is already bound to
    // succeeds at once. With bind at 3 and col 3 the switch is never called, while with col 4 its
    // result decides.
    case 2:
      // A column already set is no failure.
      if (plane->OptScl != nullptr && plane->OptScl->bind == col) return true;
      return PLIV_SwitchColPlaneBrightness(ado, plane, col, 1) != 0;
    // A kind outside 0 to 2 changes nothing and counts as a failure.
    default: return false;
  }
}

// These wrappers give the panel's routines the exact signature that the widget operation members
// take; a result, where the routine has one, is dropped, so callers of the hooks learn nothing of
// a failure.
void update_label_field(void *ado) { PLIV_UpdateNodeLblField(ado); }
void update_value_field(void *ado) { PLIV_UpdateNodeValField(ado); }
void update_crosshair_labels(void *ado) { PLIV_UpdateCrossHairNodeLabelFieldForDO(ado); }
void update_node_field(void *ado) { PLIV_UpdateNodeNodeField(ado); }
void init_range_table(void *ado, int autorange) { PLIV_InitRangeTable(ado, autorange); }
void set_scale_range(void *ado, const double range[2]) {
  // The range arrives as const, so a local copy is handed on: the callee may write to its argument
  // without touching the caller's array.
  double r[2] = {range[0], range[1]};
  PLIV_SetScaleRange(ado, r);
}

// The transparency commands (surface and volume codes alike) set the
// object's code as given, the menu left alone.
PLIV_EngineStep trans_mode(DList *, DListElmt *, EngineData *ED, PLIV_SurfaceViewer *, const char *name) {
  // Both the object and the mode must have been addressed to this command by name, and the object
  // must exist. A command that fails one of these tests is skipped, and the engine is told to go
  // on with the next one just as after success, so one bad command does not stop the rest of the
  // list.
  if (!PLIV_Engine_Destined(ED, ED->vp_destination, name) || !PLIV_Engine_Destined(ED, ED->i_destination, name) ||
      ED->vp == nullptr)
    return PLIV_ENGINE_NEXT;
  PLIV_Set_ADO_TransMode(ED->vp, ED->i, 0, 0);
  return PLIV_ENGINE_NEXT;
}

// Every mask links the one global mask controller; releasing a mask drops
// its link.
void *new_mask_controller(const char *idcode) { return PLIV_GlobalMaskContStruct(idcode); }
// The hook passes an untyped pointer, so it must be one that really is a PLIV_X_SurfCont, as the
// cast is not checked.
void free_mask_controller(void *cont) { PLIV_FreeSurfContStruct(static_cast<PLIV_X_SurfCont *>(cont)); }

// The keys' controllers: 1 the main controller, 2 the ROI drawing window.
bool open_controller(int which) {
  // Results are reduced to true or false for the key code, and a number other than 1 or 2 opens
  // nothing and gives false. The ROI window is opened here without a viewer and without starting
  // drawing mode, unlike the Tools menu's Draw ROI entry, which does both.
  if (which == 1) return PLIV_viewPlivCont(1) != 0;
  if (which == 2) return PLIV_OpenDrawROIWindow(nullptr);
  return false;
}
void crosshair_label(PLIV_SurfaceViewer *sv) {
  if (sv != nullptr) PLIV_UpdateCrossHairNodeLabelField(sv);
}

}  // namespace

// Except for the column switch, each record is fetched in its current state, has some members
// replaced and is installed again. Keep that read, change and install order when adding a hook:
// starting from an empty record would wipe the members that other code had set.
void PLIV_install_colour_wiring(void) {
  // This record is built afresh, so a member not named in the braces is value-initialized and not
  // carried over from the record in force.
  const PLIV_ColumnSwitchHooks columns = {.switch_column = switch_column};
  PLIV_install_column_switch_hooks(columns);
  PLIV_ColourBarWidgetOps ops = PLIV_colour_bar_widget_ops();
  ops.update_label_field = update_label_field;
  ops.update_value_field = update_value_field;
  ops.update_crosshair_labels = update_crosshair_labels;
  ops.update_node_field = update_node_field;
  ops.init_range_table = init_range_table;
  ops.set_scale_range = set_scale_range;
  ops.pval_to_threshold = PLIV_Pval2ThreshVal;
  ops.set_threshold_one = PLIV_set_threshold_one;
  // The float given to the hook is ignored; only the object reaches PLIV_cb_SetScaleThr.
  ops.set_scale_thr = [](void *ado, float) { PLIV_cb_SetScaleThr(ado); };
  PLIV_install_colour_bar_widget_ops(ops);
  // The setters sit in a table indexed by the setting's code, so each function must stand under
  // its own code. Entries not assigned here keep what they had.
  PLIV_DsetSetters setters = PLIV_dset_setters();
  setters.by_setting[PLIV_SET_DSET_VIEW_MODE] = PLIV_SetDsetViewMode;
  setters.by_setting[PLIV_SET_DSET_FONT] = PLIV_SetDsetFont;
  setters.by_setting[PLIV_SET_DSET_NODE_COL] = PLIV_SetDsetNodeCol;
  setters.by_setting[PLIV_SET_DSET_TXT_SHAD] = PLIV_SetDsetTxtShad;
  setters.by_setting[PLIV_SET_DSET_GMAT_BORD] = PLIV_SetDsetGmatBord;
  setters.by_setting[PLIV_SET_DSET_NODE_RAD] = PLIV_SetDsetNodeRad;
  setters.by_setting[PLIV_SET_DSET_THROUGH] = PLIV_SetDsetThrough;
  setters.by_setting[PLIV_SET_DSET_EDGE_THICK] = PLIV_SetDsetEdgeThick;
  setters.by_setting[PLIV_SET_DSET_EDGE_STIP] = PLIV_SetDsetEdgeStip;
  setters.by_setting[PLIV_SET_TRACT_STYLE] = PLIV_SetTractStyle;
  setters.by_setting[PLIV_SET_DSET_ALPHA_VAL] = PLIV_SetDsetAlphaVal;
  setters.by_setting[PLIV_SET_TRACT_MASK] = PLIV_SetTractMask;
  PLIV_install_dset_setters(setters);
  PLIV_EngineHandlers commands = PLIV_engine_handlers();
  // Both codes can share one handler because it reads the object and the mode from the command's
  // data and never looks at which code brought it there.
  commands.by_code[SE_SetTransMode] = trans_mode;
  commands.by_code[SE_SetATransMode] = trans_mode;
  PLIV_install_engine_handlers(commands);
  PLIV_ObjectUpcalls u = PLIV_object_upcalls();
  // Only these two members of the mask record change. They belong together: controllers obtained
  // through the first are released through the second.
  u.mask_saux.new_controller = new_mask_controller;
  u.mask_saux.free_controller = free_mask_controller;
  PLIV_install_object_upcalls(u);
  PLIV_KeyWindowHooks keys = PLIV_key_window();
  keys.open_controller = open_controller;
  keys.crosshair_label = crosshair_label;
  PLIV_install_key_window(keys);
}
