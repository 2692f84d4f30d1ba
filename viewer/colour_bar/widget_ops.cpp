/*
 * Routes each window request of the colour-bar controls through one record of function pointers,
 * g_ops, shared by the whole program. The record starts as a copy of kHeadless, and installing
 * another replaces it whole, with gaps filled from kHeadless. The PLIV_CB_ functions at the end
 * are thin calls through whichever record is in force. Code that runs before an install, or
 * without windows, therefore takes the same path and lands in the headless routines.
 */
#include "viewer/colour_bar/widget_ops.h"

#include "runtime/upcall_defaults.h"
#include "surface/colour/interactive_colouring.h"
#include "surface/log/report.h"
#include "viewer/colour_bar/colour_mapping_mode.h"
#include "viewer/colour_panel/threshold_pvalues.h"
#include "viewer/controllers/remix.h"
#include "viewer/objects/object_accessors.h"

namespace {

// What a run without windows does: nothing; a toggle reads as off; a menu
// has no selected button and a widget no name; the chooser is not shown.
void no_menu(PLIV_MENU_WIDGET *, int) {}
const char *no_name(PLIV_Widget) { return nullptr; }
PLIV_Widget no_button(PLIV_Widget) { return nullptr; }
void no_button_set(PLIV_Widget, PLIV_Widget) {}
bool off(PLIV_Widget) { return false; }
void no_toggle(PLIV_Widget, bool, bool) {}
void nothing(void) {}
bool not_shown(void) { return false; }
void nothing_for(void *) {}
void no_refresh(void *, bool) {}
void no_render_mode(int) {}
void no_range_table(void *, int) {}
void no_scale_range(void *, const double *) {}
bool no_threshold_set(void *, struct PLIV_OVERLAYS *, float *) { return false; }
void no_text(PLIV_Widget, const char *) {}
// Does nothing without an object, a current plane or that plane's OptScl. When colouring fails, it
// returns before the remix and the label refresh, with thr already stored.
void plane_scale_thr(void *ado, float thr) {
  static const char FuncName[] = {"PLIV_cb_SetScaleThr"};
  PLIV_OVERLAYS *P = ado != nullptr ? PLIV_ADO_CurColPlane(ado) : nullptr;
  if (P == nullptr || P->OptScl == nullptr) return;
  // Stored before PLIV_ColorizePlane, which receives only the plane and so can learn the new
  // threshold only from it.
  P->OptScl->ThreshRange[0] = thr;
  if (!PLIV_ColorizePlane(P)) {
    PLIV_SLP_Err("Failed to colorize plane.\n");
    return;
  }
  PLIV_Remixedisplay(ado);
  // Goes through g_ops, so an installed label routine runs even when this headless routine merely
  // fills a null member.
  PLIV_CB_UpdateLabelField(ado);
}

// Without a "Col" menu a mode is chosen by its item's name; a p-value's
// threshold comes from the current plane's threshold column, with no
// threshold panel to check.
bool plane_threshold(void *ado, double p, double *thr) {
  return PLIV_PlanePvalToThreshold(ado, p, thr, "PLIV_PlanePvalToThreshold");
}

// Every member needs an entry here: the calls through g_ops don't test for null, and a member left
// out would be a null pointer. The entries must also follow the order of declaration in the
// struct.
constexpr PLIV_ColourBarWidgetOps kHeadless = {
    .set_menu = no_menu,
    .widget_name = no_name,
    .menu_history = no_button,
    .set_menu_history = no_button_set,
    .toggle_state = off,
    .set_toggle = no_toggle,
    .bell = nothing,
    .redraw_colour_bar = nothing_for,
    .repaint_x11_colour_bar = nothing_for,
    .close_cmap_chooser = nothing,
    .cmap_chooser_shown = not_shown,
    .refresh_cmap_chooser = no_refresh,
    .rebuild_cmap_menu = nothing_for,
    .set_cmode_menu_choice = PLIV_SetCmapModeByName,
    .apply_render_mode = no_render_mode,
    .volume_render_settings = nothing_for,
    .update_label_field = nothing_for,
    .update_value_field = nothing_for,
    .update_crosshair_labels = nothing_for,
    .update_node_field = nothing_for,
    .init_range_table = no_range_table,
    .set_scale_range = no_scale_range,
    .flush_pick_buffer = nothing_for,
    .pval_to_threshold = plane_threshold,
    .set_threshold_one = no_threshold_set,
    .set_text = no_text,
    .update_linked_controllers = nothing_for,
    .set_scale_thr = plane_scale_thr,
};
PLIV_ColourBarWidgetOps g_ops = kHeadless;

}  // namespace

// Gaps are filled from kHeadless and not from the record in force. Installing a record that sets
// only bell thus returns all other members to their headless routines.
void PLIV_install_colour_bar_widget_ops(const PLIV_ColourBarWidgetOps &ops) {
  g_ops = ORNU_with_defaults(ops, kHeadless);
}

// The reference is to the live record, so its contents change with the next install; a caller that
// wants to restore the present record later must copy it.
const PLIV_ColourBarWidgetOps &PLIV_colour_bar_widget_ops(void) { return g_ops; }

void PLIV_CB_SetMenu(PLIV_MENU_WIDGET *menu, int i) {
  if (menu != nullptr) g_ops.set_menu(menu, i);
}

void PLIV_CB_SetToggle(PLIV_Widget toggle, bool on, bool notify) {
  if (toggle != nullptr) g_ops.set_toggle(toggle, on, notify);
}

void PLIV_CB_SetText(PLIV_Widget text, const char *value) {
  if (text != nullptr) g_ops.set_text(text, value);
}

void PLIV_CB_Bell(void) { g_ops.bell(); }

// This and the following calls pass ado on unchecked, null included; the headless routines ignore
// it.
void PLIV_CB_UpdateLabelField(void *ado) { g_ops.update_label_field(ado); }
void PLIV_CB_UpdateValueField(void *ado) { g_ops.update_value_field(ado); }
void PLIV_CB_UpdateCrossHairLabels(void *ado) { g_ops.update_crosshair_labels(ado); }
void PLIV_CB_UpdateNodeField(void *ado) { g_ops.update_node_field(ado); }
void PLIV_CB_InitRangeTable(void *ado, int autorange) { g_ops.init_range_table(ado, autorange); }
void PLIV_CB_SetScaleRange(void *ado, const double range[2]) { g_ops.set_scale_range(ado, range); }
void PLIV_CB_FlushPickBuffer(void *ado) { g_ops.flush_pick_buffer(ado); }
