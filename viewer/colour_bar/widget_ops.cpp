#include "viewer/colour_bar/widget_ops.h"

namespace {
PLIV_ColourBarWidgetOps g_ops = {};
}

void PLIV_set_colour_bar_widget_ops(const PLIV_ColourBarWidgetOps *ops) {
  g_ops = ops != nullptr ? *ops : PLIV_ColourBarWidgetOps{};
}

const PLIV_ColourBarWidgetOps &PLIV_colour_bar_widget_ops(void) { return g_ops; }

void PLIV_CB_SetMenu(PLIV_MENU_WIDGET *menu, int i) {
  if (menu != nullptr && g_ops.set_menu != nullptr) g_ops.set_menu(menu, i);
}

bool PLIV_CB_ToggleState(PLIV_Widget toggle) {
  return toggle != nullptr && g_ops.toggle_state != nullptr && g_ops.toggle_state(toggle);
}

void PLIV_CB_SetToggle(PLIV_Widget toggle, bool on, bool notify) {
  if (toggle != nullptr && g_ops.set_toggle != nullptr) g_ops.set_toggle(toggle, on, notify);
}

void PLIV_CB_SetText(PLIV_Widget text, const char *value) {
  if (text != nullptr && g_ops.set_text != nullptr) g_ops.set_text(text, value);
}

void PLIV_CB_Bell(void) {
  if (g_ops.bell != nullptr) g_ops.bell();
}

void PLIV_CB_UpdateLabelField(void *ado) {
  if (g_ops.update_label_field != nullptr) g_ops.update_label_field(ado);
}
void PLIV_CB_UpdateValueField(void *ado) {
  if (g_ops.update_value_field != nullptr) g_ops.update_value_field(ado);
}
void PLIV_CB_UpdateNodeField(void *ado) {
  if (g_ops.update_node_field != nullptr) g_ops.update_node_field(ado);
}
void PLIV_CB_InitRangeTable(void *ado, int autorange) {
  if (g_ops.init_range_table != nullptr) g_ops.init_range_table(ado, autorange);
}
void PLIV_CB_SetScaleRange(void *ado, const double range[2]) {
  if (g_ops.set_scale_range != nullptr) g_ops.set_scale_range(ado, range);
}
void PLIV_CB_FlushPickBuffer(void *ado) {
  if (g_ops.flush_pick_buffer != nullptr) g_ops.flush_pick_buffer(ado);
}
